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
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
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

// Bytes on their way to the host, in arrival order: the values, their arrival instants and the
// answer each belongs to (0: echo or stream) in three growing arrays with a moving head, so that a
// stream of samples costs no allocation per byte; reads copy their bytes in one block.
class TFileOctetsQ7 {
public:
    bool empty() const { return fTete == fValeurs.size(); }
    size_t size() const { return fValeurs.size() - fTete; }
    uint8_t Valeur(size_t i) const { return fValeurs[fTete + i]; }
    uint64_t Instant(size_t i) const { return fInstants[fTete + i]; }
    int Reponse(size_t i) const { return fReponses[fTete + i]; }
    uint64_t DernierInstant() const { return fInstants.back(); }
    void Ajouter(uint8_t valeur, uint64_t instant, int reponse) {
        fValeurs.push_back(valeur);
        fInstants.push_back(instant);
        fReponses.push_back(reponse);
    }
    // n bytes of the stream (answer 0), the k-th of them (from 1) arriving at debut + k * pas.
    void AjouterFlux(const uint8_t* valeurs, size_t n, uint64_t debut, uint64_t pas) {
        const size_t fin = fValeurs.size();
        fValeurs.insert(fValeurs.end(), valeurs, valeurs + n);
        fInstants.resize(fin + n);
        for (size_t k = 0; k < n; ++k) fInstants[fin + k] = debut + (k + 1) * pas;
        fReponses.resize(fin + n, 0);
    }
    void clear() {
        fValeurs.clear();
        fInstants.clear();
        fReponses.clear();
        fTete = 0;
    }
    // Bytes from the head that have arrived at t (instants never decrease along the queue).
    size_t ArrivesA(uint64_t t) const {
        // Few bytes are usually due while many are queued ahead: gallop from the head first.
        size_t fin = 1;
        while (fin < size() && Instant(fin - 1) <= t) fin *= 2;
        fin = std::min(fin, size());
        const auto debut = fInstants.begin() + static_cast<std::ptrdiff_t>(fTete);
        return static_cast<size_t>(std::upper_bound(debut + static_cast<std::ptrdiff_t>(fin / 2),
                                                    debut + static_cast<std::ptrdiff_t>(fin), t) -
                                   debut);
    }
    bool ContientReponse(int id) const {
        return std::find(fReponses.begin() + static_cast<std::ptrdiff_t>(fTete), fReponses.end(), id) !=
               fReponses.end();
    }
    // Hands the first n bytes to the host.
    void Prendre(uint8_t* sortie, size_t n) {
        if (n > 0) std::memcpy(sortie, fValeurs.data() + fTete, n);
        fTete += n;
        Compacter();
    }
    void pop_front() {
        ++fTete;
        Compacter();
    }
    // Removes the bytes for which p(instant, answer) holds.
    template <class Predicat> void EffacerSi(Predicat p) {
        size_t j = fTete;
        for (size_t i = fTete; i < fValeurs.size(); ++i) {
            if (p(fInstants[i], fReponses[i])) continue;
            fValeurs[j] = fValeurs[i];
            fInstants[j] = fInstants[i];
            fReponses[j] = fReponses[i];
            ++j;
        }
        fValeurs.resize(j);
        fInstants.resize(j);
        fReponses.resize(j);
        Compacter();
    }

private:
    void Compacter() {
        if (fTete == fValeurs.size()) {
            clear();
        } else if (fTete > 4096 && fTete * 2 > fValeurs.size()) {
            const auto n = static_cast<std::ptrdiff_t>(fTete);
            fValeurs.erase(fValeurs.begin(), fValeurs.begin() + n);
            fInstants.erase(fInstants.begin(), fInstants.begin() + n);
            fReponses.erase(fReponses.begin(), fReponses.begin() + n);
            fTete = 0;
        }
    }
    std::vector<uint8_t> fValeurs;
    std::vector<uint64_t> fInstants;
    std::vector<int> fReponses;
    size_t fTete = 0;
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
    EchoFaux,          // the box echoes another byte than the one it took
    MotPerdu,          // one word of the sample stream is lost (at point Points)
    MotDouble,         // one word of the sample stream comes twice (at point Points)
    EcriturePartielle, // the chip takes only part of a write (none of a one-byte write)
    DeuxCapteurs,      // two sensor slots answer the same frame
    SegmentLongueur,   // a segment answer comes one byte short
    MotEtranger,       // a word that is no sample (out of every channel's range) comes before point Points
    Debranchement,     // the box is unplugged instead of sending point Points (given a command letter: as it
                       // takes that byte)
};
// The stream's faults (FluxInterrompu, MotPerdu, MotDouble, MotEtranger) given the command letter 'A' act
// on the word of the single readings' answers instead, counting readings as points.

// Every kind, for tables of cases (but the unplug, which ends the box's presence).
inline constexpr TGenreFauteQ7 kToutesFautesQ7[] = {
    TGenreFauteQ7::OctetPerdu,      TGenreFauteQ7::EchoPerdu,         TGenreFauteQ7::EchoDouble,
    TGenreFauteQ7::ReponseTronquee, TGenreFauteQ7::ReponseAbsente,    TGenreFauteQ7::StatutEcriture,
    TGenreFauteQ7::FlashCorrompue,  TGenreFauteQ7::CalibrageCorrompu, TGenreFauteQ7::SegmentCorrompu,
    TGenreFauteQ7::FluxInterrompu,  TGenreFauteQ7::EchoFaux,          TGenreFauteQ7::MotPerdu,
    TGenreFauteQ7::MotDouble,       TGenreFauteQ7::EcriturePartielle, TGenreFauteQ7::DeuxCapteurs,
    TGenreFauteQ7::SegmentLongueur, TGenreFauteQ7::MotEtranger};
// The word the fault MotEtranger puts in the stream.
inline constexpr uint16_t kMotEtrangerQ7 = 0xA5F0;
const char* NomFauteQ7(TGenreFauteQ7 genre);
// The kind of a name ("FluxInterrompu", ...); false for an unknown name.
bool FauteQ7ParNom(const std::string& nom, TGenreFauteQ7& genre);

struct TFauteQ7 {
    TGenreFauteQ7 Genre = TGenreFauteQ7::OctetPerdu;
    // Command letter (or byte) the fault waits for; 0: the next one.
    char Octet = 0;
    // Times the fault acts; -1: every time, for good.
    int Nombre = 1;
    FT_STATUS Statut = FT_IO_ERROR;
    int Points = 0;
    // The fault waits until the box has sent that many stream points since it was programmed.
    int ApresPoints = 0;
    // Single readings answered since it was programmed (faults of the readings).
    int Lectures = 0;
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
    ~TBoitierQ7Simule() override;
    TBoitierQ7Simule(const TBoitierQ7Simule&) = delete;
    TBoitierQ7Simule& operator=(const TBoitierQ7Simule&) = delete;

    // Exclusivity across processes, as a device node has: while open, the box holds an flock on this
    // file, and an open by anyone else (another process, another box object on the same file) is
    // refused with FT_DEVICE_NOT_OPENED until it is closed. Empty: the box is shared by nobody.
    std::string FichierVerrou;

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

    // A chip whose EEPROM was never written: it answers to no description until programmed
    // (EE_Program), then to the description written.
    bool PuceVierge = false;
    // What the last EE_Program wrote.
    const std::optional<TProgrammeEEPROMFTDI>& ProgrammePuce() const { return fProgrammePuce; }

    // Plugging. The callback hears every change (true: plugged), as a USB event would tell it.
    void Debrancher();
    void Rebrancher();
    bool Branche() const { return fBranche; }
    std::function<void(bool branche)> SurBranchement;

    void ProgrammerFaute(const TFauteQ7& faute) {
        fFautes.push_back(faute);
        fFautes.back().ApresPoints += fPointsEnvoyes;
    }
    void EffacerFautes() { fFautes.clear(); }
    void EffacerFautes(TGenreFauteQ7 genre) {
        std::erase_if(fFautes, [genre](const TFauteQ7& f) { return f.Genre == genre; });
    }

    // Signals on inputs 0 to 3, and the input the output is looped back to (default profile:
    // EA0 a 50 Hz sine, EA1 a square wave, EA2 a ramp, EA3 the output through a 100 ohm load).
    std::array<TSourceSignal, 4> Sources;
    // Trigger search limit, in seconds of signal.
    double AttenteDeclenchementMax = 10.0;
    // Instant (µs of the clock) of the edge on the synchronisation input, which starts a run on the
    // external trigger; none: the input stays low and such a run never starts.
    std::optional<uint64_t> FrontSynchro;
    // Box states read by "8" (memory sound), "7" (power overload) and "?" (synchronisation input high).
    bool MemoireCorrecte = true;
    bool Surcharge = false;
    // The memory of the runs held in the box, in words.
    static constexpr int kMemoireMots = 32000;
    // Lowest period (µs) the model runs for one point of these channel codes (flags in the first).
    double PeriodeMinimale(const std::vector<int>& codes, int drapeaux) const;

    TCapteurSimule& Capteur(int slot) { return fCapteurs.at(static_cast<size_t>(slot)); }
    TModeleQ7Simule& Modele() { return fModele; }
    std::vector<uint8_t>& Flash() { return fFlash; }

    // What the box saw: the D2XX calls (set-up, opens, closes, writes), the complete orders, the raw
    // bytes of each sensor frame, and the protocol violations.
    // How many of the latest entries each of these records keeps at least (it holds at most twice
    // that); 0: all. A box that lives as long as the program bounds them.
    size_t Retenues = 0;
    // What the program's default box keeps.
    static constexpr size_t kRetenuesProgramme = 256;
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
    // Gain (raw steps per volt) and offset of the output converter as the hardware has them.
    double GainDacPhysique() const;
    double OffsetDacPhysique() const;
    // Raw value of input i (0-3) for a voltage, with the box's own calibration.
    int BrutEntree(int entree, double volts) const;

private:
    enum class TEtat { Commande, Champ, RValeur, KDonnees, XBlocs, YCalibrage, BusTrame, BusCharge };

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
    // A sensor frame cut by a pause: dropped, the byte taken as the start of an order.
    void AbandonTrame(uint8_t octet, uint64_t instant);
    void RecevoirCommande(uint8_t octet, uint64_t instant);
    void FinChamp(uint64_t instant);
    void Executer(const std::string& commande, uint64_t instant);
    void ExecuterBus(uint64_t instant);
    void Echo(uint8_t octet, uint64_t instant);
    void Envoyer(const std::string& octets, uint64_t instant, char commande);
    void Pousser(uint8_t octet, uint64_t instant, int reponse);
    void Violation(const std::string& texte);
    // Appends to a record, then drops its oldest entries once it holds twice Retenues.
    template <class T> void Noter(std::vector<T>& registre, std::type_identity_t<T> entree) {
        registre.push_back(std::move(entree));
        if (Retenues > 0 && registre.size() >= 2 * Retenues)
            registre.erase(registre.begin(), registre.end() - static_cast<std::ptrdiff_t>(Retenues));
    }
    // Records an order, keeping the previous value in case the order is refused.
    void Memoriser(char lettre, const std::string& valeur);
    bool Faute(TGenreFauteQ7 genre, char octet, TFauteQ7* trouvee = nullptr);
    // A fault of the stream due at this point of the run.
    bool FauteFlux(TGenreFauteQ7 genre, int point);
    bool FauteLecture(TGenreFauteQ7 genre, char commande);
    void Demarrer(char lettre, uint64_t instant);
    void Produire(uint64_t horizon);
    // The caller waits until that instant: paced by the real clock only while a stream runs, else
    // the box's time jumps there (a command's answer never puts the caller to sleep).
    void AttendreJusqua(uint64_t instant);
    uint32_t Disponibles() const;
    void Reinitialiser();
    bool GardeCorrecte(const std::string& garde, const char* commande);
    // Takes the lock of FichierVerrou (true without one); false when another holder has it.
    bool Verrouiller();
    void Deverrouiller();

    THorlogeSimulee& fHorloge;
    TModeleQ7Simule fModele;
    std::array<TCapteurSimule, 4> fCapteurs{};
    std::vector<uint8_t> fFlash;

    bool fBranche = true;
    bool fOuvert = false;
    bool fHandleValide = false;
    int fVerrou = -1;
    uint32_t fDelaiLectureMs = 100;
    // Instant of the last byte of the latest stream.
    uint64_t fFinFlux = 0;

    TFileOctetsQ7 fSortie;
    std::vector<uint8_t> fOctetsPoint; // the words of the stream point being sent
    int fPointsEnvoyes = 0; // stream points sent since the box was made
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

    std::optional<TProgrammeEEPROMFTDI> fProgrammePuce;
    std::vector<TFauteQ7> fFautes;
    std::vector<std::string> fJournal;
    std::vector<std::string> fCommandes;
    std::vector<std::vector<uint8_t>> fTrames;
    std::vector<std::string> fViolations;
};
