/*
 * Asks for a font and a colour in one modal dialog, with Qt's font chooser embedded above a colour
 * swatch and the dialog's own buttons. A click on the swatch reaches ChoixCouleur through the
 * event filter, and SetCouleur keeps the stored colour and the swatch in step.
 */
#include "app/widgets/dialoguepolice.h"

#include "app/widgets/fichechoixcouleur.h"
#include "core/base/langue/i18n.h"

#include <QEvent>
#include <QFontDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }
} // namespace

TDialoguePolice::TDialoguePolice(const QFont& police, TCouleur couleur, QWidget* parent) : QDialog(parent) {
    setObjectName("DialoguePolice");
    setWindowTitle(Tr("Police"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    ChoixFont = new QFontDialog(police, this);
    ChoixFont->setObjectName("ChoixFont");
    // The dialog has its own OK and Cancel, and a native font window could not be embedded as a
    // child.
    ChoixFont->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // Without the window flag of a dialog, the chooser is laid out inside this one instead of
    // opening apart.
    ChoixFont->setWindowFlags(Qt::Widget);
    ChoixFont->setCurrentFont(police);
    v->addWidget(ChoixFont, 1);
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel(Tr("Couleur :")));
    PanelCouleur = new QFrame;
    PanelCouleur->setObjectName("PanelCouleur");
    PanelCouleur->setFrameShape(QFrame::Box);
    PanelCouleur->setFixedSize(60, 20);
    PanelCouleur->setCursor(Qt::PointingHandCursor);
    PanelCouleur->installEventFilter(this);
    ligne->addWidget(PanelCouleur);
    ligne->addStretch(1);
    BoutonOK = new QPushButton(Tr("OK"));
    BoutonOK->setObjectName("BoutonOK");
    BoutonAnnuler = new QPushButton(Tr("Annuler"));
    BoutonAnnuler->setObjectName("BoutonAnnuler");
    ligne->addWidget(BoutonOK);
    ligne->addWidget(BoutonAnnuler);
    // Joining the main layout gives the row's widgets, created without a parent, the dialog as
    // owner.
    v->addLayout(ligne);
    connect(BoutonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BoutonAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    SetCouleur(couleur);
}

// Both references keep their values unless the user accepts.
bool TDialoguePolice::Execute(QWidget* parent, QFont& police, TCouleur& couleur) {
    TDialoguePolice d(police, couleur, parent);
    if (d.exec() != QDialog::Accepted) return false;
    police = d.Police();
    couleur = d.Couleur();
    return true;
}

QFont TDialoguePolice::Police() const { return ChoixFont->currentFont(); }

void TDialoguePolice::SetCouleur(TCouleur c) {
    FCouleur = c;
    QPalette p = PanelCouleur->palette();
    p.setColor(QPalette::Window, VersQColor(c));
    PanelCouleur->setPalette(p);
    // The Window colour of the palette is painted behind the frame because of this setting.
    PanelCouleur->setAutoFillBackground(true);
}

void TDialoguePolice::ChoixCouleur() { SetCouleur(TFicheChoixCouleur::Execute(FCouleur)); }

bool TDialoguePolice::eventFilter(QObject* o, QEvent* e) {
    // A plain QFrame has no clicked signal, so the release of a mouse button stands for one and is
    // consumed here.
    if (o == PanelCouleur && e->type() == QEvent::MouseButtonRelease) {
        ChoixCouleur();
        return true;
    }
    return QDialog::eventFilter(o, e);
}
