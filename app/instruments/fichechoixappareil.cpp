/*
 * Lets the user pair a driver with a serial port and closes with success once the instrument has
 * answered. The manager is shared with the caller and changed in place: choosing a driver may load
 * it at once, Valider loads it, sets its port and tests it, and reject unloads it. Valider reports
 * a bad choice by raising, which skips accept and leaves the dialog open for another try.
 */
#include "app/instruments/fichechoixappareil.h"

#include "app/main/erreursapplication.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "drivers/serie/appelpilote.h"
#include "drivers/serie/gestionpiloteappareilserie.h"
#include "drivers/serie/portscom.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
QString Tr(const char* t) {
    return QString::fromStdString(i18n::_(t));
}
} // namespace

TFicheChoixAppareil::TFicheChoixAppareil(TGestionPiloteAppareilSerie& manager, const char* nom,
                                         bool suitPilote, QWidget* parent)
    : QDialog(parent), FManager(manager), FSuitPilote(suitPilote) {
    setObjectName(nom);
    setWindowTitle(Tr("Choix d'un appareil"));
    fMemIndex = manager.IndexChargement;
    if (manager.AppareilSerie && manager.Libre()) {
        int32_t p = -1;
        // A failed read leaves fMemPort at -1, and no port is then preselected.
        if (Succeeded(manager.AppareilSerie->Get_Port(&p))) fMemPort = p;
    }
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(Tr("Appareil"), this), 0, 0);
    LabelPort = new QLabel(Tr("Port"), this);
    g->addWidget(LabelPort, 0, 1);
    ListeAppareil = new QListWidget(this);
    ListeAppareil->setObjectName("ListeAppareil");
    ListePort = new QListWidget(this);
    ListePort->setObjectName("ListePort");
    g->addWidget(ListeAppareil, 1, 0);
    g->addWidget(ListePort, 1, 1);
    auto* boutons = new QHBoxLayout;
    BoutonOK = new QPushButton(Tr("OK"), this);
    BoutonOK->setObjectName("BoutonOK");
    BoutonPasAppareil = new QPushButton(Tr("Pas d'appareil"), this);
    BoutonPasAppareil->setObjectName("BoutonPasAppareil");
    boutons->addStretch(1);
    boutons->addWidget(BoutonOK);
    boutons->addWidget(BoutonPasAppareil);
    g->addLayout(boutons, 2, 0, 1, 2);

    for (const std::string& n : manager.ListePiloteAppareilSerie)
        ListeAppareil->addItem(QString::fromStdString(n));
    EnumererPortsCOM();
    // The rows must stay in the order of PortCom_Dispo, because PortChoisi uses the row number as
    // an index into that table.
    if (!TextePortCOM.empty()) ListePort->addItems(QString::fromStdString(TextePortCOM).split('\r'));
    ListePort->setCurrentRow(-1);
    if (fMemPort >= 0) {
        // The whole text must match, so a stored port 1 selects "COM1" and not "COM10".
        const auto trouves = ListePort->findItems(QString("COM%1").arg(fMemPort), Qt::MatchExactly);
        if (!trouves.isEmpty()) ListePort->setCurrentItem(trouves.front());
    }
    ListeAppareil->setCurrentRow(fMemIndex >= 0 && fMemIndex < ListeAppareil->count() ? fMemIndex : -1);
    // The signal is connected after the initial row has been set, so restoring the selection does
    // not load the driver again; the USB state is therefore read directly here.
    if (FSuitPilote) {
        if (ListeAppareil->currentRow() >= 0) {
            FctUSB = FManager.EstUSB();
            AfficherPorts();
        }
        connect(ListeAppareil, &QListWidget::currentRowChanged, this,
                [this](int i) { ExecuteRapporte([this, i] { AppareilChoisi(i); }); });
    }
    connect(BoutonOK, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { Valider(); }); });
    connect(BoutonPasAppareil, &QPushButton::clicked, this, [this] { reject(); });
}

void TFicheChoixAppareil::AfficherPorts() {
    LabelPort->setVisible(!FctUSB);
    ListePort->setVisible(!FctUSB);
}

void TFicheChoixAppareil::AppareilChoisi(int index) {
    // Row -1 means that the selection was cleared: the driver is unloaded and the port list comes
    // back.
    if (index < 0) {
        FManager.DeChargePilote();
        FctUSB = false;
    } else {
        FManager.ChargePilote(index);
        FctUSB = FManager.EstUSB();
    }
    AfficherPorts();
}

int TFicheChoixAppareil::PortChoisi() const {
    const int port = ListePort->currentRow();
    if (port < 0 || port >= static_cast<int>(PortCom_Dispo.size()))
        LeverInformation(i18n::_("Vous devez sélectionner un port de communication"));
    return port;
}

bool TFicheChoixAppareil::Present() {
    if (!FSuitPilote) return FManager.present();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The cursor is restored on leaving the method, even when the presence test raises.
    struct TFin {
        ~TFin() { QApplication::restoreOverrideCursor(); }
    } fin;
    return FManager.present();
}

void TFicheChoixAppareil::Valider() {
    if (FSuitPilote) AttendRelachementEchapBorne(DelaisPilote().RelachementEchap);
    const int appareil = ListeAppareil->currentRow();
    if (appareil < 0) LeverInformation(i18n::_("Vous devez sélectionner un appareil"));
    // Called for its check alone: a missing port is reported before the driver is loaded.
    if (!FctUSB) PortChoisi();
    if (!FManager.ChargePilote(appareil) || !FManager.AppareilSerie)
        LeverAvertissement(i18n::_("L'appareil sélectionné n'a pas été trouvé sur ce port"));
    // Loading may have changed the driver, so the USB state is read again before deciding whether
    // to set a port.
    if (FSuitPilote) FctUSB = FManager.EstUSB();
    // The port must be set before the presence test below, which would otherwise question the
    // instrument on its earlier port.
    if (!FctUSB && FManager.Libre())
        OleCheck(FManager.AppareilSerie->Set_Port(PortCom_Dispo[static_cast<size_t>(PortChoisi())]));
    if (!Present()) LeverAvertissement(i18n::_("L'appareil sélectionné n'a pas été trouvé sur ce port"));
    accept();
}

void TFicheChoixAppareil::reject() {
    // Escape and the window's close button also end in QDialog's reject, so unloading here covers
    // them along with "Pas d'appareil".
    FManager.DeChargePilote();
    QDialog::reject();
}
