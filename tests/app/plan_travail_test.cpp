// The work plan over the real document library: windows shown up to their maximum, tabs linked to
// windows, the layout saved as "BLOC-FENETRES" and read back (scaled to another background), the
// automatic tiling, empty graphs closed, and the active graphs of the document.
#include "app/main/managerplandetravail.h"
#include "core/base/texte/fctguid.h"
#include "tests/app/graph_environnement.h"

#include <QMdiArea>
#include <QTabBar>

#include <map>
#include <stdexcept>

namespace {

// A spreadsheet stand-in: the plan saves its data with its item.
class TFicheTableurTest : public TFicheBaseSkinPlanDeTravail {
public:
    void Clear() override { Donnees.clear(); }
    void Ecrire(const std::string&, const std::string&, bool) override {}
    void Lire(const std::string&, const std::string&) override {}
    std::string DonneesPlan() override { return Donnees; }
    void SetDonneesPlan(const std::string& d) override { Donnees = d; }
    std::string Donnees;
};

// Fixture that owns what a plan only points to: the background, the tab bar and the tab-to-window
// link. They outlive each plan, so a test can destroy one plan and build another over the same
// widgets.
class PlanDeTravail : public EnvironnementGraphe {
protected:
    void SetUp() override {
        EnvironnementGraphe::SetUp();
        // A plan of graphs alone: the kinds a main window made earlier in the process registered are
        // put aside until the end of the test.
        for (TTypeFenetre t : {TF_Tableur, TF_Afficheur, TF_Calcul, TF_Avance})
            ecartees[t] = TManagerPlanDeTravail::EnregistreFabrique(t, {});
        // These limits are static and survive from one test to the next. One test below turns the
        // first flag off, so both are set to true here and again in TearDown.
        TDonneesPlanDeTravail::InitNombreMaxFenetres(true, true);
        fond = std::make_unique<QMdiArea>();
        // A frame would take pixels from the viewport, and the tiling and scaling tests expect
        // rectangles computed from exactly 1000 by 800.
        fond->setFrameShape(QFrame::NoFrame);
        fond->resize(1000, 800);
        fond->show();
        classeur = std::make_unique<QTabBar>();
    }
    void TearDown() override {
        // The plan goes first because its environment holds raw pointers to fond, classeur and
        // liaison.
        plan.reset();
        // Moves the saved factories back, which also replaces the spreadsheet factory some tests
        // register with their own.
        for (auto& [t, f] : ecartees) TManagerPlanDeTravail::EnregistreFabrique(t, std::move(f));
        TDonneesPlanDeTravail::InitNombreMaxFenetres(true, true);
        classeur.reset();
        fond.reset();
        EnvironnementGraphe::TearDown();
    }
    // Builds a plan over the fixture's widgets. The new plan is constructed before the assignment
    // destroys the old one, so a test that needs a second plan must reset the first beforehand.
    TManagerPlanDeTravail& Cree() {
        TManagerPlanDeTravail::TEnvironnement env;
        env.Fond = fond.get();
        env.ClasseurFenetre = classeur.get();
        env.Liaison = &liaison;
        env.Avancement = [this] { ++avancements; };
        plan = std::make_unique<TManagerPlanDeTravail>(env);
        return *plan;
    }
    // Asks the displays what they hold under the graph's IDF instead of asking the window, so the
    // tests see the effect of a close or a Clear outside the window itself.
    std::string TypeCapteur(TFicheGraphique* g) {
        std::string t;
        OleCheck(affichages->TypeCapteurGraphique(g->IDFGraphique(), &t));
        return t;
    }
    // Returns the text between the first opening tag and the first closing tag of that name; the 2
    // counts the opening tag's brackets. For "<MAXIMISER>True</MAXIMISER>", d is 0 and f is 15, so
    // 4 characters are taken from position 11. An absent element and an empty one both give an
    // empty string.
    static std::string Element(const std::string& xml, const std::string& nom) {
        const size_t d = xml.find("<" + nom + ">");
        const size_t f = xml.find("</" + nom + ">");
        if (d == std::string::npos || f == std::string::npos) return {};
        return xml.substr(d + nom.size() + 2, f - d - nom.size() - 2);
    }

    // Members are destroyed in reverse order, so plan, declared after these three, also goes
    // before them if TearDown has not reset it.
    std::unique_ptr<QMdiArea> fond;
    std::unique_ptr<QTabBar> classeur;
    TLiaisonClasseurFenetre liaison;
    std::unique_ptr<TManagerPlanDeTravail> plan;
    int avancements = 0;
    std::map<TTypeFenetre, TManagerPlanDeTravail::TFabrique> ecartees;
};

TEST(LiaisonClasseurFenetre, OngletsEtFenetres) {
    TLiaisonClasseurFenetre l;
    l.Ajoute(0, 3);
    l.Ajoute(1, 0);
    l.Ajoute(1, 5); // inserted before the window 0
    l.Ajoute(9, 2); // past the end: appended
    // The tabs now stand for windows 3, 5, 0, 2 in that order. An index outside 0..3 gives -1.
    EXPECT_EQ(l.Tab2Fen(0), 3);
    EXPECT_EQ(l.Tab2Fen(1), 5);
    EXPECT_EQ(l.Tab2Fen(2), 0);
    EXPECT_EQ(l.Tab2Fen(3), 2);
    EXPECT_EQ(l.Tab2Fen(4), -1);
    EXPECT_EQ(l.Tab2Fen(-1), -1);
    // Supprime takes a window number, not a tab index. Without window 5 the list is 3, 0, 2, so
    // window 0 moves from tab 2 to tab 1.
    l.Supprime(5);
    EXPECT_EQ(l.Fen2Tab(0), 1);
    EXPECT_EQ(l.Fen2Tab(5), -1);
    l.Supprime(7); // no such window: nothing changes
    EXPECT_EQ(l.Nombre(), 3);
}

// Echelle gives valeur * actuel / ancien, with halves rounded to the even neighbour: 3 at 500/1000
// is 1.5 and gives 2, 5 is 2.5 and also gives 2, 7 is 3.5 and gives 4. An ancien of 0 returns the
// value unchanged, which avoids a division by zero.
TEST(DonneesPlanDeTravail, EchelleArrondiAuPair) {
    struct Cas {
        int valeur, actuel, ancien, attendu;
    } cas[] = {{100, 500, 1000, 50}, {3, 500, 1000, 2}, {5, 500, 1000, 2}, {7, 500, 1000, 4},
               {-7, 500, 1000, -4}, {10, 1000, 0, 10}, {300, 1200, 800, 450}};
    for (const Cas& c : cas)
        EXPECT_EQ(TDonneesPlanDeTravail::Echelle(c.valeur, c.actuel, c.ancien), c.attendu)
            << c.valeur << " " << c.actuel << "/" << c.ancien;
}

TEST_F(PlanDeTravail, QuatreGraphiquesPuisLeCinquiemeRefuse) {
    TManagerPlanDeTravail& p = Cree();
    // Avancement has been called four times by the time the constructor returns, before any window
    // is shown.
    EXPECT_EQ(avancements, 4);
    EXPECT_EQ(p.NombreFicheVisible(), 0);
    EXPECT_TRUE(p.FenetreDispo());
    for (int i = 0; i < 4; ++i) {
        TFicheBaseSkinPlanDeTravail* f = p.AjouterFenetre(TF_Graphique, true);
        ASSERT_EQ(f, p.FournirGraphique(i));
        EXPECT_EQ(f->windowTitle().toStdString(), "Fenêtre n°" + std::to_string(i + 1));
    }
    EXPECT_EQ(classeur->count(), 4);
    EXPECT_EQ(classeur->currentIndex(), 3);
    EXPECT_EQ(p.fMemFenetreSelectionnee, 3);
    EXPECT_FALSE(p.FenetreDispo());
    // Caught by hand because the message text is checked too. FAIL covers the case where nothing
    // is thrown.
    try {
        p.AjouterFenetre(TF_Graphique, true);
        FAIL() << "un cinquième graphique doit être refusé";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Le nombre de fenêtres est limité à 4");
    }
    EXPECT_EQ(p.NombreFicheGraphiqueVisible(), 4);
    // On a full plan this call answers with null, where AjouterFenetre throws.
    EXPECT_EQ(p.AjouteFenetreGraphique(), nullptr);
    // Kinds without a window in this program give nothing.
    EXPECT_EQ(p.AjouterFenetre(TF_Calcul, true), nullptr);
    EXPECT_EQ(p.AjouterFenetre(static_cast<TTypeFenetre>(9), true), nullptr);
}

TEST_F(PlanDeTravail, FermerUneFenetreRetireSonOngletEtLaRendInactive) {
    TManagerPlanDeTravail& p = Cree();
    auto* g1 = static_cast<TFicheGraphique*>(p.AjouterFenetre(TF_Graphique, true));
    auto* g2 = static_cast<TFicheGraphique*>(p.AjouterFenetre(TF_Graphique, true));
    EXPECT_NE(TypeCapteur(g1), "INACTIF");
    EXPECT_EQ(TypeCapteur(p.FournirGraphique(2)), "INACTIF");
    // Closing hides the graph without destroying it: g1 is still read below and is handed out
    // again by the next AjouterFenetre.
    g1->close();
    EXPECT_FALSE(g1->GetVisible());
    EXPECT_EQ(TypeCapteur(g1), "INACTIF");
    ASSERT_EQ(classeur->count(), 1);
    EXPECT_EQ(classeur->tabText(0), g2->windowTitle());
    // Window numbers do not shift when a tab goes: the remaining tab 0 stands for window 1.
    EXPECT_EQ(liaison.Tab2Fen(0), 1);
    // The first hidden graph is taken again, and shown once.
    EXPECT_EQ(p.AjouterFenetre(TF_Graphique, true), g1);
    EXPECT_NE(TypeCapteur(g1), "INACTIF");
    // Tabs follow the order of showing, not the window numbers, so window 0 comes back as the
    // second tab.
    EXPECT_EQ(liaison.Tab2Fen(1), 0);
}

TEST_F(PlanDeTravail, TableurSansLEditionRenduSansEtreMontre) {
    TManagerPlanDeTravail::EnregistreFabrique(TF_Tableur, [] { return new TFicheTableurTest; });
    // The factory and the limit are both set before Cree, because the spreadsheet is expected to
    // exist as soon as the plan is built.
    TDonneesPlanDeTravail::InitNombreMaxFenetres(false, true);
    TManagerPlanDeTravail& p = Cree();
    TFicheBaseSkinPlanDeTravail* t = p.FournirTableur();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(p.AjouterFenetre(TF_Tableur, true), t);
    EXPECT_FALSE(t->GetVisible());
    EXPECT_EQ(classeur->count(), 0);
}

TEST_F(PlanDeTravail, BlocEnregistrePuisRelu) {
    TManagerPlanDeTravail::EnregistreFabrique(TF_Tableur, [] { return new TFicheTableurTest; });
    TManagerPlanDeTravail& p = Cree();
    auto* g1 = static_cast<TFicheGraphique*>(p.AjouterFenetre(TF_Graphique, true));
    auto* g2 = static_cast<TFicheGraphique*>(p.AjouterFenetre(TF_Graphique, true));
    // Positions and sizes are all even, so halving them at the reload gives exact values with no
    // rounding involved.
    g1->setGeometry(100, 40, 400, 300);
    g2->setGeometry(500, 400, 300, 200);
    g2->FrameGraphique2D1->AffectePlage(0, 50, -2, 2, -1, 1, false, false);
    // The spreadsheet is not shown in this test, so its text also checks that a hidden window's
    // data is saved.
    static_cast<TFicheTableurTest*>(p.FournirTableur())->Donnees = "colonnes U et I";
    const std::string xml = p.GetDataXML(TManagerPlanDeTravail::Tag);

    // Block fields, then the items: visible windows in list order, then the spreadsheet and the
    // displays, shown or not.
    size_t precedent = 0;
    // Each tag's first occurrence must lie after the previous one, which checks the order of the
    // fields as well as their presence.
    for (const char* nom : {"<MEMFENETRESELECTIONNEE>", "<MAXIMISER>", "<BOITEPARAMETREFERME>", "<TOPMAIN>",
                            "<LEFTMAIN>", "<WIDTHMAIN>", "<HEIGHTMAIN>", "<ANCIENHAUTEURFOND>",
                            "<ANCIENLARGEURFOND>", "<PARAMETRES"}) {
        const size_t k = xml.find(nom);
        ASSERT_NE(k, std::string::npos) << nom;
        EXPECT_GT(k, precedent) << nom;
        precedent = k;
    }
    EXPECT_EQ(Element(xml, "MAXIMISER"), "True");
    EXPECT_EQ(Element(xml, "ANCIENLARGEURFOND"), "1000");
    std::vector<std::string> types;
    // 9 is the length of "<TYPEFEN>", so the text kept runs from there to the next bracket. The
    // closing tag does not match because of its slash.
    for (size_t k = xml.find("<TYPEFEN>"); k != std::string::npos; k = xml.find("<TYPEFEN>", k + 1))
        types.push_back(xml.substr(k + 9, xml.find('<', k + 9) - k - 9));
    EXPECT_EQ(types, (std::vector<std::string>{"TF_Graphique", "TF_Graphique", "TF_Tableur", "TF_Afficheur"}));
    precedent = 0;
    // Tags are matched letter for letter, WITDTH included, so a respelling on the writing side
    // fails here. The closing bracket keeps "<HEIGHT>" from matching "<HEIGHTMAIN>".
    for (const char* nom : {"<VISIBLE>", "<DATA>", "<TYPEFEN>", "<IDF>", "<WITDTH>", "<HEIGHT>", "<LEFT>", "<TOP>",
                            "<CAPTION>", "<NUMERO>", "<ZORDER>"}) {
        const size_t k = xml.find(nom);
        ASSERT_NE(k, std::string::npos) << nom;
        EXPECT_GT(k, precedent) << nom;
        precedent = k;
    }

    // Read back into a fresh plan on a background half as large.
    const std::string idf2 = g2->FrameGraphique2D1->Get_IDF();
    // Destroyed before Cree is called again, otherwise two plans would briefly share the same tab
    // bar and link.
    plan.reset();
    while (classeur->count() > 0) classeur->removeTab(0);
    // The tabs and the link belong to the fixture, so they are emptied by hand; leftovers would
    // add to the two tabs expected after the reload.
    liaison.Clear();
    fond->resize(500, 400);
    // The expected geometries are halves only if the viewport itself has really taken the new
    // size.
    ASSERT_EQ(fond->viewport()->size(), QSize(500, 400));
    TManagerPlanDeTravail& q = Cree();
    q.SetDataXML(TManagerPlanDeTravail::Tag, xml);
    EXPECT_EQ(q.ElementsIgnores(), 0);
    ASSERT_EQ(q.NombreFicheGraphiqueVisible(), 2);
    EXPECT_EQ(q.FournirGraphique(0)->geometry(), QRect(50, 20, 200, 150));
    EXPECT_EQ(q.FournirGraphique(1)->geometry(), QRect(250, 200, 150, 100));
    // Finding the second graph by the IDF it had before the save shows that the identifier is
    // restored from the block.
    TFrameGraphique2D* f = q.RechercheGraphique2D(idf2);
    ASSERT_EQ(f, q.FournirGraphique(1)->FrameGraphique2D1);
    double xmin, xmax, y1min, y1max, y2min, y2max;
    bool y2 = true;
    f->RecuperePlage(xmin, xmax, y1min, y1max, y2min, y2max, y2);
    EXPECT_DOUBLE_EQ(xmax, 50);
    EXPECT_DOUBLE_EQ(y1min, -2);
    EXPECT_FALSE(q.FournirTableur()->GetVisible());
    EXPECT_EQ(static_cast<TFicheTableurTest*>(q.FournirTableur())->Donnees, "colonnes U et I");
    EXPECT_EQ(classeur->count(), 2);
    // After reading, the plan remembers the present background width, not the 1000 written in the
    // block.
    EXPECT_EQ(q.FAncienLargeurFond, 500);
}

TEST_F(PlanDeTravail, BlocTropDeGraphiquesOuFenetreAbsente) {
    TManagerPlanDeTravail& p = Cree();
    p.AjouterFenetre(TF_Graphique, true);
    const std::string xml = p.GetDataXML(TManagerPlanDeTravail::Tag);
    // The first item (the graph) as the serializer writes it.
    const size_t d = xml.find('<', xml.find('>', xml.find("<PARAMETRES")) + 1);
    // The item's name ends at a space or a bracket, so an opening tag with attributes is handled
    // too.
    const size_t finNom = xml.find_first_of(" >", d);
    const std::string nom = xml.substr(d + 1, finNom - d - 1);
    // Points just past the item's closing tag, the 3 counting its brackets and slash. Text
    // inserted at f therefore becomes the next item of the list.
    const size_t f = xml.find("</" + nom + ">", d) + nom.size() + 3;
    const std::string graphe = xml.substr(d, f - d);
    ASSERT_NE(graphe.find("<TYPEFEN>TF_Graphique</TYPEFEN>"), std::string::npos) << graphe;
    std::string avance = graphe;
    avance.replace(avance.find("TF_Graphique"), 12, "TF_Avance");

    // An advanced window where video capture is not configured: skipped, counted once.
    std::string texte = xml;
    texte.insert(f, avance);
    p.SetDataXML(TManagerPlanDeTravail::Tag, texte);
    EXPECT_EQ(p.ElementsIgnores(), 1);
    // The plan already showed one graph and the block holds one: reading replaces the windows
    // shown instead of adding to them.
    EXPECT_EQ(p.NombreFicheGraphiqueVisible(), 1);

    std::string cinq = xml;
    for (int i = 0; i < 4; ++i) cinq.insert(f, graphe);
    // The block now holds five graphs. The fifth is refused by an exception, and the four already
    // read stay visible: the reading is not rolled back.
    EXPECT_THROW(p.SetDataXML(TManagerPlanDeTravail::Tag, cinq), std::exception);
    EXPECT_EQ(p.NombreFicheGraphiqueVisible(), 4);
}

TEST_F(PlanDeTravail, MosaiqueAutomatique) {
    TManagerPlanDeTravail& p = Cree();
    struct Cas {
        int n;
        std::vector<QRect> zones;
    } cas[] = {
        {1, {QRect(0, 0, 1000, 800)}},
        {2, {QRect(0, 0, 1000, 400), QRect(0, 400, 1000, 400)}},
        {3, {QRect(0, 0, 500, 400), QRect(0, 400, 500, 400), QRect(500, 0, 500, 800)}},
        {4, {QRect(0, 0, 500, 400), QRect(500, 0, 500, 400), QRect(0, 400, 500, 400), QRect(500, 400, 500, 400)}},
    };
    // The same plan grows from one window to four. Each addition leaves a tiling pending, and
    // MosaiqueAutoSiUtile carries it out and clears the wait. With three windows, two share the
    // left half and the third takes the full height on the right.
    for (const Cas& c : cas) {
        while (p.NombreFicheVisible() < c.n) p.AjouterFenetre(TF_Graphique, true);
        EXPECT_TRUE(p.MosaiqueAutoEnAttente());
        p.MosaiqueAutoSiUtile();
        EXPECT_FALSE(p.MosaiqueAutoEnAttente());
        for (int k = 0; k < c.n; ++k) EXPECT_EQ(p.FicheVisible(k)->geometry(), c.zones[static_cast<size_t>(k)]) << c.n;
    }
    // Not every count gives itself: 5 falls back to 4, 6 is kept, and 7 drops to 1.
    EXPECT_EQ(p.DispositionAuto(5), 4);
    EXPECT_EQ(p.DispositionAuto(6), 6);
    EXPECT_EQ(p.DispositionAuto(7), 1);
    EXPECT_EQ(p.DispositionAuto(0), 0);
}

TEST_F(PlanDeTravail, FermerFenetreVide) {
    TManagerPlanDeTravail& p = Cree();
    auto* g1 = static_cast<TFicheGraphique*>(p.AjouterFenetre(TF_Graphique, true));
    // A single visible empty graph stays.
    EXPECT_TRUE(p.FermerFenetreVideResultat());
    EXPECT_TRUE(g1->GetVisible());
    auto* g2 = static_cast<TFicheGraphique*>(p.AjouterFenetre(TF_Graphique, true));
    auto* g3 = static_cast<TFicheGraphique*>(p.AjouterFenetre(TF_Graphique, true));
    // Only g2 receives a curve, so the empty graphs on either side of it must close while it
    // stays.
    Affiche(g2->FrameGraphique2D1, Courbe("U", {0, 1}, {1, 2}));
    EXPECT_TRUE(p.FermerFenetreVideResultat());
    EXPECT_FALSE(g1->GetVisible());
    EXPECT_TRUE(g2->GetVisible());
    EXPECT_FALSE(g3->GetVisible());
    EXPECT_EQ(classeur->count(), 1);
    // The call runs first, then the count is read: this passes if it returns false or if no more
    // than one window is left.
    EXPECT_FALSE(p.FermerFenetreVideResultat() && p.NombreFicheVisible() > 1);
}

TEST_F(PlanDeTravail, ClearMasqueToutEtVideLesGraphiques) {
    TManagerPlanDeTravail& p = Cree();
    auto* g1 = static_cast<TFicheGraphique*>(p.AjouterFenetre(TF_Graphique, true));
    Affiche(g1->FrameGraphique2D1, Courbe("U", {0, 1}, {1, 2}));
    p.Clear();
    EXPECT_EQ(p.NombreFicheVisible(), 0);
    // -1 stands for no selected window, since 0 is already the first one.
    EXPECT_EQ(p.fMemFenetreSelectionnee, -1);
    EXPECT_EQ(classeur->count(), 0);
    // Clear must make the graph inactive in the displays just as closing its window does, and g1
    // remains a valid object afterwards.
    EXPECT_EQ(TypeCapteur(g1), "INACTIF");
}

} // namespace
