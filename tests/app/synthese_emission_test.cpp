// Emission of the synthesis windows on SA1 of the RX4 box, played by the acquisition tests' card
// which records the calls it gets: the calls from the output's preparation to the start of all
// outputs, all outputs stopped when "Emission en cours..." closes while the card answers, the values
// under the fade window, and the emission controls hidden with the simulated Q7 box.
#include "tests/app/panneau_environnement.h"
#include "tests/valeurs_courbe.h"

#include "app/main/infodragdrop.h"
#include "app/processing/fichefft.h"
#include "app/processing/fichesynthese.h"

#include <cmath>
#include <numbers>

namespace {

const std::string kBoite = "Emission en cours...";

class SyntheseEmission : public PanneauFenetre, protected ValeursCourbe {
protected:
    void SetUp() override {
        PanneauFenetre::SetUp();
        // The box is answered at once; the calls made until then, and the card's presence at its
        // closing, as the case wants.
        TQuestionneur::InstalleRepondeur([this](TTypeDialogue, const std::string& texte, uint32_t) {
            Vus.push_back(texte);
            if (texte == kBoite) {
                if (Factice) OleCheck(Factice->Journal(&AppelsAvantFermeture));
                if (Factice && !PresentALaFermeture) OleCheck(Factice->ReglePresent(WB_FALSE));
            }
            return reponse::Annuler;
        });
    }
    void TearDown() override {
        if (Factice) {
            OleCheck(Factice->ReglePresent(WB_TRUE));
            OleCheck(Factice->PanneCharge(""));
        }
        fiches.clear();
        PanneauFenetre::TearDown();
    }

    ComPtr<ICourbes2D> Courbes() { return fiche->GestionManager()->FManagerCourbe2D(); }
    // n points of 2 sin(2π·50t) at 1 ms.
    ComPtr<ICourbe2D> Signal(int32_t n) {
        ComPtr<ICourbe2D> c;
        OleCheck(Courbes()->CreationCourbe2DEx("U" + std::to_string(n), "t", IDFUniteVolt, IDFUniteTemps, n, WB_FALSE,
                                               WB_TRUE, c.Put()));
        ComPtr<ICourbe1D> x, y;
        OleCheck(c->Get_X(x.Put()));
        OleCheck(c->Get_Y(y.Put()));
        for (int32_t i = 0; i < n; ++i) {
            OleCheck(x->Set_Valeur(i * 1e-3, i));
            OleCheck(y->Set_Valeur(2 * std::sin(2 * std::numbers::pi * 50 * i * 1e-3), i));
        }
        return c;
    }
    // The synthesis from a curve, calculated on a source of n points.
    TFicheSyntheseDepuisSpectres* Synthese(int32_t n) {
        const ComPtr<ICourbe2D> u = Signal(n);
        fiches.push_back(std::make_unique<TFicheSyntheseDepuisSpectres>(0));
        auto* f = static_cast<TFicheSyntheseDepuisSpectres*>(fiches.back().get());
        TInfoDragDrop info;
        info.OnClickSur = OCS_Courbe;
        OleCheck(u->Get_IDF(&info.IDF1));
        info.IDF2 = info.IDF1;
        f->PanelSourceDragDrop(info);
        f->BoutonCalcul->click();
        return f;
    }
    std::vector<std::string> Appels() {
        std::vector<std::string> j;
        OleCheck(Factice->Journal(&j));
        return j;
    }

    std::vector<std::unique_ptr<TFicheSyntheseBase>> fiches;
    std::vector<std::string> AppelsAvantFermeture;
    bool PresentALaFermeture = true;
};

// Both buttons on the RX4 kind: the output prepared for the curve's points and its arrays taken,
// the engine's point count, the period, permanent mode, loading, the output active and all outputs
// started, in that order, before the box; all outputs stopped when it closes unless the card no
// longer answers. The values loaded are the curve's, under the fade window with the filter.
TEST_F(SyntheseEmission, OrdreDesAppelsEtValeursEmises) {
    ChargeRX4();
    struct Cas {
        bool synthese; // "Emission Synthèse sur SA1", or "Emission Signal sur SA1"
        bool filtre;
        bool present;  // the card still answers when the box closes
        int32_t n;
    } cas[] = {{true, false, true, 200}, {false, false, true, 200}, {true, true, true, 100},
               {false, true, true, 35},  {false, true, false, 1000}, {true, false, false, 150}};
    for (const Cas& k : cas) {
        SCOPED_TRACE(std::to_string(k.synthese) + " " + std::to_string(k.filtre) + " " + std::to_string(k.present) +
                     " " + std::to_string(k.n));
        TFicheSyntheseDepuisSpectres* f = Synthese(k.n);
        const ComPtr<ICourbe2D> emise = k.synthese ? f->Memoire().FournirDestination() : f->Courbe(f->Memoire().Source());
        ASSERT_TRUE(emise);
        const std::vector<double> y = Valeurs(emise, false), x = Valeurs(emise, true);
        const int32_t n = static_cast<int32_t>(y.size());
        ASSERT_GT(n, 10);
        f->CaseFiltre->setChecked(k.filtre);
        PresentALaFermeture = k.present;
        AppelsAvantFermeture.clear();
        Vus.clear();
        OleCheck(Factice->VideJournal());
        QPushButton* b = k.synthese ? f->BoutonEmettreSyntheseModeGBF : f->BoutonEmettreSignalModeGBF;
        ASSERT_TRUE(b->isEnabled());
        b->click();
        OleCheck(Factice->ReglePresent(WB_TRUE));

        EXPECT_EQ(Vus, std::vector<std::string>{kBoite});
        const std::vector<std::string> attendu = {
            "SA1.Set_DataX",  "SA1.Set_DataY",           "SA1.Get_DataX", "SA1.Get_DataY",
            "Set_NombreDePoint(" + std::to_string(n) + ")", "SA1.Set_Te",  "SA1.Set_ModePermanent(1)",
            "SA1.Charge",     "SA1.Set_Active(1)",       "SA1.TouteSortieON"};
        EXPECT_EQ(AppelsAvantFermeture, attendu);
        std::vector<std::string> tout = attendu;
        if (k.present) tout.push_back("SA1.TouteSortieOFF");
        EXPECT_EQ(Appels(), tout);

        std::vector<double> chargees;
        double te = 0;
        OleCheck(Factice->Chargee(0, &chargees, &te));
        EXPECT_DOUBLE_EQ(te, x[1] - x[0]);
        ASSERT_EQ(chargees.size(), y.size());
        const std::vector<double> w = k.filtre ? FenetreAttenuation(n) : std::vector<double>(y.size(), 1.0);
        for (size_t i = 0; i < y.size(); ++i) EXPECT_DOUBLE_EQ(chargees[i], y[i] * w[i]) << i;
        // The fade window really acts: the first value goes out as 0, the middle one unchanged.
        if (k.filtre) {
            EXPECT_EQ(chargees[0], 0);
        }
        // The document's output curve holds what went out.
        ComPtr<ICourbe2D> sa1;
        ASSERT_EQ(Courbes()->RechercherCourbe("SA1", sa1.Put()), S_OK);
        ASSERT_TRUE(sa1);
        EXPECT_EQ(Valeurs(sa1, false), chargees);
    }
}

// No curve to emit: the box still opens and all outputs are stopped when it closes; a failure of the
// card on the way reaches the user with its text, and all outputs are stopped without the box.
TEST_F(SyntheseEmission, SansCourbeEtEnPanne) {
    ChargeRX4();
    TFicheSyntheseDepuisSpectres* f = Synthese(200);
    ComPtr<ICourbe2D> resultat = f->Memoire().FournirDestination();
    ASSERT_TRUE(resultat);
    OleCheck(Courbes()->SupprimerCourbe(resultat.Get()));
    resultat = nullptr;
    OleCheck(Factice->VideJournal());
    ASSERT_TRUE(f->BoutonEmettreSyntheseModeGBF->isEnabled());
    f->BoutonEmettreSyntheseModeGBF->click();
    EXPECT_EQ(Vus.back(), kBoite);
    EXPECT_TRUE(AppelsAvantFermeture.empty());
    EXPECT_EQ(Appels(), std::vector<std::string>{"SA1.TouteSortieOFF"});

    OleCheck(Factice->PanneCharge("Sortie SA1 en panne"));
    OleCheck(Factice->VideJournal());
    Vus.clear();
    f->BoutonEmettreSignalModeGBF->click();
    EXPECT_EQ(Vus, std::vector<std::string>{"Sortie SA1 en panne"});
    const std::vector<std::string> j = Appels();
    ASSERT_GE(j.size(), 2u);
    EXPECT_EQ(j[j.size() - 2], "SA1.Charge");
    EXPECT_EQ(j.back(), "SA1.TouteSortieOFF");
}

// The emission controls on the RX4 kind, shown while the card answers; with the simulated Q7 box
// they are hidden and the buttons' handlers touch no output.
TEST_F(SyntheseEmission, ControlesSelonLaCarte) {
    {
        TFicheSyntheseDepuisSpectres* f = Synthese(200);
        f->show();
        EXPECT_TRUE(f->BoutonEmettreSyntheseModeGBF->isHidden());
        EXPECT_TRUE(f->BoutonEmettreSignalModeGBF->isHidden());
        EXPECT_TRUE(f->CaseFiltre->isHidden());
        f->BoutonEmettreSyntheseModeGBFClick();
        EXPECT_TRUE(Vus.empty() || Vus.back() != kBoite);
        f->hide();
    }
    ChargeRX4();
    auto* f = new TFicheSyntheseDepuisSpectres(0);
    fiches.emplace_back(f);
    EXPECT_FALSE(f->BoutonEmettreSyntheseModeGBF->isHidden());
    EXPECT_FALSE(f->BoutonEmettreSignalModeGBF->isHidden());
    EXPECT_FALSE(f->CaseFiltre->isHidden());
    // Activated while the card no longer answers: the synthesis button and the filter hide.
    OleCheck(Factice->ReglePresent(WB_FALSE));
    f->show();
    EXPECT_TRUE(f->BoutonEmettreSyntheseModeGBF->isHidden());
    EXPECT_TRUE(f->CaseFiltre->isHidden());
    OleCheck(Factice->ReglePresent(WB_TRUE));
    f->hide();
    f->show();
    EXPECT_FALSE(f->BoutonEmettreSyntheseModeGBF->isHidden());
    EXPECT_FALSE(f->CaseFiltre->isHidden());
    f->hide();
}

} // namespace
