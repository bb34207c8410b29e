/*
 * Splits an argument list into switches, an "FNL:" name and a document, and keeps the result for
 * the whole process. Analyse touches no shared state; AnalyseLigneDeCommande merges what it
 * returns into the two strings, guarded by gVerrou, and into four atomic flags. LigneDeCommande
 * puts both halves together again in a copy, and RemetLigneDeCommande writes such a copy back.
 */
#include "core/program/lignecommande.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {
// Blanks and control characters at both ends go, as the switch words are compared.
std::string Rogne(const std::string& s) {
    size_t debut = 0, fin = s.size();
    // Without the cast, bytes from 0x80 up (accented letters in UTF-8) would be negative where
    // char is signed, and be cut as blanks.
    while (debut < fin && static_cast<unsigned char>(s[debut]) <= ' ')
        ++debut;
    while (fin > debut && static_cast<unsigned char>(s[fin - 1]) <= ' ')
        --fin;
    return s.substr(debut, fin - debut);
}

std::string Majuscules(std::string s) {
    // Changing ASCII letters only keeps the length, so a position found in the upper-case copy is
    // valid in the original text.
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::mutex gVerrou;
TLigneCommande gLigne; // name and document only; the latches are below
std::atomic<bool> gSkin{false}, gDebug{false}, gBE{false}, gSuperviseur{false};

bool Latch(std::atomic<bool>& latch, bool active) {
    if (active) latch = true;
    return latch;
}
} // namespace

TLigneCommande TLigneCommande::Analyse(const std::vector<std::string>& arguments) {
    TLigneCommande r;
    const std::string* document = nullptr;
    for (const std::string& argument : arguments) {
        std::string sansBarre = argument;
        // Slashes go wherever they stand, so "/SKIN" equals "SKIN" and "/FNL:a/b" gives the name
        // "ab". A path is only mangled for the comparison, as the document is taken from the
        // untouched argument.
        sansBarre.erase(std::remove(sansBarre.begin(), sansBarre.end(), '/'), sansBarre.end());
        const std::string texte = Rogne(sansBarre);
        const std::string mot = Majuscules(texte);
        if (mot.rfind("FNL:", 0) == 0)
            r.NomFNL = texte.substr(4);
        else if (mot == "SKIN")
            r.ModeSkin = true;
        else if (mot == "_DEBUG_")
            r.ModeDebug = true;
        else if (mot == "BE")
            r.ModeBE = true;
        else if (mot == "SUPERVISEUR" || mot == "MAKEASTCCLIENT")
            r.ModeSuperviseur = true;
        else if (!texte.empty())
            // A blank argument names no file: it must not hide the document before it.
            document = &argument;
    }
    if (document) r.Document = *document;
    return r;
}

void AnalyseLigneDeCommande(const std::vector<std::string>& arguments) {
    const TLigneCommande lue = TLigneCommande::Analyse(arguments);
    Latch(gSkin, lue.ModeSkin);
    Latch(gDebug, lue.ModeDebug);
    Latch(gBE, lue.ModeBE);
    Latch(gSuperviseur, lue.ModeSuperviseur);
    std::lock_guard<std::mutex> garde(gVerrou);
    // The name is replaced even by an empty one, whereas an earlier document stays when the new
    // line has none.
    gLigne.NomFNL = lue.NomFNL;
    if (!lue.Document.empty()) gLigne.Document = lue.Document;
}

TLigneCommande LigneDeCommande() {
    TLigneCommande r;
    {
        std::lock_guard<std::mutex> garde(gVerrou);
        r = gLigne;
    }
    r.ModeSkin = gSkin;
    r.ModeDebug = gDebug;
    r.ModeBE = gBE;
    r.ModeSuperviseur = gSuperviseur;
    return r;
}

void RemetLigneDeCommande(const TLigneCommande& etat) {
    {
        std::lock_guard<std::mutex> garde(gVerrou);
        gLigne.NomFNL = etat.NomFNL;
        gLigne.Document = etat.Document;
    }
    gSkin = etat.ModeSkin;
    gDebug = etat.ModeDebug;
    gBE = etat.ModeBE;
    gSuperviseur = etat.ModeSuperviseur;
}

std::string FichierLigneDeCommande(const std::string& fichier) {
    std::lock_guard<std::mutex> garde(gVerrou);
    if (!fichier.empty()) gLigne.Document = fichier;
    return gLigne.Document;
}

bool ModeSkin(bool active) {
    return Latch(gSkin, active);
}
bool ModeDebug(bool active) {
    return Latch(gDebug, active);
}
bool ModeBE(bool active) {
    return Latch(gBE, active);
}
bool ModeSuperviseur(bool active) {
    return Latch(gSuperviseur, active);
}
