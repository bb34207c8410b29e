// What the Q7 service console does, apart from its window: the texts of its two record editors and
// the 64-byte sensor records they stand for, the console record files (".CQ7"), and each button's
// exchange with the box through the sensor-message object. Texts that do not read are refused with a
// French message before anything is sent.
#pragma once

#include "app/console/stubcarte.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using TSegmentConsole = std::array<uint8_t, 64>;

// The factory record editor ("Segment B"), as texts and ticks.
struct TEditeurUsine {
    std::string NumeroSerie = "12345678";
    bool I2CPresent = false;
    bool NonProgConfig = false;
    bool OutPCAPresente = false;
    bool DeuxPCA = false;
    bool Sortie0 = false;
    bool Sortie1 = false;
    bool EntreeA3Defaut = false;
    bool NonProgMode = false;
    std::array<std::string, 8> Potar{"20", "20", "20", "20", "20", "20", "20", "20"};
    std::array<std::string, 4> A{"1", "1", "1", "1"};
    std::array<std::string, 4> B{"1", "1", "1", "1"};
    std::string PWM = "8000";
    std::string NbPotar = "1";
    bool operator==(const TEditeurUsine&) const = default;
};

// The user record editor ("Segment C").
struct TEditeurUser {
    std::array<std::string, 8> Potar{"20", "20", "20", "20", "20", "20", "20", "20"};
    std::array<std::string, 4> A{"1", "1", "1", "1"};
    std::array<std::string, 4> B{"1", "1", "1", "1"};
    std::string PWM = "8000";
    bool NonProg = false;
    bool operator==(const TEditeurUser&) const = default;
};

// An answer as the console shows it: echo, size and data of the lines MISO1 to MISO4.
struct TReponseConsole {
    std::array<std::string, 4> Echo;
    std::array<std::string, 4> Taille;
    std::array<std::string, 4> Donnees;
};

enum class TSequenceConsole { Fast, Medium, Slow };

namespace consoleq7 {
// Records from the editors; raise on a text that does not read (nothing is built then).
TSegmentConsole SegmentUsine(const TEditeurUsine& e);
TSegmentConsole SegmentUser(const TEditeurUser& e);
// Editors from records (reserved and free bytes are not shown).
TEditeurUsine EditeurUsine(const TSegmentConsole& s);
TEditeurUser EditeurUser(const TSegmentConsole& s);
// 128 upper-case hex digits, and back (false for another length or a non-hex character).
std::string SegmentEnHex(const TSegmentConsole& s);
bool SegmentDepuisHex(const std::string& texte, TSegmentConsole& s);
// A decimal number of an A or B box ("." or "," as the mark) as the record's single; the text of a
// single, the shortest that reads back the same, with the program's decimal separator.
float LitReel(const std::string& texte, const std::string& champ);
std::string TexteReel(float valeur);

// The console record file: both records as 256 hex characters, written through a file beside it then
// renamed, so that a failure leaves the previous file whole.
void EnregistreFichier(const std::string& nom, const TSegmentConsole& usine, const TSegmentConsole& user);
// Refused with a clear message (and nothing changed) unless it is a regular file of exactly 256
// hexadecimal characters.
void ChargeFichier(const std::string& nom, TSegmentConsole& usine, TSegmentConsole& user);

// "Go": the frame from its four address bytes, command and size (each read as hexadecimal, written
// back as two digits); and the data cleaned of blanks, ",", "." and ";", cut or padded with "0" to
// twice the size.
std::string TrameGo(const std::array<std::string, 4>& adresse, const std::string& commande,
                    const std::string& taille);
std::string DonneesGo(const std::string& donnees, int taille);
// A sensor address box: hexadecimal, 8 digits.
std::string Adresse(const std::string& texte, const std::string& champ);
// The display of an answer.
TReponseConsole DecoupeReponse(const std::string& reponse);
// The box orders of a sequence, in order (the medium one is preceded by sensor command 02).
const std::vector<std::string>& OrdresSequence(TSequenceConsole s);
} // namespace consoleq7

class TModeleConsoleQ7 {
public:
    TStubCarte fStubCarte;
    // The program's own acquisition state (the card's is asked too).
    std::function<bool()> AcquisitionProgramme;
    // Question with OK and Cancel: true for OK. Unset: refused.
    std::function<bool(const std::string& texte)> Confirme;
    // Pause after the potentiometer and PWM commands (ms).
    std::function<void(int ms)> Attente;

    // "OK" or "HS".
    std::string Present();
    TReponseConsole Go(const std::array<std::string, 4>& adresse, const std::string& commande,
                       const std::string& taille, const std::string& donnees);
    TReponseConsole Enumeration();
    // Both records to that address, then the slots' records read again; to "FFFFFFFF" (every
    // sensor) only once confirmed. False when nothing was sent.
    bool Ecrire(const std::string& adresse, const TEditeurUsine& usine, const TEditeurUser& user);
    // Each editor filled from its record when the record came whole; which ones did.
    std::pair<bool, bool> Lire(const std::string& adresse, TEditeurUsine& usine, TEditeurUser& user);
    // The sensor's value in base 10 (the raw value divided by 4); empty on any error.
    std::string Acquisition1Point(const std::string& adresse);
    void ModeAcquisition(const std::string& adresse, const std::string& donnees);
    void PotarControle(const std::string& adresse, const std::string& donnees);
    void PWM(const std::string& adresse, const std::string& donnees);
    // Refused while an acquisition runs; the medium one first sends sensor command 02 to "NS Cible".
    void Sequence(TSequenceConsole s, const std::string& adresseCible);
    bool AcquisitionEnCours();

private:
    // A frame to one address; its answer reduced to the answering slot's data.
    std::string Commande(const std::string& adresse, int commande, int taille, const std::string& donnees);
    void Ordre(const std::string& ordre);
    IConsoleQ7& Lien() const;
};
