// Values with units as text: prefixes or powers of ten, the not-a-number and infinite texts, the tonne
// texts of the kilogram-based units, the common allowed prefix. The number formatting service is a
// small stand-in in engineering notation, so that only the unit texts are under test here.
#include "shared/arrondie.h"
#include "tests/document/aide_document.h"
#include "tests/traitement_refusant.h"
#include "tests/unites_essai.h"

#include <cmath>
#include <cstdio>

namespace {
// Answers the calls these tests count on and returns E_UNEXPECTED from the other number
// operations, so that a unit text which starts to depend on one of them shows up as a failure.
class TArrondieTest : public IArrondie {
public:
    HRESULT QueryInterface(const TGUID&, void** out) noexcept override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    // Nothing is counted and nothing is deleted: the object is a plain member of TTraitementTest
    // and lives exactly as long as it does. A real count reaching zero must not destroy it.
    uint32_t AddRef() noexcept override { return 1; }
    uint32_t Release() noexcept override { return 1; }
    HRESULT AuQuart(double, int32_t, double*) noexcept override { return E_UNEXPECTED; }
    HRESULT NotationIngenieur(double, uint8_t, int16_t, std::string*) noexcept override { return E_UNEXPECTED; }
    HRESULT NotationIngenieurSansArrondi(double, int16_t, std::string*) noexcept override { return E_UNEXPECTED; }
    HRESULT Notation(double, std::string*) noexcept override { return E_UNEXPECTED; }
    HRESULT NotationHybride(double, int32_t, int32_t, int32_t, int16_t, int32_t, int16_t, std::string*) noexcept override {
        return E_UNEXPECTED;
    }
    HRESULT Applique(int32_t, int16_t, int32_t, int32_t, int32_t, int32_t, double) noexcept override { return E_UNEXPECTED; }
    // Fills in the notation type alone; the other parameters are left as the caller set them.
    HRESULT RecupereParametreNotation(int32_t* type, int16_t*, int32_t*, int32_t*, int32_t*, int32_t*) noexcept override {
        if (type) *type = Type;
        return S_OK;
    }
    // The value divided by 10^power, in %g.
    HRESULT NotationEx(long double v, int32_t puissance, int16_t, int16_t, int32_t, int16_t, std::string* out) noexcept override {
        char t[64];
        // 12500 with power 3 gives "12.5". %g keeps six significant digits and drops trailing
        // zeros, which is why the expected texts are so short.
        std::snprintf(t, sizeof t, "%g", static_cast<double>(v / std::pow(10.0L, puissance)));
        *out = t;
        return S_OK;
    }
    // Engineering power: 25000 gives -3.
    HRESULT QuelPuissance(double v, int32_t* out) noexcept override {
        *out = v == 0 ? 0 : -static_cast<int32_t>(std::floor(std::log10(std::fabs(v)) / 3) * 3);
        // For 0.002, log10 is about -2.7; divided by 3 and rounded down it gives -1, so -3, and
        // the sign change returns 3. Zero is handled apart because its logarithm is minus
        // infinity, which has no int32_t value.
        return S_OK;
    }
    HRESULT QuelPuissanceAutoriseModeHybide(double v, int32_t* out) noexcept override { return QuelPuissance(v, out); }
    HRESULT AuDixieme(double, int32_t, double*) noexcept override { return E_UNEXPECTED; }
    HRESULT Notation_AvecPrecision(double, int32_t, int16_t, std::string*) noexcept override { return E_UNEXPECTED; }
    // With 0, TexteUnitePuissance writes a prefix without looking at the allowed ones (MV); with 1
    // it writes a power of ten for a prefix that is not allowed (1E6 V).
    int32_t Type = 0;
};

// Supplies the two services needed here and leaves the rest to the base class.
class TTraitementTest : public TTraitementRefusant {
public:
    // Hands out the address of a member, so the pointer is valid only while this object exists.
    HRESULT CoArrondie(IArrondie** out) noexcept override {
        *out = &Arrondie;
        return S_OK;
    }
    // No engine: the calculation sheet made by Init then has none, as without a processing root.
    HRESULT CoMoteurCalcul(IMoteurCalcul** out) noexcept override {
        if (out) *out = nullptr;
        return S_OK;
    }
    // Public so that a test can change the notation type in the middle of its run.
    TArrondieTest Arrondie;
};

class ValeursUnites : public DocumentTest {
public:
    // The base SetUp comes first because edition and cb are used right after it. Init must receive
    // the processing object before units are formatted, since the number service is reached
    // through it.
    void SetUp() override {
        DocumentTest::SetUp();
        traitement = ComPtr<TTraitementTest>(new TTraitementTest);
        OleCheck(edition->Init(traitement.Get(), cb.Get()));
        OleCheck(edition->Unites(unites.Put()));
        // Volt allowing m, k; kilogram (stored as g) allowing k (moved: the kilogram itself) and m (g).
        Unite(IDF_UniteVolt, "V", {7, 13});
        // Indexes are relative to the kilogram although the stored symbol is g: 10 stands for the
        // kilogram itself, 7 for the gram and 13 for a thousand kilograms.
        Unite(IDF_UniteKilogramme, "g", {7, 10, 13});
        Unite(IDF_UniteSansUnite, "", {});
        Unite(IDF_UniteOhm, "Ω", {});
    }
    void Unite(const TGUID& idf, const std::string& symbole, std::initializer_list<int32_t> prefixes) {
        NouvelleUnite(*unites.Get(), idf, symbole, prefixes);
    }
    // Takes the identifier as a structure and passes it as text. A failing call is caught by
    // OleCheck, so failures have to be tested on FormatValeur directly.
    std::string Format(double v, const TGUID& u) {
        std::string t;
        OleCheck(unites->FormatValeur(v, GuidTexte(u), WB_FALSE, &t));
        return t;
    }
    // Held for the whole test because it contains the number service.
    ComPtr<TTraitementTest> traitement;
};
} // namespace

TEST_F(ValeursUnites, ValeurEtUniteEnTexte) {
    struct Cas {
        double valeur;
        TGUID unite;
        const char* attendu;
    };
    // A refused prefix leaves the power in the number: 2.5e6 V gives "2.5E6", and the text then
    // has two spaces before V. For the kilogram, 1e6 is divided by 10^3 and gives "1000 T", not
    // the kT that SymbolePourIDF gives for power 6. A unit without symbol still leaves the space
    // after the number.
    const Cas cas[] = {
        {NAN, IDF_UniteVolt, "?"},
        {INFINITY, IDF_UniteVolt, "+INF"},
        {-INFINITY, IDF_UniteVolt, "-INF"},
        {12500, IDF_UniteVolt, "12.5 kV"},
        {0.0025, IDF_UniteVolt, "2.5 mV"},
        {3, IDF_UniteVolt, "3 V"},
        {2.5e6, IDF_UniteVolt, "2.5E6  V"},   // M not allowed: power text
        {2.5e-6, IDF_UniteVolt, "2.5E-6  V"}, // µ not allowed
        {0, IDF_UniteVolt, "0 V"},
        {1e6, IDF_UniteKilogramme, "1000 T"}, // tonnes from 10^3 kg
        {2500, IDF_UniteKilogramme, "2.5 T"},
        {2.5, IDF_UniteKilogramme, "2.5 kg"},
        {0.0025, IDF_UniteKilogramme, "2.5 g"},
        {7, IDF_UniteSansUnite, "7 "},
    };
    for (const Cas& k : cas) EXPECT_EQ(Format(k.valeur, k.unite), k.attendu) << k.valeur;

    // No list 1 unit without unit to fall back on: an unknown unit has no symbol and fails.
    std::string t;
    EXPECT_NE(unites->FormatValeur(7, "{12345678-0000-0000-0000-000000000000}", WB_FALSE, &t), S_OK);

    // Both texts start with a marker, so that a text the call leaves alone can be told from one it
    // empties.
    std::string v = "inchangé", u = "inchangé";
    OleCheck(unites->FormatValeurIDF(NAN, GuidTexte(IDF_UniteVolt), &v, &u, WB_FALSE, -1, WB_FALSE));
    EXPECT_EQ(v, "?");
    EXPECT_EQ(u, "inchangé") << "the unit text is not set for a NaN";
}

TEST_F(ValeursUnites, TextesDePrefixeOuDePuissance) {
    struct Cas {
        TGUID unite;
        int32_t prefixe;
        const char* attendu;
    };
    // Prefix index -> its factor; allowed prefixes give their symbol, others a power of ten.
    const Cas cas[] = {
        {IDF_UniteVolt, 13, "k"},      {IDF_UniteVolt, 7, "m"},       {IDF_UniteVolt, 10, ""},
        {IDF_UniteVolt, 14, "1E6 "},   {IDF_UniteVolt, 12, "100 "},   {IDF_UniteVolt, 11, "10 "},
        {IDF_UniteVolt, 6, "1E-6 "},   {IDF_UniteVolt, 8, "10E-3 "},  {IDF_UniteVolt, 9, "100E-3 "},
        {IDF_UniteKilogramme, 10, "k"}, {IDF_UniteKilogramme, 7, ""}, {IDF_UniteKilogramme, 4, "1E-9 "},
    };
    // The powers are written in engineering form: index 8 is 10^-2 and gives "10E-3 ", index 12 is
    // 10^2 and gives "100 ". For the kilogram, index 10 gives "k" and index 7 gives nothing,
    // because these texts are placed before the stored g.
    for (const Cas& k : cas) {
        std::string t;
        OleCheck(unites->TextePrefixe(k.unite, k.prefixe, &t));
        EXPECT_EQ(t, k.attendu) << GuidTexte(k.unite) << " " << k.prefixe;
    }
    // Symbols for a power, with the tonne rule; the power comes back unchanged.
    struct CasPuissance {
        TGUID unite;
        int32_t puissance;
        const char* attendu;
    };
    // The power -2 is not a multiple of 3 and becomes 10E-3. For the kilogram, power 3 changes the
    // unit to T, and power 6 is then counted from the tonne: 6 - 3 = 3, hence kT.
    for (const CasPuissance& k : {CasPuissance{IDF_UniteVolt, 3, "kV"}, CasPuissance{IDF_UniteVolt, -2, "10E-3 V"},
                                  CasPuissance{IDF_UniteKilogramme, 0, "kg"}, CasPuissance{IDF_UniteKilogramme, 3, "T"},
                                  CasPuissance{IDF_UniteKilogramme, 6, "kT"}, CasPuissance{IDF_UniteSansUnite, 3, "1E3 "}}) {
        std::string t;
        int32_t p = k.puissance;
        OleCheck(unites->SymbolePourIDF(k.unite, &p, &t));
        EXPECT_EQ(t, k.attendu) << k.puissance;
        EXPECT_EQ(p, k.puissance);
    }
}

TEST_F(ValeursUnites, TexteUnitePuissanceEtTexteUniteValeur) {
    std::string t;
    OleCheck(unites->TexteUnitePuissance(IDF_UniteKilogramme, 3, &t));
    EXPECT_EQ(t, "T");
    OleCheck(unites->TexteUnitePuissance(IDF_UniteKilogramme, 0, &t));
    EXPECT_EQ(t, "kg") << "index 10 moved to 13 under engineering notation";
    OleCheck(unites->TexteUnitePuissance(IDF_UniteVolt, 6, &t));
    EXPECT_EQ(t, "MV") << "engineering notation does not consult the allowed prefixes";
    // A unit without symbol gives an empty text here, whereas SymbolePourIDF gives "1E3 " for the
    // same power.
    OleCheck(unites->TexteUnitePuissance(IDF_UniteSansUnite, 3, &t));
    EXPECT_EQ(t, "");
    // This setting also applies to the table below. Other tests do not see it, because SetUp makes
    // a new processing object each time.
    traitement->Arrondie.Type = 1;
    OleCheck(unites->TexteUnitePuissance(IDF_UniteVolt, 6, &t));
    EXPECT_EQ(t, "1E6 V");

    struct Cas {
        TGUID unite;
        double valeur;
        const char* texte;
        int32_t puissance;
    };
    // The power returned has the opposite sign to the one from QuelPuissance: 25000 gives -3 there
    // and 3 here. A NaN keeps the plain symbol with power 0.
    for (const Cas& k : {Cas{IDF_UniteVolt, 5, "V", 0}, Cas{IDF_UniteVolt, 25000, "kV", 3}, Cas{IDF_UniteVolt, 0.002, "mV", -3},
                         Cas{IDF_UniteVolt, NAN, "V", 0}, Cas{IDF_UniteKilogramme, 5, "kg", 0},
                         Cas{IDF_UniteKilogramme, 5e6, "kT", 6}}) {
        std::string texte;
        // No case expects 99, so a power left unwritten is noticed, including where 0 is expected.
        int32_t e = 99;
        OleCheck(unites->TexteUniteValeur(GuidTexte(k.unite), k.valeur, &texte, &e));
        EXPECT_EQ(texte, k.texte) << k.valeur;
        EXPECT_EQ(e, k.puissance) << k.valeur;
    }
}

TEST_F(ValeursUnites, PrefixeCommun) {
    // A unit allowing only k and m.
    const TGUID km = GuidLiteral("{22222222-0000-0000-0000-000000000001}");
    // The lookup works on registered units, so this one is added before its identifier is used in
    // the lists.
    Unite(km, "X", {7, 13});
    struct Cas {
        std::string guids;
        int32_t puissance, attendu;
    };
    const std::string k = GuidTexte(km);
    // Power -3 matches milli exactly and gives 7. Power 0 has no allowed prefix of its own and
    // goes to kilo, 13, and 40 also ends there. Power -4 gives 10, the index without prefix,
    // although the unit does not allow it. An empty list gives 10, and a null identifier among the
    // lines does not change the result.
    for (const Cas& c : {Cas{k, -3, 7}, Cas{k, 0, 13}, Cas{k, -4, 10}, Cas{k, 40, 13}, Cas{"", 6, 10},
                         Cas{GuidNulTexte + "\r\n" + k, -3, 7}, Cas{k + "\r\n" + GuidTexte(IDF_UniteVolt), 3, 13}}) {
        int32_t r = -1;
        OleCheck(unites->PrefixeCommun(c.guids, c.puissance, &r));
        EXPECT_EQ(r, c.attendu) << c.guids << " " << c.puissance;
    }
}

// Runs on the base fixture, so TArrondieTest is not installed. The exact code is left open: what
// counts is that the call fails and that the failure carries a text.
TEST_F(DocumentTest, ValeursSansServiceDeNombresEchouent) {
    std::string t;
    auto [code, texte] = Echec([&] { return unites->FormatValeur(1, GuidTexte(IDF_UniteVolt), WB_FALSE, &t); });
    EXPECT_NE(code, S_OK);
    EXPECT_FALSE(texte.empty());
}
