// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: 4000 points of
// input 0 (the 50 Hz sine of the default simulated profile) recorded, "FFT 3D" opened from the menu,
// the curve dropped on its map and the spectrogram computed: its strongest row is the sine's
// frequency; after saving, closing and opening the document the window shows the same spectrogram.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SpectrogrammePirox : public TProgrammeScripte {
protected:
    // The 3-D view draws with Mesa's software renderer.
    std::string LanceMesa(const std::string& script) {
        return LanceOpenGL(script, std::chrono::seconds(180));
    }
};

TEST_F(SpectrogrammePirox, SinusSimuleEtRelecture) {
    const std::string& nom = kCourbeEntree0;
    const std::string doc = tmp / "spectro.pirox";
    const std::string r = LanceMesa("entrees 0\npoints 4000\nte 1 ms\nacquisition\nrapport\n"
                                    "menu Traitements|Calculs spécifiques|FFT 3D\nspectro\n"
                                    "spectro depose " +
                                    nom +
                                    "\nspectro\nspectro calcul\nspectro\n"
                                    "controle bsSkinSpeedButton2D3D\nspectro\n"
                                    "enregistre " +
                                    doc + "\nquitte\n");
    ASSERT_NE(r.find("courbe 0 4000 " + nom + "\n"), std::string::npos) << r;
    EXPECT_EQ(r.find("refusé"), std::string::npos) << r;
    EXPECT_EQ(r.find("absent"), std::string::npos) << r;
    EXPECT_EQ(r.find("pas de fenêtre"), std::string::npos) << r;
    EXPECT_EQ(r.find("menu "), std::string::npos) << r;
    const std::vector<std::string> l = LignesDebutant(r, "spectro ");
    ASSERT_EQ(l.size(), 4u) << r;
    EXPECT_EQ(l[0], "spectro visible | taille 8 | fenetres 0 | frequences 0 | pic -") << r;
    // 4000 points: windows of 16 to 512 offered, 128 chosen; hop 16: ceil(3872 / 16) windows of 64
    // frequencies by 1000 / 128 Hz.
    EXPECT_EQ(l[1].rfind("spectro visible | taille 128 | fenetres 242 | frequences 64 | pic ", 0), 0u)
        << l[1];
    EXPECT_NEAR(ValeurDeLigne(l[1], "pic"), 50, 1000.0 / 128) << l[1];
    EXPECT_EQ(l[2], l[1]);
    EXPECT_EQ(l[3], l[1]);

    const std::string relu = LanceMesa("ouvre " + doc + "\nspectro\nquitte\n");
    EXPECT_EQ(DerniereLigne(relu, "spectro "), l[1]) << relu;
}

} // namespace
