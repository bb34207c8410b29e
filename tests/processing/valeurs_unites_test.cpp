// Values with their unit written by the real number formatter: the texts the spreadsheet's cells,
// the displays and the dialogs show, over a sweep of values, units and settings.
#include "bibliotheques_reelles.h"
#include "core/base/texte/fctguid.h"
#include "shared/arrondie.h"
#include "shared/unites.h"
#include "tests/unites_essai.h"

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// SetUp registers kHertz with the widest list of prefixes and leaves kInconnue out, so the sweep
// also covers an identifier that has no unit.
constexpr TGUID kHertz = GuidLiteral("{3A1F0C2E-5B7D-4E6A-9C8B-0D1E2F3A4B5C}");
constexpr TGUID kInconnue = GuidLiteral("{12345678-0000-0000-0000-000000000000}");

// Loads the libraries afresh for each test and registers a small set of units. The rounding
// settings applied through arrondie govern the texts that unites produces, so a test calls
// Applique before it asks for a text.
class ValeursUnitesReelles : public ::testing::Test {
protected:
    void SetUp() override {
        bib.Charge(nullptr);
        OleCheck(bib.edition->Unites(unites.Put()));
        OleCheck(bib.traitement->CoArrondie(&arrondie));
        Unite(GUID_NULL, "", {});
        // The lists limit which prefixes a unit may take. The volt's two give the mV and kV
        // expected below, while 2.5e6 V has no prefix to use and is written with a power of ten.
        Unite(IDF_UniteVolt, "V", {7, 13});
        Unite(IDF_UniteKilogramme, "g", {7, 10, 13});
        Unite(IDF_UniteKilogrammeParMetreCube, "g/m³", {10, 13});
        Unite(IDF_UniteOhm, "Ω", {});
        Unite(kHertz, "Hz", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    }
    void TearDown() override {
        // The interface is released while the libraries are still loaded; left to the fixture's
        // destructor, its release would come after bib.Libere().
        unites = nullptr;
        bib.Libere();
    }
    void Unite(const TGUID& idf, const std::string& symbole, std::initializer_list<int32_t> prefixes) {
        NouvelleUnite(*unites.Get(), idf, symbole, prefixes);
    }
    TBibliothequesReelles bib;
    ComPtr<IUnites> unites;
    IArrondie* arrondie = nullptr;
};

// The order and number of these values feed the hash of the sweep, so adding, removing or moving
// one changes the expected results.
std::vector<double> Valeurs() {
    std::vector<double> v = {0.0,
                             -0.0,
                             1e-17,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    // Several mantissas sit just under a rounding limit: 9.9995 and 999.96 can carry into the next
    // power of ten, where the choice of prefix may change too.
    const double mantisses[] = {1, 1.5, 2.5, 9.9995, 9.99999999, 999.96};
    for (int e = -27; e <= 27; ++e)
        for (double m : mantisses)
            for (double s : {1.0, -1.0}) v.push_back(s * m * std::pow(10.0, e));
    // A fixed seed repeats the same draws on each run. The standard fixes the generator's sequence
    // but leaves the distributions' algorithm to the library, so the expected hash goes with the
    // library in use.
    std::mt19937_64 gen(16180);
    std::uniform_real_distribution<double> mantisse(-10, 10);
    std::uniform_int_distribution<int> exposant(-30, 30);
    for (int i = 0; i < 120; ++i) v.push_back(mantisse(gen) * std::pow(10.0, exposant(gen)));
    for (int i = 0; i < 40; ++i) {
        // Raw 64-bit patterns reach exponents that the draws above do not; infinities and NaN are
        // dropped, as the list already starts with them.
        const double x = std::bit_cast<double>(gen());
        if (std::isfinite(x)) v.push_back(x);
    }
    return v;
}

// The library reads its decimal separator from the locale: texts compared with a comma.
std::string Virgule(std::string t) {
    for (char& c : t)
        if (c == '.') c = ',';
    return t;
}

// Hash (FNV-1a) of every text, each closed by '|'.
struct Empreinte {
    void Ajoute(const std::string& t) {
        // The unsigned type matters: bytes above 127, as in "Ω" or "³", would be sign-extended
        // from a signed char and change the hash. The product wraps modulo 2^64, as FNV-1a
        // expects.
        for (unsigned char c : Virgule(t)) h = (h ^ c) * 1099511628211ull;
        // The separator keeps "ab", "c" apart from "a", "bc".
        h = (h ^ '|') * 1099511628211ull;
        ++n;
    }
    uint64_t h = 1469598103934665603ull;
    size_t n = 0;
};

TEST_F(ValeursUnitesReelles, NotableTextsOfAValueAndItsUnit) {
    OleCheck(arrondie->Applique(0, 0, 4, 3, -3, 4, 1e-16));
    struct Cas {
        double valeur;
        TGUID unite;
        const char* valeurTexte;
        const char* uniteTexte;
    };
    // The unit text carries its own leading space, so the two texts can be joined as they are.
    // Without a suitable prefix the power goes into the unit text for the volt ("E6  V") but into
    // the value for the tonne: 2.5e9 kg is 2,5E6 T.
    const Cas cas[] = {
        {12500, IDF_UniteVolt, "12,5", " kV"},
        {-0.0025, IDF_UniteVolt, "-2,5", " mV"},
        {2.5e6, IDF_UniteVolt, "2,5", "E6  V"},
        {2.5e-6, IDF_UniteVolt, "2,5", "E-6  V"},
        {0, IDF_UniteVolt, "0", " V"},
        {2500, IDF_UniteKilogramme, "2,5", " T"},
        {2.5e9, IDF_UniteKilogramme, "2,5E6", " T"},
        {0.0025, IDF_UniteKilogramme, "2,5", " g"},
        {2.5, IDF_UniteKilogramme, "2,5", " kg"},
        {4.7e3, IDF_UniteOhm, "4,7", "E3  Ω"},
        {4.7e-9, kHertz, "4,7", " nHz"},
        {7, GUID_NULL, "7", " "},
    };
    for (const Cas& c : cas) {
        std::string v, u;
        OleCheck(unites->FormatValeurIDF(c.valeur, GUIDToString(c.unite), &v, &u, WB_FALSE, -1, WB_FALSE));
        EXPECT_EQ(Virgule(v), c.valeurTexte) << c.valeur;
        EXPECT_EQ(u, c.uniteTexte) << c.valeur;
    }
}

// Every text of values with units, of prefixes and of powers is the one the formatting has always
// given, for both notations and their precisions.
TEST_F(ValeursUnitesReelles, SweepGivesTheEstablishedTexts) {
    const TGUID idfs[] = {GUID_NULL, IDF_UniteVolt, IDF_UniteKilogramme, IDF_UniteKilogrammeParMetreCube,
                          IDF_UniteOhm, kHertz, kInconnue};
    Empreinte e;
    const std::vector<double> valeurs = Valeurs();
    struct Reglage {
        int32_t type, chiffres, decimales;
        int16_t zero;
    };
    for (const Reglage r : {Reglage{0, 4, 3, 0}, Reglage{0, 2, 3, -1}, Reglage{1, 4, 3, 0}, Reglage{1, 4, 1, -1}}) {
        // Applique takes the zero setting second, whereas Reglage stores it last.
        OleCheck(arrondie->Applique(r.type, r.zero, r.chiffres, r.decimales, -3, 4, 1e-16));
        for (const TGUID& g : idfs) {
            const std::string idf = GUIDToString(g);
            for (double x : valeurs)
                for (WordBool hybride : {WB_FALSE, WB_TRUE})
                    for (int32_t precision : {-1, 0, 2, 5})
                        for (WordBool zero : {WB_FALSE, WB_TRUE}) {
                            // The preset "-" makes an output that the call leaves untouched differ
                            // from one it sets to an empty text.
                            std::string v = "-", u = "-";
                            // The return code is hashed and not checked, so a refused call, for
                            // instance on kInconnue, becomes part of the record and the sweep goes
                            // on.
                            e.Ajoute(std::to_string(
                                unites->FormatValeurIDF(x, idf, &v, &u, hybride, precision, zero)));
                            e.Ajoute(v);
                            e.Ajoute(u);
                        }
        }
    }
    for (const TGUID& g : idfs) {
        // Runs one step beyond each end of the 0 to 20 list given to the hertz.
        for (int32_t prefixe = -1; prefixe <= 21; ++prefixe) {
            std::string t = "-";
            e.Ajoute(std::to_string(unites->TextePrefixe(g, prefixe, &t)));
            e.Ajoute(t);
        }
        for (int32_t puissance = -30; puissance <= 30; ++puissance)
            for (int32_t type : {0, 1}) {
                // The last pass leaves type 1 in force, and the TexteUniteValeur calls below run
                // under it; reordering these loops would change the hash.
                OleCheck(arrondie->Applique(type, 0, 4, 3, -3, 4, 1e-16));
                std::string t = "-";
                e.Ajoute(std::to_string(unites->TexteUnitePuissance(g, puissance, &t)));
                e.Ajoute(t);
                // A copy, because the call receives its address and could otherwise alter the loop
                // counter.
                int32_t p = puissance;
                t = "-";
                e.Ajoute(std::to_string(unites->SymbolePourIDF(g, &p, &t)));
                e.Ajoute(t);
            }
        for (double x : valeurs) {
            std::string t = "-";
            int32_t p = 99;
            e.Ajoute(std::to_string(unites->TexteUniteValeur(GUIDToString(g), x, &t, &p)));
            e.Ajoute(t + "^" + std::to_string(p));
        }
    }
    // Valeurs gives 8 + 55 · 6 · 2 + 120 + 40 = 828 values. The first sweep adds 4 · 7 · 828 · 16
    // · 3 = 1112832 texts and the second 7 · (23 · 2 + 61 · 2 · 4 + 828 · 2) = 15330, in all
    // 1128162. A wrong count points to a changed sweep; a wrong hash alone points to a changed
    // text.
    EXPECT_EQ(e.n, 1128162u);
    EXPECT_EQ(e.h, 3913641149191510224ull);
}

} // namespace
