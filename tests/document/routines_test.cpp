// Value-column routines, text tables and renaming inside formulas.
#include "document/base/fctsafearrayofdouble.h"
#include "document/base/routinesdocument.h"

#include <gtest/gtest.h>

#include <cmath>

// The second argument is the wanted length and wins only when it is a positive whole multiple of
// the source count, so that the source repeats a whole number of times. 6 is twice 3 and gives 6;
// 4 is no multiple of 3 and gives 3; zero and negative lengths fall back to the source count.
TEST(RoutinesDocument, NbValeursACopier) {
    EXPECT_EQ(NbValeursACopier(3, 6), 6);
    EXPECT_EQ(NbValeursACopier(3, 4), 3);
    EXPECT_EQ(NbValeursACopier(1, 10), 10);
    EXPECT_EQ(NbValeursACopier(2, 0), 2);
    EXPECT_EQ(NbValeursACopier(2, -4), 2);
}

// Input rows may end in CR LF or in a bare LF, but each output row ends in CR LF, the last one
// included. An empty text stays empty instead of becoming one empty row.
TEST(RoutinesDocument, TransposerTableau) {
    EXPECT_EQ(TransposerTableau("1\t2\r\n3\t4\r\n"), "1\t3\r\n2\t4\r\n");
    EXPECT_EQ(TransposerTableau("1\t2\n3\t4"), "1\t3\r\n2\t4\r\n");
    EXPECT_EQ(TransposerTableau(""), "");
    EXPECT_EQ(TransposerTableau("a\tb\tc\r\n"), "a\r\nb\r\nc\r\n");
    // Lines of uneven lengths are read as one run of cells cut into equal columns; empty cells stay.
    EXPECT_EQ(TransposerTableau(std::vector<std::string>{"a\tb\tc", "d"}), "a\tc\r\nb\td\r\n");
    // Two empty lines are two rows of one empty cell each, hence one output row of two empty
    // cells, a lone tab between them. An empty line therefore still counts as a cell.
    EXPECT_EQ(TransposerTableau(std::vector<std::string>{"", ""}), "\t\r\n");
    EXPECT_EQ(TransposerTableau(std::vector<std::string>{"1\t\t3", "x\ty\t"}), "1\tx\r\n\ty\r\n3\t\r\n");
}

// The arguments are value, low, high. When the bounds are inverted, as in 5 and 2, the low one
// wins whichever side the value lies on.
TEST(RoutinesDocument, BorneValeur) {
    EXPECT_EQ(BorneValeur(0, 5, 2), 5);
    EXPECT_EQ(BorneValeur(9, 5, 2), 5);
    EXPECT_EQ(BorneValeur(9, 1, 3), 3);
    EXPECT_EQ(BorneValeur(-9, 1, 3), 1);
}

// Braces are special characters in a regular expression and get a backslash. A run of spaces, even
// a single one, becomes \s+, so a name still matches where a formula spaces its words differently.
TEST(RoutinesDocument, EchapperNomPourExpression) {
    EXPECT_EQ(EchapperNomPourExpression("U{2}"), "U\\{2\\}");
    EXPECT_EQ(EchapperNomPourExpression("a  b c"), "a\\s+b\\s+c");
}

// Only whole names are replaced: U changes inside [U] and U^2 but not in U2, UX, dU or #U#. The
// bar in "a|b" must be taken literally, otherwise "a+b" would be altered too. An empty old name
// leaves the formula alone, and a blank formula comes back empty.
TEST(RoutinesDocument, RenommerVariableDansFormule) {
    struct Cas {
        const char *formule, *ancien, *nouveau, *attendu;
    } cas[] = {
        {"=U+U2", "U", "V", "=V+U2"},
        {"U-3", "U", "V", "V-3"},
        {"UX", "U", "V", "UX"},
        {"=(U+1)*2", "", "V", "=(U+1)*2"},
        {"  ", "U", "V", ""},
        {"U+U", "U", "V", "V+V"},
        {"2*U*U", "U", "V", "2*V*V"},
        {"si(u<U;U,U)", "U", "V", "si(V<V;V,V)"},
        {"U^2+[U]", "U", "V", "V^2+[V]"},
        {"U.x", "U", "V", "V.x"},
        {"U > 0", "U", "V", "V > 0"},
        {"vitesse  moyenne*2", "vitesse moyenne", "v", "v*2"},
        {"a|b+c", "a|b", "z", "z+c"},
        {"a+b", "a|b", "z", "a+b"},
        {"#U#+1", "U", "V", "#U#+1"},
        {"U{2}+U{1}", "U{2}", "W", "W+U{1}"},
        {"dU+U", "U", "V", "dU+V"},
    };
    for (const auto& k : cas)
        EXPECT_EQ(RenommerVariableDansFormule(k.formule, k.ancien, k.nouveau), k.attendu) << k.formule;
}

// The sine has 20 samples per period and falls through zero near samples 9, 29, 49, 69 and 89,
// which bounds four whole periods out of the 100 samples. The distance between the two returned
// indices must then be a multiple of 20.
TEST(RoutinesDocument, DetectionDePeriodes) {
    std::vector<double> v;
    for (int i = 0; i < 100; ++i) v.push_back(std::sin(2 * M_PI * i / 20.0 + 0.3));
    int64_t nb = 0, d = 0, f = 0;
    ASSERT_TRUE(DetectionPeriodes(v.data(), 0, 99, 0.015, nb, 0, d, f));
    EXPECT_EQ(nb, 4);
    EXPECT_EQ((f - d) % 20, 0);
    // A constant has no crossing.
    std::vector<double> c(50, 3.0);
    nb = 0;
    // Both indices still hold the results of the sine here, so reading -1 shows that a failed
    // search overwrites them.
    EXPECT_FALSE(DetectionPeriodes(c.data(), 0, 49, 0.015, nb, 0, d, f));
    EXPECT_EQ(d, -1);
    EXPECT_EQ(f, -1);
}

// A negative size creates an empty array. After the resize to 4, cell 1 is left unwritten and so
// stays NaN; it is dropped along with the infinite cell 2, and the two finite values keep their
// order.
TEST(RoutinesDocument, SansNanEtCreation) {
    auto a = TFctSafeArrayOfDouble::CreatePSA(-3);
    EXPECT_EQ(TFctSafeArrayOfDouble::GetLengtPSA(a.get()), 0);
    ASSERT_TRUE(TFctSafeArrayOfDouble::RedimPSA(a.get(), 4));
    (*a)[0] = 1;
    (*a)[2] = HUGE_VAL;
    (*a)[3] = -2;
    auto s = TFctSafeArrayOfDouble::SansNan(a.get());
    ASSERT_EQ(s->Length(), 2);
    EXPECT_EQ((*s)[0], 1);
    EXPECT_EQ((*s)[1], -2);
}

// Long growths have their pages made present first: the kept values stay, every new cell is NaN
// (also where a shrink left old values in the room), and a locked array is refused unchanged.
TEST(RoutinesDocument, RedimensionConserveEtCompleteEnNaN) {
    // The sizes mix long growths, a growth by one cell, shrinks and a passage through zero. Going
    // from 10 to 300,000 is the telling step: cell 10 held 5.0 before the shrink and must now read
    // NaN.
    const int64_t tailles[] = {3, 100'000, 100'001, 10, 300'000, 5'000, 0, 1'200'000, 64};
    auto a = TFctSafeArrayOfDouble::CreatePSA(0);
    int64_t avant = 0;
    for (int64_t n : tailles) {
        ASSERT_TRUE(TFctSafeArrayOfDouble::RedimPSA(a.get(), n)) << n;
        ASSERT_EQ(static_cast<int64_t>(a->Size()), n);
        for (int64_t i = 0; i < n; ++i) {
            const double v = (*a)[static_cast<size_t>(i)];
            if (i < avant) {
                ASSERT_EQ(v, static_cast<double>(i) * 0.5) << n << ' ' << i;
            } else {
                ASSERT_TRUE(std::isnan(v)) << n << ' ' << i;
            }
        }
        // The whole array is refilled at each size, so that the next shrink leaves real numbers
        // behind the end for a later growth to clear.
        for (int64_t i = 0; i < n; ++i)
            (*a)[static_cast<size_t>(i)] = static_cast<double>(i) * 0.5;
        avant = n;
    }
    auto grand = TFctSafeArrayOfDouble::CreatePSA(400'000);
    ASSERT_EQ(grand->Length(), 400'000);
    EXPECT_TRUE(std::isnan((*grand)[0]));
    EXPECT_TRUE(std::isnan((*grand)[399'999]));
    {
        // The lock lasts until the end of this block. The refused resize must leave the size at
        // 64, the last one of the list.
        TSafeArrayLock verrou(a.get());
        EXPECT_FALSE(TFctSafeArrayOfDouble::RedimPSA(a.get(), 500'000));
    }
    EXPECT_EQ(static_cast<int64_t>(a->Size()), avant);
}
