// Acquisition settings and curve binding: which curves are made, kept, replaced or deleted.
#include "tests/acquisition/banc_acquisition.h"

namespace {
// Gives a bound curve points, as a run would.
void Remplit(const ComPtr<ICourbe2D>& c, int32_t n) {
    for (bool x : {true, false}) OleCheck(BancAcquisition::Var(c, x)->Set_NbData(n));
}
} // namespace

TEST_F(BancAcquisition, PremierParametrageCreeUneCourbeParEntreeActive) {
    BrancheCarte();
    Parametre(0b101);
    EXPECT_EQ(NbCourbes(), 2);
    ComPtr<ICourbe2D> c0 = Courbe(IDF(0)), c2 = Courbe(IDF(2));
    ASSERT_TRUE(c0 && c2);
    EXPECT_EQ(IDF(1), NUL);
    EXPECT_EQ(Nom(c0), "EA0");
    EXPECT_EQ(Nom(c2), "EA2");
    EXPECT_EQ(Unite(c0), VOLT);
    EXPECT_EQ(Nom(c0, true), "Temps_");
    EXPECT_EQ(Unite(c0, true), SECONDE);
    std::string s;
    OleCheck(c0->Get_IDFCapteurX(&s));
    EXPECT_EQ(s, "Temps");
    OleCheck(c0->Get_IDFCapteur(&s));
    EXPECT_EQ(s, NUL);
    double min = 0, max = 0, lsb = 0;
    OleCheck(Var(c0, false)->Get_MinPlageCapteur(&min));
    OleCheck(Var(c0, false)->Get_MaxPlageCapteur(&max));
    OleCheck(Var(c0, false)->Get_LSB(&lsb));
    EXPECT_EQ(min, -10);
    EXPECT_EQ(max, 10);
    EXPECT_DOUBLE_EQ(lsb, 20.0 / 4096.0);
    // One display message per new curve: kind 3, flag 4 (no previous curve).
    const auto places = DeType(48);
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].P1, 3);
    EXPECT_EQ(places[0].P2, 4);
    EXPECT_EQ(places[0].P3, IDF(0) + "\r\n" + IDF(0) + "\r\n" + NUL + "\r\n");
    // The card's channel list follows the settings: inputs then outputs.
    int32_t total = 0, voie = -1;
    OleCheck(acquisition->Get_OrdreVoie_NombreTotal(&total));
    EXPECT_EQ(total, 2);
    OleCheck(acquisition->Get_OrdreVoie_Liste(1, &voie));
    EXPECT_EQ(voie, 2);

    // The same settings again keep the same curves.
    const std::string avant = IDF(0);
    rappel->Notifications.clear();
    Parametre(0b101);
    EXPECT_EQ(IDF(0), avant);
    EXPECT_EQ(NbCourbes(), 2);
    EXPECT_TRUE(DeType(48).empty());
}

TEST_F(BancAcquisition, EntreeEteinteSupprimeSeulementUneCourbeVide) {
    BrancheCarte();
    Parametre(0b11);
    Remplit(Courbe(IDF(1)), 5);
    const std::string pleine = IDF(1);
    Parametre(0b00);
    EXPECT_EQ(IDF(0), NUL);
    EXPECT_EQ(IDF(1), pleine);
    EXPECT_EQ(NbCourbes(), 1);
    // Switched on again, the curve with points is bound again.
    Parametre(0b10);
    EXPECT_EQ(IDF(1), pleine);
}

TEST_F(BancAcquisition, ChangementsDeModeEtClassesDeModes) {
    struct Cas {
        int32_t avant, apres;
        bool remplace;
    };
    const Cas cas[] = {
        {TC_TemporelAvance, TC_XY, true},
        {TC_TemporelAvance, TC_PasAPas, true},
        {TC_SimplePeriodique, TC_TemporelAvance, false},
        {TC_TemporelAvance, TC_TemporelLent, false},
        {TC_Autre, TC_XY, false},
        {TC_XY, TC_Autre, false},
    };
    BrancheCarte();
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::to_string(c.avant) + " -> " + std::to_string(c.apres));
        OleCheck(manager->Clear());
        Parametre(0b110, c.avant, false, 0, 0);
        const std::string idf = IDF(2);
        ASSERT_NE(idf, NUL);
        Remplit(Courbe(idf), 4);
        WordBool avertit = WB_FALSE;
        OleCheck(manager->AvertissementSuppr(c.apres, &avertit));
        EXPECT_EQ(avertit != 0, c.remplace);
        Parametre(0b110, c.apres, false, 0, 0);
        EXPECT_EQ(IDF(2) != idf, c.remplace);
        // Without adding, a replaced curve with points leaves the document.
        EXPECT_EQ(!Courbe(idf), c.remplace);
        OleCheck(courbes->Vider());
    }
}

TEST_F(BancAcquisition, AjoutDeCourbesNouvelleCouleurEtAncienneGardee) {
    BrancheCarte();
    Parametre(0b1, TC_TemporelAvance, true);
    const std::string premiere = IDF(0);
    Remplit(Courbe(premiere), 3);
    WordBool avertit = WB_TRUE;
    OleCheck(manager->AvertissementSuppr(TC_XY, &avertit));
    EXPECT_EQ(avertit, WB_FALSE);
    Regle(3, 1000);
    rappel->Notifications.clear();
    int32_t n = 0;
    OleCheck(manager->Start(&n));
    const std::string seconde = IDF(0);
    ASSERT_NE(seconde, premiere);
    ASSERT_TRUE(Courbe(premiere));
    TColor c1 = 0, c2 = 0;
    OleCheck(Var(Courbe(premiere), false)->Get_Couleur(&c1));
    OleCheck(Var(Courbe(seconde), false)->Get_Couleur(&c2));
    EXPECT_NE(c1, c2);
    // The new curve takes the old one's place on the graphs: its display message names it.
    const auto places = DeType(48);
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].P2, 0);
    EXPECT_EQ(places[0].P3, seconde + "\r\n" + seconde + "\r\n" + NUL + "¤" + premiere + "\r\n");
    EXPECT_EQ(Points(Courbe(premiere)), 3);
    EXPECT_EQ(Valeur(Courbe(seconde), false, 2), SignalFactice(0, 2));
    // A second run adds once more; the colours keep differing from the previous curve.
    OleCheck(manager->Start(&n));
    const std::string troisieme = IDF(0);
    EXPECT_NE(troisieme, seconde);
    TColor c3 = 0;
    OleCheck(Var(Courbe(troisieme), false)->Get_Couleur(&c3));
    EXPECT_NE(c3, c2);
    EXPECT_EQ(NbCourbes(), 3);
}

TEST_F(BancAcquisition, ModeXYSansAbscisseEtAbscisseNommee) {
    BrancheCarte();
    // XY with the abscissa rank out of range: no abscissa input, the abscissa is "x".
    Parametre(0b11, TC_XY, false, 0, 5);
    ComPtr<ICourbe2D> c = Courbe(IDF(0));
    ASSERT_TRUE(c);
    EXPECT_EQ(Nom(c, true), "x");
    EXPECT_EQ(Unite(c, true), "");
    // Rank 0: input 0 is the abscissa and gets no curve; input 1's X is named after it.
    OleCheck(manager->Clear());
    OleCheck(courbes->Vider());
    Parametre(0b11, TC_XY, false, 0, 0);
    EXPECT_EQ(IDF(0), NUL);
    c = Courbe(IDF(1));
    ASSERT_TRUE(c);
    EXPECT_EQ(Nom(c, true), "EA0");
    std::string s;
    OleCheck(c->Get_IDFCapteurX(&s));
    EXPECT_EQ(s, "Entree");
    OleCheck(manager->Set_NomPourXY(0, "Pression"));
    EXPECT_EQ(Nom(c, true), "Pression");
}

TEST_F(BancAcquisition, ModeFrequencemetreRenommeLaCourbeVideDeLEntree3) {
    BrancheCarte();
    Parametre(0b1000);
    ComPtr<ICourbe2D> c = Courbe(IDF(3));
    ASSERT_TRUE(c);
    OleCheck(manager->Set_ModeFrequence(WB_TRUE));
    Parametre(0b1000);
    ASSERT_EQ(Courbe(IDF(3)), c);
    EXPECT_EQ(Nom(c), "Fréquence_");
    EXPECT_EQ(Unite(c), "{0B40F490-1268-4841-8022-0945716C5EA8}");
    OleCheck(manager->Set_ModeFrequence(WB_FALSE));
    Parametre(0b1000);
    EXPECT_EQ(Nom(c), "EA3");
    EXPECT_EQ(Unite(c), VOLT);
}

TEST_F(BancAcquisition, SansCarteLeParametrageNeLieRien) {
    Parametre(0b1);
    EXPECT_EQ(NbCourbes(), 0);
    std::string s;
    OleCheck(manager->FournirNomEntree(&s));
    EXPECT_EQ(s, "");
}
