// Output of the object XML writer into a block file: the text the writer appends to is handed to the
// file whenever it grows past a piece, and large values go straight into the file as they are
// formatted, so that a large block is never held whole. The file's bytes are those the whole text
// would give (fichierblocs::EcritFichier).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class TPersistent;
struct TPropInfo;

// Writer of a large property: appends its value to the writer's text as it appears in the file.
using TAjoutFlux = std::function<void(TPersistent&, std::string&)>;

namespace sortiexml {
// Registers the writer of a property of a class description (once, when the description is made).
void EnregistreFlux(const TPropInfo& propriete, TAjoutFlux ajout);
// The writer registered for a property; nullptr when none.
const TAjoutFlux* Flux(const TPropInfo& propriete);
} // namespace sortiexml

class TSortieXML {
public:
    // A block file written anew (rewrite) or appended to, opened and locked at the first piece; while
    // this output lives, Texte() is the writer's text on this thread.
    TSortieXML(std::string nom, bool rewrite);
    ~TSortieXML();
    TSortieXML(const TSortieXML&) = delete;
    TSortieXML& operator=(const TSortieXML&) = delete;

    std::string& Texte() { return texte_; }
    // Hands the rest over and closes the file (a rewritten file cut to its new length; an empty text
    // still leaves the byte-order mark).
    void Termine();

    // When s is the text of this thread's file output, hands it over once past a piece.
    static void Vide(std::string& s);
    // The 64-bit patterns of values as 16 upper-case hexadecimal digits each, the most significant
    // first, appended to s (written straight into the file when s is a file output's text).
    static void AjouteHexa(std::string& s, const double* valeurs, size_t n);

    static constexpr size_t Morceau = size_t{1} << 18;

private:
    static TSortieXML* Active(const std::string& s);
    void Ouvre();
    void Ecrit(std::string_view octets);
    void VideTexte();
    [[noreturn]] void Erreur() const;

    std::string nom_;
    bool rewrite_;
    int fd_ = -1;
    std::string texte_;
    std::string octets_;
    TSortieXML* precedente_;
};
