// The real program under Xvfb with a window manager and its shipped skin, on the simulated Q7 box:
// three displays fed by runs of inputs 0 to 2 (a sine crossing zero, a square, a ramp): a run that
// ends by itself, then a long one read as its displays reach chosen values and stopped. During each
// run and after it, every display shows its figures with their decimal point and one unit (the
// input's, not a prefix per value), its text changes as the run goes on, and its label is drawn as
// before the run, not greyed.
#include "tests/app/programme_scripte.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

class AfficheursAcquisitionPirox : public TProgrammeGere {};

// What the long run waits for each display to show: "display min max" (EA1 a 5 V sine at 50 Hz, EA3 a
// ramp from -5 to 5 V each second).
const char* const kAttentes[] = {"1 0.005 0.995", "1 -10 -0.005", "1 1 10", "3 -4 -2", "3 -0.9 0.9", "3 2 4"};

// One reading of a display: "afficheur n <GUID> <value> | <figures> | <text>".
struct TLecture {
    int Numero = 0;
    double Valeur = 0;
    std::string Chiffres, Texte;
    bool Pendant = false; // taken while the run went on
};

// The labels' places on the screen ("etiquette x y w h ... | text") after each "etiquettes" line.
std::vector<std::map<std::string, QRect>> Etiquettes(const std::string& r) {
    std::vector<std::map<std::string, QRect>> vues;
    std::istringstream in(r);
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("etiquettes ", 0) == 0) vues.emplace_back();
        if (l.rfind("etiquette ", 0) != 0 || vues.empty()) continue;
        std::istringstream e(l.substr(10));
        int x, y, w, h;
        e >> x >> y >> w >> h;
        vues.back()[l.substr(l.find(" | ") + 3)] = QRect(x, y, w, h);
    }
    return vues;
}

// Pixels of the rectangle that differ between two pictures.
int Differences(const QImage& a, const QImage& b, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (a.pixel(x, y) & 0xFFFFFFu) != (b.pixel(x, y) & 0xFFFFFFu);
    return n;
}

// The colour most often seen in the rectangle but the black background.
QRgb CouleurTexte(const QImage& image, const QRect& r) {
    std::map<QRgb, int> n;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (const QRgb c = image.pixel(x, y) & 0xFFFFFFu; c != 0) ++n[c];
    QRgb m = 0;
    int k = 0;
    for (const auto& [c, f] : n)
        if (f > k) k = f, m = c;
    return m;
}

TEST_F(AfficheursAcquisitionPirox, FiguresUnitAndLabelDuringAndAfterRuns) {
    // Three inputs at 3 ms: the box sends each point as it comes. A run that ends by itself, then a
    // long one read at the values looked for and stopped by Echap.
    std::string script =
        "entrees 0 1 2\npoints 200\nte 3 ms\nacquisition\nmenu Fenêtres|Afficheurs\n"
        "controle BoutonDisposition 1\ncontrole Bouton4\ncontrole BoutonListeCourbes\n"
        "afficheur 1 EA1\nafficheur 2 EA2\nafficheur 3 EA3\ncontrole BoutonParametrageAcquisition\n"
        "statut\nafficheurs texte\netiquettes FicheAfficheur\nimage " +
        (tmp / "avant.png") + "\n";
    const std::string lecture = "statut\nafficheurs texte\n";
    auto vue = [&](const std::string& nom) {
        return "etiquettes FicheAfficheur\nimage " + (tmp / (nom + ".png")) + "\n";
    };
    // The short run, read a few times as it goes and once it has ended by itself.
    script += "points 1000\nte 3 ms\nrapport\nacquisition fond\n";
    for (int k = 0; k < 6; ++k) {
        script += "pause 200\n" + lecture;
        if (k == 2) script += vue("pendant0");
    }
    script += "attends fin 120\n" + lecture + vue("apres0");
    // The long run (30 s), read each time a display shows what is looked for (the sine under 1 V,
    // negative, over 1 V; the ramp at three levels), then stopped by Echap.
    script += "points 10000\nte 3 ms\nrapport\nacquisition fond\n";
    for (size_t k = 0; k < std::size(kAttentes); ++k) {
        script += std::string("statut\nafficheurs attends ") + kAttentes[k] + " 60\n";
        if (k == 2) script += vue("pendant1");
    }
    script += "touche Echap\nattends fin 120\n" + lecture + vue("apres1");
    script += "rapport\nquitte\n";
    const std::string r = Lance(script, std::chrono::seconds(600));
    EXPECT_EQ(r.find("refusé"), std::string::npos) << r;
    EXPECT_EQ(r.find("délai dépassé"), std::string::npos) << r;
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    // The run that ended by itself recorded its 1000 points.
    const std::vector<std::string> courbes = LignesDebutant(r, "courbe 0 ");
    ASSERT_EQ(courbes.size(), 3u) << r;
    EXPECT_EQ(courbes[1], "courbe 0 1000 EA1") << r;

    // The readings, by run (0 before the runs, then 1 and 2: from the report before the run to the
    // next one), each marked taken during its run or not.
    std::vector<std::vector<TLecture>> lectures(1);
    {
        std::istringstream in(r);
        bool pendant = false;
        for (std::string l; std::getline(in, l);) {
            if (l.rfind("statut", 0) == 0) pendant = l.find("Acquisition en cours") != std::string::npos;
            if (l.rfind("cadencement ", 0) == 0) lectures.emplace_back();
            if (l.rfind("afficheur ", 0) != 0) continue;
            TLecture m;
            std::istringstream e(l.substr(10));
            std::string idf;
            e >> m.Numero >> idf >> m.Valeur;
            const size_t a = l.find(" | "), b = l.find(" | ", a + 3);
            ASSERT_NE(b, std::string::npos) << l;
            m.Chiffres = l.substr(a + 3, b - a - 3);
            m.Texte = l.substr(b + 3);
            m.Pendant = pendant;
            lectures.back().push_back(m);
        }
    }
    ASSERT_EQ(lectures.size(), 4u) << r;
    lectures.pop_back();
    // Figures with their point and two decimals, and the input's name in V, every time.
    const std::regex forme("_*-?[0-9]+\\.[0-9][0-9]");
    std::map<int, std::string> textes;
    for (const TLecture& m : lectures[0])
        textes[m.Numero] = m.Texte;
    ASSERT_EQ(textes.size(), 3u) << r;
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(textes[n], "EA" + std::to_string(n) + " en V") << r;
    std::vector<size_t> pendant(3, 0);
    for (size_t c = 0; c < lectures.size(); ++c)
        for (const TLecture& m : lectures[c]) {
            EXPECT_TRUE(std::regex_match(m.Chiffres, forme)) << "run " << c << ": " << m.Chiffres;
            EXPECT_EQ(m.Texte, textes[m.Numero]) << "run " << c << " display " << m.Numero;
            pendant[c] += m.Pendant;
        }
    // The long run, read before Echap: the sine crosses zero, sine and ramp change as it goes on, and
    // values below 1 V (where a prefix per value says mV) show in V with their decimals.
    EXPECT_EQ(pendant[2], 3 * std::size(kAttentes)) << r;
    int negatifs = 0, positifs = 0, sousUn = 0;
    for (int n : {1, 3}) {
        std::set<std::string> vus;
        for (const TLecture& m : lectures[2]) {
            if (m.Numero != n || !m.Pendant) continue;
            vus.insert(m.Chiffres);
            if (n == 1) (m.Valeur < 0 ? negatifs : positifs) += 1;
            if (std::fabs(m.Valeur) > 0.005 && std::fabs(m.Valeur) < 1) {
                ++sousUn;
                // The value in V, not in mV.
                EXPECT_NEAR(std::stod(m.Chiffres.substr(m.Chiffres.find_first_not_of('_'))), m.Valeur, 0.0051)
                    << m.Chiffres;
            }
        }
        EXPECT_GE(vus.size(), 3u) << "display " << n << "\n" << r;
    }
    EXPECT_GT(negatifs, 0) << r;
    EXPECT_GT(positifs, 0) << r;
    EXPECT_GT(sousUn, 0) << r;

    // The labels: the same pixels during and after each run as before, in a colour of their own.
    const std::vector<std::map<std::string, QRect>> places = Etiquettes(r);
    ASSERT_EQ(places.size(), 5u) << r;
    const QImage avant(QString::fromStdString(tmp / "avant.png"));
    ASSERT_FALSE(avant.isNull());
    const std::vector<std::string> vues = {"pendant0", "apres0", "pendant1", "apres1"};
    for (int n = 1; n <= 3; ++n) {
        const std::string texte = textes[n];
        ASSERT_EQ(places[0].count(texte), 1u) << texte << "\n" << r;
        const QRect zone = places[0].at(texte);
        const QRgb couleur = CouleurTexte(avant, zone);
        EXPECT_NE(couleur, 0u) << texte;
        EXPECT_NE(couleur, 0x8C8A7Eu) << texte; // the skin's grey of disabled texts
        for (size_t v = 0; v < vues.size(); ++v) {
            SCOPED_TRACE(vues[v] + " " + texte);
            ASSERT_EQ(places[v + 1].count(texte), 1u) << r;
            EXPECT_EQ(places[v + 1].at(texte), zone);
            const QImage image(QString::fromStdString(tmp / (vues[v] + ".png")));
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(Differences(avant, image, zone), 0);
        }
    }
}

} // namespace
