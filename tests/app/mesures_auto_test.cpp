// Automatic measurements: four windows at most, live running values (NaN points passed over, each
// point taken once), the reduced form, a full measurement of a known sine, the manual one-period
// range through the graph's selection, a deleted curve, and the blocks saved with the document.
#include "app/acquisition/mesureautomatique.h"
#include "app/graph/fichelettregrecque.h"
#include "app/graph/feuillegraphique.h"
#include "app/graph/selection.h"
#include "app/main/erreursapplication.h"
#include "app/main/framelistecourbes.h"
#include "app/main/listedetailcourbe.h"
#include "app/processing/depotcourbe.h"
#include "core/base/xml/fichierblocs.h"
#include "core/program/routines/routinesvaleurs.h"
#include "tests/app/traitement_environnement.h"
#include "tests/unites_essai.h"
#include "tests/core/demarrage_processus.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace {

constexpr const char* Volt = "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}";
constexpr const char* Seconde = "{69405710-DA29-48F9-BF51-15267642CEF1}";
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class MesuresAuto : public EnvironnementTraitement {
protected:
    void SetUp() override {
        EnvironnementTraitement::SetUp();
        AjouteUnitesUtilisateur(*unites, {{Volt, "V"}, {Seconde, "s"}, {"{0B40F490-1268-4841-8022-0945716C5EA8}", "Hz"}});
        manager = std::make_unique<TManagerMesureAuto>();
    }
    void TearDown() override {
        manager.reset();
        EnvironnementTraitement::TearDown();
    }
    // n points of a*sin(2 pi f t) + b sampled every te seconds.
    ComPtr<ICourbe2D> Sinus(const std::string& nom, int n, double te, double a, double f, double b = 0) {
        std::vector<double> x, y;
        for (int i = 0; i < n; ++i) {
            x.push_back(i * te);
            y.push_back(a * std::sin(2 * std::numbers::pi * f * i * te) + b);
        }
        return Courbe(nom, x, y, Volt, Seconde);
    }
    static bool Tiret(QLineEdit* e) { return e->text() == "---" && !e->isEnabled(); }
    std::unique_ptr<TManagerMesureAuto> manager;
};

TEST_F(MesuresAuto, FourWindowsAtMostAndAClosedOneComesBack) {
    const ComPtr<ICourbe2D> c = Sinus("U", 100, 0.001, 1, 50);
    std::vector<TFicheMesureAutomatique*> ouvertes;
    for (int i = 0; i < 4; ++i)
        ouvertes.push_back(manager->AjouterMesureAuto());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ouvertes[static_cast<size_t>(i)], manager->Fiche(i));
    ouvertes[1]->DeposeCourbe(Texte(c));
    try {
        manager->AjouterMesureAuto();
        FAIL() << "a fifth window";
    } catch (const ExceptionTropDeMesuresAutos& e) {
        EXPECT_STREQ(e.what(), "Le maximum de fenêtres de mesures automatiques a été atteint");
    }
    int visibles = 0;
    for (int i = 0; i < 4; ++i)
        visibles += manager->Fiche(i)->isVisible() ? 1 : 0;
    EXPECT_EQ(visibles, 4);
    // Closing hides; the next command shows that same window, still measuring its curve.
    ouvertes[1]->close();
    EXPECT_FALSE(ouvertes[1]->isVisible());
    EXPECT_EQ(manager->AjouterMesureAuto(), ouvertes[1]);
    EXPECT_EQ(ouvertes[1]->IDF(), Texte(c));
    EXPECT_EQ(ouvertes[1]->LabelSource->text(), QString::fromStdString(Nom(c)));
    EXPECT_FALSE(Tiret(ouvertes[1]->EditMaxi));
}

TEST_F(MesuresAuto, LiveRunningValuesPointByPoint) {
    // The curve is filled as an acquisition does, NaN ahead of the newest point.
    const int n = 200;
    ComPtr<ICourbe2D> c = Courbe("U", std::vector<double>(n, 0), std::vector<double>(n, NaN), Volt, Seconde);
    const ComPtr<ICourbe2D> autre =
        Courbe("V", std::vector<double>(n, 0), std::vector<double>(n, 5), Volt, Seconde);
    TFicheMesureAutomatique* f = manager->AjouterMesureAuto();
    f->DeposeCourbe(Texte(c));
    const ComPtr<ICourbe1D> y = Variable(c, false);
    double mn = 1e300, mx = -1e300, somme = 0;
    int compte = 0;
    for (int i = 0; i < n; ++i) {
        const double v = (i == 7) ? NaN : std::sin(i * 0.1) * 3 + 1;
        OleCheck(y->Set_Valeur(v, i));
        if (!std::isnan(v)) {
            mn = std::min(mn, v);
            mx = std::max(mx, v);
            somme += v;
            ++compte;
        }
        manager->NouveauPoint(Texte(autre), i); // another curve's point changes nothing
        if (i % 3 == 0 || i == n - 1) manager->NouveauPoint(Texte(c), i);
        if (i == 50) {
            // Shown as they come (at most every 40 ms), with "---" for what needs the whole curve.
            f->AfficheMaintenant();
            EXPECT_FALSE(Tiret(f->EditMini));
            EXPECT_TRUE(Tiret(f->EditFrequence));
            EXPECT_TRUE(Tiret(f->EditOrdonnee));
            EXPECT_TRUE(Tiret(f->EditEfficace));
            EXPECT_TRUE(Tiret(f->EditMoyen));
        }
    }
    EXPECT_EQ(f->PointsPris(), compte); // each point taken once, the NaN one passed over
    EXPECT_DOUBLE_EQ(f->FMin, mn);
    EXPECT_DOUBLE_EQ(f->FMax, mx);
    EXPECT_NEAR(f->FMoy, somme / compte, 1e-12);
    EXPECT_DOUBLE_EQ(f->FAmplitude, mx - mn);
    EXPECT_TRUE(std::isnan(f->FFrequence));
    f->AfficheMaintenant();
    EXPECT_EQ(f->EditMaxi->text().toStdString(), ValeurAvecUniteEnTexte(*edition, Volt, true, mx));
    EXPECT_TRUE(f->EditMaxi->isEnabled());
    // Many points in less than 40 ms are shown once.
    const int avant = f->NombreAffichages();
    for (int i = 0; i < n; ++i)
        manager->NouveauPoint(Texte(c), i);
    EXPECT_LE(f->NombreAffichages() - avant, 1);
    // Point 0 starts again.
    OleCheck(y->Set_Valeur(-9, 0));
    manager->NouveauPoint(Texte(c), 0);
    EXPECT_EQ(f->PointsPris(), 1);
    EXPECT_DOUBLE_EQ(f->FMin, -9);
    EXPECT_DOUBLE_EQ(f->FMax, -9);
    // After the acquisition the whole calculation runs.
    manager->AffichageModifie(false, -1, true);
    EXPECT_EQ(f->PointsPris(), 0);
    EXPECT_DOUBLE_EQ(f->FMin, -9);
}

TEST_F(MesuresAuto, LivePointsFollowTheCurveLinkedNow) {
    const ComPtr<ICourbe2D> a = Sinus("A", 50, 0.001, 1, 50);
    const ComPtr<ICourbe2D> b = Sinus("B", 50, 0.001, 4, 50);
    TFicheMesureAutomatique* f = manager->AjouterMesureAuto();
    f->DeposeCourbe(Texte(a));
    manager->NouveauPoint(Texte(a), 10);
    EXPECT_EQ(f->PointsPris(), 11);
    // Linked to another curve: the first one's points change nothing; the identifier is read in
    // either case, with blanks around it.
    f->DeposeCourbe(Texte(b));
    manager->NouveauPoint(Texte(a), 20);
    EXPECT_EQ(f->PointsPris(), 0);
    manager->NouveauPoint(" " + QString::fromStdString(Texte(b)).toLower().toStdString() + " ", 20);
    EXPECT_EQ(f->PointsPris(), 21);
    EXPECT_NEAR(f->FMax, 4, 0.1);
    // Emptied: nothing is taken, not even for the null identifier.
    f->InitialiserFiche();
    manager->NouveauPoint("{00000000-0000-0000-0000-000000000000}", 30);
    manager->NouveauPoint("", 30);
    EXPECT_EQ(f->PointsPris(), 0);
}

TEST_F(MesuresAuto, ReducedFormKeepsFourRows) {
    TFicheMesureAutomatique f;
    f.show();
    f.FormeReduite();
    for (QLineEdit* e : {f.EditMini, f.EditMaxi, f.EditAmplitude, f.EditMoyenneTotale})
        EXPECT_TRUE(e->isVisible());
    for (QLineEdit* e : {f.EditMoyen, f.EditOrdonnee, f.EditFrequence, f.EditEfficace})
        EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(f.height(), f.EditMoyenneTotale->geometry().bottom() + 1 + 10);
    EXPECT_TRUE(f.PanelSource->isVisible());
}

TEST_F(MesuresAuto, FullMeasurementOfAKnownSine) {
    // 2 sin(2 pi 50 t) over 0.1 s sampled every 0.1 ms: five periods.
    const ComPtr<ICourbe2D> c = Sinus("S", 1000, 1e-4, 2, 50);
    TFicheMesureAutomatique* f = manager->AjouterMesureAuto();
    f->DeposeCourbe(Texte(c));
    EXPECT_NEAR(f->FMin, -2, 1e-3);
    EXPECT_NEAR(f->FMax, 2, 1e-3);
    EXPECT_NEAR(f->FAmplitude, 4, 2e-3);
    EXPECT_NEAR(f->FMoy, 0, 0.01);
    EXPECT_NEAR(f->FFrequence, 50, 0.5);
    EXPECT_NEAR(f->FPeriode, 0.02, 2e-4);
    EXPECT_NEAR(f->FEfficace, 2 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(f->FMoyenne, 0, 0.02);
    for (QLineEdit* e : {f->EditMini, f->EditMaxi, f->EditAmplitude, f->EditMoyenneTotale, f->EditMoyen,
                         f->EditOrdonnee, f->EditFrequence, f->EditEfficace})
        EXPECT_TRUE(e->isEnabled()) << e->objectName().toStdString();
    EXPECT_EQ(
        f->EditFrequence->text().toStdString(),
        ValeurAvecUniteEnTexte(*edition, "{0B40F490-1268-4841-8022-0945716C5EA8}", true, f->FFrequence));
    EXPECT_GE(f->EditMini->width(), 81);
    // The detected range is not left on the curve while the window is not active.
    int32_t debut = 0;
    OleCheck(c->Get_DebutSelection(&debut));
    EXPECT_EQ(debut, -1);
    // A curve with no period: period, frequency, RMS and range mean "---", the rest shown.
    const ComPtr<ICourbe2D> rampe = Courbe("R", {0, 1, 2, 3}, {0, 1, 2, 3}, Volt, Seconde);
    f->DeposeCourbe(Texte(rampe));
    EXPECT_TRUE(Tiret(f->EditFrequence));
    EXPECT_TRUE(Tiret(f->EditEfficace));
    EXPECT_FALSE(Tiret(f->EditMaxi));
}

TEST_F(MesuresAuto, ManualOnePeriodRangeClampedAndSwapped) {
    const ComPtr<ICourbe2D> c = Sinus("S", 1000, 1e-4, 2, 50);
    TFrameGraphique2D* g = Frame();
    Affiche(g, c);
    TFicheMesureAutomatique* f = manager->AjouterMesureAuto();
    f->DeposeCourbe(Texte(c));
    f->CaseSelectionManuelle->click();
    EXPECT_FALSE(f->FSelectionAuto);
    EXPECT_TRUE(g->SelectionActive());
    TSelection* s = g->FeuilleGraphique->Selection();
    // Ends given backwards: swapped.
    s->XLimiteDebutReel = 0.035;
    s->XLimiteFinReel = 0.015;
    f->MAJ_Selection();
    int32_t debut = 0, fin = 0;
    OleCheck(c->Get_DebutSelection(&debut));
    OleCheck(c->Get_FinSelection(&fin));
    EXPECT_LT(debut, fin);
    EXPECT_NEAR(debut, 150, 1);
    EXPECT_NEAR(fin, 350, 1);
    EXPECT_NEAR(f->FFrequence, 1 / (fin * 1e-4 - debut * 1e-4), 1e-6);
    // Ends beyond the curve: clamped to its first and last points.
    s->XLimiteDebutReel = -5;
    s->XLimiteFinReel = 50;
    f->MAJ_Selection();
    OleCheck(c->Get_DebutSelection(&debut));
    OleCheck(c->Get_FinSelection(&fin));
    EXPECT_EQ(debut, 0);
    EXPECT_EQ(fin, 999);
    EXPECT_NEAR(f->FFrequence, 1 / 0.0999, 1e-6);
    // Unticked: back to the automatic range, the tool switched off.
    f->CaseSelectionManuelle->click();
    EXPECT_TRUE(f->FSelectionAuto);
    EXPECT_FALSE(g->SelectionActive());
    EXPECT_NEAR(f->FFrequence, 50, 0.5);
}

TEST_F(MesuresAuto, DeletedCurveEmptiesTheWindow) {
    const ComPtr<ICourbe2D> c = Sinus("S", 100, 1e-3, 1, 50);
    TFicheMesureAutomatique* f = manager->AjouterMesureAuto();
    f->DeposeCourbe(Texte(c));
    // A rename shows the new name.
    OleCheck(Variable(c, false)->Set_Nom("Z"));
    manager->VerifieCourbe();
    EXPECT_EQ(f->LabelSource->text(), QString::fromStdString(Nom(c)));
    OleCheck(courbes->SupprimerCourbe(c.Get()));
    manager->VerifieCourbe();
    EXPECT_FALSE(f->AUneCourbe());
    EXPECT_EQ(f->LabelSource->text(), "Glisser une courbe ici...");
    EXPECT_EQ(f->EditMini->text(), "---");
}

TEST_F(MesuresAuto, DropFromTheCurveList) {
    auto liste = std::make_unique<TFrameListeCourbes>();
    TFrameListeCourbes::SetPrincipale(liste.get());
    liste->resize(250, 500);
    liste->show();
    const ComPtr<ICourbe2D> c = Sinus("S", 100, 1e-3, 1, 50);
    liste->fListeDetailCourbe->Resize();
    liste->fListeDetailCourbe->Rafraichir();
    TFicheMesureAutomatique* f = manager->AjouterMesureAuto();
    EXPECT_TRUE(DeposeCourbeDeLaListe(f->PanelSource, "S"));
    EXPECT_EQ(f->IDF(), Texte(c));
    TFrameListeCourbes::SetPrincipale(nullptr);
}

TEST_F(MesuresAuto, BlocksSavedInsideTheManagerAndReadBack) {
    const ComPtr<ICourbe2D> a = Sinus("A", 100, 1e-3, 1, 50), b = Sinus("B", 100, 1e-3, 2, 50);
    manager->AjouterMesureAuto()->DeposeCourbe(Texte(a));
    manager->AjouterMesureAuto()->DeposeCourbe(Texte(b));
    manager->Fiche(1)->move(123, 77);
    TDossierTemporaire dossier;
    const std::string fichier = dossier / "mesures.pirox";
    manager->Ecrire(fichier, "autre tag", true);
    std::string octets;
    ASSERT_TRUE(fichierblocs::LitFichier(fichier, octets));
    const std::string texte = fichierblocs::Utf16LEVersUtf8(octets.substr(2));
    const size_t debut = texte.find("<BLOC-MANAGER MESURES AUTO "),
                 fin = texte.find("</BLOC-MANAGER MESURES AUTO>");
    ASSERT_NE(debut, std::string::npos);
    ASSERT_NE(fin, std::string::npos);
    for (int i = 0; i < 4; ++i)
        for (const char* suffixe : {" FICHE", " PARAMETRES"}) {
            const size_t p = texte.find("<MESURE AUTO " + std::to_string(i) + suffixe);
            EXPECT_TRUE(p > debut && p < fin) << i << suffixe;
        }
    // Empty windows carry the null GUID.
    const size_t p3 = texte.find("<MESURE AUTO 3 PARAMETRES");
    EXPECT_NE(texte.find("{00000000-0000-0000-0000-000000000000}", p3), std::string::npos);

    auto relu = std::make_unique<TManagerMesureAuto>();
    EXPECT_EQ(relu->LireDocument(texte), "");
    EXPECT_EQ(relu->Fiche(0)->IDF(), Texte(a));
    EXPECT_EQ(relu->Fiche(1)->IDF(), Texte(b));
    EXPECT_TRUE(relu->Fiche(1)->isVisible());
    EXPECT_FALSE(relu->Fiche(2)->isVisible());
    EXPECT_EQ(relu->Fiche(1)->LabelSource->text(), QString::fromStdString(Nom(b)));
    EXPECT_NEAR(relu->Fiche(1)->FMax, 2, 0.01);

    // The first window's curve missing: that window alone stays empty, the report names it.
    std::string abime = texte;
    const size_t idf = abime.find(Texte(a), abime.find("<MESURE AUTO 0 PARAMETRES"));
    ASSERT_NE(idf, std::string::npos);
    abime.replace(idf, Texte(a).size(), "{12345678-1234-1234-1234-123456789ABC}");
    relu = std::make_unique<TManagerMesureAuto>();
    EXPECT_EQ(relu->LireDocument(abime), "Les mesures automatiques\r\n");
    EXPECT_FALSE(relu->Fiche(0)->AUneCourbe());
    EXPECT_EQ(relu->Fiche(1)->IDF(), Texte(b));
    EXPECT_TRUE(relu->Fiche(1)->isVisible());
    // Init empties and hides every window.
    relu->Init();
    EXPECT_FALSE(relu->Fiche(1)->isVisible());
    EXPECT_FALSE(relu->Fiche(1)->AUneCourbe());
}

TEST_F(MesuresAuto, GreekLetterMenuOnTheFieldsTheirTagsName) {
    // {window's tag, EditMini's tag, EditMini gets the menu, the untagged EditMaxi gets it}
    struct Cas {
        int fenetre, champ;
        bool mini, maxi;
    };
    for (const Cas& c : {Cas{0, 2, true, false}, Cas{0, 0, false, false}, Cas{1, 0, true, true},
                         Cas{1, 1, false, true}}) {
        auto m = std::make_unique<TManagerMesureAuto>();
        for (int i = 0; i < 4; ++i) {
            m->Fiche(i)->setProperty("tag", c.fenetre);
            m->Fiche(i)->EditMini->setProperty("tag", c.champ);
        }
        m->AppliqueFontGrecque();
        for (int i = 0; i < 4; ++i) {
            TFicheMesureAutomatique* f = m->Fiche(i);
            EXPECT_EQ(f->EditMini->property("menuLettresGrecques").toBool(), c.mini) << c.fenetre << c.champ << i;
            EXPECT_EQ(f->EditMaxi->property("menuLettresGrecques").toBool(), c.maxi) << c.fenetre << c.champ << i;
            EXPECT_EQ(f->EditMini->contextMenuPolicy() == Qt::CustomContextMenu, c.mini);
        }
        if (c.mini) {
            // A right click on the last window's field opens the letters' popup aimed at that field.
            TFicheMesureAutomatique* f = m->Fiche(3);
            f->show();
            emit f->EditMini->customContextMenuRequested(QPoint(2, 2));
            TFicheLettreGrecque* g = FicheLettreGrecqueCreee();
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->Cible(), f->EditMini);
            EXPECT_TRUE(g->PopupMenuSaisie->isVisible());
            g->PopupMenuSaisie->close();
        }
        m.reset();
        FicheLettreGrecque(true);
    }
}

} // namespace
