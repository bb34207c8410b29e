/*
 * Runs the oscilloscope panel: the user picks a driver and a port, or a search finds them, and the
 * instrument's curves are then transferred with the options ticked. Choosing a family loads its
 * driver and fits the controls to what that driver reports. Acquisition goes through Test when the
 * manager's Ok flag is down, and Test in turn falls back on AutoDetect when a choice is missing.
 * Both combo boxes are used by index, into the manager's driver list and into PortCom_Dispo, so
 * their order must match those lists. Two file-wide flags, shared by all frames, keep searches and
 * transfers from starting inside one another.
 */
#include "app/instruments/frameoscilloscope.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "drivers/serie/appelpilote.h"
#include "drivers/serie/gestionpiloteappareilserie.h"
#include "shared/runtime.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Raised for the whole of Acquisition, so it also covers the test and the search that may precede
// the transfer itself.
bool gTransfertEnCours = false;
// A search serves the window's events while it waits: a second one, or an acquisition, must not
// start inside it.
bool gRechercheEnCours = false;

// Reads one yes/no property through a pointer to its getter. A failing call leaves through
// OleCheck as an exception, so a false result always comes from the driver. The test is against
// zero because a COM true is -1, not 1.
bool Booleen(IOscilloscope* s, HRESULT (IOscilloscope::*getter)(WordBool*) noexcept) {
    WordBool v = 0;
    OleCheck((s->*getter)(&v));
    return v != 0;
}

std::string AucunOscilloscope() { return i18n::_("Aucun Oscilloscope trouvé"); }
} // namespace

// Rebuilds the list from TextePortCOM, whose names are separated by '\r', and restores the
// selection by text because a port's index can move. With "COM1\rCOM3" and COM3 selected, a new
// list holding only COM3 selects index 0; if COM3 has gone, findText gives -1 and nothing is
// selected. The empty test matters: splitting an empty string would add one blank entry.
void TComboPortsCOM::Remplir() {
    const QString avant = currentText();
    clear();
    if (!TextePortCOM.empty()) addItems(QString::fromStdString(TextePortCOM).split('\r'));
    setCurrentIndex(avant.isEmpty() ? -1 : findText(avant));
}

// The ports are enumerated again at each opening, so an adapter plugged in since the last one is
// listed.
void TComboPortsCOM::showPopup() {
    EnumererPortsCOM();
    Remplir();
    QComboBox::showPopup();
}

bool TFrameOscilloscope::TransfertEnCours() { return gTransfertEnCours; }
bool TFrameOscilloscope::RechercheEnCours() { return gRechercheEnCours; }

// Runs an action that may throw from a Qt slot. With an Executeur set, the host deals with the
// exceptions; otherwise they stop here, since they must not travel back into Qt's event loop.
void TFrameOscilloscope::Executer(const std::function<void()>& action) {
    if (Executeur) {
        Executeur(action);
        return;
    }
    try {
        action();
    } catch (const std::exception&) {
        // Without a host nothing shows the message.
    }
}

TFrameOscilloscope::TFrameOscilloscope(TGestionPiloteScope* manager, QWidget* parent)
    : QWidget(parent), FManager(manager) {
    setObjectName("FrameOscilloscope");
    auto* v = new QVBoxLayout(this);
    auto* groupe = new QGroupBox(Tr("Oscilloscope"), this);
    auto* g = new QGridLayout(groupe);
    g->addWidget(new QLabel(Tr("Type"), groupe), 0, 0);
    bsSkinComboBoxFamille = new QComboBox(groupe);
    bsSkinComboBoxFamille->setObjectName("bsSkinComboBoxFamille");
    g->addWidget(bsSkinComboBoxFamille, 0, 1);
    BoutonAutoDetect = new QPushButton(Tr("Auto-Detect"), groupe);
    BoutonAutoDetect->setObjectName("BoutonAutoDetect");
    g->addWidget(BoutonAutoDetect, 1, 1);
    LabelPort = new QLabel(Tr("Port série"), groupe);
    g->addWidget(LabelPort, 2, 0);
    bsSkinComboBoxPort = new TComboPortsCOM(groupe);
    bsSkinComboBoxPort->setObjectName("bsSkinComboBoxPort");
    g->addWidget(bsSkinComboBoxPort, 2, 1);
    v->addWidget(groupe);

    auto* acquisition = new QGroupBox(Tr("Acquisition"), this);
    auto* a = new QVBoxLayout(acquisition);
    CaseAjouterCourbes = new QCheckBox(Tr(" Ajouter les courbes"), acquisition);
    CaseAjouterCourbes->setObjectName("CaseAjouterCourbes");
    a->addWidget(CaseAjouterCourbes);
    ChoixDonnees = new QGroupBox(Tr("Choix des données"), acquisition);
    ChoixDonnees->setObjectName("ChoixDonnees");
    auto* c = new QVBoxLayout(ChoixDonnees);
    ChoixEcran = new QRadioButton(Tr("Données affichées à l'ecran"), ChoixDonnees);
    ChoixEcran->setObjectName("ChoixEcran");
    ChoixMemoire = new QRadioButton(Tr("Totalité des données mémorisées"), ChoixDonnees);
    ChoixMemoire->setObjectName("ChoixMemoire");
    c->addWidget(ChoixEcran);
    c->addWidget(ChoixMemoire);
    a->addWidget(ChoixDonnees);
    CaseAcquerirAvantTransfert = new QCheckBox(Tr(" Lancer l'acquisition avant transfert"), acquisition);
    CaseAcquerirAvantTransfert->setObjectName("CaseAcquerirAvantTransfert");
    a->addWidget(CaseAcquerirAvantTransfert);
    CaseNouvelleFenetre = new QCheckBox(Tr(" Afficher sur une nouvelle fenêtre"), acquisition);
    CaseNouvelleFenetre->setObjectName("CaseNouvelleFenetre");
    a->addWidget(CaseNouvelleFenetre);
    v->addWidget(acquisition);
    v->addStretch(1);

    // The signal is activated, not currentIndexChanged: it fires on a user's choice only. Clear
    // and AutoDetect can therefore set the indexes without loading a driver again or dropping Ok.
    connect(bsSkinComboBoxFamille, qOverload<int>(&QComboBox::activated), this,
            [this](int) { Executer([this] { FamilleChoisie(); }); });
    connect(bsSkinComboBoxPort, qOverload<int>(&QComboBox::activated), this, [this](int) { PortChoisi(); });
    connect(BoutonAutoDetect, &QPushButton::clicked, this, [this] { Executer([this] { AutoDetect(); }); });
    RemplirFamilles();
    Clear();
}

// Items are added in the manager's order because FamilleChoisie passes the combo's index straight
// to ChargePilote.
void TFrameOscilloscope::RemplirFamilles() {
    bsSkinComboBoxFamille->clear();
    if (FManager)
        for (const std::string& nom : FManager->ListePiloteAppareilSerie)
            bsSkinComboBoxFamille->addItem(QString::fromStdString(nom));
    // Qt selects the first item added to an empty combo box, so the selection is removed
    // explicitly.
    bsSkinComboBoxFamille->setCurrentIndex(-1);
}

void TFrameOscilloscope::Clear() {
    if (FManager) FManager->DeChargePilote();
    bsSkinComboBoxFamille->setCurrentIndex(-1);
    bsSkinComboBoxPort->Remplir();
    // Remplir restores the previous port, hence this second step to end with none selected.
    bsSkinComboBoxPort->setCurrentIndex(-1);
    ChoixEcran->setChecked(true);
    ChoixDonnees->hide();
    CaseAjouterCourbes->setChecked(false);
    CaseAcquerirAvantTransfert->setEnabled(false);
}

// Tells whether the current driver needs a port, as MAJPilote hides the combo for a USB one.
// isHidden reads the widget's own state, so the answer holds even while the parent window is not
// shown, where isVisible would be false.
bool TFrameOscilloscope::PortVisible() const { return !bsSkinComboBoxPort->isHidden(); }

void TFrameOscilloscope::FamilleChoisie() {
    if (!FManager) return;
    const int index = bsSkinComboBoxFamille->currentIndex();
    if (index < 0) {
        FManager->DeChargePilote();
        CaseAcquerirAvantTransfert->setChecked(false);
        CaseAcquerirAvantTransfert->setEnabled(false);
        ChoixDonnees->hide();
        ChoixEcran->setChecked(true);
        LabelPort->show();
        bsSkinComboBoxPort->show();
        return;
    }
    FManager->ChargePilote(index);
    MAJPilote();
}

// Fits the controls to the loaded driver. When there is no oscilloscope interface or the driver is
// busy, it returns before any query and the controls stay as they are.
void TFrameOscilloscope::MAJPilote() {
    ComPtr<IOscilloscope> s = FManager->AppareilSerie.As<IOscilloscope>();
    if (!s || !FManager->Libre()) return;
    const bool memoire = Booleen(s.Get(), &IOscilloscope::Get_AvecMemoire);
    ChoixDonnees->setVisible(memoire);
    // A full-memory choice left from the previous driver must not survive once the group offering
    // it is hidden.
    if (!memoire) ChoixEcran->setChecked(true);
    CaseAcquerirAvantTransfert->setEnabled(Booleen(s.Get(), &IOscilloscope::Get_AcquisitionAvantTransfertPossible));
    const bool usb = FManager->EstUSB();
    LabelPort->setVisible(!usb);
    bsSkinComboBoxPort->setVisible(!usb);
    CaseAcquerirAvantTransfert->setChecked(Booleen(s.Get(), &IOscilloscope::Get_AcquerirAvantTransfert));
}

// Lowering Ok makes the next Acquisition go through Test, which is where the new port reaches the
// driver.
void TFrameOscilloscope::PortChoisi() {
    if (FManager) FManager->Ok = false;
}

// Shows the model name only if the driver is present, free and answers; a refused query gives
// "---" and raises nothing.
void TFrameOscilloscope::AfficheEtat() {
    if (!AfficheStatut || !FManager) return;
    std::string modele;
    if (FManager->Ok && FManager->AppareilSerie && FManager->Libre() &&
        Succeeded(FManager->AppareilSerie->Get_NomModele(&modele)))
        AfficheStatut(modele);
    else
        AfficheStatut("---");
}

// Looks for an instrument over the drivers and the ports just enumerated. Only the search flag is
// tested on entry, which lets Acquisition get here through Test with its own flag already up.
void TFrameOscilloscope::AutoDetect() {
    if (!FManager || gRechercheEnCours) return;
    gRechercheEnCours = true;
    // The destructor lowers the flag on every way out, including the return in the catch and an
    // exception from the final warning.
    struct TFin {
        ~TFin() { gRechercheEnCours = false; }
    } fin;
    EnumererPortsCOM();
    // The combo is refilled from the fresh enumeration before the search, so that the port index
    // found designates the same entry in both.
    bsSkinComboBoxPort->Remplir();
    bool trouve = false;
    int pilote = -1, port = -1;
    try {
        trouve = FManager->AutoDetect(pilote, port, PortCom_Dispo);
        if (trouve) {
            bsSkinComboBoxFamille->setCurrentIndex(pilote);
            MAJPilote();
            bsSkinComboBoxPort->setCurrentIndex(port);
            // The port can still be -1 after a successful search; no port is then sent to the
            // driver.
            if (port >= 0 && port < static_cast<int>(PortCom_Dispo.size()))
                OleCheck(FManager->AppareilSerie->Set_Port(PortCom_Dispo[static_cast<size_t>(port)]));
            FManager->present();
        }
    } catch (const std::exception&) {
        // A driver's failure ends the search silently, the lists as they were.
        return;
    }
    if (!trouve) {
        bsSkinComboBoxFamille->setCurrentIndex(-1);
        bsSkinComboBoxPort->setCurrentIndex(-1);
    }
    AfficheEtat();
    // Placed after the try block, so the catch above cannot swallow this warning.
    if (!trouve) LeverAvertissement(AucunOscilloscope());
}

// Checks that the chosen instrument answers, searching first if the family, or a port the driver
// needs, is missing. A USB driver hides the port combo, so its index of -1 does not start a
// search.
void TFrameOscilloscope::Test() {
    if (!FManager) return;
    if (bsSkinComboBoxFamille->currentIndex() < 0 || (bsSkinComboBoxPort->currentIndex() < 0 && PortVisible())) AutoDetect();
    // Read again because AutoDetect can return without a selection and without a message, after a
    // driver's failure or when a search is already running.
    if (bsSkinComboBoxFamille->currentIndex() < 0) return;
    if (bsSkinComboBoxPort->currentIndex() < 0 && PortVisible()) LeverAvertissement(i18n::_("Aucun port sélectionné"));
    if (!FManager->AppareilSerie) return;
    if (!FManager->EstUSB() && FManager->Libre()) {
        const int port = bsSkinComboBoxPort->currentIndex();
        if (port >= 0 && port < static_cast<int>(PortCom_Dispo.size()))
            OleCheck(FManager->AppareilSerie->Set_Port(PortCom_Dispo[static_cast<size_t>(port)]));
    }
    FManager->present();
    AfficheEtat();
    if (!FManager->Ok) LeverAvertissement(AucunOscilloscope());
}

// Performs one transfer, ignoring the request if a transfer or a search is in progress. The flag
// goes up before Test, whose search serves window events that could otherwise start a second
// acquisition.
void TFrameOscilloscope::Acquisition() {
    if (gTransfertEnCours || gRechercheEnCours || !FManager) return;
    gTransfertEnCours = true;
    if (ActiverMenus) ActiverMenus(false);
    // Lowers the flag and gives the menus back on every exit, including when OleCheck throws on a
    // driver's error.
    struct TFin {
        TFrameOscilloscope& f;
        ~TFin() {
            gTransfertEnCours = false;
            if (f.ActiverMenus) f.ActiverMenus(true);
        }
    } fin{*this};
    if (!FManager->Ok) Test();
    if (!FManager->Ok) return;
    PiroxTraiterMessages();
    ComPtr<IOscilloscope> s = FManager->AppareilSerie.As<IOscilloscope>();
    if (!s || !FManager->Entree()) return;
    OleCheck(s->Set_AcquerirAvantTransfert(CaseAcquerirAvantTransfert->isChecked() ? -1 : 0));
    // The conditional applies to the whole && expression: -1 (COM true) needs the group shown and
    // ChoixMemoire checked, anything else gives 0. isHidden again looks at the group's own state,
    // set by MAJPilote.
    const WordBool tout = !ChoixDonnees->isHidden() && ChoixMemoire->isChecked() ? -1 : 0;
    const WordBool ajouter = CaseAjouterCourbes->isChecked() ? -1 : 0;
    const WordBool nouvelle = CaseNouvelleFenetre->isChecked() ? -1 : 0;
    // The driver writes its curves into the document, which belongs to the window thread: the
    // transfer runs here, the driver bounding its own waits and serving the window's events.
    OleCheck(s->Transferer(tout, ajouter, nouvelle));
}
