// The real program under Xvfb with its shipped skin, on the simulated Q7 box: the tool windows and
// boxes (the graph tools' value boxes and results, processing windows, 3-D legends, Options, Import,
// Export, a calibration window) are shown one after the other, the screen is taken as the display
// shows it, and every enabled label's text reaches the contrast ratio of 4.5:1 against the pixels
// behind it.
#include "tests/app/contraste.h"
#include "tests/app/programme_scripte.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {
using namespace std::chrono_literals;

struct TEtiquette {
    QRect zone;
    bool actif = true;
    std::string description;
};

// Each "etiquettes" block of the report: the screen taken just before it and its labels.
struct TVue {
    std::string cible, image;
    std::vector<TEtiquette> etiquettes;
};

std::vector<TVue> Vues(const std::string& rapport) {
    std::vector<TVue> r;
    std::istringstream in(rapport);
    std::string image;
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("repere image ", 0) == 0) image = l.substr(13);
        if (l.rfind("etiquettes ", 0) == 0) r.push_back({l.substr(11, l.find(' ', 11) - 11), image, {}});
        if (l.rfind("etiquette ", 0) == 0 && !r.empty()) {
            std::istringstream e(l.substr(10));
            int x = 0, y = 0, w = 0, h = 0, actif = 1;
            e >> x >> y >> w >> h >> actif;
            r.back().etiquettes.push_back({QRect(x, y, w, h), actif != 0, l.substr(10)});
        }
    }
    return r;
}

class ContrasteOutilsPirox : public TProgrammeScripte {
protected:
    // The script's lines that take the screen and list the labels of that window (the main window
    // or the modal one when empty).
    std::string Vue(const std::string& cible) {
        const std::string image = tmp / ("vue" + std::to_string(++vues_) + ".png");
        return "repere image " + image + "\nimage " + image + "\netiquettes " + cible + "\n";
    }
    // Checks every enabled label of every view; returns the number of labels measured.
    int Verifie(const std::string& rapport) {
        int mesurees = 0;
        for (const TVue& v : Vues(rapport)) {
            const QImage image(QString::fromStdString(v.image));
            EXPECT_FALSE(image.isNull()) << v.image;
            if (image.isNull()) continue;
            for (const TEtiquette& e : v.etiquettes) {
                if (!e.actif) continue;
                ++mesurees;
                EXPECT_GE(ContrasteTexte(image, e.zone), 4.5) << v.cible << " | " << e.description;
            }
        }
        return mesurees;
    }
    int vues_ = 0;
};

// The value boxes of a view: its labels whose text starts with a digit or a minus.
int BoitesDeValeur(const TVue& v) {
    int n = 0;
    for (const TEtiquette& e : v.etiquettes) {
        const size_t p = e.description.find(" | ");
        if (p == std::string::npos || p + 3 >= e.description.size()) continue;
        const char c = e.description[p + 3];
        n += (c >= '0' && c <= '9') || c == '-';
    }
    return n;
}

// The graph tools' boxes on a recorded sine (pointer, cross-hair, tangent, method of the tangents),
// processing windows with their results, then Options, Import and Export.
TEST_F(ContrasteOutilsPirox, ToolWindowsAndBoxesReadable) {
    const std::string csv = tmp / "deux.csv";
    std::ofstream(csv, std::ios::binary) << "temps;tension\r\n0;1.5\r\n1;-2\r\n";
    const std::string r = Lance(
        "entrees 0\npoints 1000\nte 1 ms\nacquisition\nrapport\n" + Vue("") +
        "graphe 1 menu P_Pointeur\ngraphe 1 deplace 0.505 0\n" + Vue("") + "graphe 1 menu P_Termine\n" +
        "graphe 1 menu R_Reticule\ngraphe 1 lie EA1\ngraphe 1 deplace 0.505 0\n" + Vue("") +
        "graphe 1 menu R_Termine\n"
        "graphe 1 menu T_Tangente\ngraphe 1 point presse 300 EA1\ngraphe 1 point relache 300 EA1\n" + Vue("") +
        "graphe 1 menu T_Termine\n"
        "graphe 1 menu M_MethodeDesTangente\ngraphe 1 point presse 300 EA1\ngraphe 1 point relache 300 EA1\n" +
        Vue("") + "graphe 1 menu M_Termine\n"
        "fenetre 6\ndepose 6 EA1\ncalcul 6\n" + Vue("fenetre 6") +
        "fenetre 10\ndepose 10 EA1\ncalcul 10\n" + Vue("fenetre 10") +
        "fermefenetres\naction Options1\n" + Vue("") + "fermefenetres\n"
        "reponse texte " + csv + "\naction Import1\n" + Vue("") + "fermefenetres\n"
        "action Export1\n" + Vue("") + "fermefenetres\nquitte\n");
    ASSERT_NE(r.find("courbe 0 1000 EA1"), std::string::npos) << r;
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    EXPECT_EQ(r.find("désactivé"), std::string::npos) << r;
    const std::vector<TVue> v = Vues(r);
    ASSERT_EQ(v.size(), 10u) << r;
    // The pointer's and the cross-hair's value boxes are among the labels measured.
    EXPECT_GE(BoitesDeValeur(v[1]), 2) << r;
    EXPECT_GE(BoitesDeValeur(v[2]), 2) << r;
    EXPECT_GT(Verifie(r), 60) << r;
}

// The spectrogram's 3-D legends, computed on a recorded sine (a display with GLX).
TEST_F(ContrasteOutilsPirox, SpectrogramLegendsReadable) {
    const std::string r = LanceOpenGL("entrees 0\npoints 4000\nte 1 ms\nacquisition\nrapport\n"
                                      "menu Traitements|Calculs spécifiques|FFT 3D\nspectro depose EA1\n"
                                      "spectro calcul\nspectro\n" +
                                      Vue("fenetre 43") + "quitte\n");
    ASSERT_NE(r.find("courbe 0 4000 EA1"), std::string::npos) << r;
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    EXPECT_EQ(r.find("refusé"), std::string::npos) << r;
    const std::vector<TVue> v = Vues(r);
    ASSERT_EQ(v.size(), 1u) << r;
    // The legends drawn on the black map are among the labels measured.
    int legendes = 0;
    for (const TEtiquette& e : v[0].etiquettes)
        for (const char* t : {"| Fréquence", "| Amplitude", "| Temps"}) legendes += e.description.find(t) != std::string::npos;
    EXPECT_GE(legendes, 3) << r;
    EXPECT_GT(Verifie(r), 5) << r;
}

// A smart sensor's calibration window (the conductimeter on the simulated box).
TEST_F(ContrasteOutilsPirox, CalibrationWindowReadable) {
    const std::string r = Lance("active\ncapteur 1 KRZ -1 0.001413\nattends fenetre FicheChoixCptQ7 60\n"
                                "controle RadioGroupKRZ_1 1\nclic bsSkinButton1\n"
                                "attends fenetre FicheEtalonnageKRZ_Q7 60\n" +
                                Vue("FicheEtalonnageKRZ_Q7") + "etalonnage-q7 fermer\nquitte\n",
                                180s);
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    const std::vector<TVue> v = Vues(r);
    ASSERT_EQ(v.size(), 1u) << r;
    EXPECT_GE(Verifie(r), 2) << r;
}

} // namespace
