// The real program under Xvfb on its simulated Q7 box, driven by its test script hook: points typed
// out of the card's range at the acquisition panel are refused with the field and its limits named,
// the points and period before them stay, and F9 then records the ±5 V sine of input 1 over them.
#include "tests/app/programme_scripte.h"

namespace {

class PanneauPlagesPirox : public TProgrammeScripte {};

TEST_F(PanneauPlagesPirox, PointsHorsPlageRefusesEtLaMesureSuivanteJuste) {
    const std::string r = Lance("entrees 0\npoints 1000\nte 1 ms\nrapport\npoints 10000000\nrapport\n"
                                "acquisition\nextremes 0\nquitte\n",
                                std::chrono::seconds(180));
    EXPECT_EQ(r.find("délai dépassé"), std::string::npos) << r;
    const std::vector<std::string> messages = LignesDebutant(r, "message ");
    ASSERT_EQ(messages.size(), 1u) << r;
    EXPECT_EQ(messages[0].rfind("message Le champ \"Points\" doit être compris entre 10 et ", 0), 0u) << r;
    // The same timing before and after the refusal.
    const std::vector<std::string> points = LignesDebutant(r, "points "), te = LignesDebutant(r, "te ");
    ASSERT_EQ(points.size(), 2u) << r;
    ASSERT_EQ(te.size(), 2u) << r;
    EXPECT_EQ(points[0], "points 1000") << r;
    EXPECT_EQ(points[1], points[0]) << r;
    EXPECT_EQ(te[0], "te 1 ms") << r;
    EXPECT_EQ(te[1], te[0]) << r;
    EXPECT_EQ(LignesDebutant(r, "cadencement "), (std::vector<std::string>{"cadencement 2", "cadencement 2"})) << r;
    // F9: 1000 points of the whole sine, not a made-up timing.
    std::istringstream extremes(DerniereLigne(r, "extremes 0"));
    std::string mot, idf;
    double mn = NAN, mx = NAN, dernier = NAN;
    int n = 0;
    extremes >> mot >> mot >> idf >> mn >> mx >> dernier >> n;
    EXPECT_EQ(n, 1000) << r;
    EXPECT_LT(mn, -4.5) << r;
    EXPECT_GT(mx, 4.5) << r;
}

} // namespace
