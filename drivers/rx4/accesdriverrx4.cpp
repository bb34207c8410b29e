/*
 * Drives a USB box whose controller firmware and FPGA may have to be loaded before it answers.
 * Register, FIFO and EEPROM calls go through RequeteVendeur or TransfertBulk, where Preparer first
 * calls Present, which loads an unconfigured box. fLoadAuto is the shared switch that stops this
 * check from calling itself: code that runs during a check or a load turns it off for its scope.
 * Loading follows a fixed order: firmware, return of the box under its new identifiers, FPGA
 * bitstream, then calibration.
 */
#include "drivers/rx4/accesdriverrx4.h"

#include "drivers/rx4/protocolerx4.h"
#include "shared/identifiants_materiel.h"
#include "shared/runtime.h"

#include <cstdio>
#include <cstring>

namespace {

// Restores a flag whatever happens.
class TRestaure {
public:
    // fAncien copies the flag before the body overwrites it, so nested guards on one flag unwind
    // to the right value. The flag must outlive the guard.
    TRestaure(bool& drapeau, bool valeur) : fDrapeau(drapeau), fAncien(drapeau) { fDrapeau = valeur; }
    ~TRestaure() { fDrapeau = fAncien; }

private:
    bool& fDrapeau;
    bool fAncien;
};

// Runs an action at the end of a scope, also when a step raised.
template <class F> class TALaFin {
public:
    explicit TALaFin(F f) : fF(std::move(f)) {}
    ~TALaFin() { fF(); }

private:
    F fF;
};
template <class F> TALaFin(F) -> TALaFin<F>;

constexpr int kOctetsParBlocFPGA = 512;

} // namespace

// The settings are moved into fReglages first, so the images and the lock must take their folders
// from fReglages and not from the emptied parameter. This needs fReglages declared before them.
TRX4_Driver::TRX4_Driver(ITransportRX4& transport, IPresenceUSB& presence, THorlogeQ7& horloge, TReglagesRX4 reglages)
    : fTransport(transport), fPresence(presence), fHorloge(horloge), fReglages(std::move(reglages)),
      fImages(fReglages.DossierImages), fVerrou(fReglages.DossierVerrous) {
    fVerrou.Prendre();
}

TRX4_Driver::~TRX4_Driver() {
    try {
        // The FPGA is cleared only when giving up the lock returns true. The transport must still
        // be usable then, so it is closed afterwards.
        if (fVerrou.Rendre()) ClearSpartan();
        fTransport.Fermer();
    } catch (...) {
        // A transport failing while the program leaves changes nothing to leaving.
    }
}

bool TRX4_Driver::PresentNonProgramme() {
    return fPresence.Peripherique_Present(materiel::RX4_ID_VENDEUR, materiel::RX4_ID_PRODUIT_VIERGE);
}

// Also keeps the transport in step with the bus: it is opened when the box is seen and closed when
// it is gone. The result tells presence only, even if opening failed.
bool TRX4_Driver::PresentProgramme() {
    const bool present = fPresence.Peripherique_Present(materiel::RX4_ID_VENDEUR, materiel::RX4_ID_PRODUIT) ||
                         PresentNonProgramme();
    if (present) {
        if (!fTransport.EstOuvert()) fTransport.Ouvrir();
    } else {
        fTransport.Fermer();
    }
    return present;
}

// Decides whether a request may go out. With force the device is used as it stands, which the
// loading steps need while the box cannot yet pass Present. ouvertIci tells the caller that it
// must close the device after its request.
bool TRX4_Driver::Preparer(bool force, bool& ouvertIci) {
    ouvertIci = false;
    if (force) return true;
    if (fLoadAuto && !Present()) return false;
    if (!fTransport.EstOuvert()) {
        if (!fTransport.Ouvrir()) return false;
        ouvertIci = true;
    }
    return true;
}

// Returns 0 when the box is not ready, otherwise the transport's own result; callers that need an
// answer compare it with the length they asked for.
int TRX4_Driver::RequeteVendeur(bool entree, uint8_t requete, uint16_t valeur, uint16_t index, void* donnees,
                                uint16_t longueur, bool force) {
    bool ouvertIci = false;
    if (!Preparer(force, ouvertIci)) return 0;
    const int n = fTransport.RequeteVendeur(entree, requete, valeur, index, donnees, longueur);
    if (ouvertIci) fTransport.Fermer();
    return n;
}

int TRX4_Driver::TransfertBulk(uint8_t pipe, void* donnees, int longueur, bool force) {
    bool ouvertIci = false;
    if (!Preparer(force, ouvertIci)) return 0;
    const int n = fTransport.TransfertBulk(pipe, donnees, longueur);
    if (ouvertIci) fTransport.Fermer();
    return n;
}

int TRX4_Driver::LireStatutFPGA(uint16_t& statut) {
    uint8_t o[2] = {0, 0};
    const int n = RequeteVendeur(true, rx4::REQ_FPGA, 0, rx4::IDX_FPGA_STATUT, o, 2);
    // Low byte first: bytes 1 and 0 give status 1. A failed read can leave 0, which looks like an
    // unconfigured FPGA, so callers check that 2 bytes came.
    statut = static_cast<uint16_t>(o[0] | (o[1] << 8));
    return n;
}

void TRX4_Driver::Signaler(const std::string& raison) {
    fRaison = raison;
    // Told once, not at each of the many requests that find the box absent.
    if (raison != fRaisonSignalee) {
        fRaisonSignalee = raison;
        std::fprintf(stderr, "pirox: boîtier RX4 non utilisable : %s\n", raison.c_str());
    }
}

bool TRX4_Driver::Present() {
    if (!PresentProgramme()) {
        fRaison.clear();
        return false;
    }
    // Without this, the status request below would go through Preparer back into Present without
    // end.
    TRestaure sansChargement(fLoadAuto, false);
    uint16_t statut = 0;
    // A controller still under its factory identifiers runs no firmware: nothing would answer.
    if (!PresentNonProgramme()) {
        if (LireStatutFPGA(statut) != 2) return false;
    }
    // Status 0 calls for a load, and a controller under factory identifiers gets here with the
    // initial 0. After the load, only status 1 counts as ready.
    if (statut == 0) {
        if (!Charger()) return false;
        if (LireStatutFPGA(statut) != 2) return false;
    }
    if (statut != 1) {
        Signaler("le FPGA ne s'est pas configuré");
        return false;
    }
    fRaison.clear();
    return true;
}

// All three images are read and checked before the first request, so a missing or malformed one
// leaves the box untouched.
bool TRX4_Driver::Charger() {
    std::vector<uint8_t> chargeur, texte, bitstream;
    std::string raison;
    TImageIntelHex firmware;
    if (!fImages.Lire(NOM_IMAGE_CHARGEUR_RX4, chargeur, raison) || !fImages.Lire(NOM_IMAGE_FIRMWARE_RX4, texte, raison) ||
        !fImages.Lire(NOM_IMAGE_FPGA_RX4, bitstream, raison)) {
        Signaler(raison);
        return false;
    }
    if (chargeur.size() != TAILLE_CHARGEUR_RX4) {
        Signaler("taille du chargeur incorrecte");
        return false;
    }
    try {
        if (AnalyseIntelHex(std::string(texte.begin(), texte.end()), firmware) == 0) {
            Signaler("firmware sans enregistrement de fin");
            return false;
        }
    } catch (const EConversionIntelHex& e) {
        Signaler(e.what());
        return false;
    }
    ChargerFirmware(firmware, chargeur);
    if (!AttendreReenumeration()) {
        Signaler("le boîtier n'est pas revenu après le chargement de son firmware");
        return false;
    }
    ChargerFPGA(bitstream);
    // The FPGA takes a moment to report itself configured.
    const uint64_t limite = fHorloge.Millisecondes() + fReglages.DelaiStatutFPGAMs;
    uint16_t statut = 0;
    // Stops on status 1, a failed read, the time limit or Escape, without judging the result:
    // Present reads the status again and decides.
    while (LireStatutFPGA(statut) == 2 && statut != 1 && fHorloge.Millisecondes() < limite && !PiroxEscapeEnfonce())
        fHorloge.AttendreMs(5);
    LireCalibrage();
    if (fPtrCalibrageClient) *fPtrCalibrageClient = fCalibrageRX4;
    return true;
}

bool TRX4_Driver::AttendreReenumeration() {
    const uint64_t limite = fHorloge.Millisecondes() + fReglages.DelaiReenumerationMs;
    for (;;) {
        // The bus is scanned before the time limit is tested, so at least one look is taken even
        // with a zero delay.
        fPresence.Enumeration();
        if (fPresence.Peripherique_Present(materiel::RX4_ID_VENDEUR, materiel::RX4_ID_PRODUIT)) {
            // The handle from before the restart no longer serves the device that came back, so it
            // is closed and opened anew.
            fTransport.Fermer();
            return fTransport.Ouvrir();
        }
        if (fHorloge.Millisecondes() >= limite || PiroxEscapeEnfonce()) return false;
        PiroxTraiterMessages();
        fHorloge.AttendreMs(10);
    }
}

void TRX4_Driver::EcrireCPUCS(uint8_t v) {
    RequeteVendeur(false, rx4::REQ_RAM_INTERNE, rx4::ADR_CPUCS, 0, &v, 1, true);
}

void TRX4_Driver::ChargerChargeur(const std::vector<uint8_t>& chargeur) {
    // Writing 1 holds the controller's CPU in reset while its memory is replaced; the guard below
    // writes 0 to let the loader run, even if the transfer raises.
    EcrireCPUCS(1);
    TALaFin liberer([this] { EcrireCPUCS(0); });
    std::vector<uint8_t> bloc(chargeur);
    RequeteVendeur(false, rx4::REQ_RAM_INTERNE, 0, 0, bloc.data(), static_cast<uint16_t>(bloc.size()), true);
}

void TRX4_Driver::ChargerFirmware(const TImageIntelHex& firmware, const std::vector<uint8_t>& chargeur) {
    TRestaure sansChargement(fLoadAuto, false);
    if (!fTransport.EstOuvert() && !fTransport.Ouvrir()) return;
    TALaFin fermer([this] { fTransport.Fermer(); });
    ChargerChargeur(chargeur);
    std::vector<uint8_t> tampon;
    auto ecrire = [&](uint8_t requete, const TSegmentFirmware& s) {
        tampon.assign(firmware.Donnees(s), firmware.Donnees(s) + s.Longueur);
        RequeteVendeur(false, requete, static_cast<uint16_t>(s.Adresse), 0, tampon.data(), static_cast<uint16_t>(s.Longueur),
                       true);
    };
    // External segments go first, while the loader is running. Internal ones follow with the CPU
    // held, because they go into the memory the loader was written to.
    for (const TSegmentFirmware& s : firmware.Segments)
        if (s.Adresse >= rx4::FIN_RAM_INTERNE) ecrire(rx4::REQ_RAM_EXTERNE, s);
    EcrireCPUCS(1);
    for (const TSegmentFirmware& s : firmware.Segments)
        if (s.Adresse < rx4::FIN_RAM_INTERNE) ecrire(rx4::REQ_RAM_INTERNE, s);
    EcrireCPUCS(0);
    EcrireCPUCS(1);
    EcrireCPUCS(0);
}

void TRX4_Driver::ChargerFPGA(const std::vector<uint8_t>& bitstream) {
    TRestaure sansChargement(fLoadAuto, false);
    if (!fTransport.EstOuvert() && !fTransport.Ouvrir()) return;
    RequeteVendeur(false, rx4::REQ_FPGA, 1, rx4::IDX_FPGA_PROGRAMMATION, nullptr, 0, true);
    // Leaves programming mode on every exit from here, including an exception in the middle of the
    // blocks.
    TALaFin finir([this] { RequeteVendeur(false, rx4::REQ_FPGA, 0, rx4::IDX_FPGA_PROGRAMMATION, nullptr, 0, true); });
    uint8_t bloc[kOctetsParBlocFPGA];
    for (std::size_t p = 0; p < bitstream.size(); p += kOctetsParBlocFPGA) {
        // The last block carries only what is left: 1300 bytes go out as 512, 512 and 276.
        const std::size_t n = std::min<std::size_t>(kOctetsParBlocFPGA, bitstream.size() - p);
        std::memcpy(bloc, bitstream.data() + p, n);
        TransfertBulk(rx4::PIPE_ECRITURE, bloc, static_cast<int>(n), true);
    }
}

void TRX4_Driver::ClearSpartan() {
    if (!PresentProgramme()) return;
    // An FPGA that is not configured has nothing to clear: the box is not loaded for it.
    {
        TRestaure sansChargement(fLoadAuto, false);
        uint16_t statut = 0;
        if (PresentNonProgramme() || LireStatutFPGA(statut) != 2 || statut != 1) return;
    }
    EcrireRegistre(rx4::REG_ACCES_105, 0);
    EcrireRegistre(rx4::REG_ACCES_104, 0);
    // Sets bit 0 and keeps the register's other bits.
    EcrireRegistre(rx4::REG_CONTROLE_ACCES, static_cast<uint8_t>(LireRegistre(rx4::REG_CONTROLE_ACCES) | 1));
    fHorloge.AttendreMs(10);
    // Once programming mode is entered the FPGA may no longer report status 1, and the second
    // request could then reload the box being cleared.
    TRestaure sansChargement(fLoadAuto, false);
    RequeteVendeur(false, rx4::REQ_FPGA, 1, rx4::IDX_FPGA_PROGRAMMATION, nullptr, 0);
    RequeteVendeur(false, rx4::REQ_FPGA, 0, rx4::IDX_FPGA_PROGRAMMATION, nullptr, 0);
}

void TRX4_Driver::Reset() {
    if (!Present()) return;
    {
        // The restarting controller must not be checked or reloaded between these requests. The
        // guard ends before the last request, which goes through Present again.
        TRestaure sansChargement(fLoadAuto, false);
        EcrireCPUCS(1);
        EcrireCPUCS(0);
        RequeteVendeur(false, rx4::REQ_FPGA, 0, rx4::IDX_FPGA_PROGRAMMATION, nullptr, 0);
    }
    RequeteVendeur(false, rx4::REQ_FPGA, 0, rx4::IDX_FPGA_RESET, nullptr, 0);
}

uint8_t TRX4_Driver::LireRegistre(uint8_t adresse) {
    uint8_t v = 0;
    // A failed read gives 0, the same as a register holding 0.
    if (RequeteVendeur(true, rx4::REQ_REGISTRE, 0, adresse, &v, 1) != 1) return 0;
    return v;
}

void TRX4_Driver::EcrireRegistre(uint8_t adresse, uint8_t valeur) {
    RequeteVendeur(false, rx4::REQ_REGISTRE, valeur, adresse, nullptr, 0);
}

void TRX4_Driver::ViderFifo() {
    RequeteVendeur(false, rx4::REQ_REGISTRE, 0, rx4::IDX_VIDER_FIFO_1, nullptr, 0);
    RequeteVendeur(false, rx4::REQ_REGISTRE, 0, rx4::IDX_FIFO, nullptr, 0);
}

// A request that fails leaves both bytes at 0 and so counts as an empty FIFO.
bool TRX4_Driver::FifoVide() {
    uint8_t o[2] = {0, 0};
    RequeteVendeur(true, rx4::REQ_REGISTRE, 0, rx4::IDX_FIFO, o, 2);
    return (o[0] | (o[1] << 8)) == 0;
}

int TRX4_Driver::LireFifo(uint16_t* bloc) {
    if (FifoVide()) return 0;
    // The buffer must hold MOTS_FIFO words; the transport counts bytes, hence the factor of 2 both
    // ways.
    return TransfertBulk(rx4::PIPE_LECTURE, bloc, rx4::MOTS_FIFO * 2) / 2;
}

void TRX4_Driver::EcrireFifo(const uint16_t* mots, int nombre) {
    if (nombre <= 0) return;
    std::vector<uint16_t> copie(mots, mots + nombre);
    TransfertBulk(rx4::PIPE_ECRITURE, copie.data(), nombre * 2);
}

int TRX4_Driver::TailleTransfertFifo(int taille) {
    const int n = std::max(1, std::min(256, taille));
    uint8_t r = LireRegistre(rx4::REG_CONTROLE_ACCES);
    // Bit 3 is set for sizes below 16 words and cleared otherwise.
    r = static_cast<uint8_t>(n < 16 ? (r | 8) : (r & ~8));
    EcrireRegistre(rx4::REG_CONTROLE_ACCES, r);
    uint8_t o[2] = {0, 0};
    RequeteVendeur(true, rx4::REQ_FPGA, static_cast<uint16_t>(2 * n), rx4::IDX_TAILLE_TRANSFERT, o, 2);
    const int accorde = (o[0] | (o[1] << 8)) / 2;
    // The exchange is in bytes. Asking for 100 words sends 200, and an answer of 64 bytes, or 32
    // words, is reported as 256; for 16 words or fewer the answer is returned unchanged.
    if (2 * n > 32 && accorde == 32) return 256;
    return accorde;
}

int TRX4_Driver::ReadDataEeprom(void* donnees, uint16_t taille, uint16_t adresse) {
    return RequeteVendeur(true, rx4::REQ_EEPROM, adresse, 0, donnees, taille);
}

int TRX4_Driver::WriteDataEeprom(const void* donnees, uint16_t taille, uint16_t adresse) {
    std::vector<uint8_t> copie(static_cast<const uint8_t*>(donnees), static_cast<const uint8_t*>(donnees) + taille);
    return RequeteVendeur(false, rx4::REQ_EEPROM, adresse, materiel::RX4_GARDE_EEPROM, copie.data(), taille);
}

bool TRX4_Driver::WriteCalibration(const TCalibrageRX4& calibrage) {
    if (WriteDataEeprom(&calibrage, TAILLE_CALIBRAGE_RX4, rx4::ADR_CALIBRAGE) != static_cast<int>(TAILLE_CALIBRAGE_RX4))
        return false;
    TCalibrageRX4 relu{};
    if (ReadDataEeprom(&relu, TAILLE_CALIBRAGE_RX4, rx4::ADR_CALIBRAGE) != static_cast<int>(TAILLE_CALIBRAGE_RX4)) return false;
    // The record is packed, so the comparison covers every byte without padding. fCalibrageRX4 is
    // not updated here; it changes at the next LireCalibrage.
    return std::memcmp(&relu, &calibrage, TAILLE_CALIBRAGE_RX4) == 0;
}

void TRX4_Driver::RecupereCalibration(TCalibrageRX4* client) {
    // The pointer is kept and Charger writes through it after each load, so the client's record
    // must stay alive until another pointer or null is given.
    fPtrCalibrageClient = client;
    if (!client) return;
    LireCalibrage();
    *client = fCalibrageRX4;
}

void TRX4_Driver::LireCalibrage() {
    TCalibrageRX4 lu{};
    if (ReadDataEeprom(&lu, TAILLE_CALIBRAGE_RX4, rx4::ADR_CALIBRAGE) == static_cast<int>(TAILLE_CALIBRAGE_RX4))
        fCalibrageRX4 = lu;
    // A short read keeps the previous record. Unless ModeEx is set, a serial number not beginning
    // with RX, such as the empty one at start, brings in the theoretical values.
    if (!ModeEx && NumeroSerieRX4(fCalibrageRX4).rfind("RX", 0) != 0) CalibrageTheoriqueRX4(fCalibrageRX4);
}

void TRX4_Driver::ControleFlagAB(uint16_t valeur) {
    // Sends nothing when the box is off the bus.
    if (PresentProgramme()) RequeteVendeur(false, rx4::REQ_FPGA, valeur, rx4::IDX_FPGA_FLAG_AB, nullptr, 0);
}

void TRX4_Driver::ForceRechercheUSB() { fPresence.Enumeration(); }
