// The real program on a virtual display of its own: it starts on the simulated box, shows its main
// window with the work plan (the splash screen gone by itself), grabs it into a PNG file at its
// first complete paint and closes as the user would close it.
#include "../chemins_construction.h"
#include "tests/core/demarrage_processus.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <QSet>

#include <sys/stat.h>

namespace {
using namespace std::chrono_literals;

const std::string kPirox = std::string(CheminConstruction()) + "/bin/pirox";

TEST(PlanPirox, FenetrePrincipaleCaptureeSousXvfbPuisFermee) {
    if (!TAffichageVirtuel::Installe())
        GTEST_SKIP() << "Xvfb n'est pas installé : la capture sous affichage virtuel est sautée";
    TAffichageVirtuel affichage("1280x1024x24");
    ASSERT_FALSE(affichage.Display().empty()) << affichage.Sortie();
    TDossierTemporaire tmp;
    ASSERT_FALSE(tmp.Chemin().empty());
    ASSERT_EQ(mkdir((tmp / "run").c_str(), 0700), 0);
    const std::string png = tmp / "capture.png";
    std::map<std::string, std::string> env = {{"QT_QPA_PLATFORM", "xcb"},
                                              {"DISPLAY", affichage.Display()},
                                              {"XDG_RUNTIME_DIR", tmp / "run"},
                                              {"XDG_CONFIG_HOME", tmp / "config"},
                                              {"XDG_DATA_HOME", tmp / "data"},
                                              {"HOME", tmp.Chemin()},
                                              {"PIROX_CAPTURE", png}};
    TProcessusTest pirox(kPirox, {}, env, tmp.Chemin());
    ASSERT_TRUE(pirox.Lance());
    EXPECT_EQ(pirox.Attend(120s), 0) << pirox.Sortie();

    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png))) << pirox.Sortie();
    // Taken at the main window's first complete paint: the splash screen has closed itself by then.
    const QStringList fenetres = image.text("fenetres").split(',');
    EXPECT_TRUE(fenetres.contains("TFicheMainBase")) << image.text("fenetres").toStdString();
    EXPECT_FALSE(fenetres.contains("FicheSplachScreen")) << image.text("fenetres").toStdString();
    EXPECT_FALSE(image.text("peinture").isEmpty());
    EXPECT_GE(image.width(), 400);
    EXPECT_GE(image.height(), 300);
    // Not blank: the menu, the curve list, the tab and the graph window's axes give many colours.
    QSet<QRgb> couleurs;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) couleurs.insert(image.pixel(x, y));
    EXPECT_GT(couleurs.size(), 8) << "capture uniforme";

    // The shown graph's plot area (its place written beside the picture by the program) has the
    // graph's white background and grid, not the black of a surface never drawn.
    const QStringList zone = image.text("graphe").split(',');
    ASSERT_EQ(zone.size(), 4) << "zone du graphe absente de la capture";
    const QRect r(zone[0].toInt(), zone[1].toInt(), zone[2].toInt(), zone[3].toInt());
    ASSERT_GT(r.width(), 50);
    ASSERT_GT(r.height(), 50);
    ASSERT_TRUE(image.rect().contains(r));
    // Probes between the grid's lines mostly; a line may be under a few of them.
    int blancs = 0, noirs = 0, sondes = 0;
    for (int i = 1; i < 12; ++i)
        for (int j = 1; j < 12; ++j) {
            const QColor c = image.pixelColor(r.x() + r.width() * i / 12 + 1, r.y() + r.height() * j / 12 + 1);
            ++sondes;
            if (c == QColor(Qt::white)) ++blancs;
            if (c == QColor(Qt::black)) ++noirs;
        }
    EXPECT_GT(blancs, sondes / 2) << "fond du graphe : " << blancs << " blancs, " << noirs << " noirs sur " << sondes;
    EXPECT_LT(noirs, sondes / 4) << "fond du graphe noir";
}

} // namespace
