// The real program under Xvfb with a window manager and its shipped skin, on the simulated Q7 box: a
// run of input 0 drawn live while the mouse moves over the graph, with no tool, with the cross-hair,
// then with the pointer. After each move, the trace drawn before it is still on the screen; after each
// run, the timing page's labels are as available as before the first.
#include "tests/app/programme_scripte.h"

#include <QImage>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class TraceOutilsPirox : public TProgrammeGere {};

bool Gris(QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); }

// The trace's colour: the most frequent coloured pixel that the run added to the screen.
QRgb CouleurTrace(const QImage& avant, const QImage& pendant) {
    std::map<QRgb, int> n;
    for (int y = 0; y < pendant.height(); ++y)
        for (int x = 0; x < pendant.width(); ++x) {
            const QRgb c = pendant.pixel(x, y) & 0xFFFFFFu;
            if (c != (avant.pixel(x, y) & 0xFFFFFFu) && !Gris(c)) ++n[c];
        }
    QRgb r = 0;
    int m = 0;
    for (const auto& [c, k] : n)
        if (k > m) m = k, r = c;
    return r;
}

// Pixels of that colour in the first picture, and how many of them the second one lost.
std::pair<int, int> Perdus(const QImage& a, const QImage& b, QRgb c) {
    int tous = 0, perdus = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFFu) == c) {
                ++tous;
                perdus += (b.pixel(x, y) & 0xFFFFFFu) != c;
            }
    return {tous, perdus};
}

// Three runs in one program: no tool, the cross-hair, the pointer; during each, four mouse moves over
// the graph with the screen taken before the first and after each.
TEST_F(TraceOutilsPirox, MouseMovesKeepTheLiveTrace) {
    const std::vector<std::string> outils = {"", "R_Reticule", "P_Pointeur"};
    const std::vector<std::pair<double, double>> positions = {{0.6, 1}, {1.2, -2}, {0.3, 3}, {1.5, 0}};
    const std::string depart = tmp / "depart.png";
    const std::string etiquettes = "etiquettes PageControl_Cadencement\n";
    // 30 s runs, looked at from their sixth second: the moves are over long before the end, whose
    // redraw would move the trace, however slow the machine.
    std::string script = "entrees 0\npoints 3000\nte 10 ms\nimage " + depart + "\n" + etiquettes;
    for (size_t o = 0; o < outils.size(); ++o) {
        if (!outils[o].empty()) script += "graphe 1 menu " + outils[o] + "\n";
        script += "acquisition fond\npause 6000\n";
        script += "image " + (tmp / ("r" + std::to_string(o) + "_0.png")) + "\n";
        for (size_t k = 0; k < positions.size(); ++k)
            script += "graphe 1 deplace " + std::to_string(positions[k].first) + " " +
                      std::to_string(positions[k].second) + "\npause 150\nimage " +
                      (tmp / ("r" + std::to_string(o) + "_" + std::to_string(k + 1) + ".png")) + "\n";
        script += "attends fin 120\nrapport\n" + etiquettes;
        if (!outils[o].empty()) script += "graphe 1 menu " + outils[o].substr(0, 2) + "Termine\n";
    }
    script += "quitte\n";
    const std::string r = Lance(script, std::chrono::seconds(600), {}, "1366x768x24");
    EXPECT_EQ(r.find("absent"), std::string::npos) << r;
    EXPECT_EQ(r.find("désactivé"), std::string::npos) << r;
    EXPECT_EQ(LignesDebutant(r, "courbe 0 3000 ").size(), 3u) << r;

    // The labels of the timing page, available (1) or greyed (0), before the runs then after each.
    std::vector<std::map<std::string, int>> pages;
    {
        std::istringstream in(r);
        for (std::string l; std::getline(in, l);) {
            if (l.rfind("etiquettes PageControl_Cadencement ", 0) == 0) pages.emplace_back();
            if (l.rfind("etiquette ", 0) != 0 || pages.empty()) continue;
            std::istringstream e(l.substr(10));
            int x, y, w, h, actif = -1;
            e >> x >> y >> w >> h >> actif;
            pages.back()[l.substr(l.find(" | ") + 3)] = actif;
        }
    }
    ASSERT_EQ(pages.size(), 4u) << r;
    for (const char* nom : {"Points", "Te", "Total"}) {
        int trouve = 0;
        for (const auto& [texte, actif] : pages[0])
            if (texte == nom) {
                ++trouve;
                EXPECT_EQ(actif, 1) << texte;
                for (size_t k = 1; k < pages.size(); ++k) EXPECT_EQ(pages[k].at(texte), 1) << texte << " after run " << k;
            }
        EXPECT_EQ(trouve, 1) << nom << "\n" << r;
    }

    const QImage vide(QString::fromStdString(depart));
    ASSERT_FALSE(vide.isNull());
    for (size_t o = 0; o < outils.size(); ++o) {
        SCOPED_TRACE(outils[o].empty() ? "no tool" : outils[o]);
        std::vector<QImage> vues;
        for (size_t k = 0; k <= positions.size(); ++k) {
            vues.emplace_back(QString::fromStdString(tmp / ("r" + std::to_string(o) + "_" + std::to_string(k) + ".png")));
            ASSERT_FALSE(vues.back().isNull()) << k;
        }
        const QRgb c = CouleurTrace(vide, vues[0]);
        for (size_t k = 1; k < vues.size(); ++k) {
            const auto [tous, perdus] = Perdus(vues[k - 1], vues[k], c);
            // A trace of some length before the move, and all of it after it but what the tool's
            // figure and value boxes cover: up to about 6 % under the cross-hair's lines and boxes on a
            // dense trace, where a wiped trace loses 90 % and more.
            EXPECT_GT(tous, 400) << "move " << k;
            EXPECT_LE(perdus, tous / 5) << "move " << k << ": " << perdus << " of " << tous;
        }
    }
}

} // namespace
