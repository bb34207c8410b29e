// The sensor windows' rules that need no window: the flag word of a detection line, the differential
// pairs of each card kind, the family of a multi-mode sensor, the choice of the dedicated calibration
// window by the sensor's GUID (with the pH and CO2 states), and the texts of the generic window.
#include "app/capteurs/choixmodecapteur.h"
#include "app/capteurs/etatetalonnage.h"
#include "app/capteurs/ficheetalonnage.h"
#include "app/capteurs/flagcapteur.h"
#include "app/capteurs/gestionetalonnage.h"
#include "app/capteurs/utilitairesentrees.h"
#include "tests/app/classes_etalonnage_essai.h"

#include <gtest/gtest.h>

namespace {

// Bit 0 marks a change, bit 1 a user sensor and bit 2 a Tavomirel one. AucunCapteur looks at bits
// 1 and 2 alone, so the words 1 and 8 still count as no sensor, while 5 (bits 0 and 2) is a change
// with a Tavomirel sensor present.
TEST(FlagCapteur, BitsOfTheWord) {
    struct {
        uint32_t Mot;
        bool Changement, User, Tavomirel, Aucun;
    } const cas[] = {
        {0, false, false, false, true}, {1, true, false, false, true}, {5, true, false, true, false},
        {3, true, true, false, false},  {4, false, false, true, false}, {8, false, false, false, true},
    };
    for (const auto& c : cas) {
        const TFlagCapteur f(c.Mot);
        EXPECT_EQ(f.Changement(), c.Changement) << c.Mot;
        EXPECT_EQ(f.CapteurUser(), c.User) << c.Mot;
        EXPECT_EQ(f.CapteurTavomirel(), c.Tavomirel) << c.Mot;
        EXPECT_EQ(f.AucunCapteur(), c.Aucun) << c.Mot;
    }
    // Indexes are bit positions from 0 on a word that starts at 0: setting 2 gives 4, setting 0
    // gives 5, clearing 0 gives 4 again, which shows that clearing a bit leaves its neighbours
    // alone.
    TFlagCapteur f;
    f.SetByIndex(2, true);
    f.SetByIndex(0, true);
    f.SetByIndex(0, false);
    EXPECT_EQ(f.Value(), 4u);
    // An index past the 32 bits has to read as false; shifting a 32-bit value by 40 would be
    // undefined behaviour in C++.
    EXPECT_FALSE(f.GetByIndex(40));
}

TEST(EntreesDifferentielles, PairsOfEachCardKind) {
    // RX4: pairs (0,1), (5,4), (2,3), (7,6); other cards: (n, n + 4).
    struct {
        bool Rx4;
        // N is the pair number, 0 to 3, and -1 means no such input. On RX4 the odd pairs have
        // their plus side on the higher input: pair 1 is plus 5, minus 4.
        int32_t N, Plus, Moins;
    } const paires[] = {
        {true, 0, 0, 1},  {true, 1, 5, 4},  {true, 2, 2, 3},  {true, 3, 7, 6},  {true, 4, -1, -1}, {true, -1, -1, -1},
        {false, 0, 0, 4}, {false, 1, 1, 5}, {false, 3, 3, 7}, {false, 4, 4, -1},
    };
    for (const auto& p : paires) {
        EXPECT_EQ(EntreeDiffPlus(p.N, p.Rx4), p.Plus) << p.Rx4 << ' ' << p.N;
        EXPECT_EQ(EntreeDiffMoins(p.N, p.Rx4), p.Moins) << p.Rx4 << ' ' << p.N;
    }
    struct {
        bool Rx4;
        // This is the inverse lookup, from one physical input to the other half of its pair and to
        // the pair's number. Input 5 belongs to pair 1 on both kinds of card, but its partner is 4
        // on RX4 and 1 (5 - 4) elsewhere. These rows must stay consistent with the table above.
        int32_t Entree, Partenaire, Paire;
    } const entrees[] = {
        {true, 0, 1, 0},  {true, 1, 0, 0},  {true, 2, 3, 2},   {true, 3, 2, 2},   {true, 4, 5, 1},
        {true, 5, 4, 1},  {true, 6, 7, 3},  {true, 7, 6, 3},   {true, 8, -1, -1}, {true, -1, -1, -1},
        {false, 0, 4, 0}, {false, 1, 5, 1}, {false, 5, 1, 1},  {false, 7, 3, 3},  {false, -1, 3, -1},
    };
    for (const auto& e : entrees) {
        EXPECT_EQ(EntreeDiffPartenaire(e.Entree, e.Rx4), e.Partenaire) << e.Rx4 << ' ' << e.Entree;
        EXPECT_EQ(IndexEntreeDiff(e.Entree, e.Rx4), e.Paire) << e.Rx4 << ' ' << e.Entree;
    }
}

// Each family is reached by two identifiers that share their low byte: 831 is 0x33F and 1087 is
// 0x43F, both GRUMAX.
TEST(ChoixModeCapteur, FamiliesByHardwareIdentifier) {
    struct {
        int32_t Id;
        TChoixMode Famille;
    } const cas[] = {
        {831, TChoixMode::GRUMAX}, {1087, TChoixMode::GRUMAX}, {801, TChoixMode::KRZ},      {1057, TChoixMode::KRZ},
        {824, TChoixMode::ECG},    {1592, TChoixMode::ECG},    {829, TChoixMode::NOSK05_5}, {1341, TChoixMode::NOSK05_5},
        {820, TChoixMode::KIVO},   {1076, TChoixMode::KIVO},   {811, TChoixMode::DUMI},     {1579, TChoixMode::DUMI},
        {808, TChoixMode::VIRELMO}, {1064, TChoixMode::VIRELMO}, {823, TChoixMode::Bolrin}, {1335, TChoixMode::Bolrin},
        {816, TChoixMode::Frov},   {1072, TChoixMode::Frov},   {804, TChoixMode::MOLK},     {1060, TChoixMode::MOLK},
        {1321, TChoixMode::Pavri}, {1833, TChoixMode::Pavri},
    };
    for (const auto& c : cas) {
        TChoixMode f = TChoixMode::GRUMAX;
        // The return value tells whether the identifier is known; the family comes back through
        // the reference. The assertion stops the test here, as f means nothing after a failed
        // lookup.
        ASSERT_TRUE(FamilleModeCapteur(c.Id, f)) << c.Id;
        EXPECT_EQ(f, c.Famille) << c.Id;
    }
    TChoixMode f;
    // A matching low byte is not enough: 304 is 0x130 and shares 0x30 with 816 (Frov), yet it is
    // refused. f is left uninitialised because only the return value is read.
    for (int32_t id : {0, 304, 265, 65536, -1}) EXPECT_FALSE(FamilleModeCapteur(id, f)) << id;
    // No mode window registered: no question, the sensor keeps its mode.
    TChoixModeCapteur::Choix = {};
    EXPECT_FALSE(ChoixModeCapteur(TChoixMode::KRZ, 4));
}

class ChoixFicheEtalonnage : public ::testing::Test {
protected:
    // The CO2 state and the hooks are shared by the whole program. The hooks set in a test capture
    // its local variables by reference, so one left in place would refer to destroyed objects when
    // a later test called it.
    void TearDown() override {
        EtatReglageCO2 = 0;
        ConversionPhCO2Test = {};
        TChoixModeCapteur::ChoixPhCO2 = {};
        TChoixModeCapteur::ReglageCO2 = {};
    }
    // The classes the tests register, and one the tests want absent (a main window registers it).
    TClassesEtalonnageDeCote Classes{"TFicheEtalonnageKIVO3", "TficheEtalonnageKIVO_ModeCO2", "TFicheEtalonnageGRUMA_Q7"};
};

TEST_F(ChoixFicheEtalonnage, ClassByGuidAndMembership) {
    struct {
        const char* Guid;
        bool Membre;
        const char* Classe;
    } const cas[] = {
        {"{D1B8888F-1A56-47FA-8B6C-81B43B971F7E}", true, "TFicheEtalonnageGRUMA_Q7"},
        {"{1b14bc7e-25d3-4e37-920c-6ead5e8bbd16}", true, "TFicheEtalonnageGRUMAX_Q7"},
        // In the table but not a member: the generic window calibrates it.
        {"{737C4894-422E-4D80-BD10-481530ADC12B}", false, "TFicheEtalonnageCOLOR"},
        {"{3555D471-5A6C-4DCB-921F-C2D656D88B71}", false, "TFicheEtalonnagePAVRI"},
        {"{A7598A44-A66C-41D3-86E2-07C5FE2D8182}", false, "TFicheEtalonnageVOLZ"},
        {"{eb9026dd-4314-4513-9695-90b39dc1c0db}", false, "TFicheEtalonnageVOLZX"},
        {"{B85A1A65-DCFA-43BB-988C-57A2B2B1D569}", true, "TFicheEtalonnageKRZ_Q7"},
        {"{69AA008A-A686-49A4-947F-5FA223AD2B0C}", true, "TFicheEtalonnageAccelerometre"},
        // Members with no row: no window at all.
        {"{2BB8D5DF-C17B-427C-973A-E6095F303E6F}", true, ""},
        {"{CFFA6EF5-FF61-4A66-9592-D238CE4FAC24}", true, ""},
        {"{41884402-88DA-52A9-BC61-9032316B0293}", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cas) {
        // Membership and the window's name are separate answers, and the rows cover all four
        // combinations. An unknown or empty GUID gives false and an empty name.
        EXPECT_EQ(TGestionEtalonnage::AvecFicheDediee(c.Guid), c.Membre) << c.Guid;
        // The name comes from the table whether or not the class is registered:
        // TFicheEtalonnageGRUMA_Q7 is returned although the fixture keeps that class absent.
        EXPECT_EQ(TGestionEtalonnage::NomFicheEtalonnage(c.Guid), c.Classe) << c.Guid;
    }
}

TEST_F(ChoixFicheEtalonnage, RedoxAndPhWindowsFollowTheCO2State) {
    const char* redox = "{1F2B6C6A-B14C-4718-913B-9257AEC2F7FD}";
    for (uint8_t etat : {0, 1, 2}) {
        // Both non-zero states, 1 and 2, lead to the CO2 window; only 0 keeps the redox one.
        EtatReglageCO2 = etat;
        EXPECT_EQ(TGestionEtalonnage::NomFicheEtalonnage(redox),
                  etat == 0 ? "TFicheEtalonnageRedox_Q7" : "TficheEtalonnageKIVO_ModeCO2");
    }
    std::vector<std::string> vus;
    TGestionEtalonnage::EnregistreClasse({"TFicheEtalonnageKIVO3", {}});
    TGestionEtalonnage::EnregistreClasse({"TficheEtalonnageKIVO_ModeCO2", {}});
    // Each hook logs its call in vus, so the test can check which questions were asked, in what
    // order and for which input. The answer 1 here picks CO2.
    TChoixModeCapteur::ChoixPhCO2 = [&](int32_t e) {
        vus.push_back("pH/CO2 " + std::to_string(e));
        return 1;
    };
    bool regler = true;
    TChoixModeCapteur::ReglageCO2 = [&](int32_t) {
        vus.push_back("réglage");
        return regler;
    };
    const char* ph = "{207ACC8E-0B8E-4702-9D97-75A27C47BB43}";
    const char* phSeul = "{E4505602-8B7C-4295-BFCB-D3EA8CDD1180}";

    // Without the conversion key: no question, the pH window, the state back to 0.
    ConversionPhCO2Test = [] { return false; };
    // Starting from 2 proves that the call itself resets the state, since a fresh 0 would pass
    // anyway.
    EtatReglageCO2 = 2;
    const TMetaFicheBaseEtalonnage* c = TGestionEtalonnage::ObtenirFicheEtalonnage(ph, 5);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Nom, "TFicheEtalonnageKIVO3");
    EXPECT_EQ(EtatReglageCO2, 0);
    EXPECT_TRUE(vus.empty());

    ConversionPhCO2Test = [] { return true; };
    c = TGestionEtalonnage::ObtenirFicheEtalonnage(ph, 5);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Nom, "TficheEtalonnageKIVO_ModeCO2");
    // The second hook's answer decides the state: true gives 1, false gives 2, as the next call
    // checks.
    EXPECT_EQ(EtatReglageCO2, 1);
    EXPECT_EQ(vus, (std::vector<std::string>{"pH/CO2 5", "réglage"}));
    // The hook holds regler by reference, so this changes its answer without installing it again.
    regler = false;
    TGestionEtalonnage::ObtenirFicheEtalonnage(ph, 5);
    EXPECT_EQ(EtatReglageCO2, 2);

    // The pH-only sensor never asks.
    vus.clear();
    // The conversion key is still on and the state is still 2 from the previous call, so both the
    // silence and the return to 0 come from the sensor's GUID.
    c = TGestionEtalonnage::ObtenirFicheEtalonnage(phSeul, 5);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Nom, "TFicheEtalonnageKIVO3");
    EXPECT_EQ(EtatReglageCO2, 0);
    EXPECT_TRUE(vus.empty());

    // A class not part of the program gives no window.
    EXPECT_EQ(TGestionEtalonnage::ObtenirFicheEtalonnage("{D1B8888F-1A56-47FA-8B6C-81B43B971F7E}", 4), nullptr);
}

TEST(FicheEtalonnageTextes, ReadingsAndRanges) {
    struct {
        double Valeur;
        const char* Texte;
    } const lectures[] = {{1.234, "1.2"}, {1.236, "1.2"}, {2.0, "2"}, {0.0004, "0"}, {-0.0456, "-0.046"}};
    // The expected texts keep at most two significant digits and nothing finer than a thousandth,
    // without trailing zeros: -0.0456 gives -0.046, while 0.0004 falls to 0.
    for (const auto& l : lectures) EXPECT_EQ(TFicheEtalonnage::TexteLecture(l.Valeur), l.Texte) << l.Valeur;
    EXPECT_EQ(TFicheEtalonnage::ItemsCalibre(true, false), (QStringList{"-10/+10", "-5/+5", "-2.5/+2.5", "-1/+1"}));
    // The second flag drops -2.5/+2.5 and adds -0.2/+0.2 at the end, so -1/+1 moves from index 3
    // to index 2. An index therefore names a range only together with the flags that built the
    // list.
    EXPECT_EQ(TFicheEtalonnage::ItemsCalibre(false, true), (QStringList{"-10/+10", "-5/+5", "-1/+1", "-0.2/+0.2"}));
    EXPECT_EQ(TFicheEtalonnage::ItemsCalibre(false, false), (QStringList{"-10/+10", "-5/+5", "-2.5/+2.5", "-1/+1"}));
}

} // namespace
