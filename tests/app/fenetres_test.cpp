// Window bases and the registry of single-instance windows: saved positions restored within the
// screen, blocks read and written by the windows that exist (kept untouched for the others), read
// failures reported by name, work-plan windows hidden out of sight and reporting their state.
#include "app/graph/fichelettregrecque.h"
#include "app/main/fichebaseskin.h"
#include "app/main/gestionfiche.h"
#include "core/base/xml/fichierblocs.h"
#include "tests/app/application_test.h"
#include "tests/app/registre_fiches_essai.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QMdiArea>
#include <QPointer>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

std::string LitTexte(const std::string& nom) {
    std::string t;
    uint64_t taille = 0;
    bool bom = false;
    fichierblocs::LitTexte(nom, t, taille, bom);
    return t;
}

struct Ecran {
    explicit Ecran(int l, int h) { TEnvironnementFenetres::TailleEcran = [l, h] { return QSize(l, h); }; }
    ~Ecran() { TEnvironnementFenetres::TailleEcran = {}; }
};

std::vector<std::string> Journal;

class TFicheTest : public TFicheBaseSkin {
public:
    explicit TFicheTest(std::string nom, bool echec = false) : Nom(std::move(nom)), Echec(echec) {}
    ~TFicheTest() override { Journal.push_back("détruite " + Nom); }
    void Lire(const std::string& t, const std::string& tag) override {
        Journal.push_back("lit " + Nom);
        if (Echec) throw std::runtime_error("bloc abîmé");
        TFicheBaseSkin::Lire(t, tag);
    }
    void CourbeModifier(const std::string& c) override { Journal.push_back(Nom + " modifiée " + c); }
    std::string Nom;
    bool Echec;
};

std::string Fichier(const std::string& nom) { return (fs::temp_directory_path() / nom).string(); }

} // namespace

TEST(FicheBaseSkin, PositionRestoredWithinTheScreen) {
    AssureApplication();
    const std::string f = Fichier("pirox-fiche-position.xml");
    {
        Ecran e(1920, 1080);
        TFicheBaseSkin a;
        a.resize(400, 300);
        a.move(1800, 700);
        a.Ecrire(f, "BLOC-TEST", true);
    }
    const std::string texte = LitTexte(f);
    EXPECT_NE(texte.find("<BLOC-TEST FICHE "), std::string::npos);
    Ecran e(1280, 1024);
    TFicheBaseSkin b;
    b.Lire(texte, "BLOC-TEST");
    EXPECT_EQ(b.x(), 880);
    EXPECT_EQ(b.y(), 700);
    EXPECT_EQ(b.size(), QSize(400, 300));
    // A tool-skinned window keeps its own size.
    TFicheBaseSkin c;
    c.SkinOutils = true;
    c.resize(200, 100);
    c.Lire(texte, "BLOC-TEST");
    EXPECT_EQ(c.size(), QSize(200, 100));
    EXPECT_EQ(c.x(), 1080);
    // No block: nothing moves.
    TFicheBaseSkin d;
    const QPoint avant = d.pos();
    d.Lire("<AUTRE/>", "BLOC-TEST");
    EXPECT_EQ(d.pos(), avant);
    fs::remove(f);
}

class Registre : public ::testing::Test {
protected:
    void SetUp() override {
        AssureApplication();
        Journal.clear();
        // A registry of its own, with only the classes of the test (the program's are given back
        // afterwards): earlier tests may have registered the windows of their area.
        LibereGestionFiche();
        Classes.emplace();
        TGestionFiche::EnregistreClasse(32, [] { return new TFicheTest("FFT"); });
        TGestionFiche::EnregistreClasse(6, [] { return new TFicheTest("Dérivée", true); });
    }
    void TearDown() override {
        LibereGestionFiche();
        Classes.reset();
        // Made when a window of the registry got its Greek-letter menu.
        FicheLettreGrecque(true);
    }
    std::optional<TClassesFichesDeCote> Classes;
};

// Looking at a window changes nothing of the document: showing, moving or closing it marks nothing.
TEST(FicheBaseSkin, CentredAndShowMoveCloseLeaveTheDocumentUnmodified) {
    AssureApplication();
    Ecran e(1000, 800);
    int modifs = 0;
    TEnvironnementFenetres::DocumentModifie = [&] { ++modifs; };
    QPointer<TFicheBaseSkin> f = new TFicheBaseSkin;
    f->resize(200, 100);
    f->Clear();
    EXPECT_EQ(f->pos(), QPoint(400, 350));
    f->show();
    f->move(10, 20);
    EXPECT_EQ(modifs, 0);
    // A window kept by the registry is hidden by its close, any other is freed.
    f->CacherALaFermeture = true;
    f->close();
    EXPECT_EQ(modifs, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->isVisible());
    f->CacherALaFermeture = false;
    f->show();
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f);
    TEnvironnementFenetres::DocumentModifie = {};
}

// A window centred as it showed whose own code later changes its size (content adjusted on
// activation or on a refresh) is centred again; one moved elsewhere keeps its place.
TEST(FicheBaseSkin, OwnSizeChangesKeepACentredWindowCentredNotAMovedOne) {
    AssureApplication();
    Ecran e(1000, 800);
    struct TCas {
        const char* nom;
        bool deplacee;
    };
    for (const TCas& c : {TCas{"centrée", false}, TCas{"déplacée", true}}) {
        auto* f = new TFicheBaseSkin;
        auto* v = new QVBoxLayout(f);
        auto* haut = new QLabel("haut", f);
        haut->setFixedSize(300, 400);
        v->addWidget(haut);
        v->addWidget(new QLabel("bas", f));
        f->show();
        QCoreApplication::processEvents();
        const QRect avant = f->frameGeometry();
        // Twice the distance from the frame's centre to the screen's, within two pixels of rounding.
        const auto decalage = [](const QRect& g) { return QPoint(2 * g.x() + g.width() - 1000, 2 * g.y() + g.height() - 800); };
        EXPECT_LE(decalage(avant).manhattanLength(), 4) << c.nom << " " << avant.y();
        if (c.deplacee) f->move(10, 20);
        const QPoint coin = f->frameGeometry().topLeft();
        // Its content shrinks, then grows: 200 px less, then 100 px more.
        for (const int hauteur : {200, 300}) {
            haut->setFixedSize(300, hauteur);
            f->adjustSize();
            QCoreApplication::processEvents();
            const QRect g = f->frameGeometry();
            ASSERT_LT(g.height(), avant.height()) << c.nom;
            if (c.deplacee) {
                EXPECT_EQ(g.topLeft(), coin) << c.nom << " " << hauteur;
            } else {
                EXPECT_LE(decalage(g).manhattanLength(), 4) << c.nom << " " << hauteur << " " << g.x() << " " << g.y();
            }
        }
        // Closed, then shown again with other content: centred again, or where it was moved.
        f->hide();
        haut->setFixedSize(300, 350);
        f->adjustSize();
        f->show();
        QCoreApplication::processEvents();
        const QRect g = f->frameGeometry();
        if (c.deplacee) EXPECT_EQ(g.topLeft(), coin) << c.nom << " shown again";
        else EXPECT_LE(decalage(g).manhattanLength(), 4) << c.nom << " shown again " << g.x() << " " << g.y();
        delete f;
    }
}

TEST_F(Registre, TableOfWindows) {
    const auto& t = TGestionFiche::Table();
    EXPECT_STREQ(t[14].NomBlocENR, "BLOC CHRONOMETRE");
    EXPECT_STREQ(t[47].ErreurENR, "La fiche Concentration déduite");
    EXPECT_STREQ(t[45].NomBlocENR, "");
    EXPECT_EQ(GestionFiche().FicheParIndex(22), nullptr); // no class in this program
    EXPECT_EQ(GestionFiche().FicheParIndex(48), nullptr);
}

TEST_F(Registre, ReadsTheWindowsWhoseTagOccursAndReportsFailures) {
    // "BLOC-FFT" inside another text also reads the Fourier window.
    const std::string texte = "<BLOC-COMMENTAIRES Texte=\"voir BLOC-FFT\"></BLOC-COMMENTAIRES>"
                              "<BLOC-DERIVEE FICHE Top=\"1\"></BLOC-DERIVEE FICHE>";
    EXPECT_EQ(GestionFiche().Lire(texte), "La fiche dérivée\r\n");
    EXPECT_EQ(Journal, (std::vector<std::string>{"lit Dérivée", "lit FFT"}));
    ASSERT_NE(GestionFiche().Existante(32), nullptr);
    GestionFiche().CourbeModifier("{C}");
    EXPECT_EQ(Journal.back(), "FFT modifiée {C}");
    // A new document frees every window; the next request makes a new one.
    Journal.clear();
    GestionFiche().Init();
    EXPECT_EQ(Journal, (std::vector<std::string>{"détruite Dérivée", "détruite FFT"}));
    EXPECT_EQ(GestionFiche().Existante(32), nullptr);
    EXPECT_NE(GestionFiche().FicheParIndex(32), nullptr);
}

TEST_F(Registre, BlocksOfWindowsWithoutAClassAreKept) {
    const std::string modelisation = "<BLOC-MODELISATION FICHE Top=\"5\"></BLOC-MODELISATION FICHE>"
                                     "<BLOC-MODELISATION Modele=\"a*x+b\"></BLOC-MODELISATION>";
    EXPECT_EQ(GestionFiche().Lire("<BLOC-COURBES></BLOC-COURBES>" + modelisation), "");
    const std::string f = Fichier("pirox-fiches.xml");
    fichierblocs::EcritFichier(f, {"<BLOC-COURBES></BLOC-COURBES>"}, true);
    GestionFiche().FicheParIndex(32)->resize(300, 200);
    GestionFiche().Ecrire(f);
    const std::string texte = LitTexte(f);
    EXPECT_NE(texte.find(modelisation), std::string::npos);
    EXPECT_NE(texte.find("<BLOC-FFT FICHE "), std::string::npos);
    fs::remove(f);
}

TEST_F(Registre, AWindowMadeByTheRegistryGetsTheGreekLetterMenu) {
    auto logique = TGestionFiche::EnregistreClasse(23, [] {
        auto* f = new TFicheTest("Logique");
        f->setProperty("tag", 1);
        new QLineEdit(f);
        return f;
    });
    TFicheBaseSkin* f = GestionFiche().FicheParIndex(23);
    ASSERT_NE(f, nullptr);
    auto* saisie = f->findChild<QLineEdit*>();
    ASSERT_NE(saisie, nullptr);
    EXPECT_TRUE(saisie->property("menuLettresGrecques").toBool());
    EXPECT_EQ(saisie->contextMenuPolicy(), Qt::CustomContextMenu);
    TGestionFiche::EnregistreClasse(23, std::move(logique));
}

namespace {

class TFenetrePlan : public TFicheBaseSkinPlanDeTravail {
public:
    using TFicheBaseSkinPlanDeTravail::TFicheBaseSkinPlanDeTravail;
    void Clear() override {}
    void Ecrire(const std::string&, const std::string&, bool) override {}
    void Lire(const std::string&, const std::string&) override {}
};

} // namespace

// Placed when shown, once laid out: centred, inside the screen; a window taller than the screen gets
// its content in a scroll area, its row of buttons staying below it in sight.
TEST(FicheBaseSkin, PlacedInsideTheScreenOnceLaidOut) {
    AssureApplication();
    Ecran e(1366, 768);
    {
        TFicheBaseSkin petite;
        auto* l = new QVBoxLayout(&petite);
        auto* texte = new QLabel("Une fenêtre");
        texte->setMinimumSize(300, 200);
        l->addWidget(texte);
        petite.show();
        QCoreApplication::processEvents();
        const QPoint ecart = petite.geometry().center() - QRect(0, 0, 1366, 768).center();
        EXPECT_LE(ecart.manhattanLength(), 2) << petite.geometry().x() << ' ' << petite.geometry().y();
        // Moved by the user, it opens again where it was.
        petite.hide();
        petite.move(20, 30);
        petite.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(petite.pos(), QPoint(20, 30));
        // Moved off the screen, it comes back inside.
        petite.hide();
        petite.move(1300, 700);
        petite.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(QRect(0, 0, 1366, 768).contains(petite.frameGeometry())) << petite.frameGeometry().x();
    }
    {
        TFicheBaseSkin haute;
        auto* l = new QVBoxLayout(&haute);
        auto* page = new QWidget;
        page->setObjectName("Page");
        page->setMinimumSize(400, 900);
        l->addWidget(page, 1);
        auto* boutons = new QHBoxLayout;
        auto* ok = new QPushButton("OK");
        boutons->addStretch(1);
        boutons->addWidget(ok);
        l->addLayout(boutons);
        haute.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(QRect(0, 0, 1366, 768).contains(haute.frameGeometry())) << haute.height();
        auto* zone = haute.findChild<QScrollArea*>("ZoneDefilement");
        ASSERT_NE(zone, nullptr);
        EXPECT_TRUE(zone->isAncestorOf(page));
        EXPECT_FALSE(zone->isAncestorOf(ok));
        EXPECT_TRUE(haute.rect().contains(QRect(ok->mapTo(&haute, QPoint(0, 0)), ok->size())));
    }
    {
        // Placed by hand, without a layout: the whole content scrolls.
        TFicheBaseSkin fixe;
        fixe.resize(500, 1000);
        auto* bas = new QPushButton("Bas", &fixe);
        bas->setGeometry(10, 950, 80, 25);
        fixe.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(QRect(0, 0, 1366, 768).contains(fixe.frameGeometry())) << fixe.height();
        auto* zone = fixe.findChild<QScrollArea*>("ZoneDefilement");
        ASSERT_NE(zone, nullptr);
        EXPECT_TRUE(zone->isAncestorOf(bas));
        EXPECT_EQ(bas->geometry(), QRect(10, 950, 80, 25));
    }
}

TEST(FicheBaseSkinPlanDeTravail, HiddenOutOfSightAndStateReported) {
    AssureApplication();
    Ecran e(1200, 800);
    std::vector<std::string> notes;
    int dispo = 0;
    TEnvironnementFenetres::Notifie = [&](int32_t c, const std::string& t) { notes.push_back(std::to_string(c) + t); };
    TEnvironnementFenetres::MAJFenetreDispo = [&] { ++dispo; };
    {
        QMdiArea zone;
        zone.resize(1200, 800);
        auto* f = new TFenetrePlan;
        f->setWindowTitle("Graphe 1");
        zone.addSubWindow(f);
        zone.show();
        EXPECT_EQ(f->FInitWidth, 600);
        f->SetVisible(false);
        f->SetVisible(false);
        EXPECT_EQ(dispo, 1);
        EXPECT_EQ(f->pos(), QPoint(1700, 1300));
        f->move(10, 10);
        f->SetVisible(true);
        EXPECT_EQ(f->geometry(), QRect(f->FInitLeft, f->FInitTop, 600, 400));
        f->showMaximized();
        f->showNormal();
        f->StopEventSize = true;
        f->showMaximized();
        EXPECT_EQ(notes, (std::vector<std::string>{"28Graphe 1", "29Graphe 1"}));
        // Closing only hides it.
        f->StopEventSize = false;
        f->close();
        EXPECT_FALSE(f->GetVisible());
        EXPECT_EQ(zone.subWindowList().size(), 1);
    }
    TEnvironnementFenetres::Notifie = {};
    TEnvironnementFenetres::MAJFenetreDispo = {};
}
