// A curve: points, sorting, searches at an abscissa, incomplete points, two-column text, sensors.
#include "tests/document/aide_document.h"

// A new curve has no points, and "none" is expressed by type: -1 for the integer selection start,
// NaN for the real-valued fields. The two variables differ in their CourbeX flag, which is set on
// the abscissa alone.
TEST_F(DocumentTest, NouvelleCourbeValeursInitiales) {
    auto c = Cree("U");
    int32_t i = 0;
    double d = 0;
    WordBool b = 0;
    OleCheck(c->NbData(&i));
    EXPECT_EQ(i, 0);
    OleCheck(c->Get_DebutSelection(&i));
    EXPECT_EQ(i, -1);
    OleCheck(c->Get_DebutSelectionReel(&d));
    EXPECT_TRUE(std::isnan(d));
    OleCheck(c->Get_PointZeroHisto(&d));
    EXPECT_TRUE(std::isnan(d));
    OleCheck(c->Get_AvecX(&b));
    EXPECT_TRUE(b);
    OleCheck(X(c)->Get_CourbeX(&b));
    EXPECT_TRUE(b);
    OleCheck(Y(c)->Get_CourbeX(&b));
    EXPECT_FALSE(b);
}

TEST_F(DocumentTest, LeNombreDePointsEstLePlusPetitDesDeux) {
    auto c = Cree("U");
    // With five abscissas and three ordinates just three points exist. The sort moves those three
    // pairs and leaves 2 and 1 at the tail of X, although they are smaller than the sorted values.
    Remplit(X(c), {5, 4, 3, 2, 1});
    Remplit(Y(c), {50, 40, 30});
    int32_t n = 0;
    OleCheck(c->NbData(&n));
    EXPECT_EQ(n, 3);
    OleCheck(c->Trier(WB_TRUE));
    EXPECT_TRUE(MemeValeurs(Valeurs(X(c)), {3, 4, 5, 2, 1}));
    EXPECT_TRUE(MemeValeurs(Valeurs(Y(c)), {30, 40, 50}));
}

TEST_F(DocumentTest, TriParAbscisseAvecNaN) {
    // NaN ranks above every number, so it comes last in ascending order and first in descending
    // order. Its ordinate 99 travels with it.
    struct Cas {
        bool croissant;
        std::vector<double> x, y;
    } cas[] = {{true, {1, 3, NaNPirox}, {10, 30, 99}}, {false, {NaNPirox, 3, 1}, {99, 30, 10}}};
    for (const auto& k : cas) {
        auto c = Cree("U");
        Remplit(X(c), {3, NaNPirox, 1});
        Remplit(Y(c), {30, 99, 10});
        OleCheck(c->Trier(ToWordBool(k.croissant)));
        EXPECT_TRUE(MemeValeurs(Valeurs(X(c)), k.x)) << k.croissant;
        EXPECT_TRUE(MemeValeurs(Valeurs(Y(c)), k.y)) << k.croissant;
    }
}

// Keys already in order are left as they are; equal keys, a NaN or one pair out of order still go
// through the sort.
TEST_F(DocumentTest, TriDeClesDejaOuPresqueOrdonnees) {
    struct Cas {
        bool croissant;
        std::vector<double> x, y, xTrie, yTrie;
    } cas[] = {
        {true, {1, 2, 3}, {10, 20, 30}, {1, 2, 3}, {10, 20, 30}},
        {false, {3, 2, 1}, {30, 20, 10}, {3, 2, 1}, {30, 20, 10}},
        {true, {1, 3, 2}, {10, 30, 20}, {1, 2, 3}, {10, 20, 30}},
        {false, {1, 2, 3}, {10, 20, 30}, {3, 2, 1}, {30, 20, 10}},
        {true, {NaNPirox, 1, 2}, {99, 10, 20}, {1, 2, NaNPirox}, {10, 20, 99}},
        {false, {2, 1, NaNPirox}, {20, 10, 99}, {NaNPirox, 2, 1}, {99, 20, 10}},
    };
    for (const auto& k : cas) {
        auto c = Cree("U");
        Remplit(X(c), k.x);
        Remplit(Y(c), k.y);
        OleCheck(c->Trier(ToWordBool(k.croissant)));
        EXPECT_TRUE(MemeValeurs(Valeurs(X(c)), k.xTrie)) << k.croissant << " " << k.x[0];
        EXPECT_TRUE(MemeValeurs(Valeurs(Y(c)), k.yTrie)) << k.croissant << " " << k.x[0];
    }
}

TEST_F(DocumentTest, TrierExTrieLesOrdonneesSeules) {
    auto c = Cree("U");
    Remplit(X(c), {1, 2, 3, 4});
    Remplit(Y(c), {4, NaNPirox, -HUGE_VAL, 2});
    // TrierEx reorders the ordinates without their abscissas, so pairs are broken: the 4 that
    // stood at x = 1 ends at x = 3. Infinity sorts as an ordinary number and NaN goes last.
    OleCheck(c->TrierEx(WB_TRUE));
    EXPECT_TRUE(MemeValeurs(Valeurs(X(c)), {1, 2, 3, 4}));
    EXPECT_TRUE(MemeValeurs(Valeurs(Y(c)), {-HUGE_VAL, 2, 4, NaNPirox}));
}

// A constant or all-NaN column of a million points sorts without deep recursion.
TEST_F(DocumentTest, TriDUnMillionDePointsConstantsOuNaN) {
    for (double v : {1.0, NaNPirox}) {
        auto c = Cree("U");
        OleCheck(X(c)->Set_NbData(1000000));
        OleCheck(Y(c)->Set_NbData(1000000));
        PSafeArray x = nullptr;
        // The array is fetched after the resize, because it is then filled directly, bypassing the
        // notifying setters. The same pointer is read again after the three sorts, so it must
        // still be the variable's array.
        OleCheck(X(c)->Get_Data(&x));
        for (size_t i = 0; i < x->Size(); ++i) (*x)[i] = v;
        OleCheck(c->Trier(WB_TRUE));
        OleCheck(c->Trier(WB_FALSE));
        OleCheck(c->TrierEx(WB_TRUE));
        EXPECT_EQ(std::isnan((*x)[999999]), std::isnan(v));
    }
}

TEST_F(DocumentTest, IndexPourX) {
    auto c = Cree("U");
    Remplit(X(c), {0, 1, 2, 3});
    Remplit(Y(c), {0, 0, 0, 0});
    // Mode 0 gives the last point strictly below x, so 1.0 finds index 0; it gives -1 before the
    // first point and the point count, 4, past the last. Mode 1 gives the next point. Mode 2 gives
    // the nearest: 2.9 finds 3, and the tie at 1.5 goes to the lower index 1. An unknown mode
    // gives -1.
    struct Cas {
        double x;
        int32_t mode, attendu;
    } cas[] = {{1.5, 0, 1}, {1.5, 1, 2}, {1.5, 2, 1}, {1.0, 0, 0}, {5, 0, 4}, {-1, 0, -1}, {1.5, 3, -1}, {2.9, 2, 3}};
    for (const auto& k : cas) {
        int32_t r = -9;
        OleCheck(c->IndexPourX(k.x, k.mode, &r));
        EXPECT_EQ(r, k.attendu) << k.x << " mode " << k.mode;
    }
    auto vide = Cree("V");
    int32_t r = 0;
    OleCheck(vide->IndexPourX(0, 0, &r));
    EXPECT_EQ(r, -1);
}

TEST_F(DocumentTest, ValeurYPourX) {
    auto c = Cree("U");
    Remplit(X(c), {0, 1, 2});
    Remplit(Y(c), {0, 10, 20});
    // Values between points are interpolated linearly: halfway from 0 to 10 is 5. Both end points
    // belong to the range, and outside it the result is NaN, never an extrapolation.
    struct Cas {
        double x, y;
    } cas[] = {{0.5, 5}, {1, 10}, {0, 0}, {2, 20}, {2.5, NaNPirox}, {-0.1, NaNPirox}};
    for (const auto& k : cas) {
        double r = 0;
        OleCheck(c->ValeurYPourX(k.x, &r));
        EXPECT_TRUE(MemeValeurs({r}, {k.y})) << k.x;
    }
}

TEST_F(DocumentTest, SupprimerPointsNanGardeLesPointsComplets) {
    auto c = Cree("U");
    // Points 1 and 2 each lack one coordinate and the fifth abscissa has no ordinate at all. All
    // three go, leaving (1, 10) and (4, 40) with both columns of equal length.
    Remplit(X(c), {1, NaNPirox, 3, 4, 5});
    Remplit(Y(c), {10, 20, NaNPirox, 40});
    OleCheck(c->SupprimerPointsNan());
    EXPECT_TRUE(MemeValeurs(Valeurs(X(c)), {1, 4}));
    EXPECT_TRUE(MemeValeurs(Valeurs(Y(c)), {10, 40}));
}

TEST_F(DocumentTest, CopierCouperCollerDeuxColonnes) {
    auto c = Cree("U");
    Remplit(X(c), {1, 2, 3});
    Remplit(Y(c), {10, 20, 30});
    std::string t;
    OleCheck(c->Copier(0, 1, &t));
    EXPECT_EQ(t, "1\t10\r\n2\t20\r\n");
    // The last row is included even though it does not exist: row 3 comes out as a lone tab, so
    // the text has one line per requested row.
    OleCheck(c->Copier(2, 3, &t));
    EXPECT_EQ(t, "3\t30\r\n\t\r\n");
    // Cutting returns the same text as copying and then removes the rows, leaving one point.
    // Couper on a single variable instead leaves NaN in the middle.
    OleCheck(c->Couper(0, 1, &t));
    EXPECT_EQ(t, "1\t10\r\n2\t20\r\n");
    int32_t n = 0;
    OleCheck(c->NbData(&n));
    EXPECT_EQ(n, 1);

    auto d = Cree("V");
    // Pasting accepts a comma or a point as decimal mark, and INF or NaN in either letter case.
    OleCheck(d->Coller(0, 1, "1,5\t-INF\r\n2.5\tnan\r\n", WB_FALSE));
    EXPECT_TRUE(MemeValeurs(Valeurs(X(d)), {1.5, 2.5}));
    EXPECT_TRUE(MemeValeurs(Valeurs(Y(d)), {-HUGE_VAL, NaNPirox}));

    // A single column is refused before anything changes.
    auto [code, texte] = Echec([&] { return d->Coller(0, 1, "7\r\n8\r\n", WB_FALSE); });
    EXPECT_EQ(code, E_UNEXPECTED);
    EXPECT_FALSE(texte.empty());
    EXPECT_TRUE(MemeValeurs(Valeurs(X(d)), {1.5, 2.5}));
}

TEST_F(DocumentTest, SetPointAvecTriEnvoieDeuxNotificationsValeurs) {
    auto c = Cree("U");
    OleCheck(c->Set_Point(3, 30, 0, WB_FALSE));
    OleCheck(c->Set_Point(1, 10, 1, WB_FALSE));
    cb->Recues.clear();
    // The point is added at the end and then sorted into place, and listeners still get just one
    // value notification for each variable, X before Y. Each carries its own variable's
    // identifier.
    OleCheck(c->Set_Point(2, 20, 2, WB_TRUE));
    EXPECT_TRUE(MemeValeurs(Valeurs(X(c)), {1, 2, 3}));
    EXPECT_TRUE(MemeValeurs(Valeurs(Y(c)), {10, 20, 30}));
    TGUID gx, gy;
    OleCheck(X(c)->Get_IDF(&gx));
    OleCheck(Y(c)->Get_IDF(&gy));
    std::vector<TNotification> attendues = {{0, 0, GuidTexte(gx), 4}, {0, 0, GuidTexte(gy), 4}};
    EXPECT_EQ(cb->Recues, attendues);
    WordBool actif = 0;
    // Notifications on X must be on again once the sorted insertion is over, or later changes to
    // it would go unreported.
    OleCheck(X(c)->Get_ActiveMessage(&actif));
    EXPECT_TRUE(actif);
    EXPECT_EQ(Echec([&] { return c->Set_Point(0, 0, -1, WB_FALSE); }).second, "Numéro de point incorrect");
}

TEST_F(DocumentTest, CapteurInconnuMetLaPlageANaNSaufSurUneCourbeAcquise) {
    for (bool acquise : {false, true}) {
        auto c = Cree("U");
        OleCheck(Y(c)->Set_MinPlageCapteur(-10));
        OleCheck(Y(c)->Set_MaxPlageCapteur(10));
        OleCheck(c->Set_Acquise(ToWordBool(acquise)));
        // No sensor with this identifier is known, yet it is stored as given. It resets the range
        // to NaN on an ordinary curve; an acquired one keeps its -10.
        OleCheck(c->Set_IDFCapteur("{11111111-2222-3333-4444-555555555555}"));
        double mini = 0;
        OleCheck(Y(c)->Get_MinPlageCapteur(&mini));
        EXPECT_EQ(std::isnan(mini), !acquise);
        std::string s;
        OleCheck(c->Get_IDFCapteur(&s));
        EXPECT_EQ(s, "{11111111-2222-3333-4444-555555555555}");
    }
}

TEST_F(DocumentTest, AvecXNotifieLeChangementDeNom) {
    auto c = Cree("U");
    cb->Recues.clear();
    OleCheck(c->Set_AvecX(WB_FALSE));
    ASSERT_EQ(cb->Recues.size(), 1u);
    // Type 1 is also what a rename sends, so listeners refresh names when the own-abscissa flag
    // changes.
    EXPECT_EQ(cb->Recues[0], (TNotification{0, 0, GuidNulTexte, 1}));
}
