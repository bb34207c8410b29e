// Access to the RX4 box over its transport: vendor requests, registers, FIFO, EEPROM and calibration,
// and presence with the loading of the controller's firmware and the FPGA bitstream when the box
// comes unconfigured.
#pragma once

#include "drivers/rx4/calibragerx4.h"
#include "drivers/rx4/imagesrx4.h"
#include "drivers/rx4/transportrx4.h"
#include "drivers/rx4/verrouutilisateursrx4.h"
#include "drivers/usb/horlogeq7.h"

#include <cstdint>
#include <memory>
#include <string>

struct TReglagesRX4 {
    // Folder of the installed images and their manifest.
    std::string DossierImages;
    // Folder of the users' locks.
    std::string DossierVerrous = TVerrouUtilisateursRX4::DossierParDefaut();
    // Longest wait for the box to come back under its new identifiers after its firmware started.
    uint64_t DelaiReenumerationMs = 5000;
    // Longest wait for the FPGA to report itself configured after its bitstream.
    uint64_t DelaiStatutFPGAMs = 1000;
};

class TRX4_Driver {
public:
    TRX4_Driver(ITransportRX4& transport, IPresenceUSB& presence, THorlogeQ7& horloge, TReglagesRX4 reglages);
    ~TRX4_Driver();
    TRX4_Driver(const TRX4_Driver&) = delete;
    TRX4_Driver& operator=(const TRX4_Driver&) = delete;

    // The box is on the bus under either of its identifier pairs (the device is then opened).
    bool PresentProgramme();
    // The box is on the bus with the controller's factory identifiers (no firmware yet).
    bool PresentNonProgramme();
    // The box is there and ready; loads its firmware and FPGA when it comes unconfigured.
    bool Present();
    void Reset();

    uint8_t LireRegistre(uint8_t adresse);
    void EcrireRegistre(uint8_t adresse, uint8_t valeur);
    void ViderFifo();
    bool FifoVide();
    // One FIFO block (256 words); the words read, 0 when the FIFO was empty.
    int LireFifo(uint16_t* bloc);
    void EcrireFifo(const uint16_t* mots, int nombre);
    // The transfer size granted, in words (asked size brought into 1..256).
    int TailleTransfertFifo(int taille);
    int ReadDataEeprom(void* donnees, uint16_t taille, uint16_t adresse);
    int WriteDataEeprom(const void* donnees, uint16_t taille, uint16_t adresse);
    // Writes the record into the EEPROM and reads it back; false when the box does not hold it then.
    bool WriteCalibration(const TCalibrageRX4& calibrage);
    void RecupereCalibration(TCalibrageRX4* client);
    void ControleFlagAB(uint16_t valeur);
    void ForceRechercheUSB();

    // Loading (each sends nothing when the device cannot be opened).
    void ChargerChargeur(const std::vector<uint8_t>& chargeur);
    void ChargerFirmware(const TImageIntelHex& firmware, const std::vector<uint8_t>& chargeur);
    void ChargerFPGA(const std::vector<uint8_t>& bitstream);
    // Clears the FPGA's configuration (the last user leaving).
    void ClearSpartan();

    bool ModeEx = false;
    const TCalibrageRX4& CalibrageRX4() const { return fCalibrageRX4; }
    // Why the box was last reported absent although it was on the bus (empty when it was not).
    const std::string& Raison() const { return fRaison; }
    ITransportRX4& Transport() { return fTransport; }
    THorlogeQ7& Horloge() { return fHorloge; }

private:
    int RequeteVendeur(bool entree, uint8_t requete, uint16_t valeur, uint16_t index, void* donnees, uint16_t longueur,
                       bool force = false);
    int TransfertBulk(uint8_t pipe, void* donnees, int longueur, bool force = false);
    bool Preparer(bool force, bool& ouvertIci);
    void EcrireCPUCS(uint8_t v);
    int LireStatutFPGA(uint16_t& statut);
    // Reads and checks the three images, then loads the box; false with the reason.
    bool Charger();
    bool AttendreReenumeration();
    // Reads the record from the EEPROM (the theoretical one unless its serial number is the box's).
    void LireCalibrage();
    void Signaler(const std::string& raison);

    ITransportRX4& fTransport;
    IPresenceUSB& fPresence;
    THorlogeQ7& fHorloge;
    TReglagesRX4 fReglages;
    TImagesRX4 fImages;
    TVerrouUtilisateursRX4 fVerrou;
    bool fLoadAuto = true;
    TCalibrageRX4 fCalibrageRX4{};
    TCalibrageRX4* fPtrCalibrageClient = nullptr;
    std::string fRaison;
    std::string fRaisonSignalee;
};
