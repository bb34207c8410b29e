// What a graph window of the work plan adds around its frame: the graph's picture copied to the
// clipboard from the plot area's popup, the wheel anywhere on the window zooming the graph, a popup
// on the plot area or the top band bringing the window to the front, the keys handed to the frame
// and the curve menu's properties item following the acquisition.
#include "app/graph/feuillegraphique.h"
#include "app/graph/gestioncourbes.h"
#include "app/graph/imageflicker.h"
#include "app/graph/listeemplacementcourbe.h"
#include "app/graph/traceurcourbe.h"
#include "app/main/fichegraphique.h"
#include "core/base/langue/i18n.h"
#include "tests/app/fichegraphe_environnement.h"
#include "tests/app/graph_attente.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMdiArea>
#include <QMenu>
#include <QSet>
#include <QWheelEvent>

#include <cmath>

namespace {

class MenuGraphique : public EnvironnementFicheGraphique {
protected:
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

// The copied picture is what the window shows: white plot area, the grid and the curve in their
// colours, axes and bands included; from either item that copies the window.
TEST_F(MenuGraphique, LaCopieMontreCeQueMontreLaFenetre) {
    Affiche(frame, Courbe("U", {0, 5, 10}, {-4, 4, -4}));
    frame->AffectePlage(0, 10, -5, 5, -5, 5, false, false);
    frame->TraceTotal();
    AttendAffichage(*frame->ImageFlickerCentre);
    TFeuilleGraphique& s = *frame->FeuilleGraphique;
    const int gw = frame->ImageFlickerGauche->width(), hh = frame->ImageFlickerHaut->height();
    const int y0 = s.FAdaptation->OrdonneeReelToPixel(0, true);
    const int xc = s.FAdaptation->AbscisseReelToPixel(5), yc = s.FAdaptation->OrdonneeReelToPixel(4, true);
    const QImage ecran = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QClipboard* cb = QGuiApplication::clipboard();
    for (QAction* item : {fiche->Capturedecran1, frame->CG_CopierLaFenetre}) {
        SCOPED_TRACE(item->objectName().toStdString());
        cb->clear();
        item->trigger();
        const QImage image = cb->image().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), frame->size());
        // Plot background white; the zero line of the grid black; the curve's top in red.
        EXPECT_EQ(Pixel(image, gw + 3, hh + 3), 0xFFFFFFu);
        EXPECT_EQ(Pixel(image, gw + 1, hh + y0), 0x000000u);
        bool rouge = false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                rouge = rouge || Pixel(image, gw + xc + dx, hh + yc + dy) == 0xFF0000u;
        EXPECT_TRUE(rouge);
        int differents = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                differents += Pixel(image, x, y) != Pixel(ecran, x, y);
        EXPECT_EQ(differents, 0);
    }
}

// Keys typed on the window reach the frame's key handler, which leaves the graph as it was.
TEST_F(MenuGraphique, ToucheVersLeGrapheSansEffet) {
    Affiche(frame, Courbe("U", {0, 1, 2}, {1, 5, 2}));
    frame->AffectePlage(0, 10, -5, 5, -1, 1, false, false);
    frame->setFocus();
    const TPlage avant = Plage();
    const size_t avis = callback->Recus.size();
    int32_t nAvant = 0;
    OleCheck(affichages->NbAffichage(fiche->IDFGraphique(), &nAvant));
    const int touches[] = {Qt::Key_Delete, Qt::Key_Left, Qt::Key_Plus, Qt::Key_A, Qt::Key_Escape, Qt::Key_F1};
    int attendu = frame->NombreTouches();
    for (QWidget* cible : {static_cast<QWidget*>(frame), static_cast<QWidget*>(fiche.get())})
        for (int t : touches) {
            SCOPED_TRACE(t);
            QKeyEvent e(QEvent::KeyPress, t, Qt::ShiftModifier);
            QCoreApplication::sendEvent(cible, &e);
            EXPECT_EQ(frame->NombreTouches(), ++attendu);
        }
    const TPlage apres = Plage();
    EXPECT_EQ(apres.XMin, avant.XMin);
    EXPECT_EQ(apres.XMax, avant.XMax);
    EXPECT_EQ(apres.Y1Min, avant.Y1Min);
    EXPECT_EQ(apres.Y1Max, avant.Y1Max);
    EXPECT_EQ(callback->Recus.size(), avis);
    int32_t nApres = 0;
    OleCheck(affichages->NbAffichage(fiche->IDFGraphique(), &nApres));
    EXPECT_EQ(nApres, nAvant);
    EXPECT_FALSE(frame->FeuilleGraphique->UnOutilsActif());
}

// The curve menu's properties item is enabled only while no acquisition runs.
TEST_F(MenuGraphique, ProprietesDeLaCourbeHorsAcquisition) {
    struct Cas {
        bool parLaFenetre, acquisition, active;
    } cas[] = {{true, false, true}, {true, true, false}, {false, false, true}, {false, true, false}};
    // Shown as it will be once the properties window exists (a hidden action reads as disabled).
    frame->Proprits2->setVisible(true);
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::to_string(c.parLaFenetre) + std::to_string(c.acquisition));
        fiche->AcquisitionEnCours = nullptr;
        ReglagesGraphe().AcquisitionEnCours = false;
        if (c.parLaFenetre)
            fiche->AcquisitionEnCours = [&c] { return c.acquisition; };
        else
            ReglagesGraphe().AcquisitionEnCours = c.acquisition;
        frame->Proprits2->setEnabled(!c.active);
        emit frame->PopupMenuCourbe->aboutToShow();
        EXPECT_EQ(frame->Proprits2->isEnabled(), c.active);
    }
    ReglagesGraphe().AcquisitionEnCours = false;
}

// The window's curve menu moves the curve under the name to the other ordinate, once per click.
TEST_F(MenuGraphique, PasserSurLAutreOrdonneeDepuisLaFenetre) {
    ComPtr<ICourbe2D> a = Courbe("A", {0, 1}, {0, 1});
    ComPtr<ICourbe2D> b = Courbe("B", {0, 1}, {0, 2});
    Affiche(frame, a);
    Affiche(frame, b);
    frame->TraceCourbe();
    const TListeEmplacementCourbe& l = frame->FeuilleGraphique->TraceurCourbe()->ListeEmplacementCourbe();
    ASSERT_EQ(l.Liste().size(), 2u);
    const int x = (l.Liste()[1]->Xdebut + l.Liste()[1]->XFin) / 2;
    QMouseEvent appui(QEvent::MouseButtonPress, QPointF(x, 5),
                      frame->ImageFlickerHaut->mapToGlobal(QPointF(x, 5)), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(frame->ImageFlickerHaut, &appui);
    EXPECT_EQ(frame->NomCourbe->text().toStdString(), "B");
    for (bool principale : {false, true}) {
        frame->Passersurlautreordonne1->trigger();
        int32_t n1 = 0, n2 = 0;
        OleCheck(affichages->NbAffichageOrdonneePrincipale(fiche->IDFGraphique(), &n1));
        OleCheck(affichages->NbAffichageOrdonneeSecondaire(fiche->IDFGraphique(), &n2));
        EXPECT_EQ(n1, principale ? 2 : 1);
        EXPECT_EQ(n2, principale ? 0 : 1);
        const ComPtr<IAffichage> d = frame->FeuilleGraphique->GestionCourbes()->AffichageDe(Idf(b));
        ASSERT_TRUE(d);
        WordBool p = WB_FALSE;
        OleCheck(d->Get_OrdonneePrincipale(&p));
        EXPECT_EQ(p != WB_FALSE, principale);
    }
}

} // namespace
