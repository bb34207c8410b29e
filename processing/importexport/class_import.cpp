#include "processing/importexport/class_import.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/fichiers/fichierentree.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/pagecode.h"
#include "core/base/texte/utf8.h"
#include "processing/courbes/accescourbe.h"
#include "processing/importexport/textefichier.h"
#include "processing/racine/etattraitement.h"
#include "shared/courbes.h"
#include "shared/edition.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <unistd.h>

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

// Lines of the text: CR LF, a lone CR and a lone LF each end one; a last line without end counts.
// The last character ends the last line or belongs to it, so the lines are the ends before it plus one.
long long NombreDeLignes(std::string_view texte) {
    const char* d = texte.data();
    const size_t n = texte.size();
    if (n == 0) return 0;
    long long fins = 0;
    for (size_t i = 0; i + 1 < n; ++i)
        fins += (d[i] == '\n') + (d[i] == '\r' && d[i + 1] != '\n');
    return fins + 1;
}

// Powers of ten held exactly by a double.
constexpr double kPuissances[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool Chiffre(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// The usual cell read where it lies: [+-]digits[mark digits][e[+-]digits] with at most 2^53 as its
// digits and a power of ten up to 22 either way, so that one product or quotient of exact doubles
// gives the correctly rounded value (the one from_chars gives). p is left after the number; false
// (p unspecified) for anything else, which the caller reads with LireNombre.
bool NombreSimple(const char*& p, const char* fin, char marque, double& valeur) {
    const char* q = p;
    bool negatif = false;
    if (q < fin && (*q == '-' || *q == '+')) {
        negatif = *q == '-';
        ++q;
    }
    constexpr uint64_t kMaxExact = uint64_t{1} << 53;
    uint64_t m = 0;
    int chiffres = 0, decimales = 0;
    for (; q < fin && Chiffre(*q); ++q, ++chiffres) {
        m = m * 10 + static_cast<unsigned>(*q - '0');
        if (m > kMaxExact) return false;
    }
    if (q < fin && (*q == '.' || *q == marque)) {
        ++q;
        for (; q < fin && Chiffre(*q); ++q, ++decimales) {
            m = m * 10 + static_cast<unsigned>(*q - '0');
            if (m > kMaxExact) return false;
        }
    }
    if (chiffres + decimales == 0) return false;
    int exposant = 0;
    if (q < fin && (*q == 'e' || *q == 'E')) {
        ++q;
        bool moins = false;
        if (q < fin && (*q == '-' || *q == '+')) {
            moins = *q == '-';
            ++q;
        }
        if (q >= fin || !Chiffre(*q)) return false;
        for (; q < fin && Chiffre(*q); ++q) {
            exposant = exposant * 10 + (*q - '0');
            if (exposant > 1000) return false;
        }
        if (moins) exposant = -exposant;
    }
    exposant -= decimales;
    if (exposant < -22 || exposant > 22) return false;
    double v = static_cast<double>(m);
    v = exposant >= 0 ? v * kPuissances[exposant] : v / kPuissances[-exposant];
    valeur = negatif ? -v : v;
    p = q;
    return true;
}

// The file read by blocks into one buffer (cache-sized, grown only for a longer line), given as runs
// of whole lines: no mapping or copy of the whole file is touched. A NUL byte, or invalid UTF-8
// after a byte-order mark, is not text; the mark itself is skipped. Other text is read as it lies:
// separators, quotes, digits and line ends are ASCII in UTF-8 and Windows-1252 alike.
class TBlocs {
public:
    TBlocs(int fd, const std::string& nom) : fd_(fd), nom_(nom), tampon_(kBloc) {}

    // The next run of whole lines (the file's last line may lack its end); empty at the end.
    std::string_view Suivant() {
        std::memmove(tampon_.data(), tampon_.data() + debut_, fin_ - debut_);
        fin_ -= debut_;
        debut_ = 0;
        for (;;) {
            if (!fini_) Lire();
            if (premier_ && (fin_ >= 3 || fini_)) {
                premier_ = false;
                marque_ = fin_ >= 3 && std::memcmp(tampon_.data(), "\xEF\xBB\xBF", 3) == 0;
                if (marque_) debut_ = 3;
            }
            if (premier_) continue;
            size_t coupure = fini_ ? fin_ : Coupure();
            if (coupure > debut_ || fini_) {
                const std::string_view lignes(tampon_.data() + debut_, coupure - debut_);
                debut_ = coupure;
                if (marque_ && !Utf8Valide(lignes)) PasDuTexte();
                return lignes;
            }
        }
    }

private:
    static constexpr size_t kBloc = size_t{256} << 10;

    [[noreturn]] void PasDuTexte() const { LeveErreurNiveau1(Message("Le fichier %s n'est pas un fichier texte", nom_)); }

    void Lire() {
        if (fin_ == tampon_.size()) tampon_.resize(tampon_.size() * 2);
        ssize_t r;
        do
            r = ::read(fd_, tampon_.data() + fin_, tampon_.size() - fin_);
        while (r < 0 && errno == EINTR);
        if (r < 0) LeveErreurNiveau1(i18n::_("Impossible de lire le fichier : ") + nom_);
        if (r == 0) {
            fini_ = true;
            return;
        }
        if (std::memchr(tampon_.data() + fin_, '\0', static_cast<size_t>(r)) != nullptr) PasDuTexte();
        fin_ += static_cast<size_t>(r);
    }

    // Past the last line end of the buffer that is surely one: an LF, or a CR with a byte after it
    // (a CR at the buffer's end may be the first half of CR LF).
    size_t Coupure() const {
        const char* d = tampon_.data();
        for (size_t i = fin_; i > debut_; --i) {
            const char c = d[i - 1];
            if (c == '\n' || (c == '\r' && i < fin_)) return i;
        }
        return debut_;
    }

    int fd_;
    const std::string& nom_;
    std::vector<char> tampon_;
    size_t debut_ = 0, fin_ = 0;
    bool fini_ = false, premier_ = true, marque_ = false;
};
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
    fichierentree::TFichierEntree fichier(aNomFichier);
    if (fichier.Refus() != fichierentree::TRefus::Aucun) LeveErreurNiveau1(fichier.Message());
    if (fichier.Taille() >= (uint64_t{1} << 31)) LeveErreurNiveau1(i18n::_("Fichier trop volumineux : ") + aNomFichier);
    TBlocs blocs(fichier.fd(), aNomFichier);
    // The first lines read before any curve is made: a file that is not text makes none.
    std::string_view texte = blocs.Suivant();
    // International: commas separate (and "." marks the decimals); otherwise ";" and tabs.
    const char s1 = ';', s2 = aFormatInternationalCSV ? ',' : '\t';
    int colonneMaxi = -1;
    for (int k : indices)
        colonneMaxi = std::max(colonneMaxi, k);
    const size_t utiles = static_cast<size_t>(colonneMaxi + 1);
    const std::string memoire =
        i18n::_("Windows ne dispose plus assez de mémoire pour stocker des données supplémentaires");
    // A variable of the document holds at most 2^27 values.
    constexpr size_t kPointsMaximum = size_t{1} << 27;
    // Room for the points, as the first lines announce them for the whole file; more when needed.
    size_t prevus = 0;
    if (!texte.empty()) {
        const double parOctet = static_cast<double>(NombreDeLignes(texte)) / static_cast<double>(texte.size());
        prevus = std::min<size_t>(static_cast<size_t>(parOctet * static_cast<double>(fichier.Taille()) * 1.05) + 16,
                                kPointsMaximum);
    }

    // Every curve exists before any value is read, without points. Its arrays are filled in the one
    // pass below (fresh memory written once), then sized to their points.
    const size_t paires = indices.size() / 2;
    std::vector<ComPtr<ICourbe2D>> nouvelles;
    std::vector<PSafeArray> tableauxCourbes(indices.size(), nullptr);
    std::vector<double*> tableaux(indices.size(), nullptr);
    std::vector<ComPtr<ICourbe1D>> variables;
    std::vector<std::unique_ptr<TSafeArrayLock>> verrous;
    size_t capacite = 0;
    // Room for n points in every array, locked for the pass.
    auto agrandir = [&](size_t n) {
        if (n > kPointsMaximum) LeveErreurNiveau1(memoire);
        verrous.clear();
        capacite = std::min(std::max(n, capacite + capacite / 2), kPointsMaximum);
        for (size_t e = 0; e < indices.size(); ++e) {
            try {
                tableauxCourbes[e]->Reserve(capacite);
            } catch (const std::bad_alloc&) {
                LeveErreurNiveau1(memoire);
            }
            if (tableauxCourbes[e]->Capacite() < capacite) LeveErreurType<EPointeurNonAlloue>();
            verrous.push_back(std::make_unique<TSafeArrayLock>(tableauxCourbes[e]));
            tableaux[e] = tableauxCourbes[e]->Data();
        }
    };
    try {
        for (size_t q = 0; q < paires; ++q) {
            const size_t a = static_cast<size_t>(indices[2 * q]), o = static_cast<size_t>(indices[2 * q + 1]);
            ComPtr<ICourbe2D> courbe;
            OleCheck(courbes->CreationCourbe2DEx(NomValide(noms[o]), NomValide(noms[a]), "", "", 0, WB_FALSE,
                                                 WB_TRUE, courbe.Put()));
            nouvelles.push_back(courbe);
        }
        // Entry e: the abscissa (even) or ordinate (odd) array of curve e / 2.
        for (size_t e = 0; e < indices.size(); ++e) {
            ComPtr<ICourbe1D> v = e % 2 == 0 ? acces_courbe::Abscisse(nouvelles[e / 2].Get())
                                              : acces_courbe::Ordonnee(nouvelles[e / 2].Get());
            PSafeArray tableau = nullptr;
            OleCheck(v->Get_Data(&tableau));
            if (!tableau || tableau->Size() != 0) LeveErreurType<EPointeurNonAlloue>();
            tableauxCourbes[e] = tableau;
            variables.push_back(v);
        }
        if (prevus > 0) agrandir(prevus);

        // One pass, each line read once: its cells converted where they lie, the values written from
        // the first line holding a number in any chosen column; for each column, the number of
        // non-empty cells and its last non-empty line. A line with a quoted cell is cut by Cellules.
        std::vector<long long> compte(utiles, 0), derniere(utiles, -1);
        std::vector<double> ligneLue(utiles);
        std::vector<char> nonVide(utiles), utilisee(utiles, 0);
        for (int k : indices)
            utilisee[static_cast<size_t>(k)] = 1;
        std::vector<std::string_view> cellules;
        std::string tampon;
        // Decimal comma in the local format only: in the international one it separates.
        const char marque = aFormatInternationalCSV ? '.' : ',';
        auto finDeCellule = [&](char c) { return c == s1 || c == s2 || c == '\r' || c == '\n'; };
        long long rang = 0, debut = -1;
        bool premiere = !aAvecPremiereLigne;
        for (; !texte.empty(); texte = blocs.Suivant()) {
            const char* p = texte.data();
            const char* const finTexte = p + texte.size();
            while (p < finTexte) {
                const char* const ligne = p;
                bool coupee = !premiere;
                // Cells 0 .. utiles - 1 where they lie; p ends at the first line end reached.
                for (size_t k = 0; coupee && k < utiles; ++k) {
                    double v = NaNPirox;
                    bool plein = false;
                    if (p < finTexte && *p == '"') {
                        coupee = false;
                        break;
                    }
                    const char* const cellule = p;
                    if (p < finTexte && !finDeCellule(*p)) {
                        plein = true;
                        const char* q = p;
                        if (utilisee[k] && NombreSimple(q, finTexte, marque, v) && q - cellule <= 64 &&
                            (q == finTexte || finDeCellule(*q))) {
                            p = q;
                        } else {
                            while (p < finTexte && !finDeCellule(*p))
                                ++p;
                            if (utilisee[k] && !LireNombre(std::string_view(cellule, static_cast<size_t>(p - cellule)), v))
                                v = NaNPirox;
                        }
                    }
                    nonVide[k] = plein;
                    ligneLue[k] = v;
                    // A separator: another cell follows (empty at the line's end); else the line is over.
                    if (p < finTexte && (*p == s1 || *p == s2)) {
                        ++p;
                    } else {
                        for (++k; k < utiles; ++k) {
                            nonVide[k] = 0;
                            ligneLue[k] = NaNPirox;
                        }
                    }
                }
                // The rest of the line, or the whole of it when it is skipped or holds a quoted cell.
                if (!coupee) p = ligne;
                while (p < finTexte && *p != '\r' && *p != '\n')
                    ++p;
                const char* const finLigne = p;
                if (p < finTexte) p += *p == '\r' && p + 1 < finTexte && p[1] == '\n' ? 2 : 1;
                if (premiere) {
                    premiere = false;
                    continue;
                }
                if (!coupee) {
                    Cellules(std::string_view(ligne, static_cast<size_t>(finLigne - ligne)), s1, s2, cellules, tampon,
                             utiles);
                    for (size_t k = 0; k < utiles; ++k) {
                        double v = NaNPirox;
                        nonVide[k] = k < cellules.size() && !cellules[k].empty();
                        if (utilisee[k] && nonVide[k] && !LireNombre(cellules[k], v)) v = NaNPirox;
                        ligneLue[k] = v;
                    }
                }
                bool unNombre = false;
                for (size_t k = 0; k < utiles; ++k) {
                    if (!utilisee[k]) continue;
                    if (nonVide[k]) {
                        ++compte[k];
                        derniere[k] = rang;
                    }
                    unNombre = unNombre || !std::isnan(ligneLue[k]);
                }
                if (debut < 0 && unNombre) debut = rang;
                if (debut >= 0) {
                    const size_t i = static_cast<size_t>(rang - debut);
                    if (i >= capacite) agrandir(i + 1);
                    for (size_t e = 0; e < indices.size(); ++e)
                        tableaux[e][i] = ligneLue[static_cast<size_t>(indices[e])];
                }
                ++rang;
            }
        }
        verrous.clear();

        for (size_t q = 0; q < paires; ++q) {
            const size_t a = static_cast<size_t>(indices[2 * q]), o = static_cast<size_t>(indices[2 * q + 1]);
            // Nothing is invented: a column without values gives no points, and a curve ends with the
            // last line holding a cell of either column. Every value up to there was written above.
            long long m = 0;
            if (compte[a] > 0 && compte[o] > 0 && debut >= 0) m = std::max(std::max(derniere[a], derniere[o]) - debut + 1, 0LL);
            for (size_t e = 2 * q; e < 2 * q + 2; ++e)
                if (!tableauxCourbes[e]->Etend(static_cast<size_t>(m))) LeveErreurType<EPointeurNonAlloue>();
        }
    } catch (...) {
        // A name the document refuses, no memory, or a file found not to be text: no curve is left.
        verrous.clear();
        for (auto& courbe : nouvelles)
            courbes->SupprimerCourbe(courbe.Get());
        throw;
    }
}
