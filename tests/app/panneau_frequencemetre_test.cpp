// The frequency-meter mode of the main window: its menu item follows the configuration key, the mode
// reaches the card's engine (from the menu on the RX4 kind, from restored settings and documents on
// any card), and in that mode a rising or falling trigger on input 3 of a timed run is reversed. The
// RX4 kind is played by the acquisition tests' card library.
#include "tests/app/panneau_environnement.h"

#include "app/acquisition/outilscarte.h"
#include "core/program/configurationfonctionreseau.h"

namespace {

class PanneauFrequencemetre : public PanneauFenetre {
protected:
    // Allows the mode or not, as the options do, and lets the window follow the card.
    void Autorise(bool oui) {
        Configuration_Fonction_Reseau()->FAcq_Frequencemetre = oui;
        SuitCarte();
    }
    static bool ModeCarte() {
        ComPtr<IAcquisition> a = outilscarte::Acquisition();
        WordBool mode = WB_FALSE;
        if (a) OleCheck(a->Get_ModeFrequencemetre(&mode));
        return mode != 0;
    }
    static bool ModeService() {
        WordBool mode = WB_FALSE;
        OleCheck(outilscarte::Manager()->Get_ModeFrequence(&mode));
        return mode != 0;
    }
    // The inputs of a table case, as the user clicks them.
    void Actives(const std::vector<int>& entrees) {
        for (int i = 0; i < 8; ++i) {
            QPushButton* b = f->PanelEA[static_cast<size_t>(i)];
            const bool voulu = std::find(entrees.begin(), entrees.end(), i) != entrees.end();
            if (b->isChecked() != voulu && b->isEnabled()) b->click();
        }
    }
};

TEST_F(PanneauFrequencemetre, LeMenuSuitLaCleDeConfiguration) {
    QAction* menu = controle->Modefrquencemtre1;
    ASSERT_NE(menu, nullptr);
    for (bool cle : {false, true, false}) {
        SCOPED_TRACE(cle);
        Autorise(cle);
        EXPECT_EQ(menu->isVisible(), cle);
    }
    // Checked but no longer allowed: the mode is off.
    Autorise(true);
    menu->trigger();
    EXPECT_TRUE(controle->ModeFrequencemetre());
    Configuration_Fonction_Reseau()->FAcq_Frequencemetre = false;
    EXPECT_FALSE(controle->ModeFrequencemetre());
    // Without a card the item is hidden whatever the key says.
    Configuration_Fonction_Reseau()->FAcq_Frequencemetre = true;
    controle->MenusModes(false);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(controle->ModeFrequencemetre());
}

TEST_F(PanneauFrequencemetre, LesReglagesRestaurentLeModeJusquALaCarte) {
    Autorise(true);
    TParametreAcquisition& p = controle->Parametre();
    for (bool mode : {true, false, true}) {
        SCOPED_TRACE(mode);
        p.ModeFrequencemetre = mode;
        p.ParametreAcquisitionToIHM();
        EXPECT_EQ(controle->Modefrquencemtre1->isChecked(), mode);
        EXPECT_EQ(controle->ModeFrequencemetre(), mode);
        EXPECT_EQ(ModeCarte(), mode);
        EXPECT_EQ(ModeService(), mode);
        EXPECT_EQ(f->PanelEA[3]->isHidden(), mode);
        // Read back from the window, as the next start and the document's save do.
        p.ModeFrequencemetre = !mode;
        p.IHMToParametreAcquisition(false, false);
        EXPECT_EQ(p.ModeFrequencemetre, mode);
    }
}

TEST_F(PanneauFrequencemetre, LeDocumentGardeLeMode) {
    Autorise(true);
    Entrees({0});
    controle->Modefrquencemtre1->trigger();
    ASSERT_TRUE(controle->ModeFrequencemetre());
    const std::string doc = Chemin("frequencemetre" + SuffixeDocument());
    ASSERT_TRUE(fiche->Save(doc, true));
    std::string texte;
    bool ansi = false;
    ASSERT_TRUE(fichierdocument::Lit(doc, texte, ansi));
    EXPECT_NE(texte.find("<MODEFREQUENCEMETRE>True</MODEFREQUENCEMETRE>"), std::string::npos);

    // A new document ends the mode; reading the saved one brings it back, down to the card.
    fiche->Init(true, false);
    EXPECT_FALSE(controle->ModeFrequencemetre());
    EXPECT_FALSE(ModeCarte());
    ASSERT_TRUE(fiche->Open(doc));
    EXPECT_TRUE(controle->Modefrquencemtre1->isChecked());
    EXPECT_TRUE(controle->ModeFrequencemetre());
    EXPECT_TRUE(ModeCarte());
    EXPECT_TRUE(ModeService());
    EXPECT_TRUE(f->PanelEA[3]->isHidden());
}

TEST_F(PanneauFrequencemetre, FrontSurLEntree3InverseEnMesureTemporelle) {
    struct Cas {
        const char* nom;
        bool mode;
        TTypeDeclanchement type;
        int32_t entree;
        int32_t cadencement;
        int32_t sens;
    };
    const Cas cas[] = {
        {"montant", true, TD_FrontMontant, 3, 2, -1},
        {"descendant", true, TD_FrontDescendant, 3, 2, 1},
        {"indifférent", true, TD_FrontIndifferent, 3, 2, 3},
        {"autre entrée", true, TD_FrontMontant, 0, 2, 1},
        {"mesure XY", true, TD_FrontMontant, 3, 4, 1},
        {"hors mode", false, TD_FrontMontant, 3, 2, 1},
        {"hors mode, descendant", false, TD_FrontDescendant, 3, 2, -1},
    };
    ComPtr<IAcquisition> a = outilscarte::Acquisition();
    ASSERT_TRUE(a);
    TParametreAcquisition& p = controle->Parametre();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        p.VoiesActivesByte = 0x09; // inputs 0 and 3
        p.SetTypeCadencement(c.cadencement);
        p.TypeDeclanchement = c.type;
        p.NumeroVoieDeclanchement = c.entree;
        p.SeuilDeclanchement = 0.25;
        OleCheck(a->Set_ModeFrequencemetre(ToWordBool(c.mode)));
        controle->PreparationAcquisition(false);
        TDeclanchement d;
        OleCheck(a->Get_Declanchement(&d));
        EXPECT_EQ(d.Sens, c.sens);
        EXPECT_EQ(d.Entree, c.entree);
        EXPECT_DOUBLE_EQ(d.Niveau, 0.25);
    }
    OleCheck(a->Set_ModeFrequencemetre(WB_FALSE));
}

TEST_F(PanneauFrequencemetre, SurRX4LeMenuPorteLeModeJusquALaCarte) {
    ChargeRX4();
    if (HasFatalFailure()) return;
    Autorise(true);
    QAction* menu = controle->Modefrquencemtre1;
    ASSERT_TRUE(menu->isVisible());
    Entrees({0});
    menu->trigger();
    EXPECT_TRUE(ModeCarte());
    EXPECT_TRUE(ModeService());
    EXPECT_TRUE(f->PanelEA[3]->isChecked());
    EXPECT_TRUE(f->PanelEA[3]->isHidden());
    EXPECT_FALSE(f->CaseDiffs[3]->isEnabled());
    // The settings taken at the next start carry the mode, and so does the trigger rule.
    TParametreAcquisition& p = controle->Parametre();
    p.IHMToParametreAcquisition(false, false);
    EXPECT_TRUE(p.ModeFrequencemetre);
    EXPECT_TRUE(p.VoieActive(3));
    menu->trigger();
    EXPECT_FALSE(ModeCarte());
    EXPECT_FALSE(ModeService());
    EXPECT_FALSE(f->PanelEA[3]->isChecked());
    // Pair 3 may be differential again.
    EXPECT_TRUE(f->CaseDiffs[3]->isEnabled());
}

TEST_F(PanneauFrequencemetre, SurRX4UnCompteGouttesActifImposeLeXY) {
    ChargeRX4();
    if (HasFatalFailure()) return;
    std::vector<std::string> journal;
    struct TLancementVu : TLancementAcquisition {
        std::vector<std::string>& j;
        explicit TLancementVu(std::vector<std::string>& v) : j(v) {}
        int32_t Start() override {
            j.push_back("Start");
            return 0;
        }
        void StartEvenementiel(int32_t, int32_t, double) override { j.push_back("StartEvenementiel"); }
    };
    controle->SetLancement(std::make_unique<TLancementVu>(journal));
    ComPtr<ICarteFactice> factice = ComPtr<ICarte>(GetInstanceCarte()).As<ICarteFactice>();
    OleCheck(factice->SetIdCapteur(2, 265));
    const std::string glav = "Le capteur GLAV ne peut être utilisé qu'en \"Acquisition XY\"";
    struct Cas {
        const char* nom;
        std::vector<int> entrees;
        QWidget* page;
        std::vector<std::string> lance;
        bool averti;
    };
    const Cas cas[] = {
        {"temporelle", {0, 2}, f->TS_Temporelle, {}, true},
        {"XY", {0, 2}, f->TS_XY, {"StartEvenementiel"}, false},
        {"entrée du capteur inactive", {0}, f->TS_Temporelle, {"Start"}, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Actives(c.entrees);
        Page(c.page);
        if (c.page == f->TS_Temporelle) {
            if (f->CasePeriodique->isChecked()) f->CasePeriodique->click();
            PointsEtTe("100", "1 ms");
        }
        journal.clear();
        Vus.clear();
        fiche->Execute([&] { controle->ActionAcquisition(false); });
        EXPECT_EQ(journal, c.lance);
        const bool vu = std::any_of(Vus.begin(), Vus.end(),
                                    [&](const std::string& v) { return v.find(glav) != std::string::npos; });
        EXPECT_EQ(vu, c.averti);
        EXPECT_TRUE(fiche->menuBar()->isEnabled());
    }
}

} // namespace
