// The real program on the simulated Q7 box without sensors: CPT1 to CPT4 cannot be ticked at the
// start, after a new document nor after a document is opened, and a run records none of them; once a
// sensor is plugged into slot 1, its input can be ticked after opening the same document.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

namespace {
using namespace std::chrono_literals;

class EntreesCapteursDocumentPirox : public TProgrammeScripte {};

TEST_F(EntreesCapteursDocumentPirox, EmplacementsVidesNonCochablesApresOuverture) {
    const std::string doc = tmp / "entrees.pirox";
    const std::string essai = "entrees 0 4 5 6 7\nrapport\n";
    const std::string r =
        Lance("controle BoutonParametrageAcquisition\n" + essai + "entrees 0\nenregistre " + doc +
                  "\n"
                  "menu Fichier|Nouveau\nattends menus 60\n" +
                  essai + "entrees 0\nenregistre " + doc +
                  "\n"
                  "ouvre " +
                  doc + "\n" + essai + "points 100\nte 1 ms\nacquisition\nrapport\nenregistre " + doc +
                  "\n"
                  "active\ncapteur 1 DUMI\nattends fenetre FicheChoixCptQ7 60\nclic bsSkinButton1\n"
                  "detection attends 60 Sonomètre\nenregistre " +
                  doc +
                  "\n"
                  "ouvre " +
                  doc + "\nentrees 0 4\nrapport\nquitte\n",
              180s);
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    EXPECT_EQ(r.find("délai dépassé"), std::string::npos) << r;
    EXPECT_EQ(LignesDebutant(r, "entrees"),
              (std::vector<std::string>{"entrees 0", "entrees 0", "entrees 0", "entrees 0", "entrees 0 4"}))
        << r;
    // The run recorded EA1 alone.
    const auto courbes = LignesDebutant(r, "courbes ");
    ASSERT_GE(courbes.size(), 4u) << r;
    EXPECT_EQ(courbes[3], "courbes 1") << r;
    EXPECT_EQ(r.find("CPT1"), std::string::npos) << r;
}

} // namespace
