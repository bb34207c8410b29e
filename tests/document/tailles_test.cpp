// Absurd sizes asked through the document library are refused before any allocation, with the
// out-of-memory text and code -3; a copy past the last point writes empty lines up to the limit;
// powers at the ends of the 32-bit range have their text.
#include "core/base/erreurs/erreurs.h"
#include "document/base/routinesdocument.h"
#include "shared/unites.h"
#include "tests/document/aide_document.h"

#include <climits>
#include <functional>

#include <sys/resource.h>

namespace {

// The kernel keeps this figure as a high-water mark, in kilobytes on Linux. It does not fall when
// memory is freed, so a block that was filled and released between two readings still shows in
// their difference.
long MemoireMaxKo() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

TEST_F(DocumentTest, AbsurdSizesAreRefusedBeforeAnyAllocation) {
    const auto c = Cree("U", 2);
    const auto y = Y(c);
    Remplit(y, {1, 2});
    ComPtr<ICourbe3D> s;
    // The surface has to exist before the table runs, because several cases call through s; the
    // ASSERT below stops the test rather than letting them use a null pointer.
    OleCheck(c->CreationCourbe3D(2, 2));
    OleCheck(c->Get_C3D(s.Put()));
    ASSERT_TRUE(s);
    std::string copie;
    ComPtr<ICourbe2D> nouvelle;
    struct Cas {
        const char* quoi;
        std::function<HRESULT()> appel;
    };
    // The lambdas capture by reference and run later, inside the loop, so y, c, s and the output
    // variables must outlive it. Some sizes fit in 32 bits per side but not as a product: 100000 x
    // 100000 is 10^10 cells and 50000 x 50000 is 2.5 x 10^9, both above INT_MAX.
    const Cas cas[] = {
        {"Set_NbData(INT_MAX)", [&] { return y->Set_NbData(INT_MAX); }},
        {"Set_NbData above the limit", [&] { return y->Set_NbData(static_cast<int32_t>(NbDataMaximum + 1)); }},
        {"CreationCourbe2D", [&] { return courbes->CreationCourbe2D("Z", INT_MAX, nouvelle.Put()); }},
        {"CreationCourbe2DEx",
         [&] { return courbes->CreationCourbe2DEx("Z", "t", "V", "s", INT_MAX, WB_FALSE, WB_TRUE, nouvelle.Put()); }},
        {"RemplirAvecPas", [&] { return y->RemplirAvecPas(1.0, INT_MAX); }},
        {"RemplirAvecPasDepuis", [&] { return y->RemplirAvecPasDepuis(1.0, INT_MAX, INT_MAX); }},
        {"InsererPoints", [&] { return y->InsererPoints(0, INT_MAX); }},
        {"CreationCourbe3D(INT_MAX, INT_MAX)", [&] { return c->CreationCourbe3D(INT_MAX, INT_MAX); }},
        {"CreationCourbe3D(100000, 100000)", [&] { return c->CreationCourbe3D(100000, 100000); }},
        {"surface Set_NbData", [&] { return s->Set_NbData(INT_MAX, 2); }},
        {"DefinirImage(INT_MAX, INT_MAX)", [&] { return s->DefinirImage(INT_MAX, INT_MAX); }},
        {"DefinirImage(50000, 50000)", [&] { return s->DefinirImage(50000, 50000); }},
        {"DefinirImage(INT_MAX, 1)", [&] { return s->DefinirImage(INT_MAX, 1); }},
        {"variable Copier", [&] { return y->Copier(0, INT_MAX, WB_FALSE, &copie); }},
        {"curve Copier", [&] { return c->Copier(0, INT_MAX, &copie); }},
    };
    int32_t avant = 0;
    OleCheck(courbes->Get_NbElement(&avant));
    // Read after the setup and just before the loop, so that what the fixture and the surface used
    // is not counted. The margin allowed afterwards is 64 * 1024 KB, that is 64 MB.
    const long memoire = MemoireMaxKo();
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        const auto [code, texte] = Echec(k.appel);
        EXPECT_EQ(code, CODE_ERREUR);
        EXPECT_EQ(texte, "Windows ne dispose plus assez de mémoire pour stocker des données supplémentaires");
        // The program tells this cause from any other failure by its text.
        EXPECT_TRUE(EstPlusDeMemoire(texte));
    }
    // Nothing was allocated, nothing changed.
    EXPECT_LT(MemoireMaxKo() - memoire, 64 * 1024);
    // A refused creation must not leave a half-made curve "Z" in the collection, hence the second
    // count.
    int32_t apres = 0;
    OleCheck(courbes->Get_NbElement(&apres));
    EXPECT_EQ(apres, avant);
    EXPECT_TRUE(MemeValeurs(Valeurs(y), {1, 2}));
    int32_t nx = 0;
    OleCheck(s->Get_NbX(&nx));
    EXPECT_EQ(nx, 2);

    // Past the last point, within the limit: empty lines.
    OleCheck(y->Copier(0, 4, WB_FALSE, &copie));
    // Both bounds are included: 0 to 4 makes five lines, two with values and three empty, each
    // ended by CR LF.
    EXPECT_EQ(copie, "1\r\n2\r\n\r\n\r\n\r\n");
}

TEST_F(DocumentTest, PowersAtTheEndsOfTheRangeHaveTheirSymbol) {
    struct Cas {
        int32_t puissance;
        const char* attendu;
    };
    // The exponent is rounded down to a multiple of 3 and the rest becomes 1, 10 or 100. INT_MIN
    // is -2147483648 = -2147483649 + 1, hence 10E-2147483649. That exponent lies below the 32-bit
    // range, so the rounding must be done in a wider type.
    for (const Cas& c : {Cas{INT_MIN, "10E-2147483649 "}, Cas{INT_MIN + 1, "100E-2147483649 "},
                         Cas{INT_MAX, "10E2147483646 "}, Cas{INT_MAX - 1, "1E2147483646 "}}) {
        std::string t;
        // The power is passed by address, so a copy is given and then checked to have come back
        // unchanged.
        int32_t p = c.puissance;
        OleCheck(unites->SymbolePourIDF(IDF_UniteSansUnite, &p, &t));
        EXPECT_EQ(p, c.puissance);
        EXPECT_EQ(t, c.attendu) << c.puissance;
    }
}
