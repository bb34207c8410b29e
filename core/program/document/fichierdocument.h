// The native document file: saved through a new file of the document's folder that replaces the old
// one only once complete, read back as UTF-16 or (older documents) ANSI text; the checks made when a
// document recorded with another card or other sensors is opened.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fichierdocument {

// Saves a document: `ecrireBlocs` writes every block into the file name it receives (a new file of the
// document's folder); that file is flushed, the previous document is kept as nomFichier + ".bak" while
// the new one takes its name, then the copy is removed. On any failure the previous document is left
// as it was, nothing else remains, and "Erreur lors de l'enregistrement." is raised (code -3).
void Enregistre(const std::string& nomFichier, const std::function<void(const std::string&)>& ecrireBlocs);

// The whole text of a document as UTF-8; ansi: it had no UTF-16 byte-order mark (older documents, read
// as Windows-1252 and passed through `conversionAncienne` when given). False when it does not exist.
bool Lit(const std::string& nomFichier, std::string& texte, bool& ansi,
         const std::function<std::string(const std::string&)>& conversionAncienne = {});

// Folder the file dialogs start in: the document's folder when it exists, else the working folder of
// the settings when it exists, else the program's folder.
std::string CheminDeTravail(const std::string& nomFichier, const std::string& cheminTravail,
                            const std::string& dossierProgramme);

// The sensor identifiers recorded with the acquisition settings, one integer a line: at most 16 lines
// taken, a line that is not an integer gives 0, missing positions are 0.
struct TCapteursFichier {
    std::array<int32_t, 16> Identifiants{};
    bool CptDansFichier = false; // some identifier is above 0
    static TCapteursFichier Depuis(const std::string& liste);
};

// What the open needs to know of the loaded card and of the document's sensor lists.
struct TCarteChargee {
    bool Chargee = false;
    bool Presente = false;
    std::string Nom;
    int32_t NombreEntrees = 0;
    bool NumeroteDepuisUn = false;  // Q7, Q7B and ZELK number from 1
    // Position of slot 0 to 3's hardware identifier in the recorded list.
    std::array<int, 4> PositionsCapteurs{0, 1, 2, 3};
    // Smart sensor of a hardware identifier: found, with its name and reference.
    std::function<bool(int32_t materiel, std::string& nom, std::string& reference)> CapteurMateriel;
    // User sensor number n of the card's family: found, with its name.
    std::function<bool(int32_t numero, std::string& nom)> CapteurUtilisateur;
};

struct TVerificationCarte {
    bool InhibeEntrees = false;
    std::string Message;                 // shown when not empty
    std::vector<int32_t> TableauCptUser; // per input: user-sensor number or -1
};

// The check of a document's recorded card and sensors against the loaded card.
TVerificationCarte VerifieCarte(const TCarteChargee& carte, const std::string& nomCarteFichier,
                                const TCapteursFichier& capteurs);

} // namespace fichierdocument
