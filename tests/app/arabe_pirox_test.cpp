// The real program under Xvfb with its shipped skin, started in Arabic on the simulated Q7 box: the
// cross-hair's value box shows a negative value with its minus at the left of the digits (read on the
// screen's pixels), the menu titles carry no mnemonic inside a word, and the icon bar runs from the
// right.
#include "tests/app/programme_scripte.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class ArabePirox : public TProgrammeScripte {};

TEST_F(ArabePirox, MinusLeftNoMnemonicsIconBarMirrored) {
    fs::create_directories(tmp / "config/pirox");
    std::ofstream(tmp / "config/pirox/pirox.lng") << "[Enregistrement]\r\nValeur=1025\r\n";
    const std::string image = tmp / "ecran.png";
    // The free cross-hair at an ordinate of -3.
    const std::string r = Lance("entrees 0\npoints 1000\nte 1 ms\nacquisition\nrapport\n"
                                "graphe 1 menu R_Reticule\ngraphe 1 deplace 0.3 -3\nimage " +
                                    image + "\netiquettes\nicones\ngeometrie TB_Nouveau\ngeometrie TB_Aide\nquitte\n",
                                300s, {{"LANG", "fr_FR.UTF-8"}});
    ASSERT_NE(r.find("courbe 0 1000 "), std::string::npos) << r;
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    const QImage ecran(QString::fromStdString(image));
    ASSERT_FALSE(ecran.isNull()) << r;

    int negatifs = 0, titres = 0;
    for (const std::string& l : LignesDebutant(r, "etiquette ")) {
        std::istringstream in(l.substr(10));
        int x = 0, y = 0, w = 0, h = 0;
        in >> x >> y >> w >> h;
        const std::string texte = l.substr(l.find(" | ") + 3);
        if (l.find(" QMenuBar ") != std::string::npos) {
            ++titres;
            std::string sans = texte;
            for (size_t p; (p = sans.find("&&")) != std::string::npos;) sans.erase(p, 2);
            EXPECT_EQ(sans.find('&'), std::string::npos) << l;
        } else if (texte.rfind("-", 0) == 0) {
            ++negatifs;
            // The text's first columns of ink are a thin bar: the minus, drawn before the digits.
            const QRect zone(x, y, w, h);
            auto encre = [&](int cx, int cy) { return qGray(ecran.pixel(cx, cy)) < 110; };
            int gauche = -1;
            for (int cx = zone.left(); cx <= zone.right() && gauche < 0; ++cx)
                for (int cy = zone.top(); cy <= zone.bottom(); ++cy)
                    if (encre(cx, cy)) gauche = cx;
            ASSERT_GE(gauche, 0) << l;
            int haut = zone.bottom(), bas = zone.top();
            for (int cx = gauche; cx < gauche + 3; ++cx)
                for (int cy = zone.top(); cy <= zone.bottom(); ++cy)
                    if (encre(cx, cy)) {
                        haut = std::min(haut, cy);
                        bas = std::max(bas, cy);
                    }
            EXPECT_LE(bas - haut + 1, 2) << l << ": the first ink is " << bas - haut + 1 << " pixels high";
        }
    }
    EXPECT_GE(negatifs, 1) << r;
    EXPECT_GE(titres, 5) << r;

    // The icon bar in reading order from the right: "Nouveau" first, at the right of "Aide".
    const std::string icones = DerniereLigne(r, "icones ");
    ASSERT_FALSE(icones.empty()) << r;
    EXPECT_EQ(icones.substr(icones.size() - 10), "TB_Nouveau") << icones;
    const double nouveau = std::strtod(DerniereLigne(r, "geometrie TB_Nouveau ").c_str() + 21, nullptr);
    const double aide = std::strtod(DerniereLigne(r, "geometrie TB_Aide ").c_str() + 18, nullptr);
    EXPECT_GT(nouveau, aide) << r;
}

} // namespace
