// The mosaic: the layouts offered for 1 to 8 windows, the zones of the 38 (layout, n) pairs against
// their table written out here, the windows' bounds snapped to sixtieths of the preview, and the
// window on the real main window: reached from the menu, the icon bar and the graph menu, layouts
// chosen, zones swapped by a drop, "OK" and "Annuler", the last choice offered again.
#include "app/graph/framegraphique2d.h"
#include "app/main/dispositionsmosaique.h"
#include "app/main/fichegraphique.h"
#include "app/main/fichemosaique.h"
#include "app/main/gestionfiche.h"
#include "app/main/icone.h"
#include "app/main/managerplandetravail.h"
#include "app/main/menuprincipal.h"
#include "tests/app/panneau_environnement.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

// The table of layouts, every zone written out: "x,y,w,h" fractions, zones separated by blanks.
const std::map<std::pair<int, int>, std::string> kTable = {
    {{1, 1}, "0,0,1,1"},
    {{1, 2}, "0,0,1/2,1 1/2,0,1/2,1"},
    {{1, 3}, "0,0,1/2,1/2 0,1/2,1/2,1/2 1/2,0,1/2,1"},
    {{1, 4}, "0,0,1/2,1 1/2,0,1/2,1/3 1/2,1/3,1/2,1/3 1/2,2/3,1/2,1/3"},
    {{1, 5}, "0,0,1,1/2 0,1/2,1/4,1/2 1/4,1/2,1/4,1/2 2/4,1/2,1/4,1/2 3/4,1/2,1/4,1/2"},
    {{1, 6}, "0,0,1,1/2 0,1/2,1/5,1/2 1/5,1/2,1/5,1/2 2/5,1/2,1/5,1/2 3/5,1/2,1/5,1/2 4/5,1/2,1/5,1/2"},
    {{1, 7}, "0,0,1/3,1/2 1/3,0,1/3,1/2 0,1/2,1/4,1/2 1/4,1/2,1/4,1/2 2/4,1/2,1/4,1/2 3/4,1/2,1/4,1/2 2/3,0,1/3,1/2"},
    {{1, 8}, "0,0,1/4,1/2 1/4,0,1/4,1/2 0,1/2,1/4,1/2 1/4,1/2,1/4,1/2 2/4,1/2,1/4,1/2 3/4,1/2,1/4,1/2 "
             "2/4,0,1/4,1/2 3/4,0,1/4,1/2"},
    {{2, 2}, "0,0,1,1/2 0,1/2,1,1/2"},
    {{2, 3}, "0,0,1/2,1 1/2,0,1/2,1/2 1/2,1/2,1/2,1/2"},
    {{2, 4}, "0,0,1/2,1/3 0,1/3,1/2,1/3 0,2/3,1/2,1/3 1/2,0,1/2,1"},
    {{2, 5}, "0,0,1/4,1/2 1/4,0,1/4,1/2 2/4,0,1/4,1/2 3/4,0,1/4,1/2 0,1/2,1,1/2"},
    {{2, 6}, "0,0,1/5,1/2 1/5,0,1/5,1/2 2/5,0,1/5,1/2 3/5,0,1/5,1/2 4/5,0,1/5,1/2 0,1/2,1,1/2"},
    {{3, 3}, "0,0,1,1/3 0,1/3,1,1/3 0,2/3,1,1/3"},
    {{3, 4}, "0,0,1/4,1 1/4,0,1/4,1 2/4,0,1/4,1 3/4,0,1/4,1"},
    {{3, 5}, "0,0,1/3,1/2 1/3,0,1/3,1/2 2/3,0,1/3,1/2 0,1/2,1/2,1/2 1/2,1/2,1/2,1/2"},
    {{3, 6}, "0,0,1/2,1/2 1/2,0,1/2,1/2 0,1/2,1/4,1/2 1/4,1/2,1/4,1/2 2/4,1/2,1/4,1/2 3/4,1/2,1/4,1/2"},
    {{4, 3}, "0,0,1,1/2 0,1/2,1/2,1/2 1/2,1/2,1/2,1/2"},
    {{4, 4}, "0,0,1,1/4 0,1/4,1,1/4 0,2/4,1,1/4 0,3/4,1,1/4"},
    {{4, 5}, "0,0,1/2,1/2 1/2,0,1/2,1/2 0,1/2,1/3,1/2 1/3,1/2,1/3,1/2 2/3,1/2,1/3,1/2"},
    {{4, 6}, "0,0,1/4,1/2 1/4,0,1/4,1/2 2/4,0,1/4,1/2 3/4,0,1/4,1/2 0,1/2,1/2,1/2 1/2,1/2,1/2,1/2"},
    {{5, 3}, "0,0,1/2,1/2 1/2,0,1/2,1/2 0,1/2,1,1/2"},
    {{5, 4}, "0,0,1/2,1/2 1/2,0,1/2,1/2 0,1/2,1/2,1/2 1/2,1/2,1/2,1/2"},
    {{5, 5}, "0,0,1/2,1/2 0,1/2,1/2,1/2 1/2,0,1/2,1/3 1/2,1/3,1/2,1/3 1/2,2/3,1/2,1/3"},
    {{5, 6}, "0,0,1/3,1/2 1/3,0,1/3,1/2 2/3,0,1/3,1/2 0,1/2,1/3,1/2 1/3,1/2,1/3,1/2 2/3,1/2,1/3,1/2"},
    {{6, 3}, "0,0,1/3,1 1/3,0,1/3,1 2/3,0,1/3,1"},
    {{6, 4}, "0,0,1,1/2 0,1/2,1/3,1/2 1/3,1/2,1/3,1/2 2/3,1/2,1/3,1/2"},
    {{6, 5}, "0,0,1/2,1/3 0,1/3,1/2,1/3 0,2/3,1/2,1/3 1/2,0,1/2,1/2 1/2,1/2,1/2,1/2"},
    {{6, 6}, "0,0,1/2,1/3 1/2,0,1/2,1/3 0,1/3,1/2,1/3 1/2,1/3,1/2,1/3 0,2/3,1/2,1/3 1/2,2/3,1/2,1/3"},
    {{7, 4}, "0,0,1/3,1/2 1/3,0,1/3,1/2 2/3,0,1/3,1/2 0,1/2,1,1/2"},
    {{7, 5}, "0,0,1/2,1 1/2,0,1/2,1/4 1/2,1/4,1/2,1/4 1/2,2/4,1/2,1/4 1/2,3/4,1/2,1/4"},
    {{7, 6}, "0,0,1/2,1 1/2,0,1/2,1/5 1/2,1/5,1/2,1/5 1/2,2/5,1/2,1/5 1/2,3/5,1/2,1/5 1/2,4/5,1/2,1/5"},
    {{8, 5}, "0,0,1/2,1/4 0,1/4,1/2,1/4 0,2/4,1/2,1/4 0,3/4,1/2,1/4 1/2,0,1/2,1"},
    {{8, 6}, "0,0,1/2,1/5 0,1/5,1/2,1/5 0,2/5,1/2,1/5 0,3/5,1/2,1/5 0,4/5,1/2,1/5 1/2,0,1/2,1"},
    {{9, 5}, "0,0,1/5,1 1/5,0,1/5,1 2/5,0,1/5,1 3/5,0,1/5,1 4/5,0,1/5,1"},
    {{9, 6}, "0,0,1/2,1/2 0,1/2,1/2,1/2 1/2,0,1/2,1/4 1/2,1/4,1/2,1/4 1/2,2/4,1/2,1/4 1/2,3/4,1/2,1/4"},
    {{10, 5}, "0,0,1,1/5 0,1/5,1,1/5 0,2/5,1,1/5 0,3/5,1,1/5 0,4/5,1,1/5"},
    {{10, 6}, "0,0,1/2,1/4 0,1/4,1/2,1/4 0,2/4,1/2,1/4 0,3/4,1/2,1/4 1/2,0,1/2,1/2 1/2,1/2,1/2,1/2"},
    {{11, 6}, "0,0,1,1/6 0,1/6,1,1/6 0,2/6,1,1/6 0,3/6,1,1/6 0,4/6,1,1/6 0,5/6,1,1/6"},
    {{12, 6}, "0,0,1/6,1 1/6,0,1/6,1 2/6,0,1/6,1 3/6,0,1/6,1 4/6,0,1/6,1 5/6,0,1/6,1"},
};

// "p/q" of v in whole pixels.
int Pixels(const std::string& f, int v) {
    // The product is taken before the integer division, which truncates: "2/3" of 361 gives 722 /
    // 3 = 240, whereas dividing first would give 0. A whole number such as "1" has no slash and is
    // simply multiplied by v.
    const size_t barre = f.find('/');
    if (barre == std::string::npos) return std::stoi(f) * v;
    return std::stoi(f.substr(0, barre)) * v / std::stoi(f.substr(barre + 1));
}

// Reads the zones in the order of the table, which is also the order of the windows, so comparing
// two vectors checks which window gets which zone and not just the set of rectangles. x and w are
// fractions of the width, y and h of the height.
std::vector<QRect> Attendues(const std::string& zones, QSize t) {
    std::vector<QRect> r;
    std::istringstream in(zones);
    for (std::string z; in >> z;) {
        std::vector<std::string> p;
        std::istringstream c(z);
        for (std::string v; std::getline(c, v, ',');) p.push_back(v);
        r.emplace_back(Pixels(p[0], t.width()), Pixels(p[1], t.height()), Pixels(p[2], t.width()),
                       Pixels(p[3], t.height()));
    }
    return r;
}

TEST(DispositionsMosaique, ButtonsOfferedAndPictures) {
    // Indexed by the number of windows. 0 and 9 lie just outside the supported range and must give
    // an empty list, while 7 and 8 fall back to layout 1 alone.
    const std::vector<std::vector<int>> offertes = {
        {}, {1}, {1, 2}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1}, {1}, {}};
    for (int n = 0; n <= 9; ++n) EXPECT_EQ(mosaique::DispositionsOffertes(n), offertes[static_cast<size_t>(n)]) << n;
    // Each entry is the running total of the layouts offered for fewer windows: 1, 2, 6, 7, 10 and
    // 12 layouts make 4 start at 1 + 2 + 6 = 9 and 6 start at 26. Entry 0 is a filler that the
    // loop skips. 7 and 8 reuse picture 0.
    const int premieres[] = {-1, 0, 1, 3, 9, 16, 26, 0, 0};
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(mosaique::NumeroImage(n, 0), premieres[n]) << n;
    // The second argument counts from 0, so the last picture is 26 + 11 = 37. Five windows have
    // ten layouts, indices 0 to 9, hence 16 + 9 = 25 and then -1 one step beyond.
    EXPECT_EQ(mosaique::NumeroImage(6, 11), 37);
    EXPECT_EQ(mosaique::NumeroImage(5, 9), 25);
    EXPECT_EQ(mosaique::NumeroImage(5, 10), -1);
    // Every pair offered has its zones, and only those: 38 pictures for 1 to 6 windows, and layout 1
    // for 7 and 8.
    int paires = 0;
    for (int L = 1; L <= 12; ++L)
        for (int n = 1; n <= 8; ++n) {
            // Comparing with the size is enough because the offered layouts run from 1 without a
            // gap, as the lists checked above show.
            const bool offert = L <= static_cast<int>(mosaique::DispositionsOffertes(n).size());
            EXPECT_EQ(!mosaique::Zones(L, n).empty(), offert) << L << " " << n;
            if (offert) {
                EXPECT_EQ(mosaique::Zones(L, n).size(), static_cast<size_t>(n)) << L << " " << n;
                ++paires;
            }
        }
    // 38 pairs for 1 to 6 windows, plus one each for 7 and 8. The total guards against both
    // functions wrongly returning nothing for the same pair, which the comparison inside the loop
    // would accept.
    EXPECT_EQ(paires, 40);
}

TEST(DispositionsMosaique, ZonesOfEveryLayoutAtEvenAndOddSizes) {
    // The loop below visits just the pairs present in the table, so a missing entry would go
    // unnoticed without this count.
    ASSERT_EQ(kTable.size(), 40u);
    // Odd sizes exercise the truncation: half of 361 is 180, so two halves cover 360 pixels and
    // leave one over. Even sizes show that nothing is lost when the division is exact.
    for (const QSize t : {QSize(361, 241), QSize(360, 240), QSize(1001, 801), QSize(1000, 800)})
        for (const auto& [paire, zones] : kTable)
            EXPECT_EQ(mosaique::ZonesPixels(paire.first, paire.second, t), Attendues(zones, t))
                << paire.first << " " << paire.second << " " << t.width() << "x" << t.height();
}

TEST(DispositionsMosaique, WindowBoundsSnappedToSixtieths) {
    const QSize apercu(361, 241);
    // Four quarters: 500 × 400 windows at the four corners, at even and odd backgrounds (500.5 and
    // 400.5 go to the even neighbour).
    for (const QSize fond : {QSize(1000, 800), QSize(1001, 801)}) {
        std::vector<QRect> r;
        // The zones are computed in preview pixels first and then scaled to the background, so the
        // pixel lost by truncation in the 361 × 241 preview must not show up in the final bounds.
        for (const QRect& z : mosaique::ZonesPixels(5, 4, apercu)) r.push_back(mosaique::PositionFenetre(z, apercu, fond));
        EXPECT_EQ(r, (std::vector<QRect>{QRect(0, 0, 500, 400), QRect(500, 0, 500, 400), QRect(0, 400, 500, 400),
                                         QRect(500, 400, 500, 400)}))
            << fond.width();
    }
    // A zone 100 pixels in: (361 − 108 + 10) / 361 × 60 = 43.7, so 16/60 of the background.
    EXPECT_EQ(mosaique::PositionFenetre(QRect(100, 60, 120, 60), apercu, QSize(1000, 800)),
              QRect(267, 200, 333, 200));
    // Seven windows: the top row in thirds (windows 1, 2 and 7), the bottom row in quarters.
    std::vector<QRect> sept;
    // On a 1200-pixel background a sixtieth is 20 pixels. A third (20/60) and a quarter (15/60)
    // are both whole sixtieths, giving widths of exactly 400 and 300 although the preview zones
    // are truncated to 120 and 90 pixels.
    for (const QRect& z : mosaique::ZonesPixels(1, 7, apercu)) sept.push_back(mosaique::PositionFenetre(z, apercu, QSize(1200, 800)));
    EXPECT_EQ(sept, (std::vector<QRect>{QRect(0, 0, 400, 400), QRect(400, 0, 400, 400), QRect(0, 400, 300, 400),
                                        QRect(300, 400, 300, 400), QRect(600, 400, 300, 400),
                                        QRect(900, 400, 300, 400), QRect(800, 0, 400, 400)}));
    // Halves go to the even neighbour, not upwards: 2.5 gives 2 while 3.5 gives 4. A plain
    // round-half-up would pass the second check and fail the first.
    EXPECT_EQ(mosaique::Arrondi(2.5), 2);
    EXPECT_EQ(mosaique::Arrondi(3.5), 4);
}

// Fixture on the real main window. Fenetres brings the work plan to a given number of visible
// windows, Pendant drives the modal mosaic window while an action is blocked on it, and Bornes
// reads back where the windows ended up.
class MosaiqueFenetre : public PanneauFenetre {
protected:
    // The work plan has to be created before it can be fetched from the main window. Vus is
    // emptied first, so that the tests that end by requiring it to be empty judge what was added
    // since. A failed assertion here keeps the test body from running.
    void SetUp() override {
        PanneauFenetre::SetUp();
        Vus.clear();
        fiche->CreationPlanDeTravail();
        fiche->resize(1100, 800);
        fiche->show();
        QCoreApplication::processEvents();
        plan = fiche->ManagerPlanDeTravail();
        ASSERT_NE(plan, nullptr);
    }
    void TearDown() override {
        GestionFiche().Init();
        PanneauFenetre::TearDown();
    }
    // n windows visible: graphs first, then the other kinds of the plan.
    void Fenetres(int n) {
        // Stops at four visible graphs, or after eight tries should the menu item open nothing, so
        // the loop can't run forever. Larger counts are completed by the three kinds below: for 6
        // windows, four graphs, then TF_Calcul and TF_Tableur.
        for (int essai = 0; essai < 8 && plan->NombreFicheVisible() < n && plan->NombreFicheGraphiqueVisible() < 4; ++essai)
            fiche->MenuPrincipal()->Action("NouvelleFenetre1")->trigger();
        for (TTypeFenetre t : {TF_Calcul, TF_Tableur, TF_Afficheur})
            if (plan->NombreFicheVisible() < n)
                if (TFicheBaseSkinPlanDeTravail* f = plan->FournirFiche(t, 0)) f->SetVisible(true);
        // Windows are added but not closed, so asking for fewer than are already visible fails
        // here. A test that needs several counts has to go upwards.
        ASSERT_EQ(plan->NombreFicheVisible(), n);
    }
    // Follows the plan's list of visible windows, so entry k belongs to window k whatever its
    // place on the screen.
    std::vector<QRect> Bornes() {
        std::vector<QRect> r;
        for (int k = 0; k < plan->NombreFicheVisible(); ++k) r.push_back(plan->FicheVisible(k)->geometry());
        return r;
    }
    // Runs the action; the mosaic window it shows modally is handed to `dedans`, which closes it.
    bool Pendant(const std::function<void()>& action, const std::function<void(TFicheMosaique&)>& dedans) {
        // The action blocks in the modal window's own event loop, so the timer must be started
        // beforehand; its ticks are what reach the window from inside that loop. The result is
        // false when no mosaic window appeared, which lets a test check that an action does
        // nothing.
        bool vu = false;
        QTimer t;
        t.setInterval(10);
        QObject::connect(&t, &QTimer::timeout, [&] {
            auto* m = qobject_cast<TFicheMosaique*>(QApplication::activeModalWidget());
            // Ticks go on while `dedans` runs if it lets events through, so vu is set before the
            // call to keep it from being entered twice. Other modal windows give a null cast and
            // are left alone.
            if (vu || !m) return;
            vu = true;
            dedans(*m);
            // A callback that only looks at the window leaves it open; without this rejection the
            // action would stay blocked in its modal loop.
            if (QApplication::activeModalWidget() == m) m->reject();
        });
        t.start();
        action();
        // A window shown later (a notification served by the event loop) is handled too.
        Servir(200);
        t.stop();
        return vu;
    }
    std::vector<int> Offerts(TFicheMosaique& m) {
        std::vector<int> r;
        // Layout i + 1 belongs to button i. isVisibleTo asks whether the button would appear if
        // the window were shown, so the answer also holds for a window filled without being
        // displayed.
        for (int i = 0; i < 12; ++i)
            if (m.Boutons[static_cast<size_t>(i)]->isVisibleTo(&m)) r.push_back(i + 1);
        return r;
    }
    TManagerPlanDeTravail* plan = nullptr;
};

TEST_F(MosaiqueFenetre, ChosenLayoutSwappedZonesAndOk) {
    Fenetres(4);
    const QSize fond = TFicheMosaique::TailleFond();
    ASSERT_FALSE(fond.isEmpty());
    QStringList titres;
    // The titles are kept before anything moves, because the panels are identified by them
    // throughout the swaps.
    for (int k = 0; k < 4; ++k) titres << plan->FicheVisible(k)->windowTitle();
    QAction* item = fiche->MenuPrincipal()->Action("ChoixMosaique");
    ASSERT_TRUE(item->isEnabled());
    EXPECT_TRUE(Pendant([&] { item->trigger(); }, [&](TFicheMosaique& m) {
        EXPECT_EQ(m.windowTitle(), "Mosaïque");
        EXPECT_EQ(Offerts(m), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(m.MosaiqueSelectionnee, 1);
        EXPECT_EQ(m.PanelFond->size(), QSize(361, 241));
        for (int k = 0; k < 4; ++k) EXPECT_EQ(m.Panels[static_cast<size_t>(k)]->title(), titres[k]);
        EXPECT_FALSE(m.Panels[4]->isVisibleTo(&m));
        // Button 4 is layout 5, the four quarters in the order top left, top right, bottom left,
        // bottom right.
        m.Boutons[4]->click();
        EXPECT_EQ(m.MosaiqueSelectionnee, 5);
        // Zone 1 onto zone 3: their titles swap; a zone of the same title refuses a drop.
        EXPECT_TRUE(m.Depose(0, 2));
        EXPECT_EQ(m.Panels[0]->title(), titres[2]);
        EXPECT_EQ(m.Panels[2]->title(), titres[0]);
        const QString t1 = m.Panels[1]->title();
        // Two panels are given the same title on purpose, to provoke the refusal by both the query
        // and the drop itself. The title is put back afterwards, so that the first swap is the
        // sole change when "OK" is clicked.
        m.Panels[1]->setTitle(m.Panels[3]->title());
        EXPECT_FALSE(m.AccepteDepot(1, 3));
        EXPECT_FALSE(m.Depose(1, 3));
        m.Panels[1]->setTitle(t1);
        m.BoutonOK->click();
    }));
    // Quarters, the first and third windows exchanged.
    const int w = fond.width() / 2, h = fond.height() / 2;
    // The position is rounded to the even neighbour while the size above is truncated, so they can
    // differ on an odd background: for 1003 pixels, x is 502 and w is 501.
    const int x = mosaique::Arrondi(fond.width() / 2.0), y = mosaique::Arrondi(fond.height() / 2.0);
    EXPECT_EQ(Bornes(), (std::vector<QRect>{QRect(0, y, w, h), QRect(x, 0, w, h), QRect(0, 0, w, h), QRect(x, y, w, h)}));
    // Reopened with four windows: the last layout and order; "Annuler" changes nothing.
    const std::vector<QRect> avant = Bornes();
    EXPECT_TRUE(Pendant([&] { item->trigger(); }, [&](TFicheMosaique& m) {
        EXPECT_EQ(m.MosaiqueSelectionnee, 5);
        EXPECT_TRUE(m.Boutons[4]->isChecked());
        EXPECT_EQ(m.Panels[0]->title(), titres[2]);
        EXPECT_EQ(m.Panels[2]->title(), titres[0]);
        // Another layout is selected before cancelling, so unchanged bounds prove that the choice
        // was dropped and not merely that nothing had been chosen.
        m.Boutons[2]->click();
        m.BoutonAnnuler->click();
    }));
    EXPECT_EQ(Bornes(), avant);
    // Another number of windows: layout 1 in the list's order.
    Fenetres(5);
    EXPECT_TRUE(Pendant([&] { item->trigger(); }, [&](TFicheMosaique& m) {
        EXPECT_EQ(m.MosaiqueSelectionnee, 1);
        EXPECT_EQ(Offerts(m).size(), 10u);
        // Panels 0 and 2 were the swapped ones; finding them in list order shows that the
        // remembered exchange is not carried over to a different count.
        EXPECT_EQ(m.Panels[0]->title(), plan->FicheVisible(0)->windowTitle());
        EXPECT_EQ(m.Panels[2]->title(), plan->FicheVisible(2)->windowTitle());
    }));
    // The message is evaluated only when the check fails, so front() isn't called on an empty
    // container.
    EXPECT_TRUE(Vus.empty()) << Vus.front();
}

TEST_F(MosaiqueFenetre, SevenWindowsOnlyTheFirstLayout) {
    // Afficher is called directly with a count, which avoids opening seven real windows. The cast
    // is unchecked: index 1 must remain the mosaic window's place in GestionFiche().
    auto* m = static_cast<TFicheMosaique*>(GestionFiche().FicheParIndex(1));
    ASSERT_NE(m, nullptr);
    m->Plan = plan;
    m->Afficher(7);
    EXPECT_EQ(Offerts(*m), (std::vector<int>{1}));
    // The panels' geometry is relative to the same parent as PanelFond, so its position is added
    // to each zone. In 361 × 241, thirds start at 0, 120 and 240, and the last quarter at 270 with
    // a width of 90.
    const QPoint o = m->PanelFond->pos();
    EXPECT_EQ(m->Panels[0]->geometry(), QRect(o + QPoint(0, 0), QSize(120, 120)));
    EXPECT_EQ(m->Panels[6]->geometry(), QRect(o + QPoint(240, 0), QSize(120, 120)));
    EXPECT_EQ(m->Panels[2]->geometry(), QRect(o + QPoint(0, 120), QSize(90, 120)));
    EXPECT_EQ(m->Panels[5]->geometry(), QRect(o + QPoint(270, 120), QSize(90, 120)));
    EXPECT_FALSE(m->Panels[7]->isVisibleTo(m));
    // The same window is filled again with other counts: the buttons must follow the new count in
    // both directions, with none left over from the previous call.
    m->Afficher(1);
    EXPECT_EQ(Offerts(*m), (std::vector<int>{1}));
    m->Afficher(2);
    EXPECT_EQ(Offerts(*m), (std::vector<int>{1, 2}));
}

TEST_F(MosaiqueFenetre, ReachedFromTheIconBarAndTheGraphMenu) {
    Fenetres(2);
    TIcone* barre = BarreIcones();
    ASSERT_NE(barre, nullptr);
    QToolButton* b = barre->Bouton(TB_Mosaique);
    ASSERT_TRUE(b->isEnabled());
    int n = 0;
    EXPECT_TRUE(Pendant([&] { b->click(); }, [&](TFicheMosaique& m) { n = m.NbFenetres; }));
    EXPECT_EQ(n, 2);
    // Fenetres opens graphs first, so the first visible window is expected to be one; any other
    // kind gives null and stops the test.
    auto* g = dynamic_cast<TFicheGraphique*>(plan->FicheVisible(0));
    ASSERT_NE(g, nullptr);
    QAction* graphe = g->FrameGraphique2D1->MosaqueUtilisateur1;
    ASSERT_TRUE(graphe->isEnabled());
    // The 10 is added so that the 2 left in n by the icon bar can't pass for a result of this
    // second route.
    EXPECT_TRUE(Pendant([&] { graphe->trigger(); }, [&](TFicheMosaique& m) { n = m.NbFenetres + 10; }));
    EXPECT_EQ(n, 12);
    EXPECT_TRUE(Vus.empty()) << Vus.front();
}

TEST_F(MosaiqueFenetre, HiddenByTheEditionAndInertOnTheStudyBoard) {
    TMenuPrincipal& menu = *fiche->MenuPrincipal();
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    // Starts from the options of the current configuration and changes a single flag, so the
    // item's disappearance can be put down to that flag.
    TOptionsMenu o = TOptionsMenu::Depuis(*r, IC_KaltoQ7, false, false);
    o.PasChoixMosaique = true;
    menu.AppliqueOptions(o);
    EXPECT_FALSE(menu.Action("ChoixMosaique")->isVisible());
    TVerrousIcone v = TVerrousIcone::DepuisConfiguration();
    v.PasChoixMosaique = true;
    BarreIcones()->MAJ_Inhibe_Icone(v);
    BarreIcones()->Ajuste();
    EXPECT_FALSE(BarreIcones()->Bouton(TB_Mosaique)->isVisibleTo(BarreIcones()->Panneau()));
    // The item is made visible again so that the checks below test FDEFINE_VORSA and not the
    // hiding tested above.
    o.PasChoixMosaique = false;
    menu.AppliqueOptions(o);
    ASSERT_TRUE(menu.Action("ChoixMosaique")->isVisible());
    // The study-board edition: neither tiling item does anything.
    Fenetres(2);
    // Both windows get the same bounds, one over the other. Any tiling gives them separate zones
    // and so must change at least one of them.
    for (int k = 0; k < 2; ++k) plan->FicheVisible(k)->setGeometry(10, 10, 200, 150);
    const std::vector<QRect> avant = Bornes();
    // The flag sits in the configuration reached through r, which outlives this block, so its
    // former value is kept and put back before the last check.
    const bool vorsa = r->FDEFINE_VORSA;
    r->FDEFINE_VORSA = true;
    EXPECT_FALSE(Pendant([&] { menu.Action("ChoixMosaique")->trigger(); }, [](TFicheMosaique&) {}));
    menu.Action("Mosaique1")->trigger();
    EXPECT_EQ(Bornes(), avant);
    r->FDEFINE_VORSA = vorsa;
    // The same item now moves the windows, which shows that it was the flag that held them still
    // and not an item without effect.
    menu.Action("Mosaique1")->trigger();
    EXPECT_NE(Bornes(), avant);
}

} // namespace
namespace {

// Six windows, every layout, left to right then right to left: each window gets the bounds of its
// zone of the table, however wide its title is beside its zone in the preview.
TEST_F(MosaiqueFenetre, EveryLayoutFollowsItsZonesInBothDirections) {
    fiche->resize(1600, 900);
    Fenetres(6);
    const QSize fond = TFicheMosaique::TailleFond();
    // Layout 12 sets six windows side by side, each a sixth of the width. The background must
    // leave at least 200 pixels for each, hence the enlarged main window.
    ASSERT_GE(fond.width(), 6 * 200);
    QAction* item = fiche->MenuPrincipal()->Action("ChoixMosaique");
    const QSize apercu(mosaique::LargeurApercu, mosaique::HauteurApercu);
    for (Qt::LayoutDirection sens : {Qt::LeftToRight, Qt::RightToLeft}) {
        // The direction applies to the whole application, so it is put back after the loops;
        // otherwise later tests in the same process would run from right to left.
        qApp->setLayoutDirection(sens);
        for (int d = 1; d <= 12; ++d) {
            EXPECT_TRUE(Pendant([&] { item->trigger(); }, [&](TFicheMosaique& m) {
                m.Boutons[static_cast<size_t>(d - 1)]->click();
                m.BoutonOK->click();
            }));
            std::vector<QRect> attendues;
            // The expected bounds don't depend on the direction: zone 1 of layout 12 stays at the
            // left edge in Arabic too, so any mirroring by Qt would make the comparison fail.
            for (const QRect& z : mosaique::ZonesPixels(d, 6, apercu))
                attendues.push_back(mosaique::PositionFenetre(z, apercu, fond));
            EXPECT_EQ(Bornes(), attendues) << "disposition " << d << (sens == Qt::RightToLeft ? ", de droite à gauche" : "");
        }
    }
    qApp->setLayoutDirection(Qt::LeftToRight);
    EXPECT_TRUE(Vus.empty()) << Vus.front();
}

} // namespace
