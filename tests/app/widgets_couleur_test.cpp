// Gradients and the colour window: the shade table by law, the cells' colours for each direction,
// the bounds of the properties, and the colour window's answers, basic colours and track bar.
#include "app/widgets/couleurs.h"
#include "app/widgets/degrade.h"
#include "app/widgets/fichechoixcouleur.h"
#include "tests/app/application_test.h"

#include <QFrame>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(Couleurs, LighterAndDarker) {
    EXPECT_EQ(CouleurPlusClaire(RGBCouleur(250, 10, 10), 10), RGBCouleur(255, 20, 20));
    EXPECT_EQ(CouleurPlusClaire(RGBCouleur(244, 0, 0), 10), RGBCouleur(254, 10, 10));
    EXPECT_EQ(CouleurPlusClaire(RGBCouleur(245, 0, 0), 10), RGBCouleur(255, 10, 10));
    EXPECT_EQ(CouleurPlusFoncee(RGBCouleur(250, 10, 5), 10), RGBCouleur(240, 0, 0));
    EXPECT_EQ(CouleurPlusFoncee(RGBCouleur(0, 0, 255), 250), RGBCouleur(0, 0, 5));
}

TEST(Degrade, ShadeTableByLaw) {
    AssureApplication();
    TDegrade d;
    d.SetColor1(RGBCouleur(0, 0, 0));
    d.SetColor2(RGBCouleur(200, 100, 11));
    d.SetNbNuances(11);
    const auto& t = d.TableNuances();
    EXPECT_EQ(t[1], RGBCouleur(0, 0, 0));
    EXPECT_EQ(t[11], RGBCouleur(200, 100, 11));
    // Linear: (k - 1)(b - a) / (N - 1), halves to even: 1.1 -> 1, 5.5 -> 6 (k = 6), 4.4 -> 4.
    EXPECT_EQ(t[2], RGBCouleur(20, 10, 1));
    EXPECT_EQ(t[6], RGBCouleur(100, 50, 6));
    EXPECT_EQ(t[5], RGBCouleur(80, 40, 4));
    EXPECT_EQ(t[12], 0u);
    d.SetLoi(TLoi::Logarithme);
    EXPECT_EQ(t[1], RGBCouleur(0, 0, 0));
    EXPECT_EQ(t[11], RGBCouleur(200, 100, 11));
    // e^(3 t) - 1 over e^3 - 1 at t = 0.5: 0.1824.
    EXPECT_EQ(RougeDe(t[6]), 36);
    d.SetLoi(TLoi::Exponentielle);
    // 1 - e^(-1.5) over 1 - e^(-3): 0.8176.
    EXPECT_EQ(RougeDe(t[6]), 164);
    EXPECT_EQ(t[11], RGBCouleur(200, 100, 11));
    // "Inverser" swaps the two ends.
    d.SetLoi(TLoi::Lineaire);
    d.SetInverser(true);
    EXPECT_EQ(t[1], RGBCouleur(200, 100, 11));
    EXPECT_EQ(t[11], RGBCouleur(0, 0, 0));
    // Bounds: 0 shades reads back as 1; one shade is the first colour.
    d.SetNbNuances(0);
    EXPECT_EQ(d.NbNuances(), 1);
    EXPECT_EQ(t[1], RGBCouleur(200, 100, 11));
    d.SetNbNuances(1000);
    EXPECT_EQ(d.NbNuances(), 255);
    d.SetFacteurLoi(0);
    EXPECT_EQ(d.FacteurLoi(), 1);
}

TEST(Degrade, CellsOfEachDirection) {
    AssureApplication();
    TDegrade d;
    d.SetColor1(RGBCouleur(0, 0, 0));
    d.SetColor2(RGBCouleur(90, 0, 0));
    d.SetNbNuances(10);
    d.resize(100, 100);
    auto rouge = [&](int x, int y) { return RougeDe(d.CouleurEn(x, y)); };
    // Vertical: shades from top to bottom, whole rows.
    EXPECT_EQ(rouge(0, 0), 0);
    EXPECT_EQ(rouge(99, 0), 0);
    EXPECT_EQ(rouge(50, 15), 10);
    EXPECT_EQ(rouge(50, 95), 90);
    d.SetSens(TSens::Horizontal);
    EXPECT_EQ(rouge(0, 99), 0);
    EXPECT_EQ(rouge(15, 50), 10);
    EXPECT_EQ(rouge(95, 0), 90);
    // Left corner: shade i + j - 1 up to N on the anti-diagonal.
    d.SetSens(TSens::CoinGauche);
    EXPECT_EQ(rouge(5, 5), 0);
    EXPECT_EQ(rouge(15, 5), 10);
    EXPECT_EQ(rouge(5, 15), 10);
    EXPECT_EQ(rouge(95, 5), 90);
    EXPECT_EQ(rouge(5, 95), 90);
    // Right corner: N - |i - j|.
    d.SetSens(TSens::CoinDroit);
    EXPECT_EQ(rouge(5, 5), 90);
    EXPECT_EQ(rouge(95, 95), 90);
    EXPECT_EQ(rouge(95, 5), 0);
    EXPECT_EQ(rouge(15, 5), 80);
    // From the centre: rings of shade 1 at the border, two more per ring.
    d.SetSens(TSens::DepuisCentre);
    EXPECT_EQ(rouge(5, 50), 0);
    EXPECT_EQ(rouge(50, 95), 0);
    EXPECT_EQ(rouge(15, 15), 20);
    EXPECT_EQ(rouge(45, 45), 80);
    EXPECT_EQ(TDegrade::NuanceDepuisCentre(5, 6, 10), 9);
    EXPECT_EQ(TDegrade::NuanceDepuisCentre(1, 7, 10), 1);
    // A vertical bar of 100 shades 84 pixels high shows them in order.
    TDegrade barre;
    barre.SetColor1(RGBCouleur(0, 0, 0));
    barre.SetColor2(RGBCouleur(198, 0, 0));
    barre.resize(17, 84);
    int precedent = -1;
    for (int y = 0; y < 84; ++y) {
        const int r = RougeDe(barre.CouleurEn(8, y));
        EXPECT_GE(r, precedent) << y;
        precedent = r;
    }
    EXPECT_EQ(RougeDe(barre.CouleurEn(8, 0)), 0);
    // The last rows overlap: the bottom pixel row shows one of the last shades.
    EXPECT_GE(RougeDe(barre.CouleurEn(8, 83)), 190);
}

TEST(FicheChoixCouleur, ChoiceCancelAndBars) {
    AssureApplication();
    const TCouleur depart = RGBCouleur(1, 2, 3);
    // "OK" after a basic colour: that colour.
    QTimer::singleShot(0, [] {
        auto* f = qobject_cast<TFicheChoixCouleur*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->width(), 225);
        f->ClicCouleurDeBase(7);
        f->BoutonOK->click();
    });
    EXPECT_EQ(TFicheChoixCouleur::Execute(depart), RGBCouleur(255, 255, 0));
    // "Annuler", or the frame's close, after a colour: the starting colour.
    for (bool cadre : {false, true}) {
        QTimer::singleShot(0, [cadre] {
            auto* f = qobject_cast<TFicheChoixCouleur*>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            f->ClicCouleurDeBase(0);
            if (cadre)
                f->close();
            else
                f->BoutonAnnuler->click();
        });
        EXPECT_EQ(TFicheChoixCouleur::Execute(depart), depart) << cadre;
    }

    TFicheChoixCouleur f;
    f.Prepare(depart);
    ASSERT_EQ(TFicheChoixCouleur::CouleursDeBase().size(), 36u);
    EXPECT_EQ(TFicheChoixCouleur::CouleursDeBase()[0], RGBCouleur(255, 128, 128));
    EXPECT_EQ(TFicheChoixCouleur::CouleursDeBase()[35], RGBCouleur(255, 255, 255));
    EXPECT_EQ(f.PanelNumCouleur[6]->geometry(), QRect(8, 64, 25, 17));
    EXPECT_EQ(f.PanelNumCouleur[35]->geometry(), QRect(168, 160, 25, 17));
    f.ClicAvance();
    EXPECT_EQ(f.width(), 460);
    EXPECT_EQ(f.BoutonAvance->text(), "<<");
    // A basic colour centres the bars and leaves the track bar; the track bar's ends and middle.
    f.bsSkinTrackBar1->setValue(70);
    f.ClicCouleurDeBase(21); // (0, 0, 255)
    EXPECT_EQ(f.bsSkinTrackBar1->value(), 70);
    EXPECT_EQ(f.CouleurSelectionnee, RGBCouleur(0, 0, 255));
    f.bsSkinTrackBar1->setValue(100);
    EXPECT_EQ(f.CouleurSelectionnee, f.DegradeChoixCouleur1->CouleurEn(8, 1));
    f.bsSkinTrackBar1->setValue(1);
    EXPECT_EQ(f.CouleurSelectionnee, f.DegradeChoixCouleur2->CouleurEn(8, 82));
    EXPECT_EQ(BleuDe(f.CouleurSelectionnee), 255);
    EXPECT_GT(RougeDe(f.CouleurSelectionnee), 200);
    f.bsSkinTrackBar1->setValue(51);
    const TCouleur milieu = f.CouleurSelectionnee;
    f.bsSkinTrackBar1->setValue(50);
    EXPECT_EQ(f.CouleurSelectionnee, f.DegradeChoixCouleur2->CouleurEn(8, 0));
    EXPECT_GE(BleuDe(milieu), 250);
    EXPECT_EQ(f.CouleurSelectionnee, RGBCouleur(0, 0, 255));
    // A press on the hue picture: its pixel, the track bar back to 50.
    f.bsSkinTrackBar1->setValue(80);
    f.ClicImage(QPoint(0, 0));
    EXPECT_EQ(f.bsSkinTrackBar1->value(), 50);
    EXPECT_EQ(f.CouleurSelectionnee, DepuisQColor(TFicheChoixCouleur::ImageTeintes().pixelColor(0, 0)));
    EXPECT_GT(RougeDe(f.CouleurSelectionnee), 250);
    EXPECT_LT(VertDe(f.CouleurSelectionnee), 5);
    f.ClicAvance();
    EXPECT_EQ(f.width(), 225);
}

} // namespace
