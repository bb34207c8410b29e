// The mechanics vectors of a motion whose frames were not all pointed, on the real libraries,
// offscreen: the points without a time are left out of the velocities and accelerations, which are
// those of the motion at the others; the window says once how many were left out.
#include "app/graph/imageflicker.h"
#include "app/processing/parametreaffichage.h"
#include "tests/app/traitement_environnement.h"

#include <cmath>
#include <limits>

namespace {

class VecteursSansTemps : public EnvironnementTraitement {
protected:
    void TearDown() override {
        parametre.reset();
        image.reset();
        EnvironnementTraitement::TearDown();
    }
    // x = 2t, y = t² at t = 0, 0.5, ... (n points); the points for which sansTemps is true have no time
    // (and no position), as a video study leaves the frames it did not point.
    void Mouvement(int n, const std::function<bool(int)>& sansTemps) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        std::vector<double> t, x, y;
        for (int i = 0; i < n; ++i) {
            const double ti = 0.5 * i;
            const bool saute = sansTemps(i);
            t.push_back(saute ? nan : ti);
            x.push_back(saute ? nan : 2 * ti);
            y.push_back(saute ? nan : ti * ti);
        }
        cx = Courbe("X", t, x);
        cy = Courbe("Y", t, y);
    }
    TParametreAffichage& Parametre() {
        image = std::make_unique<TImageFlicker>();
        image->resize(400, 300);
        image->Dimensionne();
        parametre = std::make_unique<TParametreAffichage>();
        parametre->SetImageFlickerGraphique(image.get());
        parametre->SetSource(Idf(cx));
        parametre->SetSource2(Idf(cy));
        parametre->AjusteCourbe(true);
        return *parametre;
    }
    ComPtr<ICourbe2D> cx, cy;
    std::unique_ptr<TImageFlicker> image;
    std::unique_ptr<TParametreAffichage> parametre;
};

TEST_F(VecteursSansTemps, ImagesSansTempsIgnorees) {
    struct Cas {
        const char* nom;
        std::function<bool(int)> sansTemps;
        int ignores;
    } cas[] = {
        {"une sur deux", [](int i) { return i % 2 == 1; }, 10},
        {"deux de suite", [](int i) { return i == 7 || i == 8; }, 2},
        {"aucune", [](int) { return false; }, 0},
    };
    for (const Cas& c : cas) {
        Messages.clear();
        Mouvement(21, c.sansTemps);
        TParametreAffichage& p = Parametre();
        EXPECT_EQ(p.PointsSansTemps, c.ignores) << c.nom;
        ASSERT_EQ(Messages.size(), c.ignores ? 1u : 0u) << c.nom;
        if (c.ignores)
            EXPECT_EQ(Messages[0].Texte, "Tracé de vecteurs en mécanique\r\n" + std::to_string(c.ignores) +
                                             " image(s) sans temps ignorée(s) : vitesses et accélérations "
                                             "calculées sur les " +
                                             std::to_string(21 - c.ignores) + " autres")
                << c.nom;
        // Inner points: v = (2, 2t), a = (0, 2); the points without a time have none.
        for (int i = 2; i <= 18; ++i) {
            p.SetPointCourant(i);
            if (c.sansTemps(i)) {
                EXPECT_TRUE(std::isnan(p.NormeVitesse)) << c.nom << " " << i;
                continue;
            }
            const double t = 0.5 * i;
            EXPECT_NEAR(p.PositionT, t, 1e-12) << c.nom;
            EXPECT_NEAR(p.NormeVitesseX, 2, 1e-9) << c.nom << " " << i;
            EXPECT_NEAR(p.NormeVitesseY, 2 * t, 1e-9) << c.nom << " " << i;
            EXPECT_NEAR(p.NormeAccelerationY, 2, 1e-6) << c.nom << " " << i;
        }
        // Recomputed with the same gaps: not said again.
        Messages.clear();
        p.AjusteCourbe(false);
        EXPECT_TRUE(Messages.empty()) << c.nom;
        parametre.reset();
    }
}

} // namespace
