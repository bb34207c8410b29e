// The real program under Xvfb, driven by its test script hook: a video study pointed by hand sends
// its curves to the vectors window; the main window's print to a PDF file then holds the video
// window's picture (the red disc of the clip) and the vectors window's (the trajectory's colour),
// laid out beside the work area, with no graph window and with four, on the graph sheet and in the
// work plan's picture. The pictures are read back with poppler's pdfimages.
#include "tests/app/programme_scripte.h"
#include "tests/video/pointage_scripte.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

namespace {
using namespace std::chrono_literals;

bool Trajet(int i, double& x, double& y) {
    x = 40 + 10 * i;
    y = 60 + (i - 12) * (i - 12) / 3;
    return true;
}

class ImpressionVideoPirox : public TProgrammeScripte {
protected:
    struct TCouleurs {
        int Rouges = 0, Trajectoire = 0, Images = 0;
    };
    // The pixels of the clip's red disc and of the trajectory's colour (123, 92, 47) over the
    // pictures of the PDF file.
    TCouleurs Couleurs(const std::string& pdf) {
        TCouleurs c;
        const std::string dossier = pdf + ".images";
        std::filesystem::create_directory(dossier);
        TProcessusTest p("/usr/bin/pdfimages", {"-png", pdf, dossier + "/i"}, {}, tmp.Chemin());
        EXPECT_EQ(p.Attend(60s), 0) << p.Sortie();
        for (const auto& e : std::filesystem::directory_iterator(dossier)) {
            const QImage i =
                QImage(QString::fromStdString(e.path().string())).convertToFormat(QImage::Format_RGB32);
            ++c.Images;
            auto rouge = [&](int x, int y) {
                const QRgb v = i.pixel(x, y);
                return qRed(v) > 190 && qGreen(v) < 70 && qBlue(v) < 70;
            };
            for (int y = 1; y + 1 < i.height(); ++y)
                for (int x = 1; x + 1 < i.width(); ++x) {
                    // Red inside a filled area: the disc, not the thin acceleration arrows.
                    bool plein = true;
                    for (int dy = -1; dy <= 1 && plein; ++dy)
                        for (int dx = -1; dx <= 1 && plein; ++dx)
                            plein = rouge(x + dx, y + dy);
                    if (plein) ++c.Rouges;
                    const QRgb v = i.pixel(x, y);
                    if (std::abs(qRed(v) - 123) < 25 && std::abs(qGreen(v) - 92) < 25 &&
                        std::abs(qBlue(v) - 47) < 25)
                        ++c.Trajectoire;
                }
        }
        return c;
    }
};

TEST_F(ImpressionVideoPirox, VideoEtVecteursImprimesAvecZeroOuQuatreGraphes) {
    if (access("/usr/bin/pdfimages", X_OK) != 0) GTEST_SKIP() << "pdfimages absent (poppler-utils)";
    const std::string clip = tmp / "disque.avi";
    ASSERT_TRUE(EcritClipDisque(clip, 14, Trajet));
    auto pdf = [&](const std::string& nom) { return tmp / (nom + ".pdf"); };
    std::string script = "imprime " + pdf("avant") + "\n" + ScriptPointageUneImageSurDeux(clip, Trajet);
    // The curves sent to the vectors window (which closes the study), the study shown again on the
    // disc; then no graph window, then four.
    script += "controle bsSkinButtonVecteur\nvecteurs\n"
              "menu Edition|Analyse de séquences vidéos\nvideo image 12\n"
              "ferme Fenêtre n°1\nplan\n"
              "imprime " +
              pdf("zero") + "\nimprime " + pdf("zero-plan") +
              " plan\n"
              "menu Fenêtres|Nouvelle fenêtre\nmenu Fenêtres|Nouvelle fenêtre\n"
              "menu Fenêtres|Nouvelle fenêtre\nmenu Fenêtres|Nouvelle fenêtre\nplan\n"
              "imprime " +
              pdf("quatre") + "\nimprime " + pdf("quatre-plan") +
              " plan\n"
              "quitte\n";
    const std::string r =
        Lance(script, 300s, {{"LANG", "fr_FR.UTF-8"}, {"CUPS_SERVER", tmp / "pas-de-cups"}}, "1280x1024x24");
    EXPECT_EQ(r.find("absent"), std::string::npos) << r;
    EXPECT_NE(r.find("| actif 1 | x Mouvement X | y Mouvement Y | points 25 |"), std::string::npos) << r;
    const auto plans = LignesDebutant(r, "plans ");
    ASSERT_EQ(plans.size(), 2u) << r;
    EXPECT_EQ(plans[0], "plans 0");
    EXPECT_EQ(plans[1], "plans 4");
    EXPECT_EQ(LignesDebutant(r, "imprime 1 feuilles").size(), 5u) << r;

    // Before the study: neither picture.
    const TCouleurs avant = Couleurs(pdf("avant"));
    EXPECT_EQ(avant.Rouges, 0);
    EXPECT_EQ(avant.Trajectoire, 0);
    for (const char* nom : {"zero", "zero-plan", "quatre", "quatre-plan"}) {
        SCOPED_TRACE(nom);
        ASSERT_TRUE(std::filesystem::exists(pdf(nom))) << r;
        const TCouleurs c = Couleurs(pdf(nom));
        // The disc of radius 14 (about 600 pixels), the 13 pointed places drawn as filled circles.
        EXPECT_GT(c.Rouges, 200);
        EXPECT_GT(c.Trajectoire, 50);
    }
    // On the graph sheet each window is a picture of its own, beside the four graphs.
    EXPECT_EQ(Couleurs(pdf("zero")).Images, 2);
    EXPECT_EQ(Couleurs(pdf("quatre")).Images, 6);
}

} // namespace
