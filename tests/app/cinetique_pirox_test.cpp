// The real program under Xvfb in the spectrometry edition, driven by its test script hook: a document
// holding a kinetics (a curve carrying a surface of absorbances) is opened, "Cinétique spectrale"
// opened from the menu and the curve dropped on its map: the window shows the surface with the
// absorbance legend, its rows below the visible band shown with "Afficher UV"; saved, closed and
// opened again, the window comes back with it.
#include "core/base/xml/fichierblocs.h"
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CinetiquePirox : public TProgrammeScripte {
protected:
    // The surfaces draw with Mesa's software renderer.
    std::string LanceSpec(const std::string& script) {
        return LanceOpenGL(script, std::chrono::seconds(180), {}, "1280x1024x24", {"/FNL:PiroxSpec"});
    }
};

TEST_F(CinetiquePirox, CinetiqueDUnDocumentOuverteDuMenu) {
    // The surface comes from the program itself: the spectrogram of a recorded sine, kept with its
    // curve; it is then given the class of a recorded absorbance kinetics, as a spectrometry run
    // would write it.
    const std::string& nom = kCourbeEntree0;
    const std::string source = tmp / "source.pirox";
    const std::string spectro =
        LanceOpenGL("entrees 0\npoints 1000\nte 1 ms\nacquisition\nrapport\n"
                    "menu Traitements|Calculs spécifiques|FFT 3D\n"
                    "spectro depose " + nom + "\nspectro\nenregistre " + source + "\nquitte\n",
                    std::chrono::seconds(180));
    ASSERT_NE(spectro.find("courbe 0 1000 " + nom + "\n"), std::string::npos) << spectro;
    ASSERT_EQ(DerniereLigne(spectro, "spectro ").rfind("spectro visible | taille 64 | fenetres 117 | frequences 32", 0), 0u)
        << spectro;
    std::string texte;
    uint64_t taille = 0;
    bool bom = false;
    ASSERT_TRUE(fichierblocs::LitTexte(source, texte, taille, bom));
    const size_t balise = texte.find("CLASSDECOURBETEXT");
    ASSERT_NE(balise, std::string::npos);
    const size_t guid = texte.find('{', balise);
    ASSERT_NE(guid, std::string::npos);
    texte.replace(guid, 38, "{66AB1DAC-F7D2-4453-84D9-86C7DB397170}");
    fichierblocs::EcritFichier(source, {texte}, true);

    const std::string doc = tmp / "cinetique.pirox";
    const std::string r = LanceSpec("ouvre " + source + "\nmenu Traitements|Cinétique spectrale\ncinetique\n"
                                    "cinetique depose " + nom + "\ncinetique\ncontrole CaseUV 1\ncinetique\nenregistre " +
                                    doc + "\nquitte\n");
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    EXPECT_EQ(r.find(": caché"), std::string::npos) << r;
    EXPECT_EQ(r.find(": désactivé"), std::string::npos) << r;
    EXPECT_EQ(r.find("refusé"), std::string::npos) << r;
    EXPECT_EQ(r.find("pas de fenêtre"), std::string::npos) << r;
    EXPECT_EQ(r.find("Calcul impossible"), std::string::npos) << r;
    const std::vector<std::string> l = LignesDebutant(r, "cinetique ");
    ASSERT_EQ(l.size(), 3u) << r;
    EXPECT_EQ(l[0].rfind("cinetique visible | legende ", 0), 0u) << l[0];
    EXPECT_EQ(l[0].find(" | x 117"), std::string::npos) << l[0];
    // Its rows (0 to 500 "nm") all lie below the visible band: hidden until "Afficher UV".
    EXPECT_EQ(l[1], "cinetique visible | legende Absorbance | x 117 | y 0") << r;
    EXPECT_EQ(l[2], "cinetique visible | legende Absorbance | x 117 | y 32") << r;

    const std::string relu = LanceSpec("ouvre " + doc + "\ncinetique\nquitte\n");
    EXPECT_EQ(DerniereLigne(relu, "cinetique ").rfind("cinetique visible | legende Absorbance | x 117 | y ", 0), 0u)
        << relu;
}

} // namespace
