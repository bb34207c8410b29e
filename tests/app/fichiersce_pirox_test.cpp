// The real program opens the sibling program's curve file through its script hook: the curves of
// every recording, the last recording's on the graphs its template names, and the markers of the
// last recording shown on them.
#include "tests/app/programme_scripte.h"
#include "tests/core/fichiersce_ecriture.h"

namespace {

class FichiersCEPirox : public TProgrammeScripte {};

TEST_F(FichiersCEPirox, OuvreUnFichierDeCourbes) {
    ecriturece::TFichierCE f;
    f.General("1", "1", "0", "0", "1200;3500/800");
    f.Courbe(0, "U", "V", {{{0, 1}, {1, 2}}, {{0, 1, 2}, {3, 4, 5}}});
    f.Courbe(1, "I", "A", {{{0, 1, 2, 3}, {6, 7, 8, 9}}});
    f.Section("Affichage").Cle("Fenetre_0", "0").Cle("Fenetre_2", "1");
    const std::string kce = tmp / "releve.kce";
    std::ofstream(kce, std::ios::binary) << f.Texte();

    const std::string rapport = Lance("ouvre " + kce +
                                      "\n"
                                      "attends courbes 3 60\n"
                                      "graphe 1\n"
                                      "graphe 2\n"
                                      "rapport\n"
                                      "quitte\n");
    EXPECT_NE(rapport.find("courbes 3\n"), std::string::npos) << rapport;
    EXPECT_EQ(DerniereLigne(rapport, "graphe 1"), "graphe 1 | courbes U{2}:3 | marqueurs Acq2_M1@0.8") << rapport;
    EXPECT_EQ(DerniereLigne(rapport, "graphe 2"), "graphe 2 | courbes I:4 | marqueurs Acq2_M1@0.8") << rapport;
    EXPECT_EQ(rapport.find("message"), std::string::npos) << rapport;
}

} // namespace
