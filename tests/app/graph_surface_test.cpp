// Layered drawing surface: layers and their visibility, the transparent value, the default layer
// for transient drawing, the memory, and resizing.
#include "app/graph/imageflicker.h"
#include "tests/app/graph_attente.h"
#include "tests/app/application_test.h"

#include <QEnterEvent>
#include <QPaintEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

uint32_t Px(const QImage& i, int x, int y) {
    return reinterpret_cast<const uint32_t*>(i.constScanLine(y))[x];
}

class Surface : public ::testing::Test {
protected:
    void SetUp() override {
        AssureApplication();
        s = std::make_unique<TImageFlicker>();
        s->resize(40, 30);
        s->Dimensionne();
        s->SetNombreCalque(3);
        s->EffaceFond();
    }
    void Ligne(QImage& i, int y, QColor c) {
        QPainter p(&i);
        p.setPen(c);
        p.drawLine(0, y, 39, y);
    }
    std::unique_ptr<TImageFlicker> s;
};

TEST_F(Surface, LayersMergeInOrderOverTheBackground) {
    Ligne(*s->GetCalque(0), 5, Qt::black);
    Ligne(*s->GetCalque(0), 10, Qt::red);
    Ligne(*s->GetCalque(2), 10, Qt::blue); // a higher layer covers a lower one
    s->Trace(true);
    const QImage& ecran = s->BitmapDernierTrace();
    EXPECT_EQ(Px(ecran, 3, 5) & 0xFFFFFF, 0x000000u); // black drawn on a layer is opaque
    EXPECT_EQ(Px(ecran, 3, 10) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(Px(ecran, 3, 20), TImageFlicker::Blanc); // never drawn: the background
    // Cleared layers hold exactly the transparent value.
    s->EffaceCalque(1);
    EXPECT_EQ(Px(*s->GetCalque(1), 0, 0), 0x20000000u);
}

TEST_F(Surface, HiddenLayerKeepsItsContent) {
    Ligne(*s->GetCalque(1), 7, Qt::green);
    s->SetCalqueAffiche(1, false);
    s->Trace(true);
    EXPECT_EQ(Px(s->BitmapDernierTrace(), 0, 7), TImageFlicker::Blanc);
    EXPECT_FALSE(s->GetCalqueAffiche(1));
    s->SetCalqueAffiche(1, true);
    s->Trace(true);
    EXPECT_EQ(Px(s->BitmapDernierTrace(), 0, 7) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(Surface, CountChangesAndIndexesOutOfRange) {
    Ligne(*s->GetCalque(2), 1, Qt::red);
    s->SetNombreCalque(3); // same count: nothing, not even the content
    EXPECT_NE(Px(*s->GetCalque(2), 0, 1), TImageFlicker::Transparent);
    s->SetCalqueAffiche(2, false);
    s->SetNombreCalque(1);
    s->SetNombreCalque(3); // layers come back empty, their flags kept
    EXPECT_EQ(Px(*s->GetCalque(2), 0, 1), TImageFlicker::Transparent);
    EXPECT_FALSE(s->GetCalqueAffiche(2));
    for (int i : {-1, 3}) {
        EXPECT_EQ(s->GetCalque(i), nullptr) << i;
        EXPECT_FALSE(s->GetCalqueAffiche(i));
        s->SetCalqueAffiche(i, true);
        s->EffaceCalque(i);
    }
    s->SetNombreCalque(25); // clamped
    EXPECT_EQ(s->NombreCalque(), 10);
    s->SetNombreCalque(-4);
    EXPECT_EQ(s->NombreCalque(), 0);
}

TEST_F(Surface, TransientDrawingOnTheDefaultLayer) {
    Ligne(*s->GetCalque(0), 4, Qt::black);
    s->Trace(true);
    Ligne(s->Canvas(), 12, Qt::red);
    s->TraceCalqueDefaut();
    EXPECT_EQ(Px(s->BitmapDernierTrace(), 2, 12) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Px(s->BitmapDernierTrace(), 2, 4) & 0xFFFFFF, 0x000000u);
    // The default layer is empty again: the next transient drawing replaces the first.
    EXPECT_EQ(Px(s->BitmapDefaut(), 2, 12), TImageFlicker::Transparent);
    Ligne(s->Canvas(), 20, Qt::blue);
    s->TraceCalqueDefaut();
    EXPECT_EQ(Px(s->BitmapDernierTrace(), 2, 12), TImageFlicker::Blanc);
    EXPECT_EQ(Px(s->BitmapDernierTrace(), 2, 20) & 0xFFFFFF, 0x0000FFu);
    s->TraceMemoire(); // removing the transient drawing
    EXPECT_EQ(Px(s->BitmapDernierTrace(), 2, 20), TImageFlicker::Blanc);
    EXPECT_EQ(Px(s->BitmapDernierTrace(), 2, 4) & 0xFFFFFF, 0x000000u);
}

// Transient drawings given with their zone: each trace of the default layer shows the memory with
// the last drawing only, as a trace of the whole layer does, whatever came before (overlapping
// zones, a drawing on the whole layer, a zone partly outside, the memory drawn again meanwhile).
TEST_F(Surface, TransientDrawingInAZone) {
    s->resize(200, 100);
    s->Dimensionne();
    s->EffaceFond();
    QPainter(s->GetCalque(0)).fillRect(0, 40, 200, 3, Qt::black);
    s->Trace(true);
    QImage memoire = s->ImageEcran();
    struct Cas {
        QRect zone;
        bool donnee; // the zone given with the layer, or the whole layer taken
        bool retrace; // the memory drawn again before
    } cas[] = {
        {QRect(10, 10, 5, 5), true, false},    {QRect(12, 12, 5, 5), true, false},
        {QRect(150, 60, 30, 2), true, false},  {QRect(0, 0, 200, 1), false, false},
        {QRect(100, 38, 3, 10), true, false},  {QRect(190, 90, 20, 20), true, true},
        {QRect(5, 5, 2, 2), true, false},      {QRect(-4, 50, 8, 4), true, true},
        {QRect(60, 20, 1, 70), false, false},  {QRect(61, 20, 1, 70), true, false},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.zone.x());
        if (k.retrace) {
            QPainter(s->GetCalque(0)).fillRect(0, 70 + k.zone.y() % 20, 200, 2, Qt::green);
            s->Trace(true);
            memoire = s->ImageEcran();
        }
        QImage& c = k.donnee ? s->Canvas(k.zone) : s->Canvas();
        QPainter(&c).fillRect(k.zone, Qt::red);
        s->TraceCalqueDefaut();
        QImage attendu = memoire.copy();
        QPainter(&attendu).fillRect(k.zone, Qt::red);
        EXPECT_EQ(s->ImageEcran(), attendu);
    }
    s->TraceMemoire();
    EXPECT_EQ(s->ImageEcran(), memoire);
}

// A transient drawing moved: the repaint covers where it was and where it is, not the rest.
TEST_F(Surface, TransientDrawingRepaintsItsOldAndNewZones) {
    struct Peintures : QObject {
        QRegion Zone;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) Zone |= static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } espion;
    s->resize(200, 100);
    s->Dimensionne();
    s->EffaceFond();
    s->show();
    s->installEventFilter(&espion);
    s->Trace(true);
    AttendAffichage(*s);
    for (QRect r : {QRect(10, 10, 4, 4), QRect(150, 70, 4, 4)}) {
        QPainter(&s->Canvas(r)).fillRect(r, Qt::red);
        espion.Zone = QRegion();
        s->TraceCalqueDefaut();
        AttendAffichage(*s);
    }
    EXPECT_TRUE(espion.Zone.contains(QRect(10, 10, 4, 4)));
    EXPECT_TRUE(espion.Zone.contains(QRect(150, 70, 4, 4)));
    EXPECT_FALSE(espion.Zone.contains(QPoint(80, 40)));
    const QImage ecran = s->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Px(ecran, 11, 11), 0xFFFFFFFFu);
    EXPECT_EQ(Px(ecran, 151, 71), 0xFFFF0000u);
    s->removeEventFilter(&espion);
}

TEST_F(Surface, DirectDrawingLastsUntilTheNextTrace) {
    s->Trace(true);
    QPainter(&s->CanvasDirect()).fillRect(5, 5, 2, 2, Qt::magenta);
    EXPECT_EQ(Px(s->ImageAffichee(), 5, 5) & 0xFFFFFF, 0xFF00FFu);
    EXPECT_EQ(Px(s->BitmapDernierTrace(), 5, 5), TImageFlicker::Blanc); // the layers are untouched
    s->Trace(false);
    EXPECT_EQ(Px(s->ImageAffichee(), 5, 5), TImageFlicker::Blanc);
}

// A tool following the mouse during an acquisition: each transient drawing replaces the one before,
// and the run's points stay on the screen, those drawn by the kept painter, those drawn through a
// plain direct drawing and those kept back until the screen is read, whether the default layer's
// trace takes its short path or the whole one.
TEST_F(Surface, TransientDrawingKeepsTheDirectDrawing) {
    s->resize(200, 100);
    s->Dimensionne();
    s->EffaceFond();
    QPainter(s->GetCalque(0)).fillRect(0, 90, 200, 2, Qt::black);
    s->Trace(true);
    int differes = 0, oublies = 0;
    s->DessinDiffere = [&](bool dessine) {
        if (!dessine) {
            ++oublies;
            return;
        }
        ++differes;
        s->PeintreDirect().fillRect(150 + differes, 50, 1, 1, Qt::green);
    };
    s->PeintreDirect(); // the direct drawing made (nothing waits yet)
    oublies = 0;
    const QRect tool[] = {QRect(10, 10, 50, 1), QRect(10, 30, 50, 1), QRect(0, 0, 200, 1), QRect(70, 60, 1, 30)};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // New points of the run, then the tool's figure moved (on the whole layer once).
        s->PeintreDirect().fillRect(20 + 10 * k, 70, 2, 2, Qt::magenta);
        QPainter(&s->CanvasDirect()).fillRect(120, 10 + 10 * k, 2, 2, Qt::magenta);
        s->DemandeTour();
        QImage& c = k == 2 ? s->Canvas() : s->Canvas(tool[k]);
        QPainter(&c).fillRect(tool[k], Qt::red);
        s->TraceCalqueDefaut();
        const QImage e = s->ImageEcran();
        for (int j = 0; j <= k; ++j) {
            EXPECT_EQ(e.pixel(20 + 10 * j, 70) & 0xFFFFFF, 0xFF00FFu) << j;
            EXPECT_EQ(e.pixel(120, 10 + 10 * j) & 0xFFFFFF, 0xFF00FFu) << j;
        }
        for (int j = 1; j <= differes; ++j) EXPECT_EQ(e.pixel(150 + j, 50) & 0xFFFFFF, 0x00FF00u) << j;
        EXPECT_EQ(e.pixel(tool[k].center()) & 0xFFFFFF, 0xFF0000u);
        if (k > 0 && !tool[k].contains(tool[k - 1].topLeft()))
            EXPECT_EQ(e.pixel(tool[k - 1].topLeft() + QPoint(2, 0)) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(e.pixel(5, 90) & 0xFFFFFF, 0x000000u);
    }
    EXPECT_GE(differes, 1);
    EXPECT_EQ(oublies, 0);
    // The next trace clears the direct drawing, as before.
    s->Trace(true);
    EXPECT_EQ(s->ImageEcran().pixel(20, 70) & 0xFFFFFF, 0xFFFFFFu);
    s->DessinDiffere = {};
}

// New points of an acquisition: drawn by the kept painter, repainted only around them, the
// screen showing them opaque over the last trace; a drawing without a zone repaints everything.
TEST_F(Surface, DirectDrawingRepaintsOnlyItsZone) {
    struct Peintures : QObject {
        std::vector<QRect> Zones;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) Zones.push_back(static_cast<QPaintEvent*>(e)->rect());
            return false;
        }
    } espion;
    s->resize(200, 100);
    s->Dimensionne();
    s->EffaceFond();
    s->show();
    s->installEventFilter(&espion);
    auto Attend = [&] {
        espion.Zones.clear();
        AttendAffichage(*s);
    };
    s->Trace(true);
    Attend();
    ASSERT_FALSE(espion.Zones.empty());
    EXPECT_EQ(espion.Zones.back(), s->rect());

    // Two points before the repaint runs: one repaint, covering both zones and not the rest.
    const int avant = s->NombrePeintures();
    for (QPoint p : {QPoint(10, 10), QPoint(40, 30)}) {
        QPainter& c = s->PeintreDirect();
        c.setPen(Qt::magenta);
        c.drawPoint(p);
        s->DemandeAffichage(QRect(p - QPoint(2, 2), QSize(5, 5)));
    }
    Attend();
    EXPECT_EQ(s->NombrePeintures() - avant, 1);
    ASSERT_EQ(espion.Zones.size(), 1u);
    EXPECT_TRUE(espion.Zones[0].contains(QRect(8, 8, 35, 25)));
    EXPECT_FALSE(espion.Zones[0].contains(QPoint(150, 80)));
    const QImage ecran = s->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Px(ecran, 10, 10), 0xFFFF00FFu);
    EXPECT_EQ(Px(ecran, 40, 30), 0xFFFF00FFu);
    EXPECT_EQ(Px(ecran, 100, 50), 0xFFFFFFFFu); // the background shows opaque white

    // Another drawer takes the screen: the kept painter gives way, and as its drawing may lie
    // anywhere, the next repaint covers everything.
    QPainter(&s->CanvasDirect()).fillRect(150, 80, 3, 3, Qt::blue);
    s->DemandeAffichage(QRect(0, 0, 2, 2));
    Attend();
    ASSERT_FALSE(espion.Zones.empty());
    EXPECT_EQ(espion.Zones.back(), s->rect());
    EXPECT_EQ(Px(s->ImageAffichee(), 151, 81) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(Px(s->ImageAffichee(), 10, 10) & 0xFFFFFF, 0xFF00FFu);

    // A trace and a resize empty the screen's drawing; the kept painter starts again on it.
    s->PeintreDirect().drawPoint(5, 5);
    s->Trace(false);
    EXPECT_EQ(Px(s->ImageAffichee(), 10, 10), TImageFlicker::Blanc);
    s->PeintreDirect().drawPoint(5, 5);
    s->resize(300, 120);
    s->Dimensionne();
    QPainter& c = s->PeintreDirect();
    c.setPen(Qt::red);
    c.drawPoint(250, 110);
    EXPECT_EQ(Px(s->ImageAffichee(), 250, 110) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Px(s->ImageAffichee(), 5, 5), Px(s->BitmapDernierTrace(), 5, 5));
    s->removeEventFilter(&espion);
}

TEST_F(Surface, ResizingEmptiesLayersButNotBackgroundOrMemory) {
    QPainter(&s->CanvasFond()).fillRect(0, 0, 10, 10, Qt::yellow);
    Ligne(*s->GetCalque(0), 2, Qt::black);
    s->Trace(true);
    Ligne(s->Canvas(), 3, Qt::red);
    s->resize(60, 50);
    s->Dimensionne();
    EXPECT_EQ(s->GetCalque(0)->size(), QSize(60, 50));
    EXPECT_EQ(Px(*s->GetCalque(0), 1, 2), TImageFlicker::Transparent);
    EXPECT_EQ(Px(s->BitmapDefaut(), 1, 3), TImageFlicker::Transparent);
    EXPECT_EQ(Px(s->BitmapFond(), 1, 1) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(Px(s->BitmapMemoire(), 1, 2) & 0xFFFFFF, 0x000000u);
}

TEST_F(Surface, FocusFollowsTheMouse) {
    int entrees = 0, sorties = 0;
    s->OnMouseEnter = [&] { ++entrees; };
    s->OnMouseLeave = [&] { ++sorties; };
    EXPECT_FALSE(s->Focused());
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(s.get(), &e);
    EXPECT_TRUE(s->Focused());
    QEvent l(QEvent::Leave);
    QApplication::sendEvent(s.get(), &l);
    EXPECT_FALSE(s->Focused());
    EXPECT_EQ(entrees, 1);
    EXPECT_EQ(sorties, 1);
}

} // namespace

#include "app/graph/monhint.h"

namespace {
TEST(Etiquette, ShownOnlyWithATagNearThePlottingPane) {
    AssureApplication();
    QWidget fenetre;
    fenetre.resize(400, 300);
    TMonHint h(&fenetre);
    fenetre.show();
    const QRect centre(30, 20, 340, 260);
    h.SetPosition(100, 100, centre);
    EXPECT_TRUE(h.isHidden()); // Tag 0: hidden wherever it is
    h.Tag = 1;
    h.SetPosition(100, 100, centre);
    EXPECT_FALSE(h.isHidden());
    EXPECT_EQ(h.pos(), QPoint(100, 100));
    h.SetPosition(30 + 340 - h.width() / 2 + 1, 100, centre); // beyond the right limit
    EXPECT_TRUE(h.isHidden());
    h.SetPosition(100, 20 - h.width(), centre); // a whole width above is still allowed
    EXPECT_FALSE(h.isHidden());
}

// A hint made hidden takes its colours when it shows, and a shown hint at once.
TEST(Etiquette, ColoursOfAHintShownLater) {
    AssureApplication();
    QWidget fenetre;
    fenetre.resize(400, 300);
    TMonHint h(&fenetre);
    h.LesCouleurs(QColor(200, 30, 30), QColor(20, 20, 160));
    fenetre.show();
    h.Tag = 1;
    h.SetPosition(100, 100, QRect(30, 20, 340, 260));
    ASSERT_FALSE(h.isHidden());
    // Inside the border, left of the label; and the border itself.
    const auto pixel = [&h](QPoint p) { return h.grab().toImage().pixelColor(p); };
    EXPECT_EQ(pixel(QPoint(3, h.height() / 2)), QColor(200, 30, 30));
    EXPECT_EQ(pixel(QPoint(0, h.height() / 2)), QColor(20, 20, 160));
    h.LesCouleurs(QColor(30, 180, 30), Qt::black);
    EXPECT_EQ(pixel(QPoint(3, h.height() / 2)), QColor(30, 180, 30));
    EXPECT_EQ(pixel(QPoint(0, h.height() / 2)), QColor(Qt::black));
}
} // namespace
