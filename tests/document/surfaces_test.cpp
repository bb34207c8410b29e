// Surfaces: sizes, offset, values, profiles, scale factors, the image and the saved text.
#include "tests/document/aide_document.h"

#include <limits>

namespace {
// Each test works on the surface of a fresh curve, created with no rows or columns. Sizes must be
// set before values, because a write outside the current grid is silently ignored.
class Surfaces : public DocumentTest {
public:
    void SetUp() override {
        DocumentTest::SetUp();
        courbe = Cree("S");
        OleCheck(courbe->CreationCourbe3D(0, 0));
        OleCheck(courbe->Get_C3D(s.Put()));
        ASSERT_TRUE(s);
    }
    // Both interfaces belong to the document and are released before it is taken down, the surface
    // before the curve that owns it.
    void TearDown() override {
        s = nullptr;
        courbe = nullptr;
        DocumentTest::TearDown();
    }
    // X = 0..n-1, Y = 10*j, Z = i + 100*j.
    void Grille(int32_t n, int32_t m) {
        // Z encodes its own position, units for the column and hundreds for the row, so a
        // misplaced value can be recognised at once: 201 is column 1, row 2.
        OleCheck(s->Set_NbData(n, m));
        for (int32_t i = 0; i < n; ++i) OleCheck(s->Set_ValeurX(i, i));
        for (int32_t j = 0; j < m; ++j) OleCheck(s->Set_ValeurY(j, 10.0 * j));
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < m; ++j) OleCheck(s->Set_ValeurZ(i, j, i + 100.0 * j));
    }
    double Z(int32_t i, int32_t j) {
        // The -1 shows up in a comparison if the read falls outside the grid, since the getter
        // then succeeds without touching the value.
        double v = -1;
        OleCheck(s->Get_ValeurZ(i, j, &v));
        return v;
    }
    ComPtr<ICourbe2D> courbe;
    ComPtr<ICourbe3D> s;
};
} // namespace

TEST_F(Surfaces, TaillesValeursEtDecalage) {
    OleCheck(s->Set_NbData(3, 4));
    int32_t nx = 0, ny = 0;
    OleCheck(s->Get_NbX(&nx));
    OleCheck(s->Get_NbY(&ny));
    EXPECT_EQ(nx, 3);
    EXPECT_EQ(ny, 4);
    EXPECT_EQ(Z(2, 3), 0);
    // Growing 2 x 2 to 3 x 3 keeps the values at their places.
    Grille(2, 2);
    // Values follow their pair of indices and not their rank in storage: 100 must still be at
    // column 0, row 1 once the rows have become longer. The cells gained are 0.
    OleCheck(s->Set_NbData(3, 3));
    EXPECT_EQ(Z(0, 0), 0);
    EXPECT_EQ(Z(1, 0), 1);
    EXPECT_EQ(Z(0, 1), 100);
    EXPECT_EQ(Z(1, 1), 101);
    EXPECT_EQ(Z(2, 2), 0);
    // Outside: out value unchanged, nothing set.
    double v = 42;
    // Column 3 is the first one past a width of 3. Both this read and the write at -1 still report
    // success, so callers get no error for a bad index.
    OleCheck(s->Get_ValeurZ(3, 0, &v));
    EXPECT_EQ(v, 42);
    OleCheck(s->Set_ValeurZ(-1, 0, 7));
    // Offset 2 of six stored Y values.
    Grille(2, 6);
    // The offset hides the first two rows: 6 - 2 = 4 remain, and visible row 0 is stored row 2,
    // with Y = 20 and Z = 1 + 200 = 201. The Z reads shift along with the Y ones.
    OleCheck(s->Set_DecalageY(2));
    OleCheck(s->Get_NbY(&ny));
    EXPECT_EQ(ny, 4);
    OleCheck(s->Get_ValeurY(0, &v));
    EXPECT_EQ(v, 20);
    EXPECT_EQ(Z(1, 0), 201);
}

TEST_F(Surfaces, CoupesEtImage) {
    Grille(3, 3);
    double v = 5; // halfway between 0 and 10: the lower one
    const TMini_C2D* p = nullptr;
    // With true the value is a Y and the profile runs along X; with false it is an X and the
    // profile runs along Y. The value is also an output: it comes back as the grid coordinate
    // actually used, here 0 for 5 and, further down, 2 for 1.6.
    OleCheck(s->Coupe(WB_TRUE, &v, &p));
    EXPECT_EQ(v, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->X, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(p->Y, (std::vector<double>{0, 1, 2}));
    v = 1.6;
    OleCheck(s->Coupe(WB_FALSE, &v, &p));
    EXPECT_EQ(v, 2);
    EXPECT_EQ(p->X, (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(p->Y, (std::vector<double>{2, 102, 202}));

    // Image of the grid's own size: the values directly, rows flipped, normalised 0..1.
    OleCheck(s->DefinirImage(3, 3));
    const TImage2D* im = nullptr;
    OleCheck(s->Get_Image2D(&im));
    ASSERT_EQ(im->size(), 3u);
    // The image is indexed by column, then by row from the top, where the largest Y sits. The
    // minimum, at X = 0 and Y = 0, is thus at [0][2], and the maximum of 202 at [2][0].
    EXPECT_DOUBLE_EQ((*im)[0][2], 0);
    EXPECT_DOUBLE_EQ((*im)[2][0], 1);
    double z = 0;
    OleCheck(s->ZReel(1, &z));
    EXPECT_DOUBLE_EQ(z, 202);
    // Another size interpolates: the middle of a 5 x 5 image is the middle value.
    OleCheck(s->DefinirImage(5, 5));
    OleCheck(s->Get_Image2D(&im));
    // The centre pixel falls on X = 1, Y = 10, where Z = 101, and 101/202 = 0.5.
    EXPECT_NEAR((*im)[2][2], 0.5, 1e-12);
    int32_t col = -1;
    // Five columns over X from 0 to 2 are 0.5 apart, so 1.25 lies at column 2.5, a tie that is
    // rounded to the even neighbour.
    OleCheck(s->IndexX(1.25, &col));
    EXPECT_EQ(col, 2) << "2.5 goes to the even 2";
    // One pixel: no division by zero.
    OleCheck(s->DefinirImage(1, 1));
    OleCheck(s->Get_Image2D(&im));
    ASSERT_EQ(im->size(), 1u);
    EXPECT_TRUE(std::isfinite((*im)[0][0]));
    // With a single column there is no spacing to divide by, and even an X far outside the grid
    // gives column 0.
    OleCheck(s->IndexX(7, &col));
    EXPECT_EQ(col, 0);
}

TEST_F(Surfaces, SurfacePlateEtEchelles3D) {
    Grille(2, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) OleCheck(s->Set_ValeurZ(i, j, 4));
    OleCheck(s->DefinirImage(2, 2));
    double a = 0, b = 0;
    // A flat surface has no range to divide by, so a factor of 1000 takes its place: (0 - 4) *
    // 1000 = -4000 and (1 - 4) * 1000 = -3000.
    OleCheck(s->ZNormalise(0, &b));
    OleCheck(s->ZNormalise(1, &a));
    EXPECT_EQ(a - b, 1000);
    EXPECT_EQ(b, -4000);
    OleCheck(s->CalculerEchelles());
    // In this mode the getters return scaled coordinates centred on zero, so X = 0 and 1 read as
    // -0.5 and 0.5. The scales are computed beforehand.
    OleCheck(s->Set_ReadMode3D(WB_TRUE));
    double x = 0;
    OleCheck(s->Get_ValeurX(1, &x));
    EXPECT_EQ(x, 0.5);
    OleCheck(s->Get_ValeurX(0, &x));
    EXPECT_EQ(x, -0.5);
}

TEST_F(Surfaces, TexteEnregistreEtRelu) {
    Grille(2, 3);
    OleCheck(s->Set_DecalageY(1));
    OleCheck(s->Set_ClassDeCourbe(GuidLiteral("{9E86045A-9C96-413E-9567-46220EF0F1A0}")));
    std::string xml;
    OleCheck(s->Get_DataXML("C3D_Data", &xml));
    // Each number is saved as the 16 hexadecimal digits of its 64-bit floating-point form, with no
    // separator: sixteen zeros for 0, then 3FF0000000000000 for 1.
    EXPECT_NE(xml.find("00000000000000003FF0000000000000"), std::string::npos) << "X = 0, 1";

    std::string bloc;
    OleCheck(courbes->Get_DataXML("BLOC-COURBES", &bloc));
    EXPECT_EQ(bloc.find("<C3D_Data"), std::string::npos) << "the surface is written with brackets";
    EXPECT_NE(bloc.find("[C3D_Data"), std::string::npos);
    // The block is loaded back into the same document, and the surface is then fetched again
    // through the list, so that what follows checks the values read and not the objects written.
    OleCheck(courbes->Set_DataXML("BLOC-COURBES", bloc));
    ComPtr<ICourbe2D> relue;
    OleCheck(courbes->Get_Courbe(0, relue.Put()));
    ComPtr<ICourbe3D> r;
    OleCheck(relue->Get_C3D(r.Put()));
    ASSERT_TRUE(r);
    int32_t ny = 0;
    OleCheck(r->Get_NbY(&ny));
    EXPECT_EQ(ny, 2) << "the offset is saved";
    double z = 0;
    OleCheck(r->Get_ValeurZ(1, 1, &z));
    // Offset 1 makes visible row 1 the stored row 2: 1 + 200 = 201.
    EXPECT_EQ(z, 201);
    TGUID classe;
    OleCheck(r->Get_ClassDeCourbe(&classe));
    EXPECT_EQ(GuidTexte(classe), "{9E86045A-9C96-413E-9567-46220EF0F1A0}");

    // A DataZ text of 20 characters reads as one value; short arrays become a whole grid.
    OleCheck(r->Set_DataXML("C3D_Data", "<C3D_Data TYPE=\"TCourbe3D\"><DATAX>3FF00000000000004000000000000000</DATAX>"
                                        "<DATAY>3FF0000000000000</DATAY><DATAZ>3FF0000000000000ABCD</DATAZ><DECALAGEY>0</DECALAGEY></C3D_Data>"));
    OleCheck(r->Get_ValeurZ(0, 0, &z));
    EXPECT_EQ(z, 1);
    // The text gives two X values but a single Z, so cell (1, 0) has nothing to read and becomes
    // NaN. Resetting z to 0 first proves that the NaN comes from the getter.
    z = 0;
    OleCheck(r->Get_ValeurZ(1, 0, &z));
    EXPECT_TRUE(std::isnan(z));
}

// An image of another size than the grid interpolates each pixel between the grid values that
// bracket it, found by walking the axes from their start: ascending axes (with repeated values,
// pixels past the ends), descending, unordered and NaN-holding ones give the walk's values.
TEST_F(Surfaces, ImageInterpoleeSelonLOrdreDesAxes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Cas {
        const char* nom;
        std::vector<double> x, y;
    } cas[] = {
        {"croissants", {0, 0.5, 0.5, 2, 7, 7.25, 9}, {-3, 0, 10, 10, 30, 100}},
        {"décroissant", {9, 7, 2, 0.5, 0}, {0, 10, 30}},
        {"désordre", {0, 3, 1, 4, 2}, {5, 1, 8, 2}},
        {"NaN", {0, nan, 2, 3}, {0, 10, nan, 30}},
        {"deux valeurs", {0, 1}, {0, 1}},
    };
    // The walk: lower bracket of v among a[0..n-1].
    auto bas = [](const std::vector<double>& a, double v) {
        // The walk stops at the last interval, so t - 1 and t are both valid indices and values
        // past the end use that interval. A comparison with NaN is false and stops it as well. In
        // a descending axis the interval found may not enclose the value: for 8 in 9, 7, 2, 0.5, 0
        // it runs on to the last pair, and the result is extrapolated.
        size_t t = 1;
        while (t < a.size() - 1 && v > a[t]) ++t;
        return t - 1;
    };
    // Line through (e, c) and (d, b), evaluated at a: through (0, 10) and (2, 30), a = 0.5 gives
    // 15. Equal abscissas take a slope of 1000 instead of a division by zero.
    auto lineaire = [](double e, double c, double d, double b, double a) {
        const double g = d == e ? 1000.0 : (b - c) / (d - e);
        return c + (a - e) * g;
    };
    // NaN differs from itself, so two NaN are matched explicitly. Other values must be exactly
    // equal, with no tolerance, which ties the image to this very order of operations.
    auto pareil = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    for (const Cas& c : cas) {
        const int32_t n = static_cast<int32_t>(c.x.size()), m = static_cast<int32_t>(c.y.size());
        OleCheck(s->Set_NbData(n, m));
        for (int32_t i = 0; i < n; ++i) OleCheck(s->Set_ValeurX(i, c.x[static_cast<size_t>(i)]));
        for (int32_t j = 0; j < m; ++j) OleCheck(s->Set_ValeurY(j, c.y[static_cast<size_t>(j)]));
        // Z is not linear in either index, so interpolating in a neighbouring interval gives
        // another value and is noticed.
        auto z = [&](size_t i, size_t j) { return std::sin(1.0 + static_cast<double>(i)) * 10 + static_cast<double>(j * j); };
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < m; ++j) OleCheck(s->Set_ValeurZ(i, j, z(static_cast<size_t>(i), static_cast<size_t>(j))));
        // No grid of the list has this size, so each case is interpolated. Width and height differ
        // so that a swap would show; the height is passed first.
        const int32_t w = 37, h = 23;
        OleCheck(s->DefinirImage(h, w));
        const TImage2D* im = nullptr;
        OleCheck(s->Get_Image2D(&im));
        ASSERT_EQ(im->size(), static_cast<size_t>(w)) << c.nom;
        // Columns go from the first X to the last and rows from the last Y to the first, which
        // makes the row step negative on an ascending axis. For the first case the column step is
        // 9/36 = 0.25.
        const double ax = (c.x.back() - c.x.front()) / (w - 1), ay = (c.y.front() - c.y.back()) / (h - 1);
        int differents = 0;
        for (int32_t i = 0; i < w; ++i)
            for (int32_t j = 0; j < h; ++j) {
                const double px = c.x.front() + ax * i, py = c.y.back() + ay * j;
                const size_t bi = bas(c.x, px), bj = bas(c.y, py);
                // The value is interpolated along X on the two bracketing rows, then along Y
                // between the two results, and normalised only at the end.
                const double r1 = lineaire(c.x[bi], z(bi, bj), c.x[bi + 1], z(bi + 1, bj), px);
                const double r2 = lineaire(c.x[bi], z(bi, bj + 1), c.x[bi + 1], z(bi + 1, bj + 1), px);
                double attendu = NAN;
                OleCheck(s->ZNormalise(lineaire(c.y[bj], r1, c.y[bj + 1], r2, py), &attendu));
                // Differences are counted so that a faulty case gives one failure and not up to 37
                // * 23 = 851.
                differents += !pareil((*im)[static_cast<size_t>(i)][static_cast<size_t>(j)], attendu);
            }
        EXPECT_EQ(differents, 0) << c.nom;
    }
}
