// Timed runs: the notifications of a run, the samples in the curves, refusals, automatic setting,
// markers, loop passes and errors of the card, and the arrays the card holds.
#include "tests/acquisition/banc_acquisition.h"

#include "shared/marqueurs.h"

#include <cmath>

TEST_F(BancAcquisition, CourseTemporelleNotificationsEtEchantillons) {
    BrancheCarte();
    Parametre(0b101);
    Regle(50, 1000);
    rappel->Notifications.clear();
    int32_t n = 0;
    OleCheck(manager->Start(&n));
    EXPECT_EQ(n, 50);
    const std::string id0 = IDF(0), id2 = IDF(2);
    const auto& notes = rappel->Notifications;
    ASSERT_EQ(notes.size(), 1u + 2 * 50 + 2);
    EXPECT_EQ(notes.front().Type, 53);
    for (int32_t i = 0; i < 50; ++i) {
        const TNotification& a = notes[static_cast<size_t>(1 + 2 * i)];
        const TNotification& b = notes[static_cast<size_t>(2 + 2 * i)];
        ASSERT_EQ(a.Type, 17);
        EXPECT_EQ(a.P1, i);
        EXPECT_EQ(a.P2, 0);
        EXPECT_EQ(a.P3, id0);
        EXPECT_EQ(b.P3, id2);
        // Only the last channel's message of point 0 carries the flag.
        EXPECT_EQ(b.P2, i == 0 ? 1 : 0);
    }
    EXPECT_EQ(notes[notes.size() - 2].Type, 55);
    EXPECT_EQ(notes[notes.size() - 2].P1, 50);
    EXPECT_EQ(notes.back().Type, 4);

    ComPtr<ICourbe2D> c2 = Courbe(id2);
    ASSERT_EQ(Points(c2), 50);
    for (int32_t i : {0, 1, 49}) {
        EXPECT_EQ(Valeur(c2, false, i), SignalFactice(2, i));
        EXPECT_DOUBLE_EQ(Valeur(c2, true, i), i * 1e-3);
    }
    // The arrays were locked while the card wrote, every input of the list had its arrays, and
    // after the run the card holds none.
    int32_t fautes = -1;
    OleCheck(factice->Fautes(&fautes));
    EXPECT_EQ(fautes, 0);
    WordBool verrouilles = WB_FALSE;
    OleCheck(factice->TableauxVerrouilles(&verrouilles));
    EXPECT_EQ(verrouilles, WB_TRUE);
    for (int32_t e : {0, 2}) {
        ComPtr<IEntrees> entree;
        OleCheck(carte->Entrees(e, entree.Put()));
        PSafeArray x = reinterpret_cast<PSafeArray>(1), y = x;
        OleCheck(entree->Get_DataX(&x));
        OleCheck(entree->Get_DataY(&y));
        EXPECT_EQ(x, nullptr);
        EXPECT_EQ(y, nullptr);
    }
    // The document may now resize and delete the curves freely.
    OleCheck(Var(c2, false)->Set_NbData(10));
    OleCheck(courbes->Vider());
}

TEST_F(BancAcquisition, RefusDeDemarrageSansRienChanger) {
    BrancheCarte();
    struct Cas {
        bool sortiesSeules;
        const char* texte;
    };
    for (const Cas& c : {Cas{false, "Aucune voie active"}, Cas{true, "Aucune sortie en service"}}) {
        rappel->Notifications.clear();
        HRESULT code = 0;
        int32_t n = -1;
        const std::string message =
            Echec(c.sortiesSeules ? manager->SartOnlySA() : manager->Start(&n), &code);
        EXPECT_EQ(message, c.texte);
        EXPECT_EQ(code, CODE_INFORMATION);
        EXPECT_EQ(NbCourbes(), 0);
        EXPECT_TRUE(rappel->Notifications.empty());
    }
    // Nothing stays "running": a run with an input now goes.
    Parametre(0b1);
    Regle(5, 1000);
    int32_t n = 0;
    OleCheck(manager->Start(&n));
    EXPECT_EQ(n, 5);
}

TEST_F(BancAcquisition, DeuxiemeDemarragePendantUneCourseRefuse) {
    BrancheCarte();
    Parametre(0b1);
    Regle(5, 1000);
    std::vector<int32_t> reponses;
    std::vector<std::string> erreurs;
    rappel->Reaction = [&](int32_t type) {
        if (type != 53) return;
        int32_t n = -1;
        erreurs.push_back(Echec(manager->Start(&n)));
        reponses.push_back(n);
        erreurs.push_back(Echec(manager->ParametreAcquisition(0, TC_TemporelAvance, 0, -1, -1, WB_FALSE, "", "",
                                                              -1, false, 0)));
        // Nor may the document move the arrays the card holds.
        erreurs.push_back(Echec(Var(Courbe(IDF(0)), false)->Set_NbData(100000)));
    };
    int32_t n = 0;
    OleCheck(manager->Start(&n));
    rappel->Reaction = nullptr;
    EXPECT_EQ(n, 5);
    ASSERT_EQ(reponses.size(), 1u);
    EXPECT_EQ(reponses[0], 0);
    EXPECT_EQ(erreurs[0], "Une acquisition est déjà en cours");
    // The settings cannot delete the curves the card is writing into.
    EXPECT_EQ(erreurs[1], "Réglages impossibles pendant une acquisition");
    EXPECT_NE(erreurs[2], "");
    EXPECT_EQ(Points(Courbe(IDF(0))), 5);
}

TEST_F(BancAcquisition, EchecDeLaPreparationEnInformation) {
    BrancheCarte();
    Parametre(0b1);
    Regle(5, 1000);
    OleCheck(factice->PannePreparer("Période trop courte"));
    HRESULT code = 0;
    int32_t n = 0;
    EXPECT_EQ(Echec(manager->Start(&n), &code), "Période trop courte");
    EXPECT_EQ(code, CODE_INFORMATION);
    OleCheck(factice->PannePreparer(""));
    OleCheck(manager->Start(&n));
    EXPECT_EQ(n, 5);
}

// A step-by-step mode whose preparation the card fails is not left under way (its window, never
// prepared, does not end it): without any end call, the settings and a timed run are taken again, the
// document as before.
TEST_F(BancAcquisition, PasAPasRefuseNeResteEnCours) {
    BrancheCarte();
    Parametre(0b1);
    Regle(5, 1000);
    int32_t n = 0;
    OleCheck(manager->Start(&n));
    const std::string ea1 = IDF(0);
    for (int essai = 0; essai < 2; ++essai) {
        SCOPED_TRACE(essai);
        OleCheck(manager->ParametreAcquisition(0b1, TC_PasAPas, 1, -1, -1, WB_FALSE, "Volume", "", -1, true, 0));
        OleCheck(factice->PannePreparer("Période trop courte"));
        EXPECT_EQ(Echec(manager->PreparePasAPas(1, "Volume", "", -1)), "Période trop courte");
        OleCheck(factice->PannePreparer(""));
        EXPECT_EQ(Points(Courbe(ea1)), 5);
        Parametre(0b1);
        Regle(5, 1000);
        n = 0;
        OleCheck(manager->Start(&n));
        EXPECT_EQ(n, 5);
    }
}

TEST_F(BancAcquisition, AutoSetSansMessagesDeLEssaiPuisCourseCalibree) {
    BrancheCarte();
    Parametre(0b11);
    Regle(4, 1000);
    rappel->Notifications.clear();
    OleCheck(manager->AutoSet());
    const std::vector<int32_t> types = Types();
    ASSERT_GE(types.size(), 3u);
    // The trial run's start, point and end never reach the document: 9 comes first.
    EXPECT_EQ(types[0], 9);
    EXPECT_EQ(types[1], 53);
    const auto calibration = DeType(40);
    ASSERT_EQ(calibration.size(), 1u);
    EXPECT_EQ(calibration[0].P3, IDF(0) + "\r" + IDF(1) + "\r");
    EXPECT_EQ(DeType(55).size(), 1u);
    // With no analog input in the list, the automatic setting is refused.
    Parametre(0);
    EXPECT_EQ(Echec(manager->AutoSet()), "Aucune voie active");
}

TEST_F(BancAcquisition, MarqueurBoucleEtErreurDeLaCarte) {
    BrancheCarte();
    Parametre(0b1);
    Regle(6, 1000);
    OleCheck(factice->RegleEvenements(2, 1, true));
    rappel->Notifications.clear();
    int32_t n = 0;
    OleCheck(manager->Start(&n));
    // One marker per pass.
    EXPECT_EQ(DeType(38).size(), 2u);
    ComPtr<IMarqueurs> marqueurs;
    OleCheck(edition->Marqueurs(marqueurs.Put()));
    ComPtr<IMarqueur> m;
    OleCheck(marqueurs->Get_Marqueur(0, m.Put()));
    ASSERT_TRUE(m);
    double t = NaNPirox;
    OleCheck(m->Get_Temps(&t));
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 60.0);
    ASSERT_EQ(rappel->Questions.size(), 1u);
    EXPECT_EQ(rappel->Questions[0], "0/1/Une erreur s'est produite pendant l'acquisition");
    // The second pass rewrote every point after its X was cleared.
    ComPtr<ICourbe2D> c = Courbe(IDF(0));
    EXPECT_EQ(Points(c), 6);
    EXPECT_FALSE(std::isnan(Valeur(c, true, 5)));
    EXPECT_EQ(Valeur(c, false, 5), SignalFactice(0, 5));
}

TEST_F(BancAcquisition, CourbesDeSortiePrepareesEtReutilisees) {
    BrancheCarte();
    ComPtr<ICourbe2D> a, b;
    OleCheck(manager->PrepareSortie(0, 1000, a.Put()));
    OleCheck(manager->PrepareSortie(0, 1000, b.Put()));
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(Points(a), 1000);
    EXPECT_EQ(Nom(a), "SA1");
    EXPECT_EQ(Nom(a, true), "Temps_");
    EXPECT_EQ(Unite(a), VOLT);
    WordBool acquise = WB_FALSE;
    OleCheck(a->Get_Acquise(&acquise));
    EXPECT_EQ(acquise, WB_TRUE);
    TGUID g;
    OleCheck(manager->IDF_CourbeSortie(0, &g));
    TGUID ga;
    OleCheck(a->Get_IDF(&ga));
    EXPECT_EQ(g, ga);
    // The stimulation form with reset always makes a new curve and asks to show it.
    rappel->Notifications.clear();
    ComPtr<ICourbe2D> nerf;
    OleCheck(manager->PrepareSortieNerf(0, 200, true, nerf.Put()));
    ASSERT_TRUE(nerf);
    EXPECT_NE(nerf, a);
    EXPECT_EQ(Nom(nerf), "SA1");
    ASSERT_EQ(DeType(24).size(), 1u);
    OleCheck(manager->IDF_CourbeSortie(0, &g));
    OleCheck(nerf->Get_IDF(&ga));
    EXPECT_EQ(g, ga);
    EXPECT_NE(Echec(manager->PrepareSortie(2, 10, b.Put())), "");

    // Outputs alone: the card emits the curve its line names, even resized since preparation.
    OleCheck(Var(nerf, false)->Set_NbData(300));
    OleCheck(Var(nerf, true)->Set_NbData(300));
    Parametre(0, TC_TemporelAvance, false, 0b1);
    Regle(300, 1000);
    OleCheck(manager->SartOnlySA());
    int32_t taille = 0;
    OleCheck(factice->TailleSortieAuStart(0, &taille));
    EXPECT_EQ(taille, 300);
}
