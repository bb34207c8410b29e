// Event-driven XY runs: a point is recorded when the reference input moved by the step; Escape ends
// the run normally.
#include "tests/acquisition/banc_acquisition.h"

namespace {
// Not owned: Prepare points it at the fixture's card, since the Escape hook is a plain function
// with no context argument.
ICarteFactice* gCarte = nullptr;
// Compared with the card's running count of readings, which carries over from one run to the next:
// a test raises it before starting a second run.
int32_t gLecturesAvantEchap = 0;

// Escape is pressed at the given reading.
bool EchapALaLecture() {
    int32_t n = 0;
    OleCheck(gCarte->NombreLectures(&n));
    return n >= gLecturesAvantEchap;
}
} // namespace

class Evenementiel : public BancAcquisition {
public:
    // Three active inputs in XY mode, with trigger input -1 so that recording starts at the first
    // reading.
    void Prepare(int32_t lecturesAvantEchap) {
        BrancheCarte();
        Parametre(0b111, TC_XY, false, 0, 0);
        gCarte = factice.Get();
        gLecturesAvantEchap = lecturesAvantEchap;
        PiroxSetEscapeHook(&EchapALaLecture);
        OleCheck(acquisition->Set_Declanchement(TDeclanchement{-1, 0, 0, 0}));
    }
    void Lit(double abscisse, double reference, double autre) {
        TTab8Double t;
        t.Valeurs[0] = abscisse;
        t.Valeurs[1] = reference;
        t.Valeurs[2] = autre;
        OleCheck(factice->AjouteLecture(t));
    }
    static std::vector<double> Colonne(const ComPtr<ICourbe2D>& c, bool x) {
        std::vector<double> r;
        for (int32_t i = 0; i < Points(c); ++i) r.push_back(Valeur(c, x, i));
        return r;
    }
};

// Step 0.5: 0.0 is kept, 0.2 is too close, 0.6 is kept, 0.7 is only 0.1 further, 1.1 is kept. The
// sixth reading meets Escape, so 9.0 is dropped despite its large move.
TEST_F(Evenementiel, PointsSelonLePasDeLaReferenceJusquaEchap) {
    Prepare(6);
    Lit(10, 0.0, 100);
    Lit(11, 0.2, 101);
    Lit(12, 0.6, 102);
    Lit(13, 0.7, 103);
    Lit(14, 1.1, 104);
    Lit(15, 9.0, 105);
    OleCheck(acquisition->Set_DureeEchantillonnage(250.0));
    // Leaves only the run's own messages to count below.
    rappel->Notifications.clear();
    // Abscissa: rank 0 (input 0); reference: rank 1 (input 1).
    OleCheck(manager->StartEvenementiel(0, 1, 0.5));
    // Input 0 serves as the abscissa, so it gets no curve of its own.
    EXPECT_EQ(IDF(0), NUL);
    ComPtr<ICourbe2D> ref = Courbe(IDF(1)), autre = Courbe(IDF(2));
    ASSERT_TRUE(ref && autre);
    EXPECT_EQ(Colonne(ref, false), (std::vector<double>{0.0, 0.6, 1.1}));
    EXPECT_EQ(Colonne(ref, true), (std::vector<double>{10, 12, 14}));
    EXPECT_EQ(Colonne(autre, false), (std::vector<double>{100, 102, 104}));
    EXPECT_EQ(Nom(autre, true), "EA0");
    const auto points = DeType(17);
    // Three points on two curves, grouped by point: entry 1 is still the first point, on input 2's
    // curve, and entry 5 belongs to point 2.
    ASSERT_EQ(points.size(), 6u);
    EXPECT_EQ(points[1].P2, 1);
    EXPECT_EQ(points[1].P3, IDF(2));
    EXPECT_EQ(points[5].P1, 2);
    EXPECT_EQ(Types().back(), 4);
    // The card's period is given back; its own trigger stays off.
    double te = 0;
    OleCheck(acquisition->Get_DureeEchantillonnage(&te));
    EXPECT_EQ(te, 250.0);
    TDeclanchement d;
    OleCheck(acquisition->Get_Declanchement(&d));
    EXPECT_EQ(d.Entree, -1);
    // The run is over: another one may start.
    gLecturesAvantEchap += 3;
    // Escape now comes at reading 9, so readings 7 and 8 give the two points.
    OleCheck(manager->StartEvenementiel(0, 1, 0.0));
    EXPECT_EQ(Points(Courbe(IDF(1))), 2);
}

TEST_F(Evenementiel, PasNulEnregistreChaqueLectureEtReferenceImmobileSeulementLePoint0) {
    Prepare(5);
    for (int i = 0; i < 5; ++i) Lit(i, 1.0, i);
    OleCheck(manager->StartEvenementiel(0, 1, 0.0));
    // The fifth reading meets Escape and is not recorded.
    EXPECT_EQ(Points(Courbe(IDF(2))), 4);
    gLecturesAvantEchap += 20;
    OleCheck(manager->StartEvenementiel(0, 1, 0.5));
    // Point 0 needs no move; a still reference adds nothing after it.
    EXPECT_EQ(Points(Courbe(IDF(2))), 1);
}

TEST_F(Evenementiel, DeclenchementSurUneEntree) {
    Prepare(6);
    // Trigger on input 2 at level 5: the run starts once input 2 has crossed it.
    Lit(0, 0, 1);
    Lit(1, 1, 2);
    Lit(2, 2, 7);
    Lit(3, 3, 8);
    Lit(4, 4, 9);
    OleCheck(acquisition->Set_Declanchement(TDeclanchement{2, 5.0, 1, 0}));
    OleCheck(manager->StartEvenementiel(0, 1, 0.5));
    // The reading that crosses the level, 7 after 2, is itself the first point.
    EXPECT_EQ(Colonne(Courbe(IDF(2)), false), (std::vector<double>{7, 8, 9}));
}

TEST_F(Evenementiel, Refus) {
    BrancheCarte();
    struct Cas {
        int32_t voies, abscisse, reference;
        const char* texte;
        int32_t voiesApres;
    };
    const Cas cas[] = {
        {0b1, 0, 0, "Il doit y avoir au moins deux voies actives", 1},
        {0b11, -1, 1, "L'abscisse n'a pas été précisée", 0},
        {0b11, 0, -1, "L'entrée de référence n'a pas été précisée", 0},
        {0b11, 0, 2, "Rang d'entrée incorrect pour l'acquisition sur événement (0 à 1)", 2},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        // Set again for each case, because some refusals leave no active channel.
        Parametre(c.voies, TC_XY, false, 0, 0);
        const int32_t avant = NbCourbes();
        HRESULT code = 0;
        EXPECT_EQ(Echec(manager->StartEvenementiel(c.abscisse, c.reference, 0.1), &code), c.texte);
        EXPECT_EQ(code, CODE_INFORMATION);
        // Starts at a value no case expects, so an unwritten result cannot pass for 0.
        int32_t total = -1;
        OleCheck(acquisition->Get_OrdreVoie_NombreTotal(&total));
        EXPECT_EQ(total, c.voiesApres);
        EXPECT_EQ(NbCourbes(), avant);
    }
}
