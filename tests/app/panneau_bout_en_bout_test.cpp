// The real program under Xvfb with no box plugged: it finds the simulated Q7 box, two inputs and
// 1000 points at 1 ms are set on the panel, the acquisition fills both curves in the graph and the
// document; the document is saved, the program closed, started again, and the same curves and panel
// settings come back. The panel is driven by the program's test script hook.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {
using namespace std::chrono_literals;

class PanneauBoutEnBout : public TProgrammeScripte {};

TEST_F(PanneauBoutEnBout, AcquisitionEnregistreeRelueIdentique) {
    const std::string doc = tmp / "mesure.pirox";
    const std::string avant = Lance("entrees 0 1\npoints 1000\nte 1 ms\nacquisition\nrapport\nenregistre " + doc +
                                    "\nquitte\n");
    EXPECT_NE(avant.find("entrees 0 1\n"), std::string::npos) << avant;
    EXPECT_NE(avant.find("points 1000\n"), std::string::npos) << avant;
    EXPECT_NE(avant.find("te 1 ms\n"), std::string::npos) << avant;
    EXPECT_NE(avant.find("cadencement 2\n"), std::string::npos) << avant;
    EXPECT_NE(avant.find("courbe 0 1000 "), std::string::npos) << avant;
    EXPECT_NE(avant.find("courbe 1 1000 "), std::string::npos) << avant;
    // Both curves are shown in the graph.
    const size_t a = avant.find("affichages ");
    ASSERT_NE(a, std::string::npos) << avant;
    EXPECT_GE(std::stoi(avant.substr(a + 11)), 2) << avant;
    EXPECT_EQ(avant.find("message Impossible"), std::string::npos) << avant;
    // The curve list shows both curves (and again after the open below: the reports are equal).
    EXPECT_NE(avant.find("liste 2\n"), std::string::npos) << avant;

    const std::string apres = Lance("ouvre " + doc + "\nrapport\nquitte\n");
    // The message lines (the save confirmation) belong to one run only.
    auto sans = [](const std::string& t) {
        std::istringstream in(t);
        std::string r;
        for (std::string l; std::getline(in, l);)
            if (l.rfind("message ", 0) != 0) r += l + "\n";
        return r;
    };
    EXPECT_EQ(sans(apres), sans(avant)) << apres;
}

} // namespace
