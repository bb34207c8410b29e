// The graph frame's draggable points: the three modelling points (notifications 31, 32, 34 and the
// 8-line position text) and the ten torque-law points of the motor edition (notifications 42, 45, the
// 20-line text and notification 44 after a drag).
#include "app/graph/imageflicker.h"
#include "app/graph/monhint.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "tests/app/graph_environnement.h"

#include <QMouseEvent>

#include <sstream>

namespace {

class PointsGraphe : public EnvironnementGraphe {
protected:
    static std::vector<double> Valeurs(const std::string& t) {
        std::vector<double> v;
        std::istringstream in(t);
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            double x = 0;
            v.push_back(TexteVersFlottant(l, x) ? x : NaNGraphe());
        }
        return v;
    }
    static std::string Texte(const std::vector<double>& v) {
        std::string t;
        for (size_t i = 0; i < v.size(); ++i) t += (i ? "\r\n" : "") + FloatToStr(v[i]);
        return t;
    }
    static void Glisse(TMonHint* h, QPoint de, QPoint a) {
        auto Envoie = [h](QEvent::Type t, QPoint p, Qt::MouseButtons b) {
            QMouseEvent e(t, QPointF(p), h->mapToGlobal(QPointF(p)), Qt::LeftButton, b, Qt::NoModifier);
            QCoreApplication::sendEvent(h, &e);
        };
        Envoie(QEvent::MouseButtonPress, de, Qt::LeftButton);
        Envoie(QEvent::MouseMove, a, Qt::LeftButton);
        Envoie(QEvent::MouseButtonRelease, a, Qt::NoButton);
    }
    std::vector<TAvertissement> Avis(int32_t type) const {
        std::vector<TAvertissement> r;
        for (const TAvertissement& a : callback->Recus)
            if (a.Type == type) r.push_back(a);
        return r;
    }
    static bool Montre(const QWidget* w) { return !w->isHidden(); }
};

// Shown by count for this graph only, hidden by 32; placed by the 8-line text ("true" in any case
// means the main ordinate) and read back within a pixel; a drag reports the positions (33).
TEST_F(PointsGraphe, PointsDeModelisation) {
    TFrameGraphique2D* f = Frame(400, 300);
    f->AffectePlage(0, 10, 0, 100, -1, 1, false, false);
    f->TraiterMessage(31, 2, 0, f->Get_IDF());
    EXPECT_TRUE(Montre(f->P1Model));
    EXPECT_TRUE(Montre(f->P2Model));
    EXPECT_FALSE(Montre(f->P3Model));
    f->TraiterMessage(32, 0, 0, "{11111111-2222-3333-4444-555555555555}");
    EXPECT_TRUE(Montre(f->P1Model));
    f->TraiterMessage(31, 3, 0, f->Get_IDF());
    EXPECT_TRUE(Montre(f->P3Model));

    const std::vector<double> v = {20, 2, 50, 5, 80, 8};
    f->TraiterMessage(34, 0, 0, f->Get_IDF() + "\r\ntrue\r\n" + Texte(v));
    const std::vector<double> lu = Valeurs(f->GetPositionModelisationVisible());
    ASSERT_EQ(lu.size(), 8u);
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(lu[2 + i], v[i], i % 2 ? 10.0 / 300 : 100.0 / 200) << i;
    EXPECT_EQ(f->GetPositionModelisationVisible().substr(0, f->Get_IDF().size() + 6), f->Get_IDF() + "\r\nTrue");
    // A text for another graph is ignored.
    const QPoint avant = f->P1Model->pos();
    f->TraiterMessage(34, 0, 0, "{11111111-2222-3333-4444-555555555555}\r\nTrue\r\n" + Texte({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(f->P1Model->pos(), avant);
    EXPECT_THROW(f->SetPositionModelisationVisible(f->Get_IDF() + "\r\nTrue\r\nabc\r\n1\r\n1\r\n1\r\n1\r\n1"),
                 EConvertError);

    callback->Recus.clear();
    Glisse(f->P2Model, {3, 3}, {3, -17});
    ASSERT_EQ(Avis(33).size(), 1u);
    const std::vector<double> apres = Valeurs(Avis(33)[0].P3);
    EXPECT_NEAR(apres[4], 50 + 20 * 100.0 / f->ImageFlickerCentre->height(), 1);
    EXPECT_TRUE(Avis(44).empty());
}

// Motor edition: four points of the torque law shown where the curve is; the 20-line text in and out
// keeps the values within a pixel, points read from left to right; a drag sends 44 (never 33); an
// empty identifier keeps the curve and count; a curve not on the graph gives an empty text and no 44.
TEST_F(PointsGraphe, PointsDeLoiDeCouple) {
    ReglagesGraphe().DefineMoteur = true;
    TFrameGraphique2D* f = Frame(400, 300);
    f->AffectePlage(0, 10, 0, 100, -1, 1, false, false);
    ComPtr<ICourbe2D> c = Courbe("Couple", {0, 10}, {0, 100});
    Affiche(f, c);
    f->TraiterMessage(42, 4, 0, EnvironnementGraphe::Texte(c));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Montre(f->QuelMonHint(i)), i < 4) << i;
        EXPECT_EQ(f->QuelMonHint(i)->Tag, i < 4 ? 1 : 0) << i;
    }
    EXPECT_EQ(f->QuelMonHint(10), nullptr);
    std::vector<double> v(20, 0);
    const double pts[4][2] = {{10, 1}, {40, 4}, {70, 6}, {90, 9}};
    for (int i = 0; i < 4; ++i) v[2 * i] = pts[i][0], v[2 * i + 1] = pts[i][1];
    f->TraiterMessage(45, 0, 0, Texte(v));
    std::vector<double> lu = Valeurs(f->GetPositionLoiCoupleVisible());
    ASSERT_EQ(lu.size(), 20u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(lu[2 * i], pts[i][0], 100.0 / 200) << i;
        EXPECT_NEAR(lu[2 * i + 1], pts[i][1], 10.0 / 300) << i;
    }
    // Points listed from the left: the first point dragged past the second comes second.
    callback->Recus.clear();
    const int pas = f->QuelMonHint(1)->x() - f->QuelMonHint(0)->x();
    Glisse(f->QuelMonHint(0), {3, 3}, {3 + pas + pas / 2, 3});
    EXPECT_TRUE(Avis(33).empty());
    ASSERT_EQ(Avis(44).size(), 1u);
    lu = Valeurs(Avis(44)[0].P3);
    ASSERT_EQ(lu.size(), 20u);
    EXPECT_NEAR(lu[1], 4, 10.0 / 300);
    EXPECT_NEAR(lu[0], 40, 1);
    EXPECT_GT(lu[3], 4);
    EXPECT_LT(lu[3], 6);
    EXPECT_NEAR(lu[2], 10, 1);

    f->SetPointLoiCoupleVisible(0, "");
    EXPECT_TRUE(Montre(f->QuelMonHint(3)));
    // The curve leaves the graph: points hidden, empty text, no 44 after a drag.
    f->RetireAffichage(EnvironnementGraphe::Texte(c));
    f->SetPointLoiCoupleVisible(0, "");
    EXPECT_FALSE(Montre(f->QuelMonHint(0)));
    EXPECT_EQ(f->GetPositionLoiCoupleVisible(), "");
    callback->Recus.clear();
    Glisse(f->QuelMonHint(1), {3, 3}, {10, 3});
    EXPECT_TRUE(Avis(44).empty());
}

} // namespace
