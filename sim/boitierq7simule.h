// The device side of a Q7 box behind its FTDI chip: the box's command protocol with its echo and
// framing, calibration record, flash, smart-sensor slots, signal sources, analog output looped back
// to an input, sample streams paced by the simulated clock, unplugging and injected faults. It
// plugs in below the driver's link (IPeripheriqueFTDI), so the driver runs unchanged.
//
// Where the box's behaviour is not known from the host side, the rules chosen are written next to
// the code that applies them (stream layout of the sensors, "A" codes, "K" count, over-wide fields,
// console forms, write guard, default box and signals).
#pragma once

#include "drivers/usb/calibrageq7.h"
#include "drivers/usb/peripheriqueftdi.h"
#include "sim/capteursimule.h"
#include "sim/horlogesimulee.h"
#include "sim/sourcesignal.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A model of box with its identity and calibration record.
struct TModeleQ7Simule {
    std::string Modele;          // "Q7-", "Q7+2MHz", "Q7+6MHz", "Q7+500kHz" or "Q7B"
    std::string VersionFirmware; // as "W" gives it after "FIRMWARE="
    TCalibrageQ7 Calibrage{};

    // A box of that model with a valid record (firmware: the preset's unless given).
    static TModeleQ7Simule Preset(const std::string& modele, const std::string& firmware = "");
    // The program's default box: "Q7+2MHz", firmware "3.15", valid record.
    static TModeleQ7Simule ParDefaut() { return Preset("Q7+2MHz", "3.15"); }
};

enum class TGenreFauteQ7 {
    OctetPerdu,        // a command byte from the host never reaches the box (no echo)
    EchoPerdu,         // the box takes the byte but its echo is lost on the way back
    EchoDouble,        // the box echoes the byte twice
    ReponseTronquee,   // the box sends only the first half of its answer
    ReponseAbsente,    // the box sends no answer at all
    StatutEcriture,    // the chip refuses writes with a status (Statut)
    FlashCorrompue,    // a flash block is stored with one byte changed
    CalibrageCorrompu, // the calibration record is stored with one byte changed
    SegmentCorrompu,   // a sensor segment is stored with one byte changed
    FluxInterrompu,    // the sample stream stops after Points points
};

struct TFauteQ7 {
    TGenreFauteQ7 Genre = TGenreFauteQ7::OctetPerdu;
    // Command letter (or byte) the fault waits for; 0: the next one.
    char Octet = 0;
    int Nombre = 1;
    FT_STATUS Statut = FT_IO_ERROR;
    int Points = 0;
};

class TBoitierQ7Simule final : public IPeripheriqueFTDI {
public:
    // Byte time at 1.25 Mbaud (10 bits a byte) and the box's reaction time, in µs.
    static constexpr uint64_t kTempsOctet = 8;
    static constexpr uint64_t kLatence = 20;
    static constexpr int kTailleFlash = 94 * 512;
    // Delays of the link in use (0 for both: bytes travel in no simulated time).
    uint64_t TempsOctet = kTempsOctet;
    uint64_t Latence = kLatence;

    TBoitierQ7Simule(THorlogeSimulee& horloge, TModeleQ7Simule modele = TModeleQ7Simule::ParDefaut());

    // IPeripheriqueFTDI
    FT_STATUS Open(int index) override;
    FT_STATUS OpenEx(const char* description, uint32_t flags) override;
    FT_STATUS Close() override;
    FT_STATUS Read(uint8_t* buffer, uint32_t n, uint32_t* lus) override;
    FT_STATUS Write(const uint8_t* buffer, uint32_t n, uint32_t* ecrits) override;
    FT_STATUS SetBaudRate(uint32_t baud) override;
    FT_STATUS SetDataCharacteristics(uint8_t bits, uint8_t stop, uint8_t parite) override;
    FT_STATUS SetFlowControl(uint16_t flux, uint8_t xon, uint8_t xoff) override;
    FT_STATUS SetRts() override;
    FT_STATUS SetChars(uint8_t evenement, uint8_t evenementActif, uint8_t erreur,
                       uint8_t erreurActif) override;
    FT_STATUS Purge(uint32_t masque) override;
    FT_STATUS SetTimeouts(uint32_t lectureMs, uint32_t ecritureMs) override;
    FT_STATUS GetQueueStatus(uint32_t* enAttente) override;
    FT_STATUS CyclePort() override;
    FT_STATUS EE_Program(const TProgrammeEEPROMFTDI& programme) override;
    FT_STATUS SetLatencyTimer(uint8_t ms) override;

    // Plugging. The callback hears every change (true: plugged), as a USB event would tell it.
    void Debrancher();
    void Rebrancher();
    bool Branche() const { return fBranche; }
    std::function<void(bool branche)> SurBranchement;

    void ProgrammerFaute(const TFauteQ7& faute) { fFautes.push_back(faute); }
    void EffacerFautes() { fFautes.clear(); }

    // Signals on inputs 0 to 3, and the input the output is looped back to (default profile:
    // EA0 a 50 Hz sine, EA1 a square wave, EA2 a ramp, EA3 the output through a 100 ohm load).
    std::array<TSourceSignal, 4> Sources;
    // Trigger search limit, in seconds of signal.
    double AttenteDeclenchementMax = 10.0;

    TCapteurSimule& Capteur(int slot) { return fCapteurs.at(static_cast<size_t>(slot)); }
    TModeleQ7Simule& Modele() { return fModele; }
    std::vector<uint8_t>& Flash() { return fFlash; }

    // What the box saw: the D2XX calls (set-up, opens, closes, writes), the complete orders, the raw
    // bytes of each sensor frame, and the protocol violations.
    const std::vector<std::string>& Journal() const { return fJournal; }
    void EffacerJournal() { fJournal.clear(); }
    const std::vector<std::string>& Commandes() const { return fCommandes; }
    void EffacerCommandes() { fCommandes.clear(); }
    const std::vector<std::vector<uint8_t>>& TramesCapteur() const { return fTrames; }
    void EffacerTramesCapteur() { fTrames.clear(); }
    const std::vector<std::string>& Violations() const { return fViolations; }
    // Last value of an order letter ("N", "V", "P", "R", "E", "O").
    std::string Ordre(char lettre) const;
    // Output samples loaded by the last "K" (raw DAC values).
    const std::vector<uint16_t>& EchantillonsSortie() const { return fEchantillonsDac; }
    int ValeurDAC() const { return fValeurDac; }
    bool Endormi() const { return fEndormi; }
    bool AcquisitionEnCours() const { return fAcq.Active; }
    // Instant (µs of the clock) of the first point of the last run, and its period (µs).
    uint64_t DebutAcquisition() const { return fAcq.Debut; }
    double PeriodeAcquisition() const { return fAcq.Periode; }

    // Raw value of a converter channel code at t seconds (even 0-6 inputs, 8 the output, odd 1-7
    // the sensor slots 0-3); point: the index of the stream point it is sent in (-1 outside a stream),
    // whose parity chooses the quantity of an alternating sensor.
    int ValeurCode(int code, double t, int point = -1);
    // Bus address of the sensor measured alternately ("L1" order), 0 for none.
    uint64_t AdresseAlternee() const { return fAdresseAlternee; }
    // The box's output in volts at t seconds.
    double SortieVolts(double t) const;
    // Raw value of input i (0-3) for a voltage, with the box's own calibration.
    int BrutEntree(int entree, double volts) const;

private:
    enum class TEtat { Commande, Champ, RValeur, KDonnees, XBlocs, YCalibrage, BusTrame, BusCharge };

    struct TOctet {
        uint8_t Valeur;
        uint64_t Instant;
        int Reponse; // answer it belongs to (0: echo or stream)
    };

    struct TAcquisition {
        bool Active = false;
        bool Continu = false;
        uint64_t Debut = 0;     // µs
        double Periode = 0;     // µs between points
        int Points = 0;         // N (ignored in continuous mode)
        int Suivant = 0;        // next point to produce
        int Limite = -1;        // fault: stream stops after this many points
        std::vector<int> Mots;  // channel codes of one point's words, in stream order
        bool Termine = false;   // trailer sent
    };

    void Recevoir(uint8_t octet, uint64_t instant);
    void RecevoirCommande(uint8_t octet, uint64_t instant);
    void FinChamp(uint64_t instant);
    void Executer(const std::string& commande, uint64_t instant);
    void ExecuterBus(uint64_t instant);
    void Echo(uint8_t octet, uint64_t instant);
    void Envoyer(const std::string& octets, uint64_t instant, char commande);
    void Pousser(uint8_t octet, uint64_t instant, int reponse);
    void Violation(const std::string& texte);
    // Records an order, keeping the previous value in case the order is refused.
    void Memoriser(char lettre, const std::string& valeur);
    bool Faute(TGenreFauteQ7 genre, char octet, TFauteQ7* trouvee = nullptr);
    void Demarrer(char lettre, uint64_t instant);
    void Produire(uint64_t horizon);
    uint32_t Disponibles() const;
    void Reinitialiser();
    bool GardeCorrecte(const std::string& garde, const char* commande);

    THorlogeSimulee& fHorloge;
    TModeleQ7Simule fModele;
    std::array<TCapteurSimule, 4> fCapteurs{};
    std::vector<uint8_t> fFlash;

    bool fBranche = true;
    bool fOuvert = false;
    bool fHandleValide = false;
    uint32_t fDelaiLectureMs = 100;

    std::deque<TOctet> fSortie;
    uint64_t fLienLibre = 0;
    int fNumeroReponse = 0;

    TEtat fEtat = TEtat::Commande;
    std::string fCommande;      // command being received
    size_t fLongueurChamp = 0;  // characters expected after the letter
    uint64_t fDernierOctet = 0; // arrival of the last byte
    int fReponseEnAttente = 0;  // fixed answer of the last order, while entirely unread
    uint64_t fFinOrdre = 0;
    bool fRefus = false;        // swallowing the rest of an over-wide field
    bool fFormeConsole = false; // "R00" sent as one order
    std::vector<uint8_t> fBrut; // raw bytes of K, X, Y and sensor frames
    int fBlocFlash = 0;
    char fEchoPerdu = 0;        // byte whose echo was lost (its resend is not a new byte)
    uint64_t fInstantEchoPerdu = 0;

    std::map<char, std::string> fOrdres;
    char fOrdreAnnulable = 0;
    std::optional<std::string> fValeurAnnulable;
    std::vector<uint16_t> fEchantillonsDac;
    int fValeurDac = 2048;
    bool fEndormi = false;
    char fArme = 0; // 'F' or 'Q' armed, waiting for "D"
    uint64_t fAdresseAlternee = 0;
    TAcquisition fAcq;

    std::vector<TFauteQ7> fFautes;
    std::vector<std::string> fJournal;
    std::vector<std::string> fCommandes;
    std::vector<std::vector<uint8_t>> fTrames;
    std::vector<std::string> fViolations;
};
