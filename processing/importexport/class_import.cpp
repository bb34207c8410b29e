#include "processing/importexport/class_import.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/utf8.h"
#include "processing/courbes/accescourbe.h"
#include "processing/importexport/textefichier.h"
#include "processing/racine/etattraitement.h"
#include "shared/courbes.h"
#include "shared/edition.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace texte_fichier;

namespace {
// More columns than any instrument or spreadsheet gives: a longer first line is not a table.
constexpr size_t kColonnesMaximum = 16384;


int Entier(const std::string& texte) {
    int v = 0;
    const char* debut = texte.data();
    const char* fin = debut + texte.size();
    while (debut < fin && *debut == ' ')
        ++debut;
    while (fin > debut && fin[-1] == ' ')
        --fin;
    if (debut < fin && *debut == '+') ++debut;
    const auto r = std::from_chars(debut, fin, v);
    if (debut == fin || r.ec != std::errc() || r.ptr != fin)
        LeveErreurNiveau1(Message("« %s » n'est pas une valeur entière correcte", texte));
    return v;
}

ComPtr<ICourbes2D> CourbesDuDocument() {
    IEdition* edition = etat_traitement::Edition();
    if (!edition) LeveErreurType<EPasDeCourbe>();
    ComPtr<ICourbes2D> courbes;
    OleCheck(edition->Courbes(courbes.Put()));
    if (!courbes) LeveErreurType<EPasDeCourbe>();
    return courbes;
}

// End of the line starting at p: the first CR or LF (the end of the text when none). lf keeps the
// next LF found, so that files with CR line ends are not scanned again for each line.
size_t FinDeLigne(std::string_view texte, size_t p, size_t& lf) {
    const char* d = texte.data();
    const size_t n = texte.size();
    if (lf < p || lf == std::string::npos) {
        const void* trouve = std::memchr(d + p, '\n', n - p);
        lf = trouve ? static_cast<size_t>(static_cast<const char*>(trouve) - d) : n;
    }
    const void* cr = std::memchr(d + p, '\r', lf - p);
    return cr ? static_cast<size_t>(static_cast<const char*>(cr) - d) : lf;
}
} // namespace

std::string TClass_Import::LettresColonne(int k) {
    std::string r;
    if (k >= 26) r += static_cast<char>(64 + k / 26);
    r += static_cast<char>(65 + k % 26);
    return r;
}

std::string TClass_Import::NomValide(const std::string& nom) {
    static const std::u32string autorises =
        VersCodePoints("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 &#%_~|µçÇéèàâêôùïîûëïÈÉÀÙÔÊÂÛÎÏË"
                       "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρστυφχψω");
    std::u32string cp = VersCodePoints(nom);
    for (char32_t& c : cp)
        if (autorises.find(c) == std::u32string::npos) c = U'_';
    return VersUtf8(cp);
}

bool TClass_Import::LireEnTete(const std::string& aNomFichier, char aCourbeSeparator, std::string& alisteNom) {
    const TTexteFichier fichier(aNomFichier);
    const std::string_view texte = fichier.Texte();
    std::string ligne(texte.substr(0, texte.find_first_of("\r\n")));
    for (char& c : ligne)
        if (c == '\t' || c == ';') c = aCourbeSeparator;
    std::vector<std::string_view> noms;
    std::string tampon;
    Cellules(ligne, aCourbeSeparator, aCourbeSeparator, noms, tampon, kColonnesMaximum + 1);
    if (noms.empty()) noms.emplace_back();
    if (noms.size() > kColonnesMaximum)
        LeveErreurNiveau1(Message("Le fichier %s a trop de colonnes", aNomFichier));
    bool donnees = false;
    for (std::string_view nom : noms) {
        double v;
        if (LireNombre(nom, v)) donnees = true;
    }
    alisteNom.clear();
    for (size_t k = 0; k < noms.size(); ++k) {
        alisteNom += donnees ? LettresColonne(static_cast<int>(k)) : std::string(noms[k]);
        alisteNom += "\r\n";
    }
    return !donnees;
}

void TClass_Import::Import(const std::string& aNomFichier, std::string& /*aListeCourbe*/,
                           const std::string& aListeNomOrigine, const std::string& aListeIndiceVoulu,
                           bool aFormatInternationalCSV, bool aAvecPremiereLigne) {
    // Everything that can be refused is checked before the first curve is made.
    const std::vector<std::string_view> nomsLus = Lignes(aListeNomOrigine);
    const std::vector<std::string> noms(nomsLus.begin(), nomsLus.end());
    const int c = static_cast<int>(noms.size());
    std::vector<int> indices;
    for (const std::string& l : ElementsListe(aListeIndiceVoulu)) {
        const int k = Entier(l);
        if (k < 0 || k >= c) LeveErreurNiveau1(Message("La colonne %s n'existe pas dans le fichier", l));
        indices.push_back(k);
    }
    if (indices.size() % 2 != 0)
        LeveErreurNiveau1(i18n::_("Chaque courbe demande une colonne d'abscisses et une colonne d'ordonnées"));
    ComPtr<ICourbes2D> courbes = CourbesDuDocument();
    const TTexteFichier fichier(aNomFichier);
    const std::string_view texte = fichier.Texte();
    // International: commas separate (and "." marks the decimals); otherwise ";" and tabs.
    const char s1 = ';', s2 = aFormatInternationalCSV ? ',' : '\t';
    int colonneMaxi = -1;
    for (int k : indices)
        colonneMaxi = std::max(colonneMaxi, k);
    const size_t utiles = static_cast<size_t>(colonneMaxi + 1);

    // Lines of the file: the most points a curve can receive.
    long long lignes = 0;
    for (size_t p = 0, lf = std::string::npos; p < texte.size(); ++lignes) {
        const size_t f = FinDeLigne(texte, p, lf);
        p = f < texte.size() && texte[f] == '\r' && f + 1 < texte.size() && texte[f + 1] == '\n' ? f + 2 : f + 1;
    }
    if (!aAvecPremiereLigne && lignes > 0) --lignes;
    if (lignes >= (1LL << 31)) LeveErreurNiveau1(i18n::_("Fichier trop volumineux : ") + aNomFichier);

    // Every curve exists before any value is read; each is sized to its points at the end.
    const size_t paires = indices.size() / 2;
    std::vector<ComPtr<ICourbe2D>> nouvelles;
    try {
        for (size_t q = 0; q < paires; ++q) {
            const size_t a = static_cast<size_t>(indices[2 * q]), o = static_cast<size_t>(indices[2 * q + 1]);
            ComPtr<ICourbe2D> courbe;
            OleCheck(courbes->CreationCourbe2DEx(NomValide(noms[o]), NomValide(noms[a]), "", "",
                                                 static_cast<int32_t>(lignes), WB_FALSE, WB_TRUE, courbe.Put()));
            nouvelles.push_back(courbe);
        }
    } catch (...) {
        // A name the document refuses: the curves of the earlier pairs would only hold NaN.
        for (auto& courbe : nouvelles)
            courbes->SupprimerCourbe(courbe.Get());
        throw;
    }
    // Entry e: the abscissa (even) or ordinate (odd) array of curve e / 2, written in place.
    std::vector<double*> tableaux(indices.size(), nullptr);
    std::vector<ComPtr<ICourbe1D>> variables;
    std::vector<std::unique_ptr<TSafeArrayLock>> verrous;
    for (size_t e = 0; e < indices.size(); ++e) {
        ComPtr<ICourbe1D> v = e % 2 == 0 ? acces_courbe::Abscisse(nouvelles[e / 2].Get())
                                          : acces_courbe::Ordonnee(nouvelles[e / 2].Get());
        PSafeArray tableau = nullptr;
        OleCheck(v->Get_Data(&tableau));
        if (!tableau || static_cast<long long>(tableau->Length()) < lignes) LeveErreurType<EPointeurNonAlloue>();
        if (lignes > 0) {
            verrous.push_back(std::make_unique<TSafeArrayLock>(tableau));
            tableaux[e] = tableau->Data();
        }
        variables.push_back(v);
    }

    // One pass: the values from the first line holding a number in any chosen column, the number of
    // non-empty cells of each column and its last non-empty line.
    std::vector<long long> compte(utiles, 0), derniere(utiles, -1);
    std::vector<double> ligneLue(utiles);
    std::vector<char> utilisee(utiles, 0);
    for (int k : indices)
        utilisee[static_cast<size_t>(k)] = 1;
    std::vector<std::string_view> cellules;
    std::string tampon;
    long long rang = 0, debut = -1;
    size_t p = 0, lf = std::string::npos;
    bool premiere = !aAvecPremiereLigne;
    const size_t taille = texte.size();
    while (p < taille) {
        const size_t f = FinDeLigne(texte, p, lf);
        const std::string_view ligne = texte.substr(p, f - p);
        p = f < taille && texte[f] == '\r' && f + 1 < taille && texte[f + 1] == '\n' ? f + 2 : f + 1;
        if (premiere) {
            premiere = false;
            continue;
        }
        Cellules(ligne, s1, s2, cellules, tampon, utiles);
        bool unNombre = false;
        for (size_t k = 0; k < utiles; ++k) {
            if (!utilisee[k]) continue;
            double v = NaNPirox;
            if (k < cellules.size() && !cellules[k].empty()) {
                ++compte[k];
                derniere[k] = rang;
                if (!LireNombre(cellules[k], v)) v = NaNPirox;
            }
            ligneLue[k] = v;
            unNombre = unNombre || !std::isnan(v);
        }
        if (debut < 0 && unNombre) debut = rang;
        if (debut >= 0) {
            const long long i = rang - debut;
            for (size_t e = 0; e < indices.size(); ++e)
                tableaux[e][i] = ligneLue[static_cast<size_t>(indices[e])];
        }
        ++rang;
    }
    verrous.clear();

    for (size_t q = 0; q < paires; ++q) {
        const size_t a = static_cast<size_t>(indices[2 * q]), o = static_cast<size_t>(indices[2 * q + 1]);
        // Nothing is invented: a column without values gives no points, and a curve ends with the
        // last line holding a cell of either column.
        long long m = 0;
        if (compte[a] > 0 && compte[o] > 0 && debut >= 0)
            m = std::clamp<long long>(std::max(derniere[a], derniere[o]) - debut + 1, 0, lignes);
        acces_courbe::Dimensionner(nouvelles[q].Get(), static_cast<int>(m));
    }
}
