// What a graph window of the work plan adds around its frame: the graph's picture copied to the
// clipboard from the plot area's popup, the wheel anywhere on the window zooming the graph, and a
// popup on the plot area or the top band bringing the window to the front.
#include "app/graph/imageflicker.h"
#include "app/main/fichegraphique.h"
#include "core/base/langue/i18n.h"
#include "tests/app/graph_attente.h"
#include "tests/app/graph_environnement.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QSet>
#include <QWheelEvent>

#include <cmath>

namespace {

class MenuGraphique : public EnvironnementGraphe {
protected:
    void SetUp() override {
        EnvironnementGraphe::SetUp();
        fiche = std::make_unique<TFicheGraphique>();
        fiche->resize(600, 400);
        fiche->show();
        frame = fiche->FrameGraphique2D1;
        frame->Resize();
        OleCheck(affichages->Set_ListeGraphiques(frame->Get_IDF() + "\r\n"));
    }
    void TearDown() override {
        fiche.reset();
        EnvironnementGraphe::TearDown();
    }
    struct TPlage {
        double XMin, XMax, Y1Min, Y1Max, Y2Min, Y2Max;
        bool Y2;
    };
    TPlage Plage() {
        TPlage p{};
        frame->RecuperePlage(p.XMin, p.XMax, p.Y1Min, p.Y1Max, p.Y2Min, p.Y2Max, p.Y2);
        return p;
    }
    static void Molette(QWidget* w, int delta) {
        const QPointF pos(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &e);
    }

    std::unique_ptr<TFicheGraphique> fiche;
    TFrameGraphique2D* frame = nullptr;
};

TEST_F(MenuGraphique, CopieGraphiqueDeLaFenetreDansLePressePapiers) {
    Courbe("U", {0, 1, 2}, {1, 5, 2});
    QClipboard* cb = QGuiApplication::clipboard();
    ASSERT_NE(cb, nullptr);
    cb->clear();
    frame->TraceTotal();
    AttendAffichage(*frame->ImageFlickerCentre);
    QAction* copie = nullptr;
    for (QAction* a : frame->PopupMenuGeneral->actions())
        if (a->text().toStdString() == i18n::_("Copie graphique de la fenêtre")) copie = a;
    ASSERT_NE(copie, nullptr);
    EXPECT_EQ(copie, fiche->Capturedecran1);
    copie->trigger();
    const QImage image = cb->image();
    ASSERT_FALSE(image.isNull());
    // The whole graph, axes included, as the frame lays it out.
    EXPECT_EQ(image.size(), frame->size());
    // Not an empty picture: the axes' graduations and texts are in it.
    QSet<QRgb> couleurs;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) couleurs.insert(image.pixel(x, y));
    EXPECT_GT(couleurs.size(), 2);
}

// The wheel over the window, outside the plot area, zooms the graph as the plot area does: 10 % of the range on each side.
TEST_F(MenuGraphique, MoletteDeLaFenetreVersLeGraphe) {
    frame->AffectePlage(0, 10, -5, 5, -1, 1, false, false);
    struct Cas {
        QWidget* cible;
        int delta;
        double facteur;
    } cas[] = {
        {fiche.get(), -120, 1.2},
        {fiche.get(), 120, 0.8},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.delta);
        const TPlage avant = Plage();
        Molette(c.cible, c.delta);
        const TPlage apres = Plage();
        EXPECT_NEAR(apres.XMax - apres.XMin, (avant.XMax - avant.XMin) * c.facteur, 1e-9) << c.delta;
        EXPECT_NEAR(apres.Y1Max - apres.Y1Min, (avant.Y1Max - avant.Y1Min) * c.facteur, 1e-9) << c.delta;
        EXPECT_NEAR((apres.XMax + apres.XMin) / 2, (avant.XMax + avant.XMin) / 2, 1e-9);
    }
}

TEST_F(MenuGraphique, PopupAuPremierPlan) {
    fiche.reset();
    auto mdi = std::make_unique<QMdiArea>();
    mdi->resize(900, 700);
    auto* f1 = new TFicheGraphique;
    auto* f2 = new TFicheGraphique;
    mdi->addSubWindow(f1);
    mdi->addSubWindow(f2);
    mdi->show();
    f1->show();
    f2->show();
    const auto Dessus = [&] { return mdi->subWindowList(QMdiArea::StackingOrder).last(); };
    for (auto pane : {&TFrameGraphique2D::ImageFlickerCentre, &TFrameGraphique2D::ImageFlickerHaut}) {
        f2->raise();
        ASSERT_EQ(Dessus(), f2);
        TImageFlicker* p = f1->FrameGraphique2D1->*pane;
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), p->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(p, &e);
        EXPECT_EQ(Dessus(), f1);
        for (QMenu* m : {f1->FrameGraphique2D1->PopupMenuGeneral, f1->FrameGraphique2D1->PopupMenuCourbe}) m->hide();
    }
    mdi.reset();
}

} // namespace
