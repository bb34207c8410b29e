// A user curve sent on an analog output: resampled into the output's curve on the period its own
// abscissa gives; a curve gone turns the output into 0 V, an empty one is refused with a message.
#include "tests/app/panneau_environnement.h"

#include "app/main/preparationcarte.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"

namespace {

class PanneauSortie : public PanneauFenetre {
protected:
    ComPtr<ICourbe2D> CourbeUtilisateur(const std::vector<double>& x, const std::vector<double>& y) {
        ComPtr<ICourbe2D> c;
        OleCheck(fiche->GestionManager()->FManagerCourbe2D()->CreationCourbe2DEx(
            "U", "tU", "", "", static_cast<int32_t>(x.size()), WB_FALSE, WB_TRUE, c.Put()));
        ComPtr<ICourbe1D> vx, vy;
        OleCheck(c->Get_X(vx.Put()));
        OleCheck(c->Get_Y(vy.Put()));
        OleCheck(vx->Set_NbData(static_cast<int32_t>(x.size())));
        OleCheck(vy->Set_NbData(static_cast<int32_t>(y.size())));
        for (size_t i = 0; i < x.size(); ++i) OleCheck(vx->Set_Valeur(x[i], static_cast<int32_t>(i)));
        for (size_t i = 0; i < y.size(); ++i) OleCheck(vy->Set_Valeur(y[i], static_cast<int32_t>(i)));
        return c;
    }
    // Output 0 set to the user curve of this identifier, then its signal built.
    void Emet(const std::string& idf) {
        TParametreAcquisition& p = controle->Parametre();
        p.SortieActive = true;
        p.SetSortieTypeN(0, TS_Utilisateur);
        p.SetSortieAmplitudeMinN(0, -1);
        p.SetSortieAmplitudeMaxN(0, 1);
        e->Panneau(0)->IDFCourbeUtilisateur = idf;
        TPreparationCarte& prep = controle->Preparation();
        prep.FrameEmission = e;
        prep.GestionSortie(GetInstanceCarte(), p, 0);
    }
    std::vector<double> Sortie() {
        TGUID idf{};
        OleCheck(fiche->GestionManager()->FManagerAcquisition->IDF_CourbeSortie(0, &idf));
        ComPtr<ICourbe2D> c;
        OleCheck(fiche->GestionManager()->FManagerCourbe2D()->RechercherCourbeParIDF(idf, c.Put()));
        std::vector<double> r;
        if (!c) return r;
        ComPtr<ICourbe1D> y;
        OleCheck(c->Get_Y(y.Put()));
        int32_t n = 0;
        OleCheck(y->Get_NbData(&n));
        for (int32_t i = 0; i < n; ++i) {
            double v = 0;
            OleCheck(y->Get_Valeur(i, &v));
            r.push_back(v);
        }
        return r;
    }
};

TEST_F(PanneauSortie, CourbeUtilisateurReechantillonneeSurSaPeriode) {
    Entrees({0});
    // A ramp over 1 s given by 3 points: 2 intervals, a 0.5 s period, 3 output points.
    ComPtr<ICourbe2D> u = CourbeUtilisateur({0, 0.5, 1}, {0, 2, 4});
    TGUID idf{};
    OleCheck(u->Get_IDF(&idf));
    controle->Preparation().DureeTotale = 1;
    Emet(GUIDToString(idf));
    EXPECT_EQ(controle->Parametre().SortieTypeN(0), TS_Utilisateur);
    ComPtr<ISorties> sortie;
    OleCheck(GetInstanceCarte()->Sorties(0, sortie.Put()));
    double te = 0;
    OleCheck(sortie->Get_Te(&te));
    EXPECT_NEAR(te, 0.5, 1e-9);
    const std::vector<double> y = Sortie();
    ASSERT_EQ(y.size(), 3u);
    EXPECT_NEAR(y[0], 0, 1e-6);
    EXPECT_NEAR(y[1], 2, 1e-6);
    EXPECT_NEAR(y[2], 4, 1e-6);
}

TEST_F(PanneauSortie, CourbeUtilisateurDisparueOuVide) {
    Entrees({0});
    // Gone from the document: a constant 0 V output.
    Emet("{0B7C3A11-5E2D-4F60-9A8B-1C2D3E4F5A6B}");
    EXPECT_EQ(controle->Parametre().SortieTypeN(0), TS_Constante);
    EXPECT_EQ(controle->Parametre().SortieAmplitudeMinN(0), 0);
    EXPECT_EQ(controle->Parametre().SortieAmplitudeMaxN(0), 0);

    // Empty: refused with its message.
    ComPtr<ICourbe2D> vide = CourbeUtilisateur({}, {});
    TGUID idf{};
    OleCheck(vide->Get_IDF(&idf));
    std::string message;
    try {
        Emet(GUIDToString(idf));
    } catch (const std::exception& ex) {
        message = ex.what();
    }
    EXPECT_NE(message.find(i18n::_("Emission Impossible : La courbe sélectionnée est vide")), std::string::npos)
        << message;
}

} // namespace
