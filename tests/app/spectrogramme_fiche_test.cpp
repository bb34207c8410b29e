// The spectrogram window on the real libraries with generated signals: the window sizes offered per
// source length, the count and abscissas of the windows, the share of frequencies kept, the validity
// level, a two-tone signal's maxima, the invitation for too short a source, the 2D / 3D switch, and the
// registry's reading back.
#include "app/graph/imageflicker.h"
#include "app/graph3d/graph3d.h"
#include "app/main/crochetsqt.h"
#include "app/processing/fichespectrogramme.h"
#include "core/base/xml/fichierblocs.h"
#include "tests/app/graph3d_environnement.h"
#include "tests/core/demarrage_processus.h"

#include <QApplication>
#include <QKeyEvent>

#include <cmath>
#include <filesystem>
#include <numbers>

#include <unistd.h>

namespace {

using std::numbers::pi;

class FicheSpectrogrammeTest : public Environnement3D {
protected:
    // n points at 1 ms of a sine of frequency f (Hz), or of a function of the index.
    ComPtr<ICourbe2D> Signal(int n, const std::function<double(int)>& y, const std::string& nom = "U") {
        std::vector<double> x, v;
        for (int i = 0; i < n; ++i) {
            x.push_back(i * 1e-3);
            v.push_back(y(i));
        }
        return Courbe(nom, x, v, IDFUniteAmplitude3D, IDFUniteTemps3D);
    }
    TFicheSpectrogramme* Fenetre() {
        auto* f = Fiche<TFicheSpectrogramme>();
        f->show();
        QApplication::processEvents();
        return f;
    }
    static ComPtr<ICourbe3D> Resultat(TFicheSpectrogramme* f) { return f->Courbe3DSource(); }
    static std::pair<int32_t, int32_t> Tailles(const ComPtr<ICourbe3D>& c) {
        int32_t nx = 0, ny = 0;
        OleCheck(c->Get_NbX(&nx));
        OleCheck(c->Get_NbY(&ny));
        return {nx, ny};
    }
    static double Z(const ComPtr<ICourbe3D>& c, int i, int j) {
        double v = NAN;
        OleCheck(c->Get_ValeurZ(i, j, &v));
        return v;
    }
    static std::vector<std::string> Elements(QComboBox* b) {
        std::vector<std::string> r;
        for (int i = 0; i < b->count(); ++i)
            r.push_back(b->itemText(i).toStdString());
        return r;
    }
};

// The sizes below n div 4 from 16, the middle one selected; the six result ranges, the first selected.
TEST_F(FicheSpectrogrammeTest, TaillesOffertesSelonLaSource) {
    struct Cas {
        int n;
        std::vector<std::string> tailles;
        int choisie;
    } cas[] = {{65, {}, -1},
               {68, {"16"}, 0},
               {200, {"16", "32"}, 1},
               {1000, {"16", "32", "64", "128"}, 2},
               {4100, {"16", "32", "64", "128", "256", "512", "1024"}, 3},
               {30, {}, -1}};
    TFicheSpectrogramme* f = Fenetre();
    for (const Cas& c : cas) {
        const auto s = Signal(
            c.n, [](int i) { return std::sin(i * 0.1); }, "S" + std::to_string(c.n));
        f->DeposeSurVue(Info(s));
        EXPECT_EQ(Elements(f->bsSkinComboBoxFenetre), c.tailles) << c.n;
        EXPECT_EQ(f->bsSkinComboBoxFenetre->currentIndex(), c.choisie) << c.n;
        EXPECT_EQ(Elements(f->bsSkinComboBoxResultatSur),
                  (std::vector<std::string>{"0 à Fe/2", "0 à Fe/4", "0 à Fe/8", "0 à Fe/16", "0 à Fe/32",
                                            "0 à Fe/64"}));
        EXPECT_EQ(f->bsSkinComboBoxResultatSur->currentIndex(), 0);
    }
    // The 30-point source: N = 8 with a hop of 1, (30 - 8) windows of 4 frequencies.
    EXPECT_EQ(f->TailleFenetre(), 8);
    EXPECT_EQ(Tailles(Resultat(f)), std::make_pair(22, 4)) << "dernière source";
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
}

// ceil((n - N) / hop) windows at the source's abscissas i x hop: 1000 points with N = 64 give 117,
// the last at 928; 1001 give 118; exactly N none (an empty curve and the invitation).
TEST_F(FicheSpectrogrammeTest, NombreEtAbscissesDesFenetres) {
    TFicheSpectrogramme* f = Fenetre();
    struct Cas {
        int n, fenetres;
        double derniere;
    } cas[] = {{1000, 117, 0.928}, {1001, 118, 0.936}};
    for (const Cas& c : cas) {
        const auto s = Signal(
            c.n, [](int i) { return std::sin(2 * pi * 125 * i * 1e-3); }, "S" + std::to_string(c.n));
        f->DeposeSurVue(Info(s));
        ASSERT_EQ(f->TailleFenetre(), 64);
        const auto r = Resultat(f);
        ASSERT_TRUE(r);
        EXPECT_EQ(Tailles(r), std::make_pair(c.fenetres, 32));
        double x = NAN;
        OleCheck(r->Get_ValeurX(1, &x));
        EXPECT_NEAR(x, 0.008, 1e-12);
        OleCheck(r->Get_ValeurX(c.fenetres - 1, &x));
        EXPECT_NEAR(x, c.derniere, 1e-12);
        // Frequencies from 0 by Fe / N; a 125 Hz sine peaks on line 8 of every window.
        double y = NAN;
        OleCheck(r->Get_ValeurY(8, &y));
        EXPECT_NEAR(y, 125, 1e-9);
        for (int i : {0, c.fenetres / 2, c.fenetres - 1}) {
            int meilleur = 0;
            for (int j = 1; j < 32; ++j)
                if (Z(r, i, j) > Z(r, i, meilleur)) meilleur = j;
            EXPECT_EQ(meilleur, 8) << i;
        }
        EXPECT_TRUE(f->fTraceur_C3D->AvecDonnees());
    }
    // "0 à Fe/4": half the frequencies.
    f->bsSkinComboBoxResultatSur->setCurrentIndex(1);
    f->bsSkinSpeedButtonCalcul->click();
    EXPECT_EQ(Tailles(Resultat(f)), std::make_pair(118, 16));
    // Exactly N points: no window.
    const auto court = Signal(
        64, [](int i) { return std::sin(i * 0.3); }, "Court");
    f->DeposeSurVue(Info(court));
    EXPECT_EQ(f->bsSkinComboBoxFenetre->count(), 0);
    // No size offered counts as 8: 56 windows.
    EXPECT_EQ(Tailles(Resultat(f)).first, 56);
    f->bsSkinComboBoxFenetre->addItem("64");
    f->bsSkinComboBoxFenetre->setCurrentIndex(0);
    f->bsSkinSpeedButtonCalcul->click();
    EXPECT_EQ(Tailles(Resultat(f)).first, 0);
    EXPECT_FALSE(f->fTraceur_C3D->AvecDonnees());
    const QImage carte = f->ImageFlickerSpectrogramme->ImageEcran();
    int blancs = 0;
    for (int y = 0; y < carte.height(); ++y)
        for (int x = 0; x < carte.width(); ++x)
            blancs += Pixel(carte, x, y) == 0xFFFFFF;
    EXPECT_GT(blancs, 50);
    // An unreadable size counts as 8.
    f->bsSkinComboBoxFenetre->setItemText(0, "abc");
    EXPECT_EQ(f->TailleFenetre(), 8);
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
}

// Validity level 1: in each window the lines below 1 % of its largest line are 0; a two-tone signal
// has its maximum on the first tone's line, then on the second's.
TEST_F(FicheSpectrogrammeTest, NiveauDeValiditeEtDeuxTons) {
    // 4096 points at 1 ms, N = 256: lines every 1000 / 256 Hz; line 50 then line 100 from 2.048 s on.
    constexpr double df = 1000.0 / 256;
    const auto s = Signal(4096, [&](int i) {
        const double t = i * 1e-3;
        return i < 2048 ? std::sin(2 * pi * 50 * df * t) : 0.5 * std::sin(2 * pi * 100 * df * t);
    });
    TFicheSpectrogramme* f = Fenetre();
    f->DeposeSurVue(Info(s));
    ASSERT_EQ(f->TailleFenetre(), 128);
    f->bsSkinComboBoxFenetre->setCurrentText("256");
    f->bsSkinSpeedButtonCalcul->click();
    const auto r = Resultat(f);
    const auto [w, m] = Tailles(r);
    ASSERT_EQ(w, (4096 - 256) / 32);
    ASSERT_EQ(m, 128);
    int zeros = 0;
    for (int i = 0; i < w; ++i) {
        double plusGrand = 0;
        int meilleur = 0;
        for (int j = 0; j < m; ++j)
            if (Z(r, i, j) > plusGrand) {
                plusGrand = Z(r, i, j);
                meilleur = j;
            }
        for (int j = 0; j < m; ++j) {
            const double z = Z(r, i, j);
            ASSERT_TRUE(z == 0 || z >= plusGrand / 100 - 1e-12) << i << " " << j << " " << z;
            zeros += z == 0;
        }
        double x = NAN;
        OleCheck(r->Get_ValeurX(i, &x));
        if (x + 0.256 <= 2.048) {
            EXPECT_EQ(meilleur, 50) << i;
        }
        if (x >= 2.048) {
            EXPECT_EQ(meilleur, 100) << i;
        }
    }
    EXPECT_GT(zeros, w * m / 2);
}

// Escape during the computation stops it: the spectra of the windows done so far stay, with their
// frequencies; a tap of the key before the computation does not stop it.
TEST_F(FicheSpectrogrammeTest, EchapArreteLeCalcul) {
    TFicheSpectrogramme* f = Fenetre();
    const auto s = Signal(1000, [](int i) { return std::sin(2 * pi * 125 * i * 1e-3); });
    InstalleCrochetsQt();
    struct TRetrait {
        ~TRetrait() { RetireCrochetsQt(); }
    } retrait;
    // Posted to the window: served during the computation, where it must not close the window. Sent
    // to an object of its own: seen by the program at once.
    auto echap = [f](bool poste) {
        QObject ailleurs;
        for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
            if (poste)
                QCoreApplication::postEvent(f, new QKeyEvent(t, Qt::Key_Escape, Qt::NoModifier));
            else {
                QKeyEvent k(t, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(&ailleurs, &k);
            }
        }
    };
    // Seen before the computation starts: forgotten.
    echap(false);
    f->DeposeSurVue(Info(s));
    EXPECT_EQ(Tailles(Resultat(f)), std::make_pair(117, 32));
    // Seen at the computation's first look at the events: one window done.
    echap(true);
    f->bsSkinSpeedButtonCalcul->click();
    const auto r = Resultat(f);
    EXPECT_EQ(Tailles(r), std::make_pair(1, 32));
    double x = NAN, y = NAN;
    OleCheck(r->Get_ValeurX(0, &x));
    EXPECT_EQ(x, 0);
    OleCheck(r->Get_ValeurY(8, &y));
    EXPECT_NEAR(y, 125, 1e-9);
    int meilleur = 0;
    for (int j = 1; j < 32; ++j)
        if (Z(r, 0, j) > Z(r, 0, meilleur)) meilleur = j;
    EXPECT_EQ(meilleur, 8);
    EXPECT_TRUE(f->bsSkinGauge->isHidden());
    EXPECT_TRUE(f->isVisible());
    // The next computation runs whole again.
    f->bsSkinSpeedButtonCalcul->click();
    EXPECT_EQ(Tailles(Resultat(f)), std::make_pair(117, 32));
    EXPECT_TRUE(Messages.empty()) << Messages.front().Texte;
}

// "2D / 3D" shows the surface and hides the X legend; twice brings the map and the legend back;
// "Rotation" is offered only with the surface and turns it.
TEST_F(FicheSpectrogrammeTest, Bascule2D3DEtRotation) {
    TFicheSpectrogramme* f = Fenetre();
    const auto s = Signal(1000, [](int i) { return std::sin(i * 0.2); });
    f->DeposeSurVue(Info(s));
    EXPECT_TRUE(f->Graph3D->isHidden());
    EXPECT_FALSE(f->LabelLegendeX->isHidden());
    EXPECT_TRUE(f->CheckBoxRotation->isHidden());
    f->bsSkinSpeedButton2D3D->click();
    EXPECT_FALSE(f->Graph3D->isHidden());
    EXPECT_TRUE(f->LabelLegendeX->isHidden());
    EXPECT_FALSE(f->CheckBoxRotation->isHidden());
    EXPECT_EQ(f->Graph3D->NbX(), 117);
    // Either the surface or, without OpenGL here, the text saying so.
    EXPECT_TRUE(f->Graph3D->Vue() || (f->Graph3D->Message() && !f->Graph3D->Message()->text().isEmpty()));
    f->CheckBoxRotation->setChecked(true);
    EXPECT_TRUE(f->Timer->isActive());
    const double phi = f->Graph3D->Azimut();
    QMetaObject::invokeMethod(f->Timer, "timeout");
    EXPECT_NEAR(f->Graph3D->Azimut() - phi, 0.03, 1e-5);
    f->CheckBoxRotation->setChecked(false);
    // A double click on the surface starts and stops the rotation too.
    Souris(f->Graph3D, QEvent::MouseButtonDblClick, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(f->CheckBoxRotation->isChecked());
    EXPECT_TRUE(f->Timer->isActive());
    Souris(f->Graph3D, QEvent::MouseButtonDblClick, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(f->Timer->isActive());
    f->bsSkinSpeedButton2D3D->click();
    EXPECT_TRUE(f->Graph3D->isHidden());
    EXPECT_FALSE(f->LabelLegendeX->isHidden());
    EXPECT_TRUE(f->CheckBoxRotation->isHidden());
    EXPECT_EQ(f->LabelLegendeX->text().toStdString(), "Temps");
    EXPECT_EQ(f->LabelTitre->text().toStdString(), "Spectrogramme / FFT 3D");
}

// The registry's block: read back into a new window, the lists are offered again and the spectra
// kept with the source are shown.
TEST_F(FicheSpectrogrammeTest, RelectureDuBloc) {
    TFicheSpectrogramme* f = Fenetre();
    const auto s = Signal(1000, [](int i) { return std::sin(2 * pi * 125 * i * 1e-3); });
    f->DeposeSurVue(Info(s));
    TDossierTemporaire dossier;
    const std::string fichier = dossier / "spectro.pxd";
    f->Ecrire(fichier, "BLOC-Spectrogramme", true);
    std::string texte;
    uint64_t taille = 0;
    bool bom = false;
    ASSERT_TRUE(fichierblocs::LitTexte(fichier, texte, taille, bom));
    TFicheSpectrogramme* g = Fenetre();
    g->Lire(texte, "BLOC-Spectrogramme");
    EXPECT_EQ(g->bsSkinComboBoxFenetre->count(), 4);
    EXPECT_EQ(g->TailleFenetre(), 64);
    EXPECT_TRUE(g->fTraceur_C3D->AvecDonnees());
    EXPECT_EQ(g->fTraceur_C3D->C3D(), f->fTraceur_C3D->C3D());
}

} // namespace
