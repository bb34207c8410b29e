// Conversions of inputs and outputs: raw <-> volts through a range, volts -> physical quantity
// through a sensor formula evaluated by the processing library (libDorvane.so, loaded as the program
// loads it).
#include "../chemins_construction.h"
#include "tests/drivers/cadre_banc.h"

#include "shared/fonctioncalcul.h"
#include "shared/traitement.h"
#include "tests/traitement_refusant.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

using CadreConversions = CadreBanc;

// Checks the conversions of inputs and outputs in both directions: raw to volts through the active
// range, and volts to a physical quantity through the input's formula. The range tests need only
// the card, while the formula tests also give it a processing root through InitG, wrapped in a
// class that counts the evaluators asked for. Order matters for a formula: Set_Formule only stores
// the text, Set_ListeCoeff then prepares the evaluator, and the inverse waits for
// PrepareCalculateurInverse. With no evaluator to be had, a value passes through unchanged, but a
// formula that cannot be evaluated makes the conversion fail.
double VersVolts(IEntrees* e, int32_t n) {
    double v = 0;
    OleCheck(e->NumeriqueToAnalogique(n, &v));
    return v;
}

// Throws through OleCheck when the conversion is refused, so tests that expect a refusal call the
// interface directly instead.
int32_t VersBrut(IEntrees* e, double x) {
    int32_t n = 0;
    OleCheck(e->AnalogiqueToNumerique(x, &n));
    return n;
}

TEST_F(CadreConversions, BrutVersVoltsBorneAuxExtremites) {
    IEntrees* e = Entree(0); // -10..+10 V over 0..4095
    struct Cas {
        int32_t brut;
        double volts;
    };
    // Raw values are held to 0..4095 first, so 5000 gives 10 V and -3 gives -10 V. No raw value
    // gives exactly 0 V: 2048 is about 0.0024 V, since the middle of the range falls at 2047.5.
    for (Cas c : {Cas{0, -10.0}, Cas{4095, 10.0}, Cas{5000, 10.0}, Cas{-3, -10.0}, Cas{INT32_MAX, 10.0},
                  Cas{INT32_MIN, -10.0}, Cas{2048, -10.0 + 20.0 * 2048 / 4095}}) {
        // Tolerates a few units in the last place, because the driver may order the arithmetic
        // differently from the expression in the table.
        EXPECT_DOUBLE_EQ(VersVolts(e, c.brut), c.volts) << c.brut;
    }
}

TEST_F(CadreConversions, VoltsVersBrutArrondiAuPairBorneAuxExtremites) {
    struct Cas {
        int32_t entree, calibre;
        double volts;
        int32_t brut;
    };
    // -5 V is 5 / 20 * 4095 = 1023.75 and rounds to 1024, while 5 V is 3071.25 and rounds to 3071.
    // For 1e300 and infinity the limit has to be applied to the double, because converting such a
    // value to int32_t first is undefined behaviour.
    for (Cas c : {Cas{0, 0, 0.0, 2048}, // 2047.5
                  Cas{0, 0, -10.0, 0}, Cas{0, 0, 10.0, 4095}, Cas{0, 0, -11.0, 0}, Cas{0, 0, 12.0, 4095},
                  Cas{0, 0, -5.0, 1024}, Cas{0, 0, 5.0, 3071}, Cas{0, 0, 1e300, 4095},
                  Cas{0, 0, -std::numeric_limits<double>::infinity(), 0},
                  Cas{0, 1, 1.0, 4095}, Cas{0, 1, 0.0, 2048}, Cas{0, 1, 2.0, 4095},
                  // One raw step per volt: halves go to the even neighbour.
                  Cas{1, 1, 0.5, 0}, Cas{1, 1, 1.5, 2}, Cas{1, 1, 2.5, 2}, Cas{1, 1, 3.5, 4}, Cas{1, 1, 2.4, 2},
                  Cas{1, 1, 2.6, 3}}) {
        IEntrees* e = Entree(c.entree);
        // Set for each case, because the whole loop uses one card and the range chosen by the
        // previous case would otherwise remain.
        OleCheck(e->Set_IndexCalibreActif(c.calibre));
        EXPECT_EQ(VersBrut(e, c.volts), c.brut) << c.entree << "/" << c.calibre << " " << c.volts;
    }
}

TEST_F(CadreConversions, LeCalibreActifDecide) {
    IEntrees* e = Entree(0);
    // The same raw 4095 reads 10 V through range 0 and 1 V through range 1, so the conversion must
    // look up the active range at each call.
    EXPECT_EQ(VersVolts(e, 4095), 10.0);
    OleCheck(e->Set_IndexCalibreActif(1));
    int32_t index = 0;
    OleCheck(e->Get_IndexCalibreActif(&index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(VersVolts(e, 4095), 1.0);
    EXPECT_EQ(VersVolts(e, 0), -1.0);

    // An index naming no range is kept; conversions then fail with a clear message.
    OleCheck(e->Set_IndexCalibreActif(5));
    OleCheck(e->Get_IndexCalibreActif(&index));
    EXPECT_EQ(index, 5);
    // A non-null marker that is never dereferenced: the null expected below must have been written
    // by CalibreActif.
    ICalibres* c = reinterpret_cast<ICalibres*>(1);
    OleCheck(e->CalibreActif(&c));
    EXPECT_EQ(c, nullptr);
    double v = 0;
    // 10 is a valid raw value, so the missing range alone makes this fail.
    EXPECT_EQ(e->NumeriqueToAnalogique(10, &v), CODE_ERREUR);
    TErrorInfo info;
    ASSERT_TRUE(PiroxGetErrorInfo(&info));
    EXPECT_EQ(info.Description, "L'entrée EA0 n'a pas de calibre actif");
    int32_t n = 0;
    EXPECT_EQ(e->AnalogiqueToNumerique(1.0, &n), CODE_ERREUR);
}

// NaN needs its own refusal. Every ordering comparison with NaN is false, so holding a value
// between two limits would let it through to the integer conversion.
TEST_F(CadreConversions, UneValeurNonNumeriqueNeDevientPasUnBrut) {
    IEntrees* e = Entree(0);
    int32_t n = 0;
    EXPECT_EQ(e->AnalogiqueToNumerique(std::nan(""), &n), CODE_ERREUR);
    TErrorInfo info;
    ASSERT_TRUE(PiroxGetErrorInfo(&info));
    EXPECT_EQ(info.Description, "Conversion impossible : la valeur n'est pas un nombre");
    ISorties* s = Sortie(0);
    EXPECT_EQ(s->AnalogiqueToNumerique(NaNPirox, &n), CODE_ERREUR);
    // The argument is now an ordinary number, and the NaN arises only from dividing by the zero
    // factor. Checking the argument alone would miss it.
    OleCheck(s->Set_AmpliSup(0.0));
    EXPECT_EQ(s->AnalogiqueToNumerique(0.0, &n), CODE_ERREUR); // 0/0
}

TEST_F(CadreConversions, SortieAvecAmplificateurExterieur) {
    ISorties* s = Sortie(0); // -10..+10 V over 0..4095
    double v = 0;
    int32_t n = 0;
    OleCheck(s->NumeriqueToAnalogique(4095, &v));
    EXPECT_EQ(v, 10.0);
    OleCheck(s->NumeriqueToAnalogique(9999, &v));
    EXPECT_EQ(v, 10.0);
    OleCheck(s->AnalogiqueToNumerique(0.0, &n));
    EXPECT_EQ(n, 2048);

    // The output volts are the range volts times AmpliSup plus OffsetSup: raw 0 gives -10 * 2 + 1
    // = -19 and raw 4095 gives 10 * 2 + 1 = 21. The way back subtracts the offset, then divides.
    OleCheck(s->Set_AmpliSup(2.0));
    OleCheck(s->Set_OffsetSup(1.0));
    // (25 - 1) / 2 = 12 V lies beyond the range and is held at 10 V, hence 4095.
    OleCheck(s->AnalogiqueToNumerique(25.0, &n));
    EXPECT_EQ(n, 4095);
    OleCheck(s->NumeriqueToAnalogique(0, &v));
    EXPECT_EQ(v, -19.0);
    OleCheck(s->NumeriqueToAnalogique(4095, &v));
    EXPECT_EQ(v, 21.0);
    OleCheck(s->AnalogiqueToNumerique(-19.0, &n));
    EXPECT_EQ(n, 0);
    // Inverse of each other up to rounding.
    for (int32_t brut : {0, 1, 1000, 2047, 2048, 4094, 4095}) {
        // One raw step is now 40 / 4095, about 0.0098 V, far larger than the floating-point error,
        // so rounding brings back the same integer.
        OleCheck(s->NumeriqueToAnalogique(brut, &v));
        OleCheck(s->AnalogiqueToNumerique(v, &n));
        EXPECT_EQ(n, brut);
    }
}

// A processing root that counts the evaluators asked of it; it hands out those of the real library
// when it has one, and refuses otherwise.
class TTraitementCompte : public TTraitementRefusant {
public:
    // Passing nullptr selects the refusing behaviour.
    explicit TTraitementCompte(ITraitement* reel) : reel_(reel) {}

    HRESULT CoFonctionCalcul(IFonctionCalcul** out) noexcept override {
        // Counted before the refusal is decided, so refused requests are included; the test with a
        // refusing root relies on it.
        ++demandes;
        // The method is noexcept, so the exception must not leave it: SafeCall turns it into a
        // failure code with its text.
        if (!reel_) return SafeCall([] { throw EOleSysError("Création refusée", CODE_ERREUR); });
        return reel_->CoFonctionCalcul(out);
    }

    int demandes = 0;

private:
    // Holds no reference: whoever creates this object must keep the real root alive for as long as
    // evaluators may be asked for.
    ITraitement* reel_;
};

// The card with the real processing library as its processing root.
class CadreFormules : public CadreBanc {
protected:
    void SetUp() override {
        CadreBanc::SetUp();
        static void* const garde = BibliothequeGardee(CheminConstruction("/lib/pirox/ObjetCOM/libDorvane.so"));
        dorvane = garde;
        ASSERT_NE(dorvane, nullptr);
        IUnknown* brut = nullptr;
        reinterpret_cast<TFct_CreateTraitement>(dlsym(dorvane, "Fct_Create"))(&brut);
        traitement = ComPtr<IUnknown>::Attach(brut).As<ITraitement>();
        ASSERT_TRUE(traitement);
        compte = TExceptionCOM::Create<TTraitementCompte>(traitement.Get());
        // From here on the card asks the counting root for evaluators, so this has to come before
        // a test prepares a formula.
        OleCheck(carte->InitG(nullptr, static_cast<ITraitement*>(compte.Get()), 0));
    }
    // The card cleans up first, while its processing root is still alive; then the wrapper goes,
    // then the real root it points to, and the card last. The tests on carte and traitement are
    // needed because GoogleTest runs TearDown even when an assertion ended SetUp early.
    void TearDown() override {
        if (carte) OleCheck(carte->CleanBeforeNil());
        compte = nullptr;
        if (traitement) OleCheck(traitement->CleanBeforeNil());
        traitement = nullptr;
        CadreBanc::TearDown();
    }
    static double Convertir(IEntrees* e, double x) {
        double r = 0;
        OleCheck(e->Convertir(x, &r));
        return r;
    }
    static double ConvertirInverse(IEntrees* e, double x) {
        double r = 0;
        OleCheck(e->ConvertirInverse(x, &r));
        return r;
    }
    void* dorvane = nullptr;
    ComPtr<ITraitement> traitement;
    ComPtr<TTraitementCompte> compte;
};

TEST_F(CadreFormules, SansFormuleLaValeurPasseTelleQuelle) {
    IEntrees* e = Entree(2);
    for (double x : {0.0, 1.5, -7.25, 1e300}) {
        EXPECT_EQ(Convertir(e, x), x);
        EXPECT_EQ(ConvertirInverse(e, x), x);
    }
    // NaN is not equal even to itself, so the identity has to be checked with isnan.
    EXPECT_TRUE(std::isnan(Convertir(e, NaNPirox)));
    // Preparing without a formula asks for nothing.
    OleCheck(e->PrepareCalculateur());
    OleCheck(e->Set_ListeCoeff("a=2"));
    // Coefficients without a formula are only stored: neither call above asked the root for an
    // evaluator.
    EXPECT_EQ(compte->demandes, 0);
    EXPECT_EQ(Convertir(e, 1.5), 1.5);
}

TEST_F(CadreFormules, FormuleDuCapteurEvalueeParLaBibliothequeDeTraitement) {
    IEntrees* e = Entree(0);
    OleCheck(e->Set_Formule("a*X"));
    EXPECT_EQ(Convertir(e, 1.5), 1.5) << "Set_Formule alone prepares nothing";
    OleCheck(e->Set_ListeCoeff("a=2"));
    // Storing the coefficients also prepared the evaluator, so a * X = 2 * 1.5 = 3 without a call
    // to PrepareCalculateur.
    EXPECT_EQ(Convertir(e, 1.5), 3.0);
    std::string texte;
    OleCheck(e->Get_Formule(&texte));
    EXPECT_EQ(texte, "a*X");
    OleCheck(e->Get_ListeCoeff(&texte));
    EXPECT_EQ(texte, "a=2");

    // The inverse is stored only, until prepared.
    OleCheck(e->Set_FormuleInverse("X/a"));
    OleCheck(e->Set_ListeCoeffInverse("a=2"));
    EXPECT_EQ(ConvertirInverse(e, 3.0), 3.0);
    OleCheck(e->PrepareCalculateurInverse());
    EXPECT_EQ(ConvertirInverse(e, 3.0), 1.5);

    // The whole chain of a reading: raw 3071 -> 5.0012 V -> twice that.
    double reel = 0;
    OleCheck(e->Get_ValeurReel(&reel));
    // 20 * 3071 / 4095 is about 14.9988, so the input reads about 4.9988 V and the formula doubles
    // it to about 9.9976.
    EXPECT_DOUBLE_EQ(reel, 2 * (-10.0 + 20.0 * 3071 / 4095));
}

// Each input keeps its own evaluator even when the formula text is the same, because the
// coefficients differ.
TEST_F(CadreFormules, UnEvaluateurParEntreeDemandeUneFois) {
    IEntrees* e0 = Entree(0);
    IEntrees* e1 = Entree(1);
    OleCheck(e0->Set_Formule("a*X+b"));
    OleCheck(e1->Set_Formule("a*X+b"));
    OleCheck(e0->Set_ListeCoeff("a=2\r\nb=1"));
    // Lines may end in CR LF or LF, and a decimal comma is read like a point: 3 * 2 + 0.5 = 6.5.
    OleCheck(e1->Set_ListeCoeff("a=3\nb=0,5\n"));
    EXPECT_EQ(compte->demandes, 2);
    EXPECT_EQ(Convertir(e0, 2.0), 5.0);
    EXPECT_EQ(Convertir(e1, 2.0), 6.5);

    // Coefficients changed: the same evaluators, new values.
    OleCheck(e0->Set_ListeCoeff("a = 10\r\n\r\nb=0.25\r\n"));
    OleCheck(e0->PrepareCalculateur());
    EXPECT_EQ(compte->demandes, 2);
    EXPECT_EQ(Convertir(e0, 2.0), 20.25);
    EXPECT_EQ(Convertir(e1, 2.0), 6.5);

    // The inverse has its own evaluator.
    OleCheck(e0->Set_FormuleInverse("X/2"));
    OleCheck(e0->PrepareCalculateurInverse());
    OleCheck(e0->PrepareCalculateurInverse());
    // Two direct evaluators and one inverse; the second preparation of the inverse reuses the one
    // it has.
    EXPECT_EQ(compte->demandes, 3);
}

TEST_F(CadreFormules, CoefficientIllisibleEchoueAvecLErreurDeConversion) {
    IEntrees* e = Entree(0);
    OleCheck(e->Set_Formule("a*X"));
    // Four ways to be unreadable: a word, no equals sign, nothing after it, and a malformed
    // number.
    for (const char* liste : {"a=deux", "a", "a=", "a=1..5"}) {
        EXPECT_LT(e->Set_ListeCoeff(liste), 0) << liste;
        TErrorInfo info;
        ASSERT_TRUE(PiroxGetErrorInfo(&info));
        EXPECT_NE(info.Description.find("n'est pas une valeur numérique correcte"), std::string::npos)
            << info.Description;
        std::string garde;
        OleCheck(e->Get_ListeCoeff(&garde));
        // The list is stored before it is parsed, or at least survives the failure, so a caller
        // can show the faulty text again.
        EXPECT_EQ(garde, liste) << "the text is kept";
    }
}

// The processing library refuses the formula when it evaluates it: the conversion fails with its error.
TEST_F(CadreFormules, FormuleInvalideEchoueALaConversion) {
    IEntrees* e = Entree(0);
    // The unclosed parenthesis goes unnoticed here and in the next call; the error appears only in
    // Convertir.
    OleCheck(e->Set_Formule("a*(X"));
    OleCheck(e->Set_ListeCoeff("a=2"));
    double r = 0;
    EXPECT_LT(e->Convertir(1.0, &r), 0);
    TErrorInfo info;
    ASSERT_TRUE(PiroxGetErrorInfo(&info));
    EXPECT_FALSE(info.Description.empty());
    EXPECT_THROW(OleCheck(e->Convertir(1.0, &r)), EOleSysError);
}

TEST_F(CadreConversions, EvaluateurRefuseOuAbsentDonneLIdentite) {
    // No processing root at all.
    IEntrees* e = Entree(0);
    // This fixture never calls InitG by itself, so the card has no processing root at this point
    // and the formula has no effect.
    OleCheck(e->Set_Formule("a*X"));
    OleCheck(e->Set_ListeCoeff("a=2"));
    double r = 0;
    OleCheck(e->Convertir(1.5, &r));
    EXPECT_EQ(r, 1.5);

    // A root that refuses: asked once per input, then conversions stay identities.
    ComPtr<TTraitementCompte> refus = TExceptionCOM::Create<TTraitementCompte>(nullptr);
    OleCheck(carte->InitG(nullptr, static_cast<ITraitement*>(refus.Get()), 0));
    IEntrees* e1 = Entree(1);
    OleCheck(e1->Set_Formule("a*X"));
    EXPECT_EQ(e1->Set_ListeCoeff("a=2"), S_OK);
    OleCheck(e1->PrepareCalculateur());
    OleCheck(e1->Set_ListeCoeff("a=3"));
    // Three calls wanted an evaluator, two lists and one preparation, but the root was asked once:
    // the refusal is remembered.
    EXPECT_EQ(refus->demandes, 1);
    OleCheck(e1->Convertir(1.5, &r));
    EXPECT_EQ(r, 1.5);
    OleCheck(e1->Set_FormuleInverse("X/a"));
    OleCheck(e1->PrepareCalculateurInverse());
    // The inverse makes its own single request, whatever happened to the direct formula.
    EXPECT_EQ(refus->demandes, 2);
    OleCheck(e1->ConvertirInverse(3.0, &r));
    EXPECT_EQ(r, 3.0);
    // Needed here because refus is a local that goes at the end of the test, before TearDown
    // releases the card, and this fixture does no such cleaning itself.
    OleCheck(carte->CleanBeforeNil());
}

} // namespace
