// The marker tracers: the document's acquisition markers and the "Vidéo" marker drawn on the plotting
// pane's fourth layer, shown per graph, and the marker of a run drawn live.
#include "app/graph/feuillegraphique.h"
#include "app/graph/imageflicker.h"
#include "app/graph/traceurmarqueuracquisition.h"
#include "shared/marqueurs.h"
#include "tests/app/graph_environnement.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QScreen>

#include <cmath>

namespace {

constexpr uint32_t kPourpre = 0x800080, kRouge = 0xFF0000;

class MarqueursGraphe : public EnvironnementGraphe {
protected:
    void SetUp() override {
        EnvironnementGraphe::SetUp();
        OleCheck(edition->Marqueurs(marqueurs.Put()));
    }
    void TearDown() override {
        CaptureVideoActiveGraphe() = nullptr;
        SetTempsVideoGraphe(NaNGraphe());
        marqueurs = nullptr;
        EnvironnementGraphe::TearDown();
    }
    ComPtr<IMarqueur> Marqueur(const std::string& nom, double t) {
        ComPtr<IMarqueur> m;
        OleCheck(marqueurs->MarqueurLibre(m.Put()));
        OleCheck(m->Set_Nom(nom));
        OleCheck(m->Set_Temps(t));
        return m;
    }
    TFrameGraphique2D* Graphe() {
        TFrameGraphique2D* f = Frame(400, 300);
        f->AffectePlage(0, 10, -1, 1, -1, 1, false, false);
        return f;
    }
    static QImage& Calque(TFrameGraphique2D* f) { return *f->ImageFlickerCentre->GetCalque(3); }
    // Rows of the column holding that colour, over the pane's height.
    static int Lignes(const QImage& i, int x, uint32_t couleur) {
        int n = 0;
        for (int y = 0; y < i.height(); ++y)
            if (x >= 0 && x < i.width() && Pixel(i, x, y) == couleur) ++n;
        return n;
    }
    // The colour appears in the band of the label, centred on the column.
    static bool Etiquette(const QImage& i, int x, uint32_t couleur) {
        const int h = QFontMetrics(PoliceGraphe("Verdana", 8)).height();
        for (int y = 0; y < h; ++y)
            for (int dx = -15; dx <= 15; ++dx)
                if (dx != 0 && x + dx >= 0 && x + dx < i.width() && Pixel(i, x + dx, y) == couleur) return true;
        return false;
    }
    static int Colonne(TFrameGraphique2D* f, double t) {
        return f->FeuilleGraphique->FAdaptation->AbscisseReelToPixel(t);
    }
    ComPtr<IMarqueurs> marqueurs;
};

// A marker is a purple dash-dot line at its time with its name centred at the top; a marker without
// time is skipped; one outside the range is drawn without error; with both switches off the layer
// is left as it was.
TEST_F(MarqueursGraphe, LignesEtEtiquettes) {
    ReglagesGraphe().MarqueurAcquisition = true;
    TFrameGraphique2D* f = Graphe();
    Marqueur("Départ", 5);
    Marqueur("Sans temps", NaNGraphe());
    f->TraceTotal();
    const int c = Colonne(f, 5);
    EXPECT_GT(Lignes(Calque(f), c, kPourpre), Calque(f).height() / 3);
    EXPECT_TRUE(Etiquette(Calque(f), c, kPourpre));
    EXPECT_EQ(Lignes(f->ImageFlickerCentre->ImageEcran(), c, kPourpre), Lignes(Calque(f), c, kPourpre));
    int colonnes = 0;
    for (int x = 0; x < Calque(f).width(); ++x)
        if (Lignes(Calque(f), x, kPourpre) > Calque(f).height() / 3) ++colonnes;
    EXPECT_EQ(colonnes, 1);
    Marqueur("Loin", 50);
    EXPECT_NO_THROW(f->TraceTotal());

    ReglagesGraphe().MarqueurAcquisition = false;
    ReglagesGraphe().CaptureVideo = false;
    Calque(f).fill(0xFF00FF00u);
    f->FeuilleGraphique->TraceLesMarqueurAcquisition();
    EXPECT_EQ(Pixel(Calque(f), 10, 10), 0x00FF00u);
}

// Hidden through one graph's submenu, a marker leaves that graph only.
TEST_F(MarqueursGraphe, MasqueSurUnSeulGraphe) {
    ReglagesGraphe().MarqueurAcquisition = true;
    ReglagesGraphe().FctMarqueurAcquisition = true;
    TFrameGraphique2D* a = Graphe();
    TFrameGraphique2D* b = Graphe();
    a->GereFonctionDispo(true);
    Marqueur("M", 4);
    emit a->PopupMenuGeneral->aboutToShow();
    ASSERT_EQ(a->Marqueurdacquisition1->actions().size(), 1);
    QAction* item = a->Marqueurdacquisition1->actions()[0];
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    b->TraceTotal();
    EXPECT_EQ(Lignes(Calque(a), Colonne(a, 4), kPourpre), 0);
    EXPECT_GT(Lignes(Calque(b), Colonne(b, 4), kPourpre), 0);
}

// A marker placed during a run (notification 38) shows at once on the screen, without a full redraw.
TEST_F(MarqueursGraphe, MarqueurDUneAcquisitionEnDirect) {
    ReglagesGraphe().MarqueurAcquisition = true;
    TFrameGraphique2D* f = Graphe();
    f->TraceTotal();
    Marqueur("Un", 2);
    Marqueur("Deux", 7);
    const int traces = f->FeuilleGraphique->NombreTraceTotal;
    f->TraiterMessage(38, 0, 0, "");
    EXPECT_EQ(f->FeuilleGraphique->NombreTraceTotal, traces);
    const QImage ecran = f->ImageFlickerCentre->ImageAffichee();
    EXPECT_GT(Lignes(ecran, Colonne(f, 7), kPourpre), 0);
    EXPECT_EQ(Lignes(ecran, Colonne(f, 2), kPourpre), 0);
    EXPECT_GT(Lignes(Calque(f), Colonne(f, 7), kPourpre), 0);
}

// The "Vidéo" marker: red at the program's video time while the advanced window runs the capture;
// none when it runs another processing; gone after a negative frame index.
TEST_F(MarqueursGraphe, MarqueurVideo) {
    ReglagesGraphe().CaptureVideo = true;
    TFrameGraphique2D* f = Graphe();
    bool capture = false;
    CaptureVideoActiveGraphe() = [&] { return capture; };
    SetTempsVideoGraphe(TempsVideoDepuisImage(0.04, 100, 500));
    EXPECT_DOUBLE_EQ(TempsVideoGraphe(), 4.5);
    f->TraceTotal();
    const int c = Colonne(f, 4.5);
    EXPECT_EQ(Lignes(Calque(f), c, kRouge), 0);
    capture = true;
    f->TraceTotal();
    EXPECT_GT(Lignes(Calque(f), c, kRouge), Calque(f).height() / 3);
    EXPECT_TRUE(Etiquette(Calque(f), c, kRouge));
    // The video moves on: the marker follows.
    SetTempsVideoGraphe(TempsVideoDepuisImage(0.04, 150, 500));
    f->TraceTotal();
    EXPECT_EQ(Lignes(Calque(f), c, kRouge), 0);
    EXPECT_GT(Lignes(Calque(f), Colonne(f, 6.5), kRouge), 0);
    SetTempsVideoGraphe(TempsVideoDepuisImage(0.04, -1, 500));
    EXPECT_TRUE(std::isnan(TempsVideoGraphe()));
    f->TraceTotal();
    EXPECT_EQ(Lignes(Calque(f), Colonne(f, 6.5), kRouge), 0);
}

// The marker submenu holds as many markers as one column of the screen holds, then a last, disabled
// line counting the others; it never folds into columns nor grows past the screen. Its items still
// toggle their own marker.
TEST_F(MarqueursGraphe, SousMenuTientALEcranAvecSaDerniereLigne) {
    ReglagesGraphe().MarqueurAcquisition = true;
    ReglagesGraphe().FctMarqueurAcquisition = true;
    TFrameGraphique2D* f = Graphe();
    f->GereFonctionDispo(true);
    QMenu* menu = f->Marqueurdacquisition1;
    const int hauteurEcran = f->screen()->availableGeometry().height();
    int n = 0;
    // Opens the menu with n markers; its lines, checked to fit in one column of the screen.
    auto ouvre = [&](int marqueurs) {
        for (; n < marqueurs; ++n)
            Marqueur("M" + std::to_string(n + 1), n * 0.001);
        emit f->PopupMenuGeneral->aboutToShow();
        const QList<QAction*> items = menu->actions();
        EXPECT_LE(menu->sizeHint().height(), hauteurEcran) << n;
        for (QAction* a : items)
            EXPECT_EQ(menu->actionGeometry(a).x(), menu->actionGeometry(items.front()).x()) << n;
        return items;
    };
    auto reste = [](int autres) {
        return "… et " + std::to_string(autres) + " autre(s) marqueur(s)";
    };
    // Few markers: all of them.
    QList<QAction*> items = ouvre(5);
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items.back()->text().toStdString(), "M5");
    EXPECT_TRUE(items.back()->isEnabled());
    // One more at a time until the screen is full: the last line then counts the markers left out.
    int pleine = 0;
    while (pleine == 0 && n < 1000) {
        const int avant = static_cast<int>(items.size());
        items = ouvre(n + 1);
        if (items.back()->text().toStdString() != "M" + std::to_string(n)) {
            pleine = avant;
            ASSERT_EQ(items.size(), avant) << n;
            EXPECT_EQ(items.back()->text().toStdString(), reste(2));
            EXPECT_EQ(items[avant - 2]->text().toStdString(), "M" + std::to_string(avant - 1));
        } else {
            ASSERT_EQ(items.size(), n);
        }
    }
    ASSERT_GT(pleine, 5) << "the screen holds so few lines";
    // 2 500 markers: the same lines, the last one counting all the others, disabled and changing nothing.
    items = ouvre(2500);
    ASSERT_EQ(items.size(), pleine);
    EXPECT_EQ(items.back()->text().toStdString(), reste(2500 - (pleine - 1)));
    EXPECT_FALSE(items.back()->isEnabled());
    EXPECT_FALSE(items.back()->isCheckable());
    items.back()->trigger();
    emit menu->triggered(items.back());
    for (int i = 0; i < n; ++i) {
        ComPtr<IMarqueur> mq;
        OleCheck(marqueurs->Get_Marqueur(i, mq.Put()));
        WordBool affiche = WB_FALSE;
        OleCheck(mq->AfficheSurGraphique(f->Get_IDF(), &affiche));
        ASSERT_NE(affiche, WB_FALSE) << i;
    }
    // The last marker shown still toggles its own marker.
    QAction* dernier = items[pleine - 2];
    EXPECT_EQ(dernier->text().toStdString(), "M" + std::to_string(pleine - 1));
    dernier->trigger();
    ComPtr<IMarqueur> mq;
    OleCheck(marqueurs->Get_Marqueur(pleine - 2, mq.Put()));
    WordBool affiche = WB_TRUE;
    OleCheck(mq->AfficheSurGraphique(f->Get_IDF(), &affiche));
    EXPECT_EQ(affiche, WB_FALSE);
}

} // namespace
