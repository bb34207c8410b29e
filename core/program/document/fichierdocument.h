// The native document file: saved through a new file of the document's folder that replaces the old
// one only once complete, read back as UTF-16 or (older documents) ANSI text; the checks made when a
// document recorded with another card or other sensors is opened.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fichierdocument {

// What tells one state of a file from another: the file itself (device, inode), its size and the
// time of its last change. Existe false: there was no file.
struct TIdentiteFichier {
    bool Existe = false;
    uint64_t Peripherique = 0;
    uint64_t Noeud = 0;
    uint64_t Taille = 0;
    int64_t ModifieNs = 0;
    bool operator==(const TIdentiteFichier&) const = default;
    // The file open on that descriptor; of that name (links followed).
    static TIdentiteFichier DuDescripteur(int fd);
    static TIdentiteFichier DuNom(const std::string& nom);
};

// Raised by Enregistre when the file changed since it was read or saved and the save was not to
// replace it: nothing was written over it.
class EFichierModifie : public std::runtime_error {
public:
    EFichierModifie() : std::runtime_error("fichier modifié") {}
};

// The file a name stands for, its symbolic links followed (a link that names no file yet gives the
// name it would be created under); raises std::system_error on a loop.
std::string CibleLiens(const std::string& nomFichier);

// Saves a document: `ecrireBlocs` writes every block into the file name it receives (a new file of the
// document's folder, locked while the save runs); that file is flushed, the previous document is kept
// as nomFichier + ".bak" (a hard link, none where the filesystem has none) while the new one takes its
// name by an atomic rename, then the link is removed. On any failure the previous document is left as
// it was, nothing else remains, and "Erreur lors de l'enregistrement." is raised (code -3), followed
// by its cause when the system gave one ("Cause : plus de place sur le disque.").
// A name that is a symbolic link saves the file the link names (CibleLiens); the link stays.
// attendu: the file as the document last read or saved it; when the file is now another, remplacer
// is asked just before it would be replaced: false raises EFichierModifie and leaves it as it is.
// Returns the saved file's identity.
TIdentiteFichier Enregistre(const std::string& nomFichier, const std::function<void(const std::string&)>& ecrireBlocs,
                            const TIdentiteFichier* attendu = nullptr, const std::function<bool()>& remplacer = {});

// The steps of a save, for the tests that interrupt it.
enum class TEtapeEnregistrement { TemporaireComplet, BakLie, Renomme, BakSupprime };
inline std::function<void(TEtapeEnregistrement)> EtapeEnregistrement;

// The whole text of a document as UTF-8; ansi: it had no UTF-16 byte-order mark (older documents, read
// as Windows-1252 and passed through `conversionAncienne` when given; a text that is valid UTF-8 with
// other than ASCII characters is read as UTF-8). False when it does not exist; a file that is not a
// regular file or is too large raises its reason (fichierentree::EFichierEntree). Documents are opened
// by LitParColonnes (lecturedocument.h), in pieces and with no size limit; this whole text is the
// reference it is checked against.
bool Lit(const std::string& nomFichier, std::string& texte, bool& ansi,
         const std::function<void(std::string&)>& conversionAncienne = {});

// A block of the document and the line its failure adds to the read-failure list.
struct TBlocDocument {
    std::string Tag;
    std::string Ligne;
};

// What the open learns of a document's text before anything in memory is touched.
struct TControleDocument {
    bool Reconnu = false; // some block of the list begins in the text
    std::string Echecs;   // the lines of the damaged blocks, in the list's order, each once
    std::vector<std::string> Endommages; // the tags of the damaged blocks
    bool Endommage() const { return !Echecs.empty(); }
    bool BlocEndommage(const std::string& tag) const {
        for (const std::string& t : Endommages)
            if (t == tag) return true;
        return false;
    }
};

// Checks the first block of each tag: a block whose closing tag is missing, whose inner tags do not
// pair up, nest too deep or that holds a NUL character is damaged; it is taken out of texte (its
// opening made unrecognisable when it has no end), so that nothing is salvaged from it.
TControleDocument ControleBlocs(std::string& texte, const std::vector<TBlocDocument>& blocs);
// Whether the text of one element (from its "<" to the end of its closing tag) is whole.
bool ElementIntact(std::string_view element, std::string_view tag);
// Whether a text holds nothing but blanks (a file that is empty or only a byte-order mark).
bool TexteVide(std::string_view texte);

// Leftover temporary files of earlier saves in a folder: removed when they belong to the user and no
// save holds their lock. Returns how many were removed.
int NettoieTemporaires(const std::string& dossier);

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
