// Names of the inputs and keyboard ordinates as the curves will show them.
#include "tests/acquisition/banc_acquisition.h"

// Checks the names given to the card's inputs and to the keyboard ordinates. The manager returns
// them as one text, which is split into lines so that a test can compare the entry at an input's
// index. Each test first attaches a card, then changes a setting, a curve or an input's name and
// asks again, so the expectations depend on the state left by the steps above them.
class NomsEntrees : public BancAcquisition {
public:
    std::vector<std::string> Noms() {
        std::string s;
        OleCheck(manager->FournirNomEntree(&s));
        return Lignes(s);
    }
    // Replaces the whole list of channels: it is emptied first, so an empty argument leaves no
    // channel in it.
    void Liste(std::initializer_list<int32_t> voies) {
        OleCheck(acquisition->OrdreVoie_Vide());
        for (int32_t v : voies) OleCheck(acquisition->OrdreVoie_Ajoute(v));
    }
    // The curve bound to input 0, renamed, with points so that no setting deletes it.
    ComPtr<ICourbe2D> CourbeEA0(const std::string& nom, const std::string& capteur) {
        Parametre(0b1);
        ComPtr<ICourbe2D> c = Courbe(IDF(0));
        for (bool x : {true, false}) OleCheck(Var(c, x)->Set_NbData(3));
        OleCheck(Var(c, false)->Set_Nom(nom));
        OleCheck(c->Set_IDFCapteur(capteur));
        return c;
    }
};

TEST_F(NomsEntrees, NomDeLaCourbeSelonLActiviteEtLeCapteurDeLaCourbe) {
    BrancheCarte();
    ComPtr<ICourbe2D> c = CourbeEA0("U1", "{11111111-2222-3333-4444-555555555555}");
    Liste({0});
    EXPECT_EQ(Noms()[0], "U1");
    // With input 0 out of the list, a curve that carries a sensor no longer lends its name. Once
    // the sensor is removed below, the curve's name shows whether the input is listed or not.
    Liste({});
    EXPECT_EQ(Noms()[0], "EA0");
    OleCheck(c->Set_IDFCapteur(NUL));
    EXPECT_EQ(Noms()[0], "U1");
    Liste({0});
    EXPECT_EQ(Noms()[0], "U1");
    ASSERT_EQ(Noms().size(), 16u);
    // An entry without a name still takes a line, which keeps the other indexes aligned with the
    // inputs.
    EXPECT_EQ(Noms()[8], "");
}

TEST_F(NomsEntrees, FinDifferentielle) {
    BrancheCarte();
    CourbeEA0("EA04_D", NUL);
    Liste({0});
    // Pair 0 not differential: the stale default name gives way to the input's own.
    EXPECT_EQ(Noms()[0], "EA0");
    // The curve is still named EA04_D: the same name that was set aside above is accepted once
    // pair 0 is differential.
    OleCheck(acquisition->Set_ModeDifferentiel(0, WB_TRUE));
    EXPECT_EQ(Noms()[0], "EA04_D");
    OleCheck(acquisition->Set_ModeDifferentiel(2, WB_TRUE));
    EXPECT_EQ(Noms()[2], "EA2_D");
    ComPtr<IEntrees> e;
    OleCheck(carte->Entrees(1, e.Put()));
    OleCheck(e->Set_Nom("Pression_D"));
    EXPECT_EQ(Noms()[1], "Pression_D");
    OleCheck(e->Set_Nom("Force_D"));
    EXPECT_EQ(Noms()[1], "Force");
}

TEST_F(NomsEntrees, FrequencemetreEtLibellesDePaires) {
    BrancheCarte();
    OleCheck(manager->Set_ModeFrequence(WB_TRUE));
    EXPECT_EQ(Noms()[3], "Fréquence");
    OleCheck(manager->Set_ModeFrequence(WB_FALSE));
    // Pair 1 joins inputs 1 and 5, hence the (+) label at index 1 and the (-) label at index 5.
    // Input 4 belongs to pair 0, which is not differential, and keeps its plain name.
    OleCheck(acquisition->Set_ModeDifferentiel(1, WB_TRUE));
    ComPtr<IEntrees> e;
    OleCheck(carte->Entrees(0, e.Put()));
    // Thirteen letters: the label keeps the first twelve and ends with two dots.
    OleCheck(e->Set_Nom("ABCDEFGHIJKLM"));
    std::string s;
    OleCheck(manager->FournirNomCourbeLieeEntree_Ex(WB_FALSE, WB_TRUE, &s));
    const std::vector<std::string> l = Lignes(s);
    ASSERT_EQ(l.size(), 8u);
    EXPECT_NE(s.find("\r\n"), std::string::npos);
    EXPECT_EQ(l[0], "ABCDEFGHIJKL..");
    EXPECT_EQ(l[1], "EA1_D (+)");
    EXPECT_EQ(l[5], "EA1_D (-)");
    EXPECT_EQ(l[4], "EA4");
}

TEST_F(NomsEntrees, ModeConductimetreSelonLaCarte) {
    struct Cas {
        const char* carte;
        const char* nom5;
    };
    for (const Cas& c : {Cas{"KALTO-RX4", "Conductance_"}, Cas{"Carte factice", "Conductivité_"},
                         Cas{"KALTO-Q7B", "EA5"}}) {
        SCOPED_TRACE(c.carte);
        BrancheCarte(c.carte);
        OleCheck(manager->Set_ModeKRZ(1, WB_TRUE));
        EXPECT_EQ(Noms()[5], c.nom5);
        // The manager lets go of the card first, then the test's own references are dropped, and
        // only then is the library closed: releasing an object after dlclose would run code that
        // may be unmapped. CleanBeforeNil needs the card, so it comes before the pointer is
        // cleared.
        OleCheck(manager->ChangementCarte(nullptr));
        acquisition = nullptr;
        carte->CleanBeforeNil();
        carte = nullptr;
        factice = nullptr;
        dlclose(bibCarte);
        bibCarte = nullptr;
    }
}

TEST_F(NomsEntrees, OrdonneesClavier) {
    BrancheCarte();
    OleCheck(manager->ParametreAcquisition(0b1, TC_PasAPas, 3, -1, -1, WB_FALSE, "V", "", -1, false, 0));
    std::string s;
    OleCheck(manager->FournirNomClavierPreparation(&s));
    EXPECT_EQ(Lignes(s), (std::vector<std::string>{"Clavier_ 1", "Clavier_ 2", "Clavier_ 3"}));
    // Only the first keyboard curve left, renamed: the others get their default names.
    ComPtr<ICourbe2D> premiere;
    // The search uses the default name, so it has to come before the renaming.
    OleCheck(courbes->RechercherCourbe("Clavier_ 1", premiere.Put()));
    ASSERT_TRUE(premiere);
    OleCheck(Var(premiere, false)->Set_Nom("Volume"));
    for (const char* nom : {"Clavier_ 2", "Clavier_ 3"}) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->RechercherCourbe(nom, c.Put()));
        ASSERT_TRUE(c);
        OleCheck(courbes->SupprimerCourbe(c.Get()));
    }
    OleCheck(manager->FournirNomClavier(&s));
    EXPECT_EQ(Lignes(s), (std::vector<std::string>{"Volume", "Clavier_ 2", "Clavier_ 3"}));
}
