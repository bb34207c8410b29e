/*
 * Exports document curves as delimited text. ExportTXT looks up each listed identifier among the
 * current edition's curves, adds the abscissas (when the curve has them) and the ordinates as
 * columns, and builds the header as it goes; the rows follow once the longest column is known. The
 * whole text is assembled in memory and written at the end, so an error while collecting leaves
 * the target file untouched.
 */
#include "processing/importexport/class_export.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/pagecode.h"
#include "processing/courbes/accescourbe.h"
#include "processing/importexport/textefichier.h"
#include "processing/racine/etattraitement.h"
#include "shared/courbes.h"
#include "shared/edition.h"

#include <algorithm>
#include <vector>

using namespace texte_fichier;

namespace {
struct TColonneExport {
    std::vector<double> valeurs;
};

// A name is quoted when it holds the separator or a line break, or starts with a quote; the quotes
// inside are then doubled. With ; as separator, x;"t becomes "x;""t", while x"t stays as it is.
std::string NomEnTete(const std::string& nom, const std::string& separateur) {
    const bool guillemets = nom.find(separateur) != std::string::npos || nom.find_first_of("\r\n") != std::string::npos ||
                            (!nom.empty() && nom[0] == '"');
    if (!guillemets) return nom;
    std::string r = "\"";
    for (char c : nom) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + '"';
}
} // namespace

std::string TClass_Export::TexteValeur(double v, const std::string& decimale) {
    std::string t = FloatToStr(v, '.');
    std::string r;
    r.reserve(t.size() + 2);
    for (char c : t) {
        // The decimal mark is added as a string because it can take several bytes in UTF-8.
        if (c == '.' || c == ',') r += decimale;
        else r += c;
    }
    return r;
}

void TClass_Export::ExportTXT(const std::string& aNomFichier, char aDecimalSeparator, char aCourbeSeparator,
                              const std::string& aListeCourbe) {
    // The characters cross as bytes of the 8-bit code page.
    const std::string s = AnsiVersUtf8(std::string(1, aCourbeSeparator));
    const std::string d = AnsiVersUtf8(std::string(1, aDecimalSeparator));
    IEdition* edition = etat_traitement::Edition();
    if (!edition) LeveErreurType<EPasDeCourbe>();
    ComPtr<ICourbes2D> courbes;
    OleCheck(edition->Courbes(courbes.Put()));
    if (!courbes) LeveErreurType<EPasDeCourbe>();

    std::vector<TColonneExport> colonnes;
    std::string texte;
    size_t lignes = 0;
    for (const std::string& element : ElementsListe(aListeCourbe)) {
        TGUID idf{};
        if (!TryStringToGUID(element, idf))
            LeveErreurNiveau1(Message("« %s » n'est pas un identifiant de courbe correct", element));
        ComPtr<ICourbe2D> courbe;
        OleCheck(courbes->RechercherCourbeParIDF(idf, courbe.Put()));
        if (!courbe) continue;
        WordBool avecX = WB_FALSE;
        OleCheck(courbe->Get_AvecX(&avecX));
        ComPtr<ICourbe1D> x = acces_courbe::Abscisse(courbe.Get()), y = acces_courbe::Ordonnee(courbe.Get());
        if (avecX) {
            std::string nom;
            OleCheck(x->Get_Nom(&nom));
            texte += NomEnTete(nom, s) + s;
            colonnes.push_back({acces_courbe::Lire(x.Get())});
            lignes = std::max(lignes, colonnes.back().valeurs.size());
        }
        std::string nom;
        OleCheck(y->Get_NomAvecIndex(&nom));
        texte += NomEnTete(nom, s) + s;
        colonnes.push_back({acces_courbe::Lire(y.Get())});
        lignes = std::max(lignes, colonnes.back().valeurs.size());
    }
    // Every name was followed by a separator, and the last one goes. Without columns the text is
    // empty and the subtraction would wrap around.
    if (!colonnes.empty()) texte.resize(texte.size() - s.size());
    texte += "\r\n";
    for (size_t i = 0; i < lignes; ++i) {
        for (size_t k = 0; k < colonnes.size(); ++k) {
            if (k > 0) texte += s;
            // A column past its end still gets its separator, so later columns stay aligned.
            if (i < colonnes[k].valeurs.size()) texte += TexteValeur(colonnes[k].valeurs[i], d);
        }
        texte += "\r\n";
    }
    Ecrire(aNomFichier, texte);
}
