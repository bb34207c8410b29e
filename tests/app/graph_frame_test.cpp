// The graph frame: notification table, displays added through the placement notification, axis
// drags on the strips, the side-pane width, and a live acquisition fed as the acquisition library
// notifies it (new points drawn over the layers, repaints coalesced, axes growing as the dispatcher
// asks, the full redraw at the end showing the same points).
#include "app/graph/gestioncourbes.h"
#include "app/graph/imageflicker.h"
#include "app/graph/traceurcourbe.h"
#include "tests/app/graph_attente.h"
#include "tests/app/graph_environnement.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using Frame2D = EnvironnementGraphe;

struct Etat {
    double x0, x1, y0, y1;
    int traces;
    bool operator==(const Etat&) const = default;
};
Etat EtatDe(TFrameGraphique2D* f) {
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    return {s.MinAbscisse(), s.MaxAbscisse(), s.MinOrdonneePrincipale(), s.MaxOrdonneePrincipale(), s.NombreTraceTotal};
}

// Laying a layer over the composite keeps the target's pixels wherever the layer is transparent,
// whatever the layer's rows hold (none, one pixel at either end, all, a pattern), and stops at the
// smaller image.
TEST(CalquesSuperposes, PixelsTransparentsLaissentLaCible) {
    const uint32_t T = TImageFlicker::Transparent;
    const std::vector<std::function<uint32_t(int, int)>> motifs = {
        [&](int, int) { return T; },
        [&](int x, int y) { return x == 0 && y == 3 ? 0xFF0000FFu : T; },
        [&](int x, int y) { return x == 36 && y == 5 ? 0x00000000u : T; },
        [&](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 64 + y); },
        [&](int x, int y) { return (x * 7 + y) % 5 ? T : 0x20000001u; },
    };
    for (size_t m = 0; m < motifs.size(); ++m) {
        SCOPED_TRACE(m);
        QImage calque(37, 9, QImage::Format_ARGB32_Premultiplied), cible(33, 11, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < calque.height(); ++y)
            for (int x = 0; x < calque.width(); ++x)
                reinterpret_cast<uint32_t*>(calque.scanLine(y))[x] = motifs[m](x, y);
        for (int y = 0; y < cible.height(); ++y)
            for (int x = 0; x < cible.width(); ++x)
                reinterpret_cast<uint32_t*>(cible.scanLine(y))[x] = 0xFF808080u + static_cast<uint32_t>(x + 40 * y);
        const QImage avant = cible.copy();
        TImageFlicker::Superpose(calque, cible);
        int differents = 0;
        for (int y = 0; y < cible.height(); ++y)
            for (int x = 0; x < cible.width(); ++x) {
                const uint32_t c = reinterpret_cast<const uint32_t*>(avant.constScanLine(y))[x];
                const uint32_t s = y < calque.height() ? motifs[m](x, y) : T;
                differents += reinterpret_cast<const uint32_t*>(cible.constScanLine(y))[x] != (s != T ? s : c);
            }
        EXPECT_EQ(differents, 0);
    }
}

// The centre pane of a real graph shows its background with the shown layers laid over it, pixel
// for pixel as a plain per-pixel overlay gives it: curves in the background, strokes and text in
// the layers (one hidden, one touching only a few rows), the transient layer on top.
TEST_F(Frame2D, CalquesDuGrapheCommeUneSuperpositionPixelParPixel) {
    TFrameGraphique2D* f = Frame(420, 310);
    std::vector<double> x, y1, y2;
    for (int i = 0; i < 500; ++i) {
        x.push_back(i * 0.01);
        y1.push_back(std::sin(i * 0.03));
        y2.push_back(0.5 * std::cos(i * 0.11));
    }
    Affiche(f, Courbe("A", x, y1));
    Affiche(f, Courbe("B", x, y2, "", "", 0, 0x0000A000), false);
    // The frame lays itself out (and draws again) at its first grab: done before the layers are drawn.
    (void)f->grab();
    f->TraceTotal();
    TImageFlicker& c = *f->ImageFlickerCentre;
    // The pane alone: the graph draws nothing more when the screen is read.
    c.AvantLecture = {};
    c.DessinDiffere = {};
    ASSERT_GE(c.NombreCalque(), 4);
    for (int k = 0; k < 4; ++k) {
        QPainter p(c.GetCalque(k));
        p.setPen(QColor::fromRgb(0x40 * k, 0x30, 0xC0 - 0x20 * k));
        if (k == 1) {
            p.drawLine(0, 7, c.width() - 1, 7); // a single row
        } else {
            p.drawLine(5 * k, 0, c.width() - 1, c.height() - 1 - 9 * k);
            p.drawText(30 + 40 * k, 40 + 30 * k, QStringLiteral("Calque %1").arg(k));
        }
        c.SetCalqueAffiche(k, k != 2);
    }
    QPainter(&c.Canvas()).fillRect(200, 100, 9, 9, QColor(0x12, 0x34, 0x56));
    // The plain overlay of the background, the shown layers and the transient layer.
    QImage attendu = c.BitmapFond().copy();
    std::vector<const QImage*> dessus;
    for (int k = 0; k < 4; ++k)
        if (c.GetCalqueAffiche(k)) dessus.push_back(c.GetCalque(k));
    dessus.push_back(&c.Canvas());
    for (const QImage* calque : dessus)
        for (int yy = 0; yy < attendu.height(); ++yy)
            for (int xx = 0; xx < attendu.width(); ++xx)
                if (Brut(*calque, xx, yy) != TImageFlicker::Transparent)
                    reinterpret_cast<uint32_t*>(attendu.scanLine(yy))[xx] = Brut(*calque, xx, yy);
    c.Trace(true);
    const QImage ecran = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(ecran.size(), attendu.size());
    int differents = 0, calques = 0;
    for (int yy = 0; yy < ecran.height(); ++yy)
        for (int xx = 0; xx < ecran.width(); ++xx) {
            differents += Pixel(ecran, xx, yy) != Pixel(attendu, xx, yy);
            calques += Pixel(attendu, xx, yy) != Pixel(c.BitmapFond(), xx, yy);
        }
    EXPECT_EQ(differents, 0);
    // The layers did change the picture.
    EXPECT_GT(calques, 300);
    EXPECT_EQ(Pixel(ecran, 204, 104), 0x123456u);
}

TEST_F(Frame2D, NotificationTable) {
    TFrameGraphique2D* f = Frame();
    Affiche(f, Courbe("A", {0, 1, 2}, {3, 4, 5}));
    f->AffectePlage(0, 10, 0, 10, 0, 10, false, false);
    const Etat avant = EtatDe(f);
    for (int code : {5, 7, 41, 44}) f->TraiterMessage(code, 1, 1, "x");
    EXPECT_EQ(EtatDe(f), avant);
    f->TraiterMessage(40, 3, 0, "MANU");
    EXPECT_DOUBLE_EQ(f->FeuilleGraphique->MaxAbscisse(), 1000);
    f->TraiterMessage(60, 5, 2, "{11111111-2222-3333-4444-555555555555}"); // another graph
    EXPECT_DOUBLE_EQ(f->FeuilleGraphique->MaxAbscisse(), 1000);
    f->TraiterMessage(60, 5, 2, f->Get_IDF());
    EXPECT_DOUBLE_EQ(f->FeuilleGraphique->MaxAbscisse(), 2.5);
    f->TraiterMessage(60, 5, 0, f->Get_IDF()); // never a division by zero
    EXPECT_DOUBLE_EQ(f->FeuilleGraphique->MaxAbscisse(), 2.5);
    f->TraiterMessage(15, 0, 0, ""); // whole calibration
    EXPECT_NEAR(f->FeuilleGraphique->MaxOrdonneePrincipale(), 5.08, 1e-9);
    const int traces = f->FeuilleGraphique->NombreTraceTotal;
    f->TraiterMessage(0, 0, 0, "");
    EXPECT_EQ(f->FeuilleGraphique->NombreTraceTotal, traces + 1);
}

TEST_F(Frame2D, SecondaryOrdinateOffWhenItsLastCurveGoes) {
    TFrameGraphique2D* f = Frame();
    ComPtr<ICourbe2D> k = Courbe("S", {0, 1}, {0, 1});
    f->AjouteAffichage(Texte(k), false, Texte(k), false, false, false);
    EXPECT_TRUE(f->FeuilleGraphique->FOrdonneeSecondaireActive);
    EXPECT_EQ(f->ImageFlickerDroite->width(), TFrameGraphique2D::LargeurCote());
    f->RetireAffichage(Texte(k));
    f->TraiterMessage(3, 0, 0, "");
    EXPECT_FALSE(f->FeuilleGraphique->FOrdonneeSecondaireActive);
    EXPECT_EQ(f->ImageFlickerDroite->width(), 0);
}

TEST_F(Frame2D, AddingDisplays) {
    TFrameGraphique2D* f = Frame();
    ComPtr<ICourbe2D> a = Courbe("A", {0, 1}, {0, 1});
    ComPtr<ICourbe2D> b = Courbe("B", {0, 1}, {5, 6});
    auto Compte = [&](int type) {
        return std::count_if(callback->Recus.begin(), callback->Recus.end(), [&](auto& r) { return r.Type == type; });
    };
    // The document notifies on its own too: the frame's notifications 5 are counted by difference.
    const auto cinq0 = Compte(5);
    f->AjouteAffichage(Texte(a), true, Texte(a), false, false, true);
    const auto propre = Compte(5) - cinq0;
    EXPECT_EQ(Compte(48), 1);
    EXPECT_TRUE(f->FeuilleGraphique->GestionCourbes()->CourbePresente(Texte(a)));
    const auto n = *std::find_if(callback->Recus.begin(), callback->Recus.end(), [](auto& r) { return r.Type == 48; });
    EXPECT_EQ(n.P1, 7);
    EXPECT_EQ(n.P2, 1);
    EXPECT_EQ(n.P3, Texte(a) + "\r\n" + Texte(a) + "\r\n" + f->Get_IDF() + "¤0\r\n");
    const size_t recus = callback->Recus.size();
    f->AjouteAffichage(Texte(a), true, Texte(a), false, false, false); // already shown: nothing at all
    EXPECT_EQ(callback->Recus.size(), recus);
    const auto cinq1 = Compte(5);
    f->AjouteAffichage(Texte(b), true, Texte(a), false, true, false); // against another curve: one more 5
    EXPECT_EQ(Compte(5) - cinq1, propre + 1);
    const auto m = *std::find_if(callback->Recus.rbegin(), callback->Recus.rend(), [](auto& r) { return r.Type == 48; });
    EXPECT_EQ(m.P2, 1 + 128);
    try {
        f->AjouteAffichage("pas un guid", true, "", false, false, false);
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "\"pas un guid\" n'est pas un identifiant de courbe valide");
    }
}

TEST_F(Frame2D, AxisDragKeepsItsSide) {
    TFrameGraphique2D* f = Frame(400, 300);
    f->AffectePlage(0, 10, 0, 10, 0, 10, false, false);
    auto Bouge = [&](int x, Qt::MouseButton b) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x - f->ImageFlickerBas->x(), 5), QPointF(x, 5), Qt::NoButton, b,
                      Qt::NoModifier);
        QApplication::sendEvent(f->ImageFlickerBas, &e);
    };
    // Starts right of the middle: the maximum moves for the whole drag, even across the middle.
    Bouge(300, Qt::LeftButton);
    Bouge(250, Qt::LeftButton);
    Bouge(100, Qt::LeftButton);
    Bouge(100, Qt::NoButton);
    EXPECT_DOUBLE_EQ(f->FeuilleGraphique->MinAbscisse(), 0);
    EXPECT_GT(f->FeuilleGraphique->MaxAbscisse(), 10);
}

TEST_F(Frame2D, SidePaneWidthFromTheFont) {
    TFrameGraphique2D* f = Frame(400, 300);
    TFrameGraphique2D::ModifierPrecision(5);
    f->Resize();
    const int attendu = QFontMetrics(PoliceGraphe("Verdana", 7)).horizontalAdvance("-XXXXX") + 10;
    EXPECT_EQ(f->ImageFlickerGauche->width(), attendu);
    EXPECT_EQ(f->ImageFlickerCentre->x(), attendu);
    TFrameGraphique2D::LargeurCoteInitiale();
    f->Resize();
}

// The new points of a curve are drawn with what the graph found of its display at its first point,
// kept while the graph's displays stay the same: a curve not shown draws nothing, and a display
// placed or removed since is followed, even when the graph was not told.
TEST_F(Frame2D, NewPointsFollowTheDisplays) {
    TFrameGraphique2D* f = Frame(400, 300);
    const std::vector<double> x{0, 1, 2, 3}, y{1, 2, 3, 4};
    ComPtr<ICourbe2D> a = Courbe("A", x, y, "", "", 0, 0x000000FF);
    ComPtr<ICourbe2D> b = Courbe("B", x, y, "", "", 0, 0x0000FF00);
    ComPtr<ICourbe2D> c = Courbe("C", x, y, "", "", 0, 0x00FF0000);
    Affiche(f, a);
    f->AffectePlage(-1, 5, 0, 5, 0, 5, false, false);
    f->TraceTotal();
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    TImageFlicker& ecran = *f->ImageFlickerCentre;
    // Point 2 of a curve, notified; the colour then on the screen where it lies.
    auto Point = [&](const ComPtr<ICourbe2D>& k) {
        f->TraiterMessage(17, 2, 0, Texte(k));
        return Pixel(ecran.ImageAffichee(), s.FAdaptation->AbscisseReelToPixel(2),
                     s.FAdaptation->OrdonneeReelToPixel(3, true));
    };
    EXPECT_EQ(Point(a), 0xFF0000u);
    ecran.ReTrace();
    Point(b); // not shown on this graph
    EXPECT_TRUE(ecran.DirectVide());
    Affiche(f, b);
    EXPECT_EQ(Point(b), 0x00FF00u);
    Affiche(f, c); // never notified before: looked up at its first point
    EXPECT_EQ(Point(c), 0x0000FFu);
    EXPECT_EQ(Point(a), 0xFF0000u);

    TGUID id{};
    OleCheck(affichages->RechercherAffichage(s.IDF(), Idf(a), &id));
    int32_t i = -1;
    OleCheck(affichages->IndexIDF(id, &i));
    OleCheck(affichages->Supprime(i)); // removed: its points are no longer drawn
    ecran.ReTrace();
    Point(a);
    EXPECT_TRUE(ecran.DirectVide());
    // After a full redraw the records of the redraw serve.
    f->TraceCourbe();
    EXPECT_EQ(Point(b), 0x00FF00u);
    ecran.ReTrace();
    Point(a);
    EXPECT_TRUE(ecran.DirectVide());
}

// Values changed (a fit's steps, message 2): the curves are drawn once, when the screen is next read
// or painted, with the last values; a full redraw meanwhile leaves nothing to do.
TEST_F(Frame2D, ChangedValuesDrawnOnceWhenTheScreenIsNextShown) {
    TFrameGraphique2D* f = Frame(400, 300);
    ComPtr<ICourbe2D> c = Courbe("K", {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, "", "", 0, 0x000000FF);
    Affiche(f, c);
    f->AffectePlage(-1, 5, 0, 5, 0, 5, false, false);
    f->TraceTotal();
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    TImageFlicker& ecran = *f->ImageFlickerCentre;
    // The curves' layer, read without drawing anything.
    auto Calque = [&]() -> const QImage& { return *ecran.GetCalque(0); };
    auto Rouge = [&](const QImage& i, double y) {
        return Pixel(i, s.FAdaptation->AbscisseReelToPixel(2), s.FAdaptation->OrdonneeReelToPixel(y, true)) ==
               0xFF0000u;
    };
    ASSERT_TRUE(Rouge(Calque(), 1));
    const int fusions = ecran.NombreFusions();
    for (double v : {2.0, 3.0, 4.0}) {
        OleCheck(Variable(c, false)->Set_Valeur(v, 2));
        f->TraiterMessage(2, 0, 0, "EXECUTE");
    }
    EXPECT_TRUE(f->TraceCourbeEnAttente());
    EXPECT_EQ(ecran.NombreFusions(), fusions);
    EXPECT_TRUE(Rouge(Calque(), 1));
    EXPECT_TRUE(Rouge(ecran.ImageAffichee(), 4));
    EXPECT_FALSE(Rouge(Calque(), 1));
    EXPECT_EQ(ecran.NombreFusions(), fusions + 1);
    EXPECT_FALSE(f->TraceCourbeEnAttente());
    EXPECT_TRUE(Rouge(ecran.ImageEcran(), 4));
    EXPECT_EQ(ecran.NombreFusions(), fusions + 1);

    // On a shown graph the next paint draws them.
    f->show();
    AttendAffichage(ecran);
    OleCheck(Variable(c, false)->Set_Valeur(3, 2));
    f->TraiterMessage(2, 0, 0, "EXECUTE");
    AttendAffichage(ecran);
    EXPECT_FALSE(f->TraceCourbeEnAttente());
    EXPECT_TRUE(Rouge(Calque(), 3));

    // Message 4 draws at once and leaves nothing waiting.
    OleCheck(Variable(c, false)->Set_Valeur(2, 2));
    f->TraiterMessage(2, 0, 0, "EXECUTE");
    f->TraiterMessage(4, 0, 0, "");
    EXPECT_FALSE(f->TraceCourbeEnAttente());
    EXPECT_TRUE(Rouge(Calque(), 2));
}

// A new point repaints the screen around what it drew, in every style (markers, histograms, bars
// down to zero, uncertainty bars), and only there.
TEST_F(Frame2D, NewPointRepaintsAroundWhatItDrew) {
    struct Peintures : QObject {
        QRegion Zone;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) Zone |= static_cast<QPaintEvent*>(e)->rect();
            return false;
        }
    } espion;
    TFrameGraphique2D* f = Frame(400, 300);
    f->show();
    TImageFlicker& ecran = *f->ImageFlickerCentre;
    ecran.installEventFilter(&espion);
    auto Attend = [&] { AttendAffichage(ecran); };
    struct Cas {
        int style;
        double erreurX, erreurY;
    };
    for (const Cas& k : {Cas{0, 0, 0}, Cas{1, 0, 0}, Cas{2, 0, 0}, Cas{3, 0, 0}, Cas{5, 0, 0}, Cas{6, 0, 0},
                         Cas{7, 0, 0}, Cas{8, 0, 0}, Cas{9, 0, 0}, Cas{0, 0.4, 0.8}}) {
        SCOPED_TRACE(k.style);
        f->ViderLesCourbes();
        ComPtr<ICourbe2D> c = Courbe("K", {0, 1, 2, 3, 4}, {1, 4, 2, 3.5, 1}, "", "", k.style, 0x00008000);
        OleCheck(c->Set_Modelisation_ErreurX(k.erreurX));
        OleCheck(c->Set_Modelisation_ErreurY(k.erreurY));
        Affiche(f, c);
        f->AffectePlage(-1, 5, -1, 5, -1, 5, false, false);
        // The full redraw knows the first three points only, as during an acquisition.
        for (bool x : {true, false}) OleCheck(Variable(c, x)->Set_NbData(3));
        f->TraceTotal();
        Attend();
        for (bool x : {true, false}) {
            OleCheck(Variable(c, x)->Set_NbData(4));
            OleCheck(Variable(c, x)->Set_Valeur(x ? 3 : 3.5, 3));
        }
        const QImage avant = ecran.ImageAffichee();
        espion.Zone = QRegion();
        f->TraiterMessage(17, 3, 0, Texte(c));
        const QImage apres = ecran.ImageAffichee();
        Attend();
        int changes = 0, dehors = 0;
        for (int y = 0; y < apres.height(); ++y)
            for (int x = 0; x < apres.width(); ++x)
                if (Brut(apres, x, y) != Brut(avant, x, y)) {
                    ++changes;
                    if (!espion.Zone.contains(QPoint(x, y))) ++dehors;
                }
        EXPECT_GT(changes, 0);
        EXPECT_EQ(dehors, 0) << changes << " pixels changed";
        EXPECT_LT(espion.Zone.boundingRect().width() * espion.Zone.boundingRect().height(),
                  ecran.width() * ecran.height() / 2);
    }
    ecran.removeEventFilter(&espion);
}

// New plain points wait for the next reading or paint of the screen and are then drawn with their
// column runs joined: the screen shows exactly what drawing every point at once shows, with curves
// that cross (the later point on top), gaps, points beyond the pane, a curve of markers (drawn at
// once, after what waits) and the screen read at any moment.
TEST_F(Frame2D, WaitingStrokesShowWhatEveryPointAtOnceShows) {
    const int n = 900;
    TFrameGraphique2D* differe = Frame(400, 300);
    TFrameGraphique2D* immediat = Frame(400, 300);
    // Without the owner's hook every point is drawn at once.
    immediat->ImageFlickerCentre->DessinDiffere = {};
    const TColor couleurs[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00008080};
    std::vector<ComPtr<ICourbe2D>> voies;
    for (int c = 0; c < 4; ++c) {
        voies.push_back(Courbe("V" + std::to_string(c), {}, {}, "", "", c == 3 ? 1 : 0, couleurs[c]));
        for (TFrameGraphique2D* f : {differe, immediat})
            Affiche(f, voies.back());
    }
    for (TFrameGraphique2D* f : {differe, immediat}) {
        f->AffectePlage(0, 1, -1, 1, -1, 1, false, false);
        f->TraiterMessage(53, 0, 0, "");
    }
    auto Identiques = [&](int i) {
        const QImage a = differe->ImageFlickerCentre->ImageAffichee(),
                     b = immediat->ImageFlickerCentre->ImageAffichee();
        ASSERT_EQ(a.size(), b.size());
        int differents = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differents += Brut(a, x, y) != Brut(b, x, y);
        EXPECT_EQ(differents, 0) << "point " << i;
    };
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < 4; ++c) {
            // Several points per pixel column, values crossing each other and beyond the pane.
            double y = 1.15 * std::sin(i * 0.05 + c * 0.8) + 0.2 * std::sin(i * 0.9 + c);
            if (c == 1 && i % 37 == 5) y = std::numeric_limits<double>::quiet_NaN();
            for (bool x : {true, false}) {
                ComPtr<ICourbe1D> v = Variable(voies[static_cast<size_t>(c)], x);
                OleCheck(v->Set_NbData(i + 1));
                OleCheck(v->Set_Valeur(x ? i * 0.0013 : y, i));
            }
            // The curve of markers shows only now and then.
            if (c == 3 && i % 50 != 7) continue;
            for (TFrameGraphique2D* f : {differe, immediat})
                f->TraiterMessage(17, i, i == 0 ? 1 : 0, Texte(voies[static_cast<size_t>(c)]));
        }
        if (i % 97 == 40 || i == 3) Identiques(i);
    }
    EXPECT_FALSE(differe->ImageFlickerCentre->DirectVide());
    Identiques(n);
    // Cleared by a redraw, the screens agree again.
    for (TFrameGraphique2D* f : {differe, immediat})
        f->TraceTotal();
    Identiques(n + 1);
}

// Drives a graph as an acquisition on four channels does: points written into the curves, then
// notification 17 for each point and channel, the dispatcher's growth every N points, 55 and 4.
class Acquisition : public EnvironnementGraphe {
protected:
    // Channel c swings around 3 c.
    static double Valeur(int c, int i) { return 3 * c + std::sin(i * 0.05); }
    void Lance(TFrameGraphique2D* f, int points, int tousLes) {
        for (int c = 0; c < 4; ++c) {
            voies.push_back(Courbe("EA" + std::to_string(c), {}, {}, "", "", 0, 0x000000FF << (c % 3 * 8)));
            Affiche(f, voies.back());
        }
        f->AffectePlage(0, 1, -1, 1, -1, 1, false, false);
        f->TraiterMessage(53, 0, 0, "");
        for (int i = 0; i < points; ++i) {
            for (int c = 0; c < 4; ++c) {
                for (bool x : {true, false}) {
                    ComPtr<ICourbe1D> v = Variable(voies[static_cast<size_t>(c)], x);
                    OleCheck(v->Set_NbData(i + 1));
                    OleCheck(v->Set_Valeur(x ? i * 0.01 : Valeur(c, i), i));
                }
                const int traces = f->FeuilleGraphique->NombreTraceTotal;
                f->TraiterMessage(17, i, i == 0 ? 1 : 0, Texte(voies[static_cast<size_t>(c)]));
                sansRedessin = sansRedessin && f->FeuilleGraphique->NombreTraceTotal == traces;
                if (Apparait) Apparait(f, c, i);
                if (tousLes > 0 && (i + 1) % tousLes == 0) {
                    f->AugmenterCalibrageOrdonnees(Texte(voies[static_cast<size_t>(c)]));
                    f->AugmenterCalibrageAbscisse(Texte(voies[static_cast<size_t>(c)]));
                }
            }
        }
        f->TraiterMessage(55, 0, 0, "");
        f->TraiterMessage(4, 0, 0, "");
    }
    std::vector<ComPtr<ICourbe2D>> voies;
    bool sansRedessin = true;
    std::function<void(TFrameGraphique2D*, int, int)> Apparait;
};

TEST_F(Acquisition, EveryPointShowsAtOnceAndTheFullRedrawAgrees) {
    TFrameGraphique2D* f = Frame(400, 300);
    std::vector<QPoint> vus;
    int manques = 0;
    // Without growth: each point shows on the screen at once, over the layers.
    Apparait = [&](TFrameGraphique2D* g, int c, int i) {
        if (c != 0 || i == 0) return;
        TFeuilleGraphique& s = *g->FeuilleGraphique;
        const int x = s.FAdaptation->AbscisseReelToPixel(i * 0.01);
        const int y = s.FAdaptation->OrdonneeReelToPixel(Valeur(0, i), true);
        if (x < 0 || y < 0 || x >= g->ImageFlickerCentre->width() || y >= g->ImageFlickerCentre->height()) return;
        if (Pixel(g->ImageFlickerCentre->ImageAffichee(), x, y) != 0xFF0000u) ++manques;
        vus.push_back(QPoint(x, y));
    };
    Lance(f, 100, 0);
    EXPECT_TRUE(sansRedessin);
    EXPECT_EQ(manques, 0);
    ASSERT_GT(vus.size(), 50u);
    // After the end the full redraw has the same points on the curve layer.
    const QImage& calque = *f->ImageFlickerCentre->GetCalque(0);
    for (const QPoint& p : vus) EXPECT_EQ(Pixel(calque, p.x(), p.y()), 0xFF0000u) << p.x() << "," << p.y();
}

// A live acquisition on a shown graph, its new points drawn by batches at the repaint turns or when
// the screen is read, shows exactly the pixels of a full redraw of the same points, midway and at
// the end: plain curves apart from each other, several points per pixel column, steep and flat
// runs, points beyond the pane on both sides; also with the events never pumped, the points then
// kept back by the tens of thousands.
TEST_F(Acquisition, LiveDrawingShowsWhatAFullRedrawOfTheSamePointsShows) {
    struct Cas {
        int points;
        bool tours;
    };
    for (const Cas& cas : {Cas{1500, true}, Cas{20000, false}}) {
        SCOPED_TRACE(cas.points);
        frames.clear();
        voies.clear();
        TFrameGraphique2D* direct = Frame(400, 300);
        TFrameGraphique2D* complet = Frame(400, 300);
        direct->show();
        const int n = cas.points;
        const TColor couleurs[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00008080};
        for (int c = 0; c < 4; ++c) {
            voies.push_back(Courbe("V" + std::to_string(c), {}, {}, "", "", 0, couleurs[c]));
            for (TFrameGraphique2D* f : {direct, complet})
                Affiche(f, voies.back());
        }
        for (TFrameGraphique2D* f : {direct, complet}) {
            f->AffectePlage(0, 1, -1, 7, -1, 1, false, false);
            f->TraiterMessage(53, 0, 0, "");
        }
        auto Compare = [&](int i) {
            complet->TraceTotal();
            const QImage a = direct->ImageFlickerCentre->ImageAffichee(),
                         b = complet->ImageFlickerCentre->ImageAffichee();
            ASSERT_EQ(a.size(), b.size());
            int differents = 0, traces = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    differents += Brut(a, x, y) != Brut(b, x, y);
                    traces += Pixel(b, x, y) == 0xFF0000u;
                }
            EXPECT_EQ(differents, 0) << "point " << i;
            EXPECT_GT(traces, 50) << "point " << i;
        };
        const double pas = 0.02 * 1500 / n, abscisse = 1.0 / (n - 200);
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < 4; ++c) {
                // Channel c keeps to its band around 2 c, and goes beyond the pane at the top.
                const double y = 2 * c + (c == 3 ? 1.2 : 0.8) * std::sin(i * pas + c) + 0.15 * std::sin(i * 0.9);
                for (bool x : {true, false}) {
                    ComPtr<ICourbe1D> v = Variable(voies[static_cast<size_t>(c)], x);
                    OleCheck(v->Set_NbData(i + 1));
                    OleCheck(v->Set_Valeur(x ? (i - 65) * abscisse : y, i));
                }
                direct->TraiterMessage(17, i, i == 0 ? 1 : 0, Texte(voies[static_cast<size_t>(c)]));
            }
            // Repaint turns come now and then, as the events are pumped.
            if (cas.tours && i % 300 == 150) AttendAffichage(*direct->ImageFlickerCentre);
            if (i == n * 9 / 10 || i == n - 1) Compare(i);
        }
    }
}

TEST_F(Acquisition, AxesGrowAndRepaintsAreCoalesced) {
    TFrameGraphique2D* f = Frame(400, 300);
    f->show();
    QElapsedTimer t;
    t.start();
    const int avant = f->ImageFlickerCentre->NombrePeintures();
    Apparait = [&](TFrameGraphique2D*, int, int i) {
        if (i % 25 == 0) QCoreApplication::processEvents();
    };
    Lance(f, 400, 50);
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(t.elapsed());
    // The axes grew to keep the curves in view (abscissa 0 .. 3.99, the fourth channel up to 10).
    TFeuilleGraphique& s = *f->FeuilleGraphique;
    EXPECT_GE(s.MaxAbscisse(), 3.99);
    EXPECT_GE(s.MaxOrdonneePrincipale(), 9.99);
    EXPECT_LE(s.MinOrdonneePrincipale(), -0.99);
    EXPECT_EQ(s.MinAbscisse(), 0);
    // At most one repaint every 20 ms, plus the last.
    EXPECT_LE(f->ImageFlickerCentre->NombrePeintures() - avant, static_cast<int>(ms / 20) + 2);
}

} // namespace
