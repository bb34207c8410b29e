// The Q7 command link: every command byte is sent alone and echoed by the box before the next one;
// answers are framed ":" data "@" LF CR. Waits are loops on the caller's thread, each ended by its
// time-out or by the stop test (Escape, or the acquisition deadline).
#pragma once

#include "drivers/usb/calibrageq7.h"

#include <cstdint>
#include <string>

// How the last wait of a link object ended. A time-out is never reported as an answer.
enum class TFinAttente { Recu, Arret, DelaiEcoule, LiaisonFermee };

// Stop test of every waiting loop: the acquisition deadline passed, or Escape down (polled at most
// every 2000 ms unless forced).
bool ArretDemande(bool force);
// Tick count of the driver, in ms.
uint64_t TickQ7();
// Acquisition deadline as a tick count in ms; 0 = none.
void DefinirEcheanceAcquisition(uint64_t tickMs);
uint64_t EcheanceAcquisition();

// Longest wait for the next sample of a run once its first sample came, in ms; 0: the driver derives
// it from the run's timing.
void DefinirDelaiEchantillon(uint64_t ms);
uint64_t DelaiEchantillon();

// Set when the box let a bound of command exchanges pass: every wait of the link then gives up at
// once, until a new run or a presence test tries the box again.
void DefinirBoitierMuet(bool muet);
bool BoitierMuet();

// Bound of the command exchanges of one step, in ms (0: the default, 120 s, above one echo time-out so
// that a byte lost once is sent again). Tests shorten it to play a deaf box without waiting.
void DefinirBorneCommandes(uint64_t ms);
uint64_t BorneCommandes();

// Bounds the command exchanges of one step of a run (preparation, start, stop): past it, every wait
// of the link gives up as on a stop, so a box that stopped answering cannot hold the caller. It
// never becomes a user stop. A bound already in force is kept. An exchange outside any step (sensor
// detection, service commands, presence test) is bounded on its own by BorneCommandes().
class TEcheanceCommandes {
public:
    explicit TEcheanceCommandes(uint64_t ms);
    ~TEcheanceCommandes();
    TEcheanceCommandes(const TEcheanceCommandes&) = delete;
    TEcheanceCommandes& operator=(const TEcheanceCommandes&) = delete;
    static bool Depassee();

private:
    uint64_t fPrecedente;
};

// Time-outs of the callers: ms for echoes, polls for answers.
inline constexpr int Q7_ATTENTE = 100000;
inline constexpr int Q7_ATTENTE_PRESENCE = 20000;
inline constexpr int Q7_ATTENTE_ARRET = 2;

class TQ7 {
public:
    // Opens the link.
    TQ7();
    // Puts the box to sleep ("!") when open, closes and releases the link.
    virtual ~TQ7();
    TQ7(const TQ7&) = delete;
    TQ7& operator=(const TQ7&) = delete;

    void EcritureAvecSynchronisation(const std::string& Text, int aTimeOut);
    bool Synchronisation(const std::string& Texte, int aTimeOut);
    void SynchronisationString(const std::string& Texte, int aTimeOut);
    bool LireUneString(std::string& Value, int n);
    bool LireUnWord(uint16_t& w);
    // Bytes of the stream still due soon: once the stream flows, LireUnWord waits for up to that
    // many in one block read (0: it takes only what has come).
    void AttendreEnBloc(uint32_t octets) { fOctetsAttendus = octets; }
    // The whole words already taken from the chip, read in place (none while half a word is kept);
    // PrendreMots then drops the first ones, as that many LireUnWord calls would.
    const uint8_t* MotsEnAvance(uint32_t& mots) const;
    void PrendreMots(uint32_t mots);
    // Bytes received and not yet read: the half word kept, the bytes taken ahead and the chip's queue.
    uint32_t OctetsRecus();
    // What the box sent and nobody read, as readable text (control bytes as \xHH): what a wrong or
    // cut answer brought.
    std::string TexteRecuNonLu();
    void LireBloc(int n, int aTimeOut, std::string& Value);
    void LireReponse(bool& aOK, int aTimeOut, std::string& Reponse);
    // A fixed size (TailleReponse >= 0) reads that many characters of the answer; with Cadree, a block
    // that is not exactly one framed answer of that size is refused.
    void SynchoAvecReponse(bool& aOK, const std::string& Text, std::string& Reponse, int aTimeOut,
                           int TailleReponse, bool Cadree = false);
    void SynchoAvecReponseST(const std::string& Text, bool& aOK, std::string& Reponse);
    // Sensor-bus exchange; false when the answer did not come.
    bool Capteur(const std::string& Text, const std::string& Donnees, std::string& Reponse);
    void EcrireUneString(const std::string& Value);
    // Raw block write of Taille bytes given as hex text; false when the box stopped accepting them.
    bool EcrireDac(const std::string& Text, int Taille);
    // Both read 128 raw bytes; the result is the count that came.
    int ReadFlash128(uint8_t* bloc);
    int ReadFlash256(uint8_t* bloc);
    // False (and a zeroed record) when the record did not come whole.
    bool ReadCalibration(TCalibrageQ7& calibrage);
    void ViderIn();
    void ViderOut();
    void Vider();
    void Reset();
    bool Present();
    bool DriverOK();

    TFinAttente DerniereAttente() const { return fDerniereAttente; }

    std::string FNomDLL;
    TCalibrageQ7 fCalibrageQ7{};

protected:
    TFinAttente fDerniereAttente = TFinAttente::Recu;

private:
    // The first order tried after an exchange given up at its bound drops what the box sent late.
    void ReprendreApresAbandon();
    // A word whose second byte had not come yet: kept so the stream stays aligned.
    int fOctetEnAttente = -1;
    // A fixed-size answer refused for its framing, given back by TexteRecuNonLu.
    std::string fBlocRefuse;
    uint32_t fOctetsAttendus = 0;
};

// Hex helpers of the protocol: N upper-case digits (more when the value needs them; negative
// values in 32-bit two's complement, as the box's tools print them).
std::string HexQ7(int64_t valeur, int chiffres);
// Two hex digits per byte; false on a character that is not a hex digit.
bool DecoderHexQ7(const std::string& texte, size_t debut, size_t nOctets, uint8_t* sortie);
