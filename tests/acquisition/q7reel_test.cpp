// Whole acquisitions on the Q7 card of the driver library over the simulated box, into the real
// document: a timed run with its notifications and samples, refusals, curve binding across runs,
// sensor detection, an event-driven XY run, output curves and the settings read back.
#include "../chemins_construction.h"
#include "tests/acquisition/banc_q7reel.h"

#include <cmath>
#include <functional>

namespace {
std::vector<std::string> LignesDe(IManagerAcquisition* m) {
    std::string s;
    OleCheck(m->FournirNomEntree(&s));
    return BancAcquisition::Lignes(s);
}
} // namespace

// At 1 ms with two inputs the box runs its fast kind: the driver sends no event per point, and the
// document hears the start, then the end with the number of points. At 2 ms per point and more the
// box runs its slow kind, and every point is announced on every channel.
TEST_F(BancQ7Reel, CourseTemporelleDeDeuxEntreesDeBoutEnBout) {
    for (const double te : {2000.0, 1000.0}) {
        SCOPED_TRACE(te);
        OleCheck(courbes->Vider());
        OleCheck(manager->Clear());
        Parametre(0b11);
        Regle(1000, te);
        rappel->Notifications.clear();
        int32_t n = 0;
        OleCheck(manager->Start(&n));
        ASSERT_EQ(n, 1000);
        const std::string id[2] = {IDF(0), IDF(1)};
        ASSERT_NE(id[0], NUL);
        ASSERT_NE(id[1], NUL);

        const auto& notes = rappel->Notifications;
        const bool parPoint = te >= 2000.0;
        ASSERT_EQ(notes.size(), 1u + (parPoint ? 2 * 1000 : 0) + 2);
        EXPECT_EQ(notes.front().Type, 53);
        for (int32_t i = 0; parPoint && i < 1000; ++i)
            for (int32_t p = 0; p < 2; ++p) {
                const TNotification& m = notes[static_cast<size_t>(1 + 2 * i + p)];
                ASSERT_EQ(m.Type, 17) << i;
                ASSERT_EQ(m.P1, i);
                ASSERT_EQ(m.P2, i == 0 && p == 1 ? 1 : 0);
                ASSERT_EQ(m.P3, id[p]);
            }
        EXPECT_EQ(notes[notes.size() - 2].Type, 55);
        EXPECT_EQ(notes[notes.size() - 2].P1, 1000);
        EXPECT_EQ(notes.back().Type, 4);

        // Every sample is the box's signal at its instant, within one converter step.
        const double debut = static_cast<double>(boite->DebutAcquisition());
        const double periode = boite->PeriodeAcquisition();
        EXPECT_EQ(periode, te);
        const std::vector<std::string> noms = LignesDe(manager.Get());
        ASSERT_GE(noms.size(), 2u);
        std::vector<TColor> couleurs;
        for (int32_t e = 0; e < 2; ++e) {
            SCOPED_TRACE(e);
            ComPtr<ICourbe2D> c = Courbe(id[e]);
            ASSERT_TRUE(c);
            ASSERT_EQ(Points(c), 1000);
            const double pas = PasConvertisseur(e);
            ComPtr<ICourbe1D> x = Var(c, true), y = Var(c, false);
            PSafeArray ax = nullptr, ay = nullptr;
            OleCheck(x->Get_Data(&ax));
            OleCheck(y->Get_Data(&ay));
            int32_t hors = 0;
            for (int32_t i = 0; i < 1000; ++i) {
                const double t = (debut + i * periode) * 1e-6;
                const double attendu = boite->Sources[static_cast<size_t>(e)].Valeur(t, 0.0);
                if (std::fabs(ay->Data()[i] - attendu) > pas) ++hors;
                // Inputs after the first are read a few hundred ns later in the fast kind.
                if (std::fabs(ax->Data()[i] - i * te * 1e-6) > 1e-6) ++hors;
            }
            EXPECT_EQ(hors, 0);
            // Names, units, range and resolution as the binding gives them on this box.
            EXPECT_EQ(Nom(c), noms[static_cast<size_t>(e)]);
            EXPECT_EQ(Unite(c), VOLT);
            EXPECT_EQ(Nom(c, true), "Temps_");
            EXPECT_EQ(Unite(c, true), SECONDE);
            std::string s;
            OleCheck(c->Get_IDFCapteurX(&s));
            EXPECT_EQ(s, "Temps");
            ComPtr<IEntrees> entree;
            OleCheck(carte->Entrees(e, entree.Put()));
            ComPtr<ICalibres> calibre;
            OleCheck(entree->CalibreActif(calibre.Put()));
            double mn = 0, mx = 0, pmin = 0, pmax = 0, lsb = 0;
            OleCheck(calibre->Get_MinAnalogique(&mn));
            OleCheck(calibre->Get_MaxAnalogique(&mx));
            OleCheck(y->Get_MinPlageCapteur(&pmin));
            OleCheck(y->Get_MaxPlageCapteur(&pmax));
            OleCheck(y->Get_LSB(&lsb));
            EXPECT_EQ(pmin, mn);
            EXPECT_EQ(pmax, mx);
            EXPECT_DOUBLE_EQ(lsb, (mx - mn) / 4096);
            TColor couleur = -1;
            OleCheck(y->Get_Couleur(&couleur));
            EXPECT_GE(couleur, 0);
            couleurs.push_back(couleur);
        }
        EXPECT_NE(couleurs[0], couleurs[1]);
        // The card holds no array of the document after the run.
        for (int32_t e = 0; e < 2; ++e) {
            ComPtr<IEntrees> entree;
            OleCheck(carte->Entrees(e, entree.Put()));
            PSafeArray a = reinterpret_cast<PSafeArray>(1);
            OleCheck(entree->Get_DataY(&a));
            EXPECT_EQ(a, nullptr);
        }
    }
}

TEST_F(BancQ7Reel, RefusSansRienChangerEtSecondDemarrage) {
    struct Cas {
        bool sortiesSeules;
        const char* texte;
    };
    for (const Cas& c : {Cas{false, "Aucune voie active"}, Cas{true, "Aucune sortie en service"}}) {
        SCOPED_TRACE(c.texte);
        rappel->Notifications.clear();
        HRESULT code = 0;
        int32_t n = -1;
        EXPECT_EQ(Echec(c.sortiesSeules ? manager->SartOnlySA() : manager->Start(&n), &code), c.texte);
        EXPECT_EQ(code, CODE_INFORMATION);
        EXPECT_EQ(NbCourbes(), 0);
        EXPECT_TRUE(rappel->Notifications.empty());
        EXPECT_FALSE(boite->AcquisitionEnCours());
    }
    Parametre(0b1);
    Regle(20, 1000);
    std::vector<std::string> seconds;
    rappel->Reaction = [&](int32_t type) {
        if (type != 17 || !seconds.empty()) return;
        int32_t n = -1;
        seconds.push_back(Echec(manager->Start(&n)));
    };
    int32_t n = 0;
    OleCheck(manager->Start(&n));
    rappel->Reaction = nullptr;
    EXPECT_EQ(n, 20);
    EXPECT_EQ(seconds, std::vector<std::string>{"Une acquisition est déjà en cours"});
    EXPECT_EQ(DeType(53).size(), 1u);
    EXPECT_EQ(Points(Courbe(IDF(0))), 20);
}

// Every start and the automatic setting asked while a run of any kind is on (from a window served
// during it) are refused with a message; the run goes on to its end, and the next one works.
TEST_F(BancQ7Reel, ChaqueDemarrageEtAutoSetPendantUneCourseRefuses) {
    const std::vector<std::pair<const char*, std::function<HRESULT()>>> demandes = {
        {"Start",
         [&] {
             int32_t n = -1;
             const HRESULT hr = manager->Start(&n);
             EXPECT_EQ(n, 0);
             return hr;
         }},
        {"SartOnlySA", [&] { return manager->SartOnlySA(); }},
        {"AutoSet", [&] { return manager->AutoSet(); }},
        {"StartMoindrePoint", [&] { return manager->StartMoindrePoint(1.0, 0.5, -1, 0, 0); }},
        {"StartTRMS", [&] { return manager->StartTRMS(1.0, 0.5, -1, 0, 0); }},
        {"StartEvenementiel", [&] { return manager->StartEvenementiel(0, 1, 0.0); }},
        {"PreparePasAPas", [&] { return manager->PreparePasAPas(0, "Volume", "", -1); }},
    };
    // Each one asked once, from the run's first notification of a start or a point.
    bool demande = false;
    auto demanderTout = [&] {
        demande = true;
        for (const auto& [nom, appel] : demandes) {
            SCOPED_TRACE(nom);
            HRESULT code = 0;
            EXPECT_EQ(Echec(appel(), &code), "Une acquisition est déjà en cours");
            EXPECT_EQ(code, CODE_INFORMATION);
        }
    };
    auto pendant = [&](int32_t type) {
        if (demande || (type != 53 && type != 17)) return;
        demanderTout();
        // The event-driven run goes on until Escape.
        gQ7Echap = true;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> courses = {
        {"temporelle",
         [&] {
             Parametre(0b1);
             Regle(20, 1000);
             int32_t n = 0;
             OleCheck(manager->Start(&n));
             EXPECT_EQ(n, 20);
         }},
        {"AutoSet",
         [&] {
             Parametre(0b1);
             OleCheck(manager->AutoSet());
         }},
        {"point par point",
         [&] {
             Parametre(0b1);
             OleCheck(manager->StartMoindrePoint(1.0, 0.6, -1, 0, 0));
         }},
        {"valeur efficace",
         [&] {
             Parametre(0b1, TC_TRMS);
             OleCheck(manager->StartTRMS(1.0, 0.3, -1, 0, 0));
         }},
        {"sur événement",
         [&] {
             Parametre(0b11, TC_XY, false, 0, 0);
             OleCheck(manager->StartEvenementiel(0, 1, 0.0));
         }},
        {"pas à pas",
         [&] {
             OleCheck(manager->ParametreAcquisition(0b1, TC_PasAPas, 0, -1, -1, WB_FALSE, "Volume", "", -1,
                                                    false, 0));
             OleCheck(manager->PreparePasAPas(0, "Volume", "", -1));
             demanderTout();
             int32_t n = 0;
             OleCheck(manager->SuivantPasAPas("", "1", WB_FALSE, &n));
             OleCheck(manager->TerminePasApas());
         }},
    };
    boite->Sources[0] = TSourceSignal::FaitSinus(3.0, 50.0);
    boite->Sources[1] = TSourceSignal::FaitRampe(2.0, 20.0);
    for (const auto& [nom, course] : courses) {
        SCOPED_TRACE(nom);
        OleCheck(courbes->Vider());
        OleCheck(manager->Clear());
        demande = false;
        gQ7Echap = false;
        rappel->Reaction = pendant;
        course();
        rappel->Reaction = nullptr;
        gQ7Echap = false;
        EXPECT_TRUE(demande);
        EXPECT_FALSE(boite->AcquisitionEnCours());
    }
    // Nothing was left marked as running.
    Parametre(0b1);
    Regle(20, 1000);
    int32_t n = 0;
    OleCheck(manager->Start(&n));
    EXPECT_EQ(n, 20);
}

TEST_F(BancQ7Reel, LiaisonDesCourbesEntreDesCourses) {
    Regle(10, 1000);
    Parametre(0b11);
    int32_t n = 0;
    OleCheck(manager->Start(&n));
    const std::string ea0 = IDF(0), ea1 = IDF(1);
    // Input 1 off: its curve holds points and stays in the document, unbound from the run.
    Parametre(0b01);
    OleCheck(manager->Start(&n));
    EXPECT_EQ(IDF(0), ea0);
    EXPECT_TRUE(Courbe(ea1));
    int32_t total = 0;
    OleCheck(acquisition->Get_OrdreVoie_NombreTotal(&total));
    EXPECT_EQ(total, 1);
    // Back on: the same curve is bound again and refilled.
    Parametre(0b11);
    EXPECT_EQ(IDF(1), ea1);
    // A change to XY replaces curves that hold points.
    WordBool avertit = WB_FALSE;
    OleCheck(manager->AvertissementSuppr(TC_XY, &avertit));
    EXPECT_EQ(avertit, WB_TRUE);
    // Adding on: each run makes a new curve in a new colour; the previous one keeps its points.
    Parametre(0b01, TC_TemporelAvance, true);
    OleCheck(manager->Start(&n));
    const std::string ajoutee = IDF(0);
    EXPECT_NE(ajoutee, ea0);
    ASSERT_TRUE(Courbe(ea0));
    EXPECT_EQ(Points(Courbe(ea0)), 10);
    EXPECT_EQ(Points(Courbe(ajoutee)), 10);
    TColor c1 = 0, c2 = 0;
    OleCheck(Var(Courbe(ea0), false)->Get_Couleur(&c1));
    OleCheck(Var(Courbe(ajoutee), false)->Get_Couleur(&c2));
    EXPECT_NE(c1, c2);
}

TEST_F(BancQ7Reel, DetectionDesCapteursIntelligentsSeulementAuChangement) {
    WordBool present = WB_FALSE;
    OleCheck(manager->Get_CartePresente(&present));
    ASSERT_EQ(present, WB_TRUE);
    OleCheck(manager->Set_DetectionCapteurActive(WB_TRUE));
    auto texte = [](const std::vector<int32_t>& flags, const std::vector<int32_t>& codes) {
        std::string t;
        for (int32_t f : flags)
            t += std::to_string(f) + "\r";
        t += "/";
        for (int32_t c : codes)
            t += std::to_string(c) + "\r";
        return t;
    };
    struct Etape {
        const char* quoi;
        std::function<void()> action;
        bool message;
        std::string attendu;
    };
    // The box reports its empty smart-sensor slots (inputs 4 to 7) as -1: the first search tells
    // them once, like any code that is not 0.
    const std::vector<Etape> etapes = {
        {"première recherche", [] {}, true, texte({0, 0, 0, 0, 5, 5, 5, 5}, {0, 0, 0, 0, -1, -1, -1, -1})},
        {"rien ne change", [] {}, false, ""},
        // A smart sensor of type 43 in slot 0 appears on input 4 as 768 + 43.
        {"sonomètre branché", [&] { boite->Capteur(0) = TCapteurSimule::Fait(0x1234, 43, 1.0f, 0.0f); }, true,
         texte({0, 0, 0, 0, 5, 4, 4, 4}, {0, 0, 0, 0, 811, -1, -1, -1})},
        {"le même encore", [] {}, false, ""},
        {"capteur utilisateur sur EA1", [&] { OleCheck(manager->Set_CapteurUtilisateur(1, 2)); }, true,
         texte({0, 3, 0, 0, 4, 4, 4, 4}, {0, 65538, 0, 0, 811, -1, -1, -1})},
        {"sonomètre débranché", [&] { boite->Capteur(0) = TCapteurSimule{}; }, true,
         texte({0, 2, 0, 0, 5, 4, 4, 4}, {0, 65538, 0, 0, -1, -1, -1, -1})},
        {"plus rien ne change", [] {}, false, ""},
    };
    for (const Etape& e : etapes) {
        SCOPED_TRACE(e.quoi);
        rappel->Notifications.clear();
        e.action();
        OleCheck(manager->ChercheCapteur());
        const auto messages = DeType(8);
        ASSERT_EQ(messages.size(), e.message ? 1u : 0u);
        if (e.message) {
            EXPECT_EQ(messages[0].P3, e.attendu);
        }
    }
}

namespace {
int gLecturesAvantEchap = 0;
bool EchapApresLectures() {
    return --gLecturesAvantEchap < 0;
}
} // namespace

TEST_F(BancQ7Reel, CourseSurEvenementXYJusquaEchap) {
    // EA0 a ramp (the abscissa), EA1 a slow sine as the reference, EA2 constant.
    boite->Sources[0] = TSourceSignal::FaitRampe(4.0, 2.0);
    boite->Sources[1] = TSourceSignal::FaitSinus(3.0, 5.0);
    boite->Sources[2] = TSourceSignal::FaitContinu(1.5);
    Parametre(0b111, TC_XY, false, 0, 0);
    OleCheck(acquisition->Set_Declanchement(TDeclanchement{-1, 0, 0, 0}));
    OleCheck(acquisition->Set_DureeEchantillonnage(500.0));
    gLecturesAvantEchap = 400;
    PiroxSetEscapeHook(&EchapApresLectures);
    rappel->Notifications.clear();
    OleCheck(manager->StartEvenementiel(0, 1, 0.5));
    EXPECT_EQ(IDF(0), NUL);
    ComPtr<ICourbe2D> ref = Courbe(IDF(1)), autre = Courbe(IDF(2));
    ASSERT_TRUE(ref && autre);
    const int32_t n = Points(ref);
    ASSERT_GE(n, 3);
    EXPECT_LT(n, 400);
    EXPECT_EQ(Points(autre), n);
    const double pas = PasConvertisseur(1);
    for (int32_t i = 1; i < n; ++i) {
        // Each recorded reference moved by at least the step from the previous one.
        EXPECT_GE(std::fabs(Valeur(ref, false, i) - Valeur(ref, false, i - 1)), 0.5 - 1e-7);
        EXPECT_NEAR(Valeur(autre, false, i), 1.5, PasConvertisseur(2));
        EXPECT_EQ(Valeur(autre, true, i), Valeur(ref, true, i));
    }
    (void)pas;
    EXPECT_EQ(Nom(autre, true), LignesDe(manager.Get())[0]);
    EXPECT_EQ(DeType(17).size(), static_cast<size_t>(2 * n));
    EXPECT_EQ(Types().back(), 4);
    double te = 0;
    OleCheck(acquisition->Get_DureeEchantillonnage(&te));
    EXPECT_EQ(te, 500.0);
    EXPECT_FALSE(boite->AcquisitionEnCours());
}

TEST_F(BancQ7Reel, CourbesDeSortieEtReglagesRelus) {
    ComPtr<ICourbe2D> a, b;
    OleCheck(manager->PrepareSortie(0, 500, a.Put()));
    OleCheck(manager->PrepareSortie(0, 500, b.Put()));
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(Nom(a), "SA1");
    ComPtr<ISorties> sortie;
    OleCheck(carte->Sorties(0, sortie.Put()));
    PSafeArray ay = nullptr, dy = nullptr;
    OleCheck(sortie->Get_DataY(&ay));
    OleCheck(Var(a, false)->Get_Data(&dy));
    EXPECT_EQ(ay, dy);

    // Step-by-step settings with two keyboard ordinates, saved and read back by a new manager.
    OleCheck(manager->ParametreAcquisition(0b101, TC_PasAPas, 2, -1, -1, WB_FALSE, "V", "", -1, false, 0));
    std::string xml;
    OleCheck(manager->Get_DataXML("BLOC-ACQUISTION", &xml));
    void* bib = nullptr;
    ComPtr<IManagerAcquisition> relu =
        ChargeRacine(CHEMIN_COM("libSurnevo.so"), bib).As<IManagerAcquisition>();
    ASSERT_TRUE(relu);
    OleCheck(relu->Init(edition.Get(), traitement.Get()));
    OleCheck(relu->ChangementCarte(carte.Get()));
    OleCheck(relu->Set_DataXML("BLOC-ACQUISTION", xml));
    for (int32_t i = 0; i < 8; ++i) {
        std::string x, y;
        OleCheck(manager->IDFCourbe(i, &x));
        OleCheck(relu->IDFCourbe(i, &y));
        EXPECT_EQ(x, y) << i;
    }
    std::string c1, c2;
    OleCheck(manager->FournirNomClavierPreparation(&c1));
    OleCheck(relu->FournirNomClavierPreparation(&c2));
    EXPECT_EQ(Lignes(c2).size(), 2u);
    EXPECT_EQ(c1, c2);
    TGUID g1, g2;
    OleCheck(manager->IDF_CourbeSortie(0, &g1));
    OleCheck(relu->IDF_CourbeSortie(0, &g2));
    EXPECT_EQ(g1, g2);
    OleCheck(relu->CleanBeforeNil());
    relu = nullptr;
    dlclose(bib);
}
