// Device side of the RX4 box: the USB controller (internal memory with its CPU reset register, the
// external-memory loader, the firmware that re-enumerates the box under its own identifiers), the
// FPGA (programming, status, 256 byte registers, sample FIFO paced on the clock, DAC memory, timer),
// the EEPROM with its calibration record, and faults. It plugs in as the access layer's transport.
#pragma once

#include "drivers/rx4/calibragerx4.h"
#include "drivers/rx4/imagesrx4.h"
#include "drivers/rx4/transportrx4.h"
#include "drivers/usb/horlogeq7.h"
#include "sim/sourcesignal.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

// One request as the box saw it (also those it refused).
struct TRequeteRX4Simulee {
    bool Bulk = false;
    bool Entree = false;
    uint8_t Requete = 0;  // the pipe for a bulk transfer
    uint16_t Valeur = 0;
    uint16_t Index = 0;
    uint32_t Longueur = 0;
    bool Reussie = false;
};

enum TFauteRX4Simulee : uint32_t {
    FRX4_TransfertCourt = 1,      // control reads bring one byte less than asked
    FRX4_TransfertEchoue = 2,     // every transfer fails
    FRX4_FPGANonConfigurable = 4, // the FPGA never reports itself configured
    FRX4_FifoVide = 8,            // no sample ever reaches the FIFO
    FRX4_EepromIllisible = 16,    // EEPROM reads fail
};

// The converter study board plugged on the box's ports: an R-2R ladder on port B (its high nibble only
// with the 4-bit jumper), a comparator that goes high when the ladder's voltage exceeds its input,
// read on port C with the jumper (bit 0 set in 8-bit mode) and the identification line (bit 2, chosen
// by port C bits 4-5); EA0 measures the ladder, EA1 the comparator's input.
struct TPlatineADDASimulee {
    bool Branchee = false;
    bool Mode4Bit = false;
    // Bit i: the identification line when the box selects i (14 on a real board: 0, 1, 1, 1).
    uint8_t Motif = 14;
    // The comparator's input (V); NaN: the box's output SA1.
    double Entree = std::nan("");
};

class TBoitierRX4Simule final : public ITransportRX4, public IPresenceUSB {
public:
    // A box just plugged in (factory identifiers, nothing loaded), or one already configured.
    explicit TBoitierRX4Simule(THorlogeQ7& horloge, bool configure = false);

    // What the controller and the FPGA accept as their programs: the loader, the firmware and the
    // bitstream's size (the box runs only these).
    void DefinirImages(std::vector<uint8_t> chargeur, const TImageIntelHex& firmware, std::size_t tailleBitstream);

    void Debrancher();
    void Rebrancher();
    bool Branche() const { return fBranche; }
    // Unplugs itself once that many samples have gone into the FIFO.
    void DebrancherApresEchantillons(int64_t n) { fDebrancherApres = n; }
    void DefinirFautes(uint32_t fautes) { fFautes = fautes; }
    // Told of every change of the identifiers the box shows on the bus (plug, unplug, re-enumeration).
    void DefinirRappel(std::function<void()> rappel) { fRappel = std::move(rappel); }

    // Signals on the inputs EA0..EA7 (volts).
    void DefinirSignal(int entree, const TSourceSignal& source) { fSignaux.at(static_cast<std::size_t>(entree)) = source; }
    // How the converters really behave; the EEPROM holds the same record unless told otherwise.
    void DefinirCalibragePhysique(const TCalibrageRX4& c) { fPhysique = c; }
    const TCalibrageRX4& CalibragePhysique() const { return fPhysique; }
    std::vector<uint8_t>& Eeprom() { return fEeprom; }
    void EcrireCalibrageEeprom(const TCalibrageRX4& c);
    void DefinirPlatine(const TPlatineADDASimulee& p) { fPlatine = p; }
    TPlatineADDASimulee& Platine() { return fPlatine; }
    // The ladder's voltage for port B as it is now, and the comparator's input (V).
    double TensionEchelle() const;
    double EntreeComparateur() const;
    // The voltage of output SA1 (DAC0) as written.
    double SortieSA1() const;
    // Period of the signal on the timer's input (s).
    void DefinirPeriodeTimer(double periode) { fPeriodeTimer = periode; }

    uint8_t Registre(uint8_t adresse) const { return fRegistres[adresse]; }
    const std::vector<uint16_t>& MemoireDAC() const { return fMemoireDAC; }
    bool ChargeurEnMarche() const { return fChargeur && !fCPUEnReset; }
    bool FirmwareEnMarche() const { return fFirmware && !fCPUEnReset; }
    bool FPGAConfigure() const { return fFPGAConfigure; }
    std::size_t OctetsBitstream() const { return fOctetsBitstream; }
    uint16_t ProduitVu() const { return fProduit; }
    // Samples that went into the FIFO since the converters started, and those still in it.
    int64_t EchantillonsProduits() const { return fProduits; }
    std::size_t NiveauFifo() const { return fFifo.size(); }
    // When the converters last started (s of the clock).
    double DebutConversion() const { return static_cast<double>(fDebutConversion) * 1e-6; }
    const std::vector<TRequeteRX4Simulee>& Journal() const { return fJournal; }
    void ViderJournal() { fJournal.clear(); }
    void JournalActif(bool actif) { fJournalActif = actif; }

    // ITransportRX4
    bool Ouvrir() override;
    void Fermer() override { fOuvert = false; }
    bool EstOuvert() const override { return fOuvert && fGenerationOuverte == fGeneration; }
    int RequeteVendeur(bool entree, uint8_t requete, uint16_t valeur, uint16_t index, void* donnees,
                       uint16_t longueur) override;
    int TransfertBulk(uint8_t pipe, void* donnees, int longueur) override;

    // IPresenceUSB
    bool Peripherique_Present(uint32_t vendeur, uint32_t produit) override;
    void Enumeration() override {}

    // Volts on an input now (differential when its pair is).
    double Tension(int entree, double t) const;
    // The raw code the converters give for an input at time t.
    uint16_t Code(int entree, double t) const;
    // Ranks of the inputs in the sample stream, from registers 0 and 12 (-1 past the last).
    std::array<int, 8> Ordre() const;

private:
    uint64_t Registre(uint8_t base, int octets) const;
    bool Visible() const;
    int Controle(bool entree, uint8_t requete, uint16_t valeur, uint16_t index, uint8_t* donnees, uint16_t longueur);
    void CPUCS(uint8_t v);
    void EcrireRegistre(uint8_t adresse, uint8_t valeur);
    uint8_t LireRegistre(uint8_t adresse);
    void Produire();
    double Secondes() const;
    void Noter(const TRequeteRX4Simulee& r);

    THorlogeQ7& fHorloge;
    bool fBranche = true;
    uint16_t fProduit;
    uint64_t fGeneration = 1;
    uint64_t fGenerationOuverte = 0;
    bool fOuvert = false;
    uint64_t fVisibleApres = 0;  // µs: the box is off the bus while it re-enumerates
    std::function<void()> fRappel;

    // Controller.
    std::vector<uint8_t> fRamInterne = std::vector<uint8_t>(0x4000, 0);
    std::vector<uint8_t> fRamExterne = std::vector<uint8_t>(0x10000, 0);
    bool fCPUEnReset = false;
    bool fChargeur = false;
    bool fFirmware = false;
    bool fMemoireIntacte = false;
    std::vector<uint8_t> fChargeurAttendu;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> fFirmwareAttendu;
    std::size_t fTailleBitstream = 0;

    // FPGA.
    bool fProgrammation = false;
    bool fFPGAConfigure = false;
    std::size_t fOctetsBitstream = 0;
    std::array<uint8_t, 256> fRegistres{};
    std::deque<uint16_t> fFifo;
    bool fConversion = false;
    uint64_t fDebutConversion = 0;
    int64_t fPointsProduits = 0;
    int64_t fProduits = 0;
    int64_t fDebrancherApres = -1;
    std::vector<uint16_t> fMemoireDAC = std::vector<uint16_t>(262144, 0);
    uint32_t fAdresseDAC = 0;
    uint64_t fFinTimer = 0;
    uint64_t fResultatTimer = 0;
    double fPeriodeTimer = 1e-3;

    std::vector<uint8_t> fEeprom;
    TPlatineADDASimulee fPlatine;
    TCalibrageRX4 fPhysique{};
    std::array<TSourceSignal, 8> fSignaux{};
    uint32_t fFautes = 0;
    std::vector<TRequeteRX4Simulee> fJournal;
    bool fJournalActif = true;
};
