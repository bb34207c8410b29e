/*
 * Builds one editor per camera setting from the list the capture object gives for the chosen kind,
 * and sends each change straight to the camera. The settings and their editors sit in two vectors
 * that share the same index, which the signal handlers capture; neither vector may be reordered or
 * shortened after construction. User changes and the return to defaults both end in Applique. The
 * capture object is held by reference, so it must outlive the dialog.
 */
#include "app/video/dialoguereglagescamera.h"

#include "core/base/langue/i18n.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

using i18n::_;

std::string TDialogueReglagesCamera::Titre(TBoiteDeDialogue aType) {
    switch (aType) {
    case TBoiteDeDialogue::BD_SourceVideo:
        return _("Configure caméra");
    case TBoiteDeDialogue::BD_FormatVideo:
        return _("Configure flux Video");
    case TBoiteDeDialogue::BD_Affichage:
        return _("Configure affichage");
    case TBoiteDeDialogue::BD_CompressionVideo:
        return _("Configure compréssion");
    }
    // Reached only for a value outside the four kinds above; the title is then empty.
    return {};
}

TDialogueReglagesCamera::TDialogueReglagesCamera(TCaptureVideo& aCapture, TBoiteDeDialogue aType,
                                                 QWidget* parent)
    : QDialog(parent), fCapture(aCapture), fControles(aCapture.Controles(aType)) {
    setObjectName("DialogueReglagesCamera");
    setWindowTitle(QString::fromStdString(Titre(aType)));
    auto* colonne = new QVBoxLayout(this);
    auto* formulaire = new QFormLayout;
    colonne->addLayout(formulaire);
    for (size_t i = 0; i < fControles.size(); ++i) {
        const TControleCamera& c = fControles[i];
        QWidget* editeur = nullptr;
        switch (c.Type) {
        case TControleCamera::TType::Booleen: {
            auto* b = new QCheckBox(this);
            b->setChecked(c.Valeur != 0);
            // Connected after the initial state is set, so that opening the dialog writes nothing
            // to the camera. The menu and the number editor below keep the same order.
            connect(b, &QCheckBox::toggled, this, [this, i](bool v) { Applique(i, v ? 1 : 0); });
            editeur = b;
            break;
        }
        case TControleCamera::TType::Menu: {
            auto* m = new QComboBox(this);
            for (const auto& [valeur, texte] : c.Choix) {
                // The camera's own value is stored as item data, because menu values need not be
                // 0, 1, 2 like the row numbers.
                m->addItem(QString::fromStdString(texte), valeur);
                if (valeur == c.Valeur) m->setCurrentIndex(m->count() - 1);
            }
            connect(m, &QComboBox::currentIndexChanged, this, [this, i, m](int k) {
                // The index is -1 when nothing is selected, and there is then no value to send.
                if (k >= 0) Applique(i, m->itemData(k).toInt());
            });
            editeur = m;
            break;
        }
        case TControleCamera::TType::Entier: {
            auto* s = new QSpinBox(this);
            // The range has to come before the value: a spin box starts at 0 to 99 and would cut a
            // value such as 200 down to 99.
            s->setRange(c.Minimum, c.Maximum);
            s->setSingleStep(c.Pas);
            s->setValue(c.Valeur);
            connect(s, &QSpinBox::valueChanged, this, [this, i](int v) { Applique(i, v); });
            editeur = s;
            break;
        }
        }
        editeur->setObjectName(QString("Reglage%1").arg(i));
        formulaire->addRow(QString::fromStdString(c.Nom), editeur);
        fEditeurs.push_back(editeur);
    }
    auto* boutons = new QHBoxLayout;
    auto* defaut = new QPushButton(QString::fromStdString(_("Par défaut")), this);
    defaut->setObjectName("BoutonParDefaut");
    auto* fermer = new QPushButton(QString::fromStdString(_("Fermer")), this);
    fermer->setObjectName("BoutonFermer");
    boutons->addStretch(1);
    boutons->addWidget(defaut);
    boutons->addWidget(fermer);
    colonne->addLayout(boutons);
    connect(defaut, &QPushButton::clicked, this, [this] { ParDefaut(); });
    connect(fermer, &QPushButton::clicked, this, &QDialog::accept);
}

void TDialogueReglagesCamera::Applique(size_t i, int32_t valeur) {
    TControleCamera& c = fControles[i];
    // The stored value follows only when the capture accepts the change, so fControles keeps the
    // last accepted value.
    if (fCapture.SetControle(c.Id, valeur)) c.Valeur = valeur;
}

void TDialogueReglagesCamera::ParDefaut() {
    for (size_t i = 0; i < fControles.size(); ++i) {
        const TControleCamera& c = fControles[i];
        QWidget* e = fEditeurs[i];
        // With signals blocked, moving the editor does not call Applique; the explicit call below
        // sends the default once, even when the editor already showed it and would have given no
        // signal.
        const QSignalBlocker bloque(e);
        if (auto* b = qobject_cast<QCheckBox*>(e)) b->setChecked(c.Defaut != 0);
        if (auto* s = qobject_cast<QSpinBox*>(e)) s->setValue(c.Defaut);
        // findData gives -1 for a default that is not in the menu; the first entry is then
        // selected.
        if (auto* m = qobject_cast<QComboBox*>(e)) m->setCurrentIndex(std::max(0, m->findData(c.Defaut)));
        Applique(i, c.Defaut);
    }
}
