// Text files exchanged with other software: read whole and decoded, written whole in place of the
// previous file, cut into lines and cells.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace texte_fichier {

// A text file read whole as UTF-8: UTF-8 when it carries the byte-order mark (removed) or is valid
// UTF-8, else Windows-1252. A file that cannot be read, too large a file or one holding NUL bytes
// (not text) raises a clear message. A UTF-8 file is used where it lies in the page cache (mapped,
// not copied): long records are read without touching fresh memory.
class TTexteFichier {
public:
    explicit TTexteFichier(const std::string& nomFichier);
    ~TTexteFichier();
    TTexteFichier(const TTexteFichier&) = delete;
    TTexteFichier& operator=(const TTexteFichier&) = delete;
    std::string_view Texte() const { return FTexte; }

private:
    void* FCarte = nullptr;
    size_t FTaille = 0;
    std::string FConverti;
    std::string_view FTexte;
};

// Writes the text (UTF-8) in Windows-1252 when every character fits, else in UTF-8 with its
// byte-order mark. The text goes to a temporary file of the same folder, renamed over the target
// once complete: a failure leaves the previous file as it was.
void Ecrire(const std::string& nomFichier, const std::string& texte);

// Lines ended by CR LF, CR or LF; a last line without end counts, an empty one after the last end
// does not.
std::vector<std::string_view> Lignes(std::string_view texte);

// The lines of a list passed as text, the empty ones left out.
std::vector<std::string> ElementsListe(std::string_view texte);

// Cells of a line cut at each separator; a cell starting with a double quote runs to its closing
// quote (a doubled quote inside stands for one) and is given without the quotes.
// At most `maximum` cells are cut. Both s1 and s2 separate.
void Cellules(std::string_view ligne, char s1, char s2, std::vector<std::string_view>& cellules,
              std::string& tampon, size_t maximum);

// A number as a cell holds it: blanks around ignored, "." and "," both decimal marks, an optional
// exponent; "NAN", "INF", "-INF" as the system writes them. False for anything else.
bool LireNombre(std::string_view cellule, double& valeur);

// Message of a French text holding one %s.
std::string Message(std::string_view francais, const std::string& valeur);

} // namespace texte_fichier
