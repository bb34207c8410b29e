/*
 * Forwards register, FIFO and calibration calls to a single driver held in the globals below.
 * TRX4_DirectSansDLL creates that driver when it binds and finds none, from the installed factory
 * or else on libusb, and keeps only a raw pointer to it. Releasing one binding deletes the driver
 * for all instances, so the forwarding methods first compare their pointer with the current shared
 * driver. An instance left behind has to go through ChargementDLL again before its calls work.
 */
#include "drivers/rx4/rx4.h"

#include "core/base/erreurs/erreurs.h"
#include "drivers/rx4/horlogerx4.h"
#include "drivers/rx4/transportlibusb.h"

#include <cstdlib>
#include <unistd.h>

namespace {

// The default: a real box on libusb, the images of the installation's data folder.
struct TDriverLibUSB {
    TTransportLibUSB transport;
    THorlogeReelleRX4 horloge;
};

std::string DossierImagesInstallation() {
    char chemin[4096];
    const ssize_t n = ::readlink("/proc/self/exe", chemin, sizeof chemin - 1);
    if (n <= 0) return std::string();
    // readlink writes no terminating zero, so the string is built from the returned length. With
    // /opt/p/bin/app the two cuts give /opt/p/bin, then /opt/p, and the result is
    // /opt/p/share/pirox/RX4.
    std::string exe(chemin, static_cast<std::size_t>(n));
    std::string dossier = exe.substr(0, exe.rfind('/'));
    // <prefix>/bin or <prefix>/tests: the data is in <prefix>/share/pirox.
    dossier = dossier.substr(0, dossier.rfind('/'));
    return dossier + "/share/pirox/RX4";
}

class TDriverParDefaut {
public:
    TDriverParDefaut() {
        TReglagesRX4 r;
        r.DossierImages = DossierImagesInstallation();
        fDriver = std::make_unique<TRX4_Driver>(fLien.transport, fLien.transport, fLien.horloge, r);
    }
    // Declared before fDriver so that it is built first and destroyed last: the driver is
    // constructed on this transport and clock.
    TDriverLibUSB fLien;
    std::unique_ptr<TRX4_Driver> fDriver;
};

TFabriqueDriverRX4 gFabrique;
std::unique_ptr<TRX4_Driver> gDriver;
std::unique_ptr<TDriverParDefaut> gParDefaut;

void LibererPartage() {
    gDriver.reset();
    gParDefaut.reset();
}

} // namespace

// A driver already shared stays in place; the factory is used by the next binding that finds none.
void DefinirFabriqueDriverRX4(TFabriqueDriverRX4 fabrique) { gFabrique = std::move(fabrique); }

TRX4_Driver* DriverRX4Partage() { return gDriver ? gDriver.get() : gParDefaut ? gParDefaut->fDriver.get() : nullptr; }

TRX4::TRX4() = default;

TRX4::~TRX4() = default;

void TRX4::Initialiser() {
    // A failed binding raises nothing here: the calibration record then gets its theoretical
    // values and the object can still be constructed.
    if (ChargementDLL(false)) RecupereCalibration();
    else CalibrageTheoriqueRX4(fCalibrageRX4);
}

bool TRX4::ChargementDLL(bool aGenereException) {
    if (HandleDLL) return true;
    if (aGenereException) LeveErreurNiveau1("Erreur lors du chargement de " + fNomDLL);
    return false;
}

void TRX4::LiberationDLL() {
    HandleDLL = 0;
    fDriver = nullptr;
}

bool TRX4::VerifieChargement(bool aGenereException) {
    if (HandleDLL && fDriver && fDriver == DriverRX4Partage()) return true;
    if (aGenereException) LeveErreurNiveau1(fNomDLL + " n'est pas chargé");
    return false;
}

bool TRX4::Present() {
    // Binds again when needed, whereas the register and FIFO calls only check the binding and
    // raise.
    ChargementDLL(true);
    return fDriver && fDriver->Present();
}

void TRX4::Reset() {
    if (VerifieChargement(false)) fDriver->Reset();
}

void TRX4::RecupereCalibration() {
    if (VerifieChargement(false)) fDriver->RecupereCalibration(&fCalibrageRX4);
}

uint8_t TRX4::LireRegistre(uint8_t adresse) {
    VerifieChargement(true);
    return fDriver->LireRegistre(adresse);
}

void TRX4::EcrireRegistre(uint8_t adresse, uint8_t valeur) {
    VerifieChargement(true);
    fDriver->EcrireRegistre(adresse, valeur);
}

void TRX4::EcrireFifo(const uint16_t* mots, int nombre) {
    VerifieChargement(true);
    fDriver->EcrireFifo(mots, nombre);
}

int TRX4::LireFifo(uint16_t* bloc) {
    VerifieChargement(true);
    return fDriver->LireFifo(bloc);
}

void TRX4::ViderFifo() {
    VerifieChargement(true);
    fDriver->ViderFifo();
}

int TRX4::TailleTransfertFifo(int taille) {
    VerifieChargement(true);
    return fDriver->TailleTransfertFifo(taille);
}

bool TRX4_DirectSansDLL::ChargementDLL(bool aGenereException) {
    // The last test covers the case where nothing is shared: two null pointers would compare
    // equal.
    if (HandleDLL && DriverRX4Partage() == fDriver && fDriver) return true;
    try {
        if (!DriverRX4Partage()) {
            if (gFabrique)
                gDriver = gFabrique();
            else
                gParDefaut = std::make_unique<TDriverParDefaut>();
            static bool enregistre = false;
            if (!enregistre) {
                enregistre = true;
                // Registered once, however often the shared driver is released and made again.
                std::atexit(LibererPartage);
            }
        }
        fDriver = DriverRX4Partage();
        if (!fDriver) LeveErreurNiveau1("Erreur lors du chargement de " + fNomDLL);
        HandleDLL = 1;
        return true;
    } catch (...) {
        if (aGenereException) throw;
        return false;
    }
}

void TRX4_DirectSansDLL::LiberationDLL() {
    fDriver = nullptr;
    HandleDLL = 0;
    LibererPartage();
}
