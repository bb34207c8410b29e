// Files of outside input (documents, imports, catalogues, configurations, skins, languages):
// opened read-only without blocking and following links, then checked on the open descriptor to be
// a regular file, so that a named pipe, a device or a folder never hangs or feeds a reader. A refusal
// names its reason in French, without any system text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace fichierentree {

enum class TRefus {
    Aucun,        // open, a regular file
    Absent,       // "Le fichier %s n'existe pas"
    Dossier,      // "%s est un dossier et non un fichier."
    Tube,         // "%s est un tube nommé et non un fichier."
    Peripherique, // "%s est un périphérique et non un fichier."
    Socket,       // "%s est une socket et non un fichier."
    Boucle,       // "%s est un lien symbolique qui boucle."
    Acces,        // "Accès refusé au fichier %s."
    Illisible,    // "Impossible de lire le fichier : %s"
    TropGrand,    // "Fichier trop volumineux : %s"
};

// The French text of a refusal (empty for Aucun).
std::string MessageRefus(TRefus refus, const std::string& nom);

// A refusal raised as an error; its text is MessageRefus.
class EFichierEntree : public std::runtime_error {
public:
    EFichierEntree(TRefus refus, const std::string& nom);
    TRefus Refus() const { return refus_; }

private:
    TRefus refus_;
};

// One file of outside input, open for reading (blocking reads again once checked).
class TFichierEntree {
public:
    explicit TFichierEntree(const std::string& nom);
    ~TFichierEntree();
    TFichierEntree(const TFichierEntree&) = delete;
    TFichierEntree& operator=(const TFichierEntree&) = delete;

    bool Ouvert() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    TRefus Refus() const { return refus_; }
    std::string Message() const { return MessageRefus(refus_, nom_); }
    uint64_t Taille() const { return taille_; }
    // Raises EFichierEntree when the file was refused (absent included).
    void Verifie() const;
    // Reads the whole file, refused (TropGrand) above tailleMax before anything is allocated.
    std::string LitTout(uint64_t tailleMax);

private:
    std::string nom_;
    int fd_ = -1;
    TRefus refus_ = TRefus::Aucun;
    uint64_t taille_ = 0;
};

// Whole content of a file of outside input: the refusal (Aucun when read) and, through message,
// its French text.
TRefus LitFichier(const std::string& nom, std::string& octets, uint64_t tailleMax, std::string* message = nullptr);

} // namespace fichierentree
