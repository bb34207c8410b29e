// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: after a recording
// of input 0, graph 1 takes a tangent at the middle of the curve (its constants accepted), an arrow and a
// comment that shows a constant; the curve is renamed in its properties window; all of it is saved and
// comes back when the document is reopened.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class AnnotationsPirox : public TProgrammeScripte {};

TEST_F(AnnotationsPirox, TangenteFlecheCommentaireEtRelecture) {
    const std::string doc = tmp / "annotations.pirox";
    const std::string avant = Lance(
        "entrees 0\npoints 1000\nte 1 ms\nacquisition\nrapport\n"
        "graphe 1 menu T_Tangente\ngraphe 1 point deplace 500 EA1\nreponse oui\n"
        "graphe 1 point presse 500 EA1\ngraphe 1 point relache 500 EA1\ngraphe 1 menu T_Termine\n"
        "constante a_1\nconstante b_1\n"
        "graphe 1 menu F_Fleche\ngraphe 1 presse 0.2 2\ngraphe 1 deplace 0.3 3\ngraphe 1 deplace 0.4 4\n"
        "graphe 1 relache 0.4 4\ngraphe 1 menu F_Terminer\n"
        "graphe 1 menu Cr_Commentaire\ncontrole Memo Pente #A_1#\ncontrole BoutonOK\n"
        "controle BoutonListeCourbes\nliste double-clic courbe EA1\ncontrole EditNomY Signal\ncontrole BoutonOK\n"
        "graphe 1 annotations\nrapport\nenregistre " + doc + "\nquitte\n");
    for (const char* refus : {"absent", ": caché", ": désactivé", ": inconnu"})
        EXPECT_EQ(avant.find(refus), std::string::npos) << avant;
    ASSERT_NE(avant.find("courbe 0 1000 EA1\n"), std::string::npos) << avant;
    EXPECT_NE(avant.find("courbe 0 1000 Signal\n"), std::string::npos) << avant;
    // The constants' question, answered yes.
    EXPECT_NE(avant.find("message La tangente a pour équation y = ax+b :"), std::string::npos) << avant;
    const std::string a = DerniereLigne(avant, "constante a_1 "), b = DerniereLigne(avant, "constante b_1 ");
    ASSERT_FALSE(a.empty()) << avant;
    ASSERT_FALSE(b.empty()) << avant;
    const double pente = std::strtod(a.c_str() + 14, nullptr), origine = std::strtod(b.c_str() + 14, nullptr);
    // A 5 V, 50 Hz sine: a slope of 2 pi 50 5 V/s at most.
    EXPECT_LT(std::abs(pente), 1600) << a;
    EXPECT_TRUE(std::isfinite(origine)) << b;

    const std::string courbes = DerniereLigne(avant, "graphe 1 courbes");
    EXPECT_NE(courbes.find(" | Signal"), std::string::npos) << courbes;
    EXPECT_NE(courbes.find(" | Tangente de "), std::string::npos) << courbes;
    const std::string fleche = DerniereLigne(avant, "graphe 1 fleche ");
    ASSERT_FALSE(fleche.empty()) << avant;
    double x1, y1, x2, y2;
    ASSERT_EQ(std::sscanf(fleche.c_str(), "graphe 1 fleche %lf %lf %lf %lf", &x1, &y1, &x2, &y2), 4) << fleche;
    EXPECT_NEAR(x1, 0.2, 0.005);
    EXPECT_NEAR(y1, 2, 0.1);
    EXPECT_NEAR(x2, 0.4, 0.005);
    EXPECT_NEAR(y2, 4, 0.1);
    const std::string commentaire = DerniereLigne(avant, "graphe 1 commentaire ");
    ASSERT_EQ(commentaire.rfind("graphe 1 commentaire Pente ", 0), 0u) << avant;
    EXPECT_EQ(commentaire.find('#'), std::string::npos) << commentaire;

    const std::string apres = Lance("ouvre " + doc + "\ngraphe 1 annotations\nconstante a_1\nconstante b_1\nrapport\nquitte\n");
    EXPECT_EQ(apres.find("absent"), std::string::npos) << apres;
    EXPECT_EQ(DerniereLigne(apres, "graphe 1 courbes"), courbes) << apres;
    EXPECT_EQ(DerniereLigne(apres, "graphe 1 fleche "), fleche) << apres;
    EXPECT_EQ(DerniereLigne(apres, "graphe 1 commentaire "), commentaire) << apres;
    EXPECT_EQ(DerniereLigne(apres, "constante a_1 "), a) << apres;
    EXPECT_EQ(DerniereLigne(apres, "constante b_1 "), b) << apres;
}

} // namespace
