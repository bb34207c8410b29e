// Sensors that restrict the runs, plugged into the simulated Q7 box behind the main window: a drop
// counter allows only the XY run, a conductimeter only the XY, automatic time and step-by-step runs.
// A refused run ends at once with its warning and leaves the window enabled.
#include "tests/app/panneau_environnement.h"

#include "app/acquisition/outilscarte.h"

#include <dlfcn.h>

namespace {

// Records the run asked for instead of running it.
struct TLancementVu : TLancementAcquisition {
    std::vector<std::string>& journal;
    explicit TLancementVu(std::vector<std::string>& j) : journal(j) {}
    void AutoSet() override { journal.push_back("AutoSet"); }
    int32_t Start() override {
        journal.push_back("Start");
        return 0;
    }
    void StartEvenementiel(int32_t, int32_t, double) override { journal.push_back("StartEvenementiel"); }
    void StartMoindrePoint(double, double, int32_t, double, int32_t) override {
        journal.push_back("StartMoindrePoint");
    }
    void StartTRMS(double, double, int32_t, double, int32_t) override { journal.push_back("StartTRMS"); }
    void PasAPas(int32_t, const std::string&, int32_t, bool, const std::string&,
                 const std::string&) override {
        journal.push_back("PasAPas");
    }
};

const char* const kGLAV = "Le capteur GLAV ne peut être utilisé qu'en \"Acquisition XY\"";
const char* const kKRZ =
    "Le capteur KRZ-Q7 ne peut être utilisé qu'en \"Acquisition XY\", \"temporelle auto\" et \"Pas à pas\"";

class PanneauCapteursQ7 : public PanneauFenetre {
protected:
    void SetUp() override {
        PanneauFenetre::SetUp();
        if (HasFatalFailure()) return;
        if (controle->Carte().Detection().BoitierSimule(BS_Etat) != 1)
            GTEST_SKIP() << "pas de boîtier simulé";
        controle->SetLancement(std::make_unique<TLancementVu>(journal));
    }
    void TearDown() override {
        if (fModifie) {
            for (int32_t s = 0; s < 4; ++s)
                Brancher(s, CS_Aucun);
            outilscarte::IDFCapteur(0);
        }
        PanneauFenetre::TearDown();
    }

    // Plugs a sensor into a slot of the library's simulated box, then lets the card identify it.
    void Brancher(int32_t slot, int32_t genre, double grandeur = 0) {
        void* h = dlopen(CheminDriverCarteCourante().c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(h, nullptr);
        auto boitier = reinterpret_cast<TFct_BoitierSimule>(dlsym(h, "Fct_BoitierSimule"));
        ASSERT_NE(boitier, nullptr);
        TDemandeCapteurSimule d{slot, genre, grandeur};
        EXPECT_EQ(boitier(BS_Capteur, nullptr, &d), 1);
        dlclose(h);
        fModifie = true;
    }
    // The card identifies the slots' sensors; the panel follows as the sensor detection has it: a
    // slot's input can be chosen while it holds a sensor.
    void Identifie() {
        outilscarte::IDFCapteur(0);
        for (int32_t i = 4; i < 8; ++i) f->ModifierBlocageVoie(i, outilscarte::IDFCapteur(i) != -1);
    }

    struct Cas {
        const char* nom;
        std::function<void()> prepare;
        std::string lance; // the run started, empty when refused
    };
    // Every page of the panel, each with the run it starts when allowed.
    std::vector<Cas> Pages() {
        return {
            {"temporelle",
             [&] {
                 Page(f->TS_Temporelle);
                 Periodique(false);
                 PointsEtTe("100", "1 ms");
             },
             "Start"},
            {"périodique",
             [&] {
                 Page(f->TS_Temporelle);
                 Periodique(true);
             },
             "AutoSet"},
            {"temporelle auto",
             [&] {
                 Page(f->TS_Temporelle);
                 Periodique(false);
                 f->EditNbPoint->clear();
                 f->EditDureeTotal->SetValue(3);
             },
             "StartMoindrePoint"},
            {"XY", [&] { Page(f->TS_XY); }, "StartEvenementiel"},
            {"pas à pas", [&] { Page(f->TS_PasAPas); }, "PasAPas"},
        };
    }
    void Periodique(bool coche) {
        if (f->CasePeriodique->isChecked() != coche) f->CasePeriodique->click();
    }
    // Starts a run from the window as the menu does; the warnings shown are those of this start.
    void Lance() {
        journal.clear();
        Vus.clear();
        fiche->Execute([&] { controle->ActionAcquisition(false); });
    }
    bool Vu(const std::string& texte) const {
        return std::any_of(Vus.begin(), Vus.end(),
                           [&](const std::string& v) { return v.find(texte) != std::string::npos; });
    }

    // The inputs of a table case, as the user clicks them.
    void Actives(const std::vector<int>& entrees) {
        for (int i = 0; i < 8; ++i) {
            QPushButton* b = f->PanelEA[static_cast<size_t>(i)];
            const bool voulu = std::find(entrees.begin(), entrees.end(), i) != entrees.end();
            if (b->isChecked() != voulu && b->isEnabled()) b->click();
        }
    }

    std::vector<std::string> journal;
    bool fModifie = false;
};

TEST_F(PanneauCapteursQ7, CompteGouttesSeulementEnXY) {
    Brancher(3, CS_CompteGouttes, 5.0);
    Identifie();
    ASSERT_EQ(outilscarte::IDFCapteur(7), 806);
    Entrees({0, 7});
    ASSERT_TRUE(f->PanelEA[7]->isChecked());
    for (const Cas& c : Pages()) {
        SCOPED_TRACE(c.nom);
        c.prepare();
        Lance();
        const bool permis = c.lance == "StartEvenementiel";
        EXPECT_EQ(journal, permis ? std::vector<std::string>{c.lance} : std::vector<std::string>{});
        EXPECT_EQ(Vu(kGLAV), !permis);
        EXPECT_FALSE(fiche->AcqusitionEnCours);
        EXPECT_TRUE(fiche->menuBar()->isEnabled());
    }
}

TEST_F(PanneauCapteursQ7, CompteGouttesSurUneEntreeInactiveNeGenePas) {
    Brancher(3, CS_CompteGouttes, 5.0);
    Identifie();
    Entrees({0});
    Page(f->TS_Temporelle);
    PointsEtTe("100", "1 ms");
    Lance();
    EXPECT_EQ(journal, std::vector<std::string>{"Start"});
    EXPECT_FALSE(Vu(kGLAV));
}

TEST_F(PanneauCapteursQ7, ConductimetreEnXYTemporelleAutoEtPasAPas) {
    // The conductimeter restricts the runs whether its input is active or not, in both of its modes.
    struct Montage {
        const char* nom;
        int32_t slot;
        int32_t genre;
        int32_t identifiant;
        std::vector<int> entrees;
    };
    const Montage montages[] = {
        {"conductance, entrée active", 0, CS_Conductance, 801, {0, 4}},
        {"conductivité, entrée inactive", 2, CS_Conductivite, 1057, {0}},
    };
    for (const Montage& m : montages) {
        SCOPED_TRACE(m.nom);
        for (int32_t s = 0; s < 4; ++s)
            Brancher(s, s == m.slot ? m.genre : CS_Aucun, 4e-4);
        Identifie();
        ASSERT_EQ(outilscarte::IDFCapteur(4 + m.slot), m.identifiant);
        Actives(m.entrees);
        for (const Cas& c : Pages()) {
            SCOPED_TRACE(c.nom);
            c.prepare();
            Lance();
            const bool permis =
                c.lance == "StartEvenementiel" || c.lance == "StartMoindrePoint" || c.lance == "PasAPas";
            EXPECT_EQ(journal, permis ? std::vector<std::string>{c.lance} : std::vector<std::string>{});
            EXPECT_EQ(Vu(kKRZ), !permis);
            EXPECT_FALSE(Vu(kGLAV));
            EXPECT_FALSE(fiche->AcqusitionEnCours);
            EXPECT_TRUE(fiche->menuBar()->isEnabled());
        }
    }
}

} // namespace

namespace {

// The inputs that a click ticks, each tried in turn.
std::vector<int> Cochables(TFrameAcquisition& f) {
    std::vector<int> r;
    for (int i = 0; i < 8; ++i) {
        QPushButton* b = f.PanelEA[static_cast<size_t>(i)];
        if (!b->isChecked()) b->click();
        if (b->isChecked()) r.push_back(i);
    }
    return r;
}

// The box's empty sensor slots stay out of reach after a new document and after a document is opened;
// a slot holding a sensor can still be ticked.
TEST_F(PanneauCapteursQ7, EmplacementVideNonCochableApresNouveauEtOuverture) {
    for (int32_t s = 0; s < 4; ++s) Brancher(s, CS_Aucun);
    Identifie();
    Entrees({0});
    const std::string doc = Chemin("entrees" + SuffixeDocument());
    ASSERT_TRUE(fiche->Save(doc, true));
    const struct {
        const char* nom;
        std::function<void()> action;
    } cas[] = {{"nouveau", [&] { fiche->Init(true, false); }},
               {"ouverture", [&] { ASSERT_TRUE(fiche->Open(doc)); }},
               {"ouverture répétée", [&] { ASSERT_TRUE(fiche->Open(doc)); }}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        fiche->fSauvegardeOk = true;
        c.action();
        EXPECT_EQ(Cochables(*f), (std::vector<int>{0, 1, 2, 3}));
    }
    Brancher(0, CS_CompteGouttes, 5.0);
    Identifie();
    ASSERT_EQ(outilscarte::IDFCapteur(4), 806);
    fiche->fSauvegardeOk = true;
    ASSERT_TRUE(fiche->Open(doc));
    EXPECT_EQ(Cochables(*f), (std::vector<int>{0, 1, 2, 3, 4}));
}

} // namespace
