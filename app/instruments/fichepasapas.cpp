/*
 * Lays out and drives a modal dialog that takes measurements one point at a time. A change in a
 * followed edit goes through EtatBouton to the Acquérir button, and Enter clicks that button; the
 * click reaches the subclass's virtual method inside ExecuteRapporte. The first showing starts
 * Debut, and closing ends in done, which asks before letting go.
 */
#include "app/instruments/fichepasapas.h"

#include "app/instruments/editinstrument.h"
#include "app/main/erreursapplication.h"
#include "app/main/questionneur.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString Tr(const char* t) {
    return QString::fromStdString(i18n::_(t));
}

bool EstNombre(const QString& texte) {
    double v = 0;
    return TexteVersFlottant(texte.toStdString(), v);
}
} // namespace

TFichePasAPas::TFichePasAPas(const TTextes& textes, QWidget* parent)
    : QDialog(parent), FQuestion(textes.Question) {
    setObjectName(textes.Nom);
    setWindowTitle(Tr(textes.Titre));
    auto* v = new QVBoxLayout(this);
    Grille = new QGridLayout;
    bsSkinLabelVolume = new QLabel(textes.Libelle, this);
    bsSkinLabelVolume->setObjectName("bsSkinLabelVolume");
    bsSkinEditVolume = new TEditNombreInstrument(true, this);
    bsSkinEditVolume->setObjectName("bsSkinEditVolume");
    Grille->addWidget(bsSkinLabelVolume, 0, 0);
    Grille->addWidget(bsSkinEditVolume, 0, 1);
    v->addLayout(Grille);
    Milieu = new QVBoxLayout;
    v->addLayout(Milieu);
    auto* boutons = new QHBoxLayout;
    BoutonAcquerir = new QPushButton(Tr("Acquérir"), this);
    BoutonAcquerir->setObjectName(textes.NomAcquerir);
    BoutonRecommencer = new QPushButton(Tr("Recommencer dernier point"), this);
    BoutonRecommencer->setObjectName(textes.NomRecommencer);
    BoutonTerminer = new QPushButton(Tr("Terminer"), this);
    BoutonTerminer->setObjectName(textes.NomTerminer);
    // Without this QDialog could make one of these buttons its default, and Enter in an edit would
    // press it besides running OnEntree.
    for (QPushButton* b : {BoutonAcquerir, BoutonRecommencer, BoutonTerminer}) {
        b->setAutoDefault(false);
        boutons->addWidget(b);
    }
    v->addLayout(boutons);

    connect(BoutonAcquerir, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { Acquerir(); }); });
    connect(BoutonRecommencer, &QPushButton::clicked, this,
            [this] { ExecuteRapporte([this] { Recommencer(); }); });
    connect(BoutonTerminer, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    SuitSaisie(bsSkinEditVolume);
}

void TFichePasAPas::SuitSaisie(TEditNombreInstrument* edit) {
    connect(edit, &QLineEdit::textChanged, this, [this] { EtatBouton(); });
    // Clicking the button instead of calling Acquerir keeps a single path, with the same error
    // reporting.
    edit->OnEntree = [this] {
        if (BoutonAcquerir->isEnabled()) BoutonAcquerir->click();
    };
}

void TFichePasAPas::ExecuteModal(QDialog& fiche) {
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // TFin restores the cursor on leaving, even if exec throws, so Qt's stack of override cursors
    // stays balanced.
    struct TFin {
        ~TFin() { QApplication::restoreOverrideCursor(); }
    } fin;
    fiche.exec();
}

void TFichePasAPas::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Qt sends a show event each time a hidden window comes back; the flag, set before Debut runs,
    // keeps the sequence from starting again.
    if (FMontree) return;
    FMontree = true;
    ExecuteRapporte([this] { Debut(); });
}

void TFichePasAPas::EtatBouton() {
    BoutonAcquerir->setEnabled(EstNombre(bsSkinEditVolume->text()));
}

void TFichePasAPas::done(int resultat) {
    // QDialog's accept and reject both go through done, so Escape and the title bar's close box
    // get the question too.
    if (TQuestionneur::Demande(TTypeDialogue::Avertissement, i18n::_(FQuestion),
                               boutons::Oui | boutons::Non) != reponse::Oui)
        return;
    QDialog::done(resultat);
}
