// In a right-to-left layout (Arabic) a negative number keeps its minus at the left: the digital
// display, the graph's axis labels and the tools' hint box, checked on the rendered pixels.
#include "app/graph/imageflicker.h"
#include "app/graph/monhint.h"
#include "app/widgets/afficheuraiguille.h"
#include "app/widgets/afficheurdigital.h"
#include "tests/app/glyphes_nombre.h"
#include "tests/app/graph_environnement.h"

#include <QApplication>

#include <sstream>

namespace {

struct DroiteAGauche {
    DroiteAGauche() { QApplication::setLayoutDirection(Qt::RightToLeft); }
    ~DroiteAGauche() { QApplication::setLayoutDirection(Qt::LeftToRight); }
};

std::string Decrit(const std::vector<TGlyphe>& g) {
    std::ostringstream o;
    for (const TGlyphe& e : g) o << "[" << e.gauche << " " << e.Largeur() << "x" << e.Hauteur() << "]";
    return o.str();
}

using NombresGraphe = EnvironnementGraphe;

TEST_F(NombresGraphe, AxisLabelsKeepTheMinusLeftOfTheDigits) {
    DroiteAGauche sens;
    TFrameGraphique2D* f = Frame(400, 340);
    f->AffectePlage(-10, 10, -5, 5, -5, 5, false, false);
    auto noir = [](QRgb c) { return qGray(c) < 110; };
    // The main ordinate's label of -4, on the left strip.
    const QImage& gauche = f->ImageFlickerGauche->BitmapFond();
    const int y = f->ImageFlickerHaut->height() + f->FeuilleGraphique->FAdaptation->OrdonneeReelToPixel(-4, true);
    const std::vector<TGlyphe> g = Glyphes(gauche, QRect(0, y - 6, gauche.width() - 4, 13), noir);
    EXPECT_TRUE(MoinsDevantChiffres(g)) << Decrit(g);
    // The abscissa's labels, on the bottom strip.
    const QImage& bas = f->ImageFlickerBas->BitmapFond();
    const std::vector<TGlyphe> h = Glyphes(bas, QRect(0, 2, bas.width(), bas.height() - 2), noir);
    EXPECT_TRUE(MoinsDevantChiffres(h)) << Decrit(h);
}

TEST(NombresAfficheur, TheDigitalDisplayKeepsTheMinusLeftOfTheDigits) {
    AssureApplication();
    DroiteAGauche sens;
    TAfficheurDigital a;
    for (int i = 1; i <= 6; ++i) a.Digit(i)->SetEffetOmbre(false);
    a.SetPrecision(0.001);
    a.SetValeur(-3.355);
    a.SetHauteur(120);
    a.show();
    QApplication::processEvents();
    ASSERT_EQ(a.Caracteres().find_first_not_of(' '), a.Caracteres().find('-'));
    const QImage i = a.grab().toImage();
    const QRgb allume = VersQColor(a.CouleurDigit()).rgb();
    const int haut = a.PanelFond->y() + a.PanelInfo->height();
    const std::vector<TGlyphe> g =
        Glyphes(i, QRect(0, haut, i.width(), i.height() - haut), [&](QRgb c) { return (c & 0xFFFFFF) == (allume & 0xFFFFFF); });
    // The seven-segment positions stand apart.
    EXPECT_TRUE(MoinsDevantChiffres(g, a.Digit(1)->width())) << Decrit(g);
}

TEST(NombresAfficheur, TheGaugeKeepsTheMinusOfItsLowerBoundLeft) {
    AssureApplication();
    DroiteAGauche sens;
    TAfficheurAiguille a;
    a.resize(200, 150);
    a.SetMinimum(-5);
    a.SetMaximum(5);
    a.SetPosition(0);
    a.show();
    QApplication::processEvents();
    const QImage i = a.grab().toImage();
    // The lower bound is written under the left end of the half circle.
    const double rayon = std::max(10.0, std::min(a.width() / 2.0 - 10, a.height() * 0.75 - 10));
    const int y = static_cast<int>(10 + rayon) + 3;
    const std::vector<TGlyphe> g =
        Glyphes(i, QRect(0, y, a.width() / 2 - 15, 14), [](QRgb c) { return qGray(c) < 110; });
    EXPECT_TRUE(MoinsDevantChiffres(g)) << Decrit(g);
}

} // namespace

namespace {
// A value without unit in the graph tools' hint box: its first ink, from the left, is the minus bar.
TEST(NombresBulle, TheHintBoxKeepsTheMinusOfAValueWithoutUnitLeft) {
    AssureApplication();
    DroiteAGauche sens;
    QWidget hote;
    hote.resize(300, 60);
    auto* bulle = new TMonHint(&hote);
    bulle->SetTexte("-3.355");
    bulle->move(10, 10);
    bulle->Tag = 1;
    bulle->show();
    hote.setAttribute(Qt::WA_DontShowOnScreen);
    hote.show();
    QApplication::processEvents();
    const QImage i = hote.grab().toImage();
    const QRect zone = bulle->Label1->geometry().translated(bulle->pos());
    auto encre = [&](int x, int y) { return qGray(i.pixel(x, y)) < 110; };
    int gauche = -1;
    for (int x = zone.left(); x <= zone.right() && gauche < 0; ++x)
        for (int y = zone.top(); y <= zone.bottom(); ++y)
            if (encre(x, y)) gauche = x;
    ASSERT_GE(gauche, 0);
    int haut = zone.bottom(), bas = zone.top();
    for (int x = gauche; x < gauche + 3; ++x)
        for (int y = zone.top(); y <= zone.bottom(); ++y)
            if (encre(x, y)) {
                haut = std::min(haut, y);
                bas = std::max(bas, y);
            }
    EXPECT_LE(bas - haut + 1, 2) << "first ink " << bas - haut + 1 << " pixels high at x " << gauche;
}
} // namespace
