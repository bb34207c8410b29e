/*
 * Checks the number formatter obtained from the processing root and the free comparison functions
 * that go with it. The fixture makes a new root for each of its tests and borrows the formatter
 * from it; calls then return an HRESULT and write their result through a pointer. Settings made
 * with Applique stay in the formatter and decide what later Notation calls return. The comparison
 * cases need no fixture.
 */
#include "processing/arrondie/arrondie.h"
#include "processing/racine/traitement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

class Arrondie : public ::testing::Test {
protected:
    void SetUp() override {
        racine = TExceptionCOM::Create<TTraitement>();
        OleCheck(racine->CoArrondie(&a));
    }
    // Cleans up the root while the smart pointer still holds it; the formatter must not be used
    // after this.
    void TearDown() override { OleCheck(racine->CleanBeforeNil()); }
    std::string Notation(double v) {
        std::string t;
        OleCheck(a->Notation(v, &t));
        return t;
    }
    ComPtr<ITraitement> racine;
    // Borrowed from racine and not reference counted, hence a raw pointer that is never released
    // here.
    IArrondie* a = nullptr;
};

TEST_F(Arrondie, TextesDesInfinisEtDeNaN) {
    for (int type : {0, 1, 7}) {
        OleCheck(a->Applique(type, 0, 4, 2, -3, 3, 1e-16));
        EXPECT_EQ(Notation(kInf), "+INF") << type;
        EXPECT_EQ(Notation(-kInf), "-INF") << type;
        EXPECT_EQ(Notation(NAN), "?") << type;
        std::string t;
        OleCheck(a->Notation_AvecPrecision(NAN, 3, 0, &t));
        EXPECT_EQ(t, "?");
    }
    // Type 7 has no text for 1000, yet the loop above got +INF, -INF and ? with it: those values
    // are answered whatever the notation type.
    OleCheck(a->Applique(7, 0, 4, 2, -3, 3, 1e-16));
    EXPECT_EQ(Notation(1000), ""); // a notation type without text
    OleCheck(a->Applique(0, 0, 4, 2, -3, 3, 1e-16));
    EXPECT_EQ(Notation(1000), "1E3");
    std::string t;
    OleCheck(a->NotationEx(NAN, 0, -1, 0, -1, 0, &t));
    EXPECT_NE(t, "?"); // passed to the formatter
}

TEST_F(Arrondie, NotationIngenieurToujoursEnChiffresSignificatifs) {
    std::string t;
    OleCheck(a->NotationIngenieur(0.5, 4, 0, &t));
    EXPECT_EQ(t, "500E-3");
    // Two significant digits turn 123456 into 120000, written with an exponent that is a multiple
    // of three: 120E3. Two decimals would have given 123.46E3.
    OleCheck(a->NotationIngenieur(123456, 2, 0, &t));
    EXPECT_EQ(t, "120E3");
    int32_t p = 0;
    // The power comes back without its sign: 3 here, where the text above has E-3.
    OleCheck(a->QuelPuissance(0.5, &p));
    EXPECT_EQ(p, 3);
}

TEST_F(Arrondie, UnSeulObjetPartage) {
    IArrondie* b = nullptr;
    OleCheck(racine->CoArrondie(&b));
    EXPECT_EQ(a, b);
    // Set through b and read through a. The second argument goes in as 1 and reads back as -1, the
    // 16-bit true value.
    OleCheck(b->Applique(0, 1, 3, 2, -3, 3, 1e-16));
    int32_t type = 9, chiffres = 0, apres = 0, mini = 0, maxi = 0;
    int16_t zeros = 0;
    OleCheck(a->RecupereParametreNotation(&type, &zeros, &chiffres, &apres, &mini, &maxi));
    EXPECT_EQ(type, 0);
    EXPECT_EQ(zeros, -1);
    EXPECT_EQ(chiffres, 3);
    EXPECT_EQ(mini, -3);
    // Not counted: acquiring and releasing answer 0.
    EXPECT_EQ(a->AddRef(), 0u);
    EXPECT_EQ(a->Release(), 0u);
}

TEST_F(Arrondie, ErreurDuFormateur) {
    double v = 0;
    const HRESULT hr = a->AuQuart(12, 4, &v);
    EXPECT_LT(hr, 0);
    TErrorInfo info;
    ASSERT_TRUE(PiroxGetErrorInfo(&info));
    EXPECT_EQ(info.Description, "Erreur dans TFctArrondie.AuQuart : 3");
    EXPECT_LT(a->AuDixieme(12, -1, &v), 0);
}

TEST(ArrondieComparaisons, SansNaN) {
    struct {
        double a, b;
        bool sup, supEg, inf, infEg;
    } const cas[] = {
        {NAN, 1, false, false, false, false},      {NAN, NAN, false, false, false, false},
        {1, NAN, false, false, false, false},      {kInf, kInf, false, true, false, true},
        {-kInf, -1e308, false, false, true, true}, {kInf, 1, true, true, false, false},
        {-kInf, kInf, false, false, true, true},   {2, 1, true, true, false, false},
        {1, 1, false, true, false, true},          {1, kInf, false, false, true, true},
    };
    // With a NaN all four answers are false, so "not greater" does not imply "less or equal".
    // Equal infinities satisfy only the two "or equal" forms.
    for (const auto& c : cas) {
        EXPECT_EQ(SuperieurSansNaN(c.a, c.b), c.sup) << c.a << " " << c.b;
        EXPECT_EQ(SuperieurOuEgalSansNaN(c.a, c.b), c.supEg) << c.a << " " << c.b;
        EXPECT_EQ(InferieurSansNaN(c.a, c.b), c.inf) << c.a << " " << c.b;
        EXPECT_EQ(InferieurOuEgalSansNaN(c.a, c.b), c.infEg) << c.a << " " << c.b;
        // Swapping the operands must turn less into greater, NaN included.
        EXPECT_EQ(InferieurSansNaN(c.a, c.b), SuperieurSansNaN(c.b, c.a));
    }
}

} // namespace
