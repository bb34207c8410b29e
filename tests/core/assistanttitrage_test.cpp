// The titration step assistant over curves of the real document library and the derivative of the
// real processing library: its parameters, the first steps, the step on flat, gentle and steep
// curves, and the refusal of a volume that does not follow the last one.
#include "core/program/assistanttitrage.h"
#include "tests/processing/bibliotheques_reelles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class AssistantTitrage : public ::testing::Test {
protected:
    void SetUp() override {
        libs.Charge(nullptr);
        ASSERT_FALSE(HasFatalFailure());
        OleCheck(libs.edition->Courbes(courbes.Put()));
        OleCheck(libs.traitement->CoTraitementCourbe2D(traitement.Put()));
    }
    void TearDown() override {
        assistant.CourbeTitrage = nullptr;
        assistant.TraitementCourbe = nullptr;
        traitement = nullptr;
        courbes = nullptr;
        libs.Libere();
    }
    // A titration curve: volumes in litres, the measured quantity with its sensor range (NaN: none).
    ComPtr<ICourbe2D> Courbe(const std::vector<double>& x, const std::vector<double>& y, double mini = NAN,
                             double maxi = NAN) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->CreationCourbe2DEx("pH", "V", "", "L", static_cast<int32_t>(x.size()), WB_FALSE, WB_TRUE,
                                             c.Put()));
        ComPtr<ICourbe1D> vx, vy;
        OleCheck(c->Get_X(vx.Put()));
        OleCheck(c->Get_Y(vy.Put()));
        OleCheck(vx->Set_NbData(static_cast<int32_t>(x.size())));
        OleCheck(vy->Set_NbData(static_cast<int32_t>(y.size())));
        for (size_t i = 0; i < x.size(); ++i) {
            OleCheck(vx->Set_Valeur(x[i], static_cast<int32_t>(i)));
            OleCheck(vy->Set_Valeur(y[i], static_cast<int32_t>(i)));
        }
        OleCheck(vy->Set_MinPlageCapteur(mini));
        OleCheck(vy->Set_MaxPlageCapteur(maxi));
        return c;
    }
    // n points 0.1 mL apart whose measure rises by `pente` per millilitre.
    ComPtr<ICourbe2D> Droite(int n, double pente) {
        std::vector<double> x, y;
        for (int i = 0; i < n; ++i) {
            x.push_back(i * 1e-4);
            y.push_back(7 + pente * i * 0.1);
        }
        return Courbe(x, y);
    }
    void Branche(const ComPtr<ICourbe2D>& c, int32_t nbPoints) {
        assistant.CourbeTitrage = c;
        assistant.TraitementCourbe = traitement;
        assistant.InitAcquisitionPasAPas(nbPoints, 0.1);
    }

    TBibliothequesReelles libs;
    ComPtr<ICourbes2D> courbes;
    ComPtr<ITraitementCourbe2D> traitement;
    TAssistantTitrage assistant;
};

TEST_F(AssistantTitrage, ParametresSelonLePasMinimum) {
    struct Cas {
        double debit, pasMax;
    };
    for (const Cas& k : {Cas{0.1, 1.0}, Cas{0.7, 1.4}, Cas{0.5, 1.0}, Cas{2.0, 4.0}}) {
        assistant.CourbeTitrage = Courbe({0}, {7}, 0, 14);
        assistant.InitAcquisitionPasAPas(5, k.debit);
        const TParametrePasSuivant& p = assistant.ParametrePasSuivant();
        EXPECT_DOUBLE_EQ(p.PasMin, k.debit) << k.debit;
        EXPECT_DOUBLE_EQ(p.PasMax, k.pasMax) << k.debit;
        EXPECT_DOUBLE_EQ(p.Sensibilite, 13) << k.debit;
        EXPECT_DOUBLE_EQ(p.PauseHautDebit, 1500);
        EXPECT_DOUBLE_EQ(p.PauseBasDebit, 5000);
        EXPECT_DOUBLE_EQ(p.DerPalier, 0.9375);
        // The pause falls from 5000 at the smallest step to 1500 at the largest.
        EXPECT_NEAR(p.OffsetPause + p.AmpliPause * p.PasMin, 5000, 1e-9) << k.debit;
        EXPECT_NEAR(p.OffsetPause + p.AmpliPause * p.PasMax, 1500, 1e-9) << k.debit;
        EXPECT_EQ(assistant.NumeroPointPasApas(), 4);
        EXPECT_DOUBLE_EQ(assistant.DebitMin(), k.debit);
    }
}

TEST_F(AssistantTitrage, SensibiliteEtPlage) {
    struct Cas {
        double reglage, facteur;
    };
    for (const Cas& k : {Cas{0, 0.1}, Cas{50, 1}, Cas{100, 25}, Cas{75, 13}, Cas{150, 25}, Cas{-5, 0.1}})
        EXPECT_NEAR(TAssistantTitrage::FacteurSensibilite(k.reglage), k.facteur, 1e-12) << k.reglage;

    struct Plage {
        double mini, maxi, plage;
    };
    // Without sensor range (or with an empty one) the pH scale is taken.
    for (const Plage& k : {Plage{NAN, NAN, 14}, Plage{2, 12, 10}, Plage{0, 20000, 20000}, Plage{3, 3, 14}}) {
        assistant.CourbeTitrage = Courbe({0}, {7}, k.mini, k.maxi);
        assistant.InitAcquisitionPasAPas(0, 0.1);
        EXPECT_DOUBLE_EQ(assistant.ParametrePasSuivant().Plage, k.plage) << k.mini << " " << k.maxi;
    }
}

TEST_F(AssistantTitrage, PasSelonLaPenteDeLaCourbe) {
    // Each row: slope of the curve per millilitre, the step proposed at the fourth point (mL).
    // Gentle: x = ln(10) / (0.9375 * 14) * 0.1 * 13 = 0.228, 1 * e^-x = 0.796 -> 0.8.
    struct Cas {
        double pente, pas;
    };
    for (const Cas& k : {Cas{0, 1.0}, Cas{0.1, 0.8}, Cas{-0.1, 0.8}, Cas{5, 0.1}}) {
        Branche(Droite(1, k.pente), 0);
        // The first three points always take the smallest step.
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(assistant.PointSuivantPasAPas(0), 0.1 / 1000) << k.pente << " " << i;
            EXPECT_EQ(assistant.NumeroPointPasApas(), i);
        }
        assistant.CourbeTitrage = Droite(4, k.pente);
        EXPECT_NEAR(assistant.PointSuivantPasAPas(0), k.pas / 1000, 1e-15) << k.pente;
        EXPECT_EQ(assistant.NumeroPointPasApas(), 3);
    }
}

TEST_F(AssistantTitrage, SansDeriveeLePasMinimum) {
    // The derivative cannot be had: the smallest step rather than a guess.
    assistant.CourbeTitrage = Droite(6, 0);
    assistant.InitAcquisitionPasAPas(4, 0.1);
    EXPECT_DOUBLE_EQ(assistant.PointSuivantPasAPas(0), 0.1 / 1000);
}

TEST_F(AssistantTitrage, VolumeApresLePrecedent) {
    Branche(Courbe({0, 1e-4, 2e-4}, {7, 7, 7}), 0);
    // Before the first point every volume goes.
    EXPECT_TRUE(assistant.ValidePointSuivantPasAPas(0));
    EXPECT_TRUE(assistant.ValidePointSuivantPasAPas(-1));
    // Three points recorded: the window initialises with 2, then asks for the next volume.
    assistant.InitAcquisitionPasAPas(2, 0.1);
    assistant.PointSuivantPasAPas(0);
    ASSERT_EQ(assistant.NumeroPointPasApas(), 2);
    struct Cas {
        double volume;
        bool accepte;
    };
    for (const Cas& k : {Cas{2e-4, false}, Cas{1e-4, false}, Cas{2.5e-4, true}, Cas{NAN, false}})
        EXPECT_EQ(assistant.ValidePointSuivantPasAPas(k.volume), k.accepte) << k.volume;
}

} // namespace
