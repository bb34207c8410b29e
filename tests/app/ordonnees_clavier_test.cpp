// The keyboard ordinates window over the main window and the simulated Q7 box: the panel's checks,
// the walk through the ordinates (captions, names and units written, "Précédent"), a refused name,
// "Annuler" and a close from the title bar putting everything back, and the panel's button.
#include "tests/app/panneau_environnement.h"

#include "app/acquisition/fichenomentreesclavier.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/lignes.h"
#include "shared/runtime.h"
#include "shared/unites.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>

namespace {

// The tests keep the curves' identifiers from Prepare and read names and units back through the
// curve manager, so they check what was written to the curves and not what the window displays.
class OrdonneesClavier : public PanneauFenetre {
protected:
    // The step-by-step page with n keyboard ordinates, their curves made as a start would.
    std::vector<std::string> Prepare(int n) {
        Entrees({0});
        Page(f->TS_PasAPas);
        f->EditNomAbscisse->setText("Volume");
        // A click toggles the box, so it is clicked only when unticked; a blind click would turn
        // the keyboard ordinates off when they are already on.
        if (!f->bsSkinCheckRadioBoxEntreeClavier->isChecked()) f->bsSkinCheckRadioBoxEntreeClavier->click();
        f->bsSkinTrackEditNbClavier->setValue(n);
        // The panel's values go into the parameters before the preparation, which makes the curves
        // from them; in the other order n and the abscissa's name would come too late.
        controle->Parametre().IHMToParametreAcquisition(true, false);
        controle->PreparationAcquisition(false);
        std::string noms;
        OleCheck(fiche->GestionManager()->FManagerAcquisition->FournirNomClavierPreparation(&noms));
        std::vector<std::string> idf;
        // The names arrive as one text, a name per line. Empty lines and names without a curve are
        // skipped, so the result can be shorter than n: callers check its size before indexing.
        for (const std::string& nom : LignesTexte(noms)) {
            if (nom.empty()) continue;
            ComPtr<ICourbe2D> c;
            OleCheck(fiche->GestionManager()->FManagerCourbe2D()->RechercherCourbe(nom, c.Put()));
            if (!c) continue;
            TGUID g{};
            // The identifier is kept because the tests rename the curves, after which a search by
            // the old name would no longer find them.
            OleCheck(c->Get_IDF(&g));
            idf.push_back(GUIDToString(g));
        }
        return idf;
    }
    // Null when no curve has this identifier. Nom and Unite use the result directly, so they must
    // be given an identifier that came from Prepare.
    ComPtr<ICourbe1D> Y(const std::string& idf) {
        ComPtr<ICourbe2D> c;
        OleCheck(fiche->GestionManager()->FManagerCourbe2D()->RechercherCourbeParIDF(
            TFctGuid::StringToGuidSecurise(idf), c.Put()));
        ComPtr<ICourbe1D> y;
        if (c) OleCheck(c->Get_Y(y.Put()));
        return y;
    }
    std::string Nom(const std::string& idf) {
        std::string s;
        OleCheck(Y(idf)->Get_Nom(&s));
        return s;
    }
    // Gives the unit's identifier, not its caption; compare it with IDFUnite of a list position.
    std::string Unite(const std::string& idf) {
        std::string s;
        OleCheck(Y(idf)->Get_Unite(&s));
        return s;
    }
    // Identifier of the unit at a combined list position.
    std::string IDFUnite(int i) {
        std::string s;
        OleCheck(fiche->GestionManager()->FManagerUnite()->Get_IDFUnite(i, &s));
        return s;
    }
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand to make the window react as it does to a real selection.
    static void ChoisitUnite(TFicheNomEntreesClavier& w, int i) {
        w.bsSkinComboBoxUnite->setCurrentIndex(i);
        emit w.bsSkinComboBoxUnite->activated(i);
    }
    static std::string Suivant(const TFicheNomEntreesClavier& w) { return w.bsSkinButtonSuivant->text().toStdString(); }
};

TEST_F(OrdonneesClavier, NomAbscisseVideRefuse) {
    Prepare(2);
    // Blanks rather than an empty text: a name made only of spaces must be refused too.
    f->EditNomAbscisse->setText("   ");
    Vus.clear();
    bool ouverte = false;
    QObject garde; // the timer dies with the test
    // Armed before the click, because a window opened modally would hold the click until it
    // closes. The timer then notes the window and rejects it, which lets the test go on and fail.
    QTimer::singleShot(200, &garde, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TFicheNomEntreesClavier*>(w); d && d->isVisible()) {
                ouverte = true;
                d->reject();
            }
    });
    f->bsSkinButtonRenommerClavier->click();
    // The condition is never true, so the full 300 ms pass and the 200 ms timer has fired before
    // ouverte is checked.
    Attends([] { return false; }, 300);
    EXPECT_FALSE(ouverte);
    ASSERT_EQ(Vus.size(), 1u);
    EXPECT_NE(Vus[0].find("Le nom de l'abscisse doit préalablement être renseigné"), std::string::npos);
}

TEST_F(OrdonneesClavier, UneSeuleOrdonneeTermineDEmblee) {
    const std::vector<std::string> idf = Prepare(1);
    ASSERT_EQ(idf.size(), 1u);
    TFicheNomEntreesClavier w;
    w.Prepare(idf);
    EXPECT_EQ(Suivant(w), i18n::_("Terminer"));
    // The window is never shown in this test, so isVisible would be false for every child;
    // isHidden tells whether the button itself was hidden.
    EXPECT_TRUE(w.bsSkinButtonPrecedent->isHidden());
    // The caption counts from 1, while IndexEnCours counts from 0.
    EXPECT_EQ(w.bsSkinLabelNumEntree->text().toStdString(), i18n::_("Ordonnée clavier n°") + "1");
    w.bsSkinEditNom->setText("Masse");
    w.bsSkinButtonSuivant->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The window is not run modally here, so the test passes the result to Termine itself.
    w.Termine(w.result());
    EXPECT_EQ(Nom(idf[0]), "Masse");
}

TEST_F(OrdonneesClavier, TroisOrdonneesNommeesEtPrecedent) {
    const std::vector<std::string> idf = Prepare(3);
    ASSERT_EQ(idf.size(), 3u);
    TFicheNomEntreesClavier w;
    w.Prepare(idf);
    // The test chooses list positions 1 to 3, so the list needs at least four entries.
    ASSERT_GT(w.bsSkinComboBoxUnite->count(), 3);
    struct Pas {
        const char* nom;
        int unite;
        const char* suivantApres; // caption after the click
        int indexApres;
    };
    // With three ordinates, the click after "pH" goes from index 0 to 1, where one more follows,
    // hence "Suivant"; the click after "Temp" reaches index 2, the last, hence "Terminer".
    const Pas pas[] = {{"pH", 1, "Suivant", 1}, {"Temp", 2, "Terminer", 2}};
    for (const Pas& p : pas) {
        w.bsSkinEditNom->setText(p.nom);
        ChoisitUnite(w, p.unite);
        w.bsSkinButtonSuivant->click();
        EXPECT_EQ(Suivant(w), i18n::_(p.suivantApres)) << p.nom;
        EXPECT_EQ(w.IndexEnCours(), p.indexApres) << p.nom;
        EXPECT_FALSE(w.bsSkinButtonPrecedent->isHidden());
    }
    // Back to the second, then the first: captions and "Précédent" follow, names are kept.
    w.bsSkinEditNom->setText("Cond");
    // "Cond" has been typed but not confirmed with "Suivant"; going back must store it as well,
    // which the check on idf[2] below proves.
    w.bsSkinButtonPrecedent->click();
    EXPECT_EQ(w.IndexEnCours(), 1);
    EXPECT_EQ(Suivant(w), i18n::_("Suivant"));
    EXPECT_FALSE(w.bsSkinButtonPrecedent->isHidden());
    EXPECT_EQ(w.bsSkinEditNom->text().toStdString(), "Temp");
    EXPECT_EQ(w.bsSkinComboBoxUnite->currentIndex(), 2);
    w.bsSkinButtonPrecedent->click();
    EXPECT_EQ(w.IndexEnCours(), 0);
    EXPECT_TRUE(w.bsSkinButtonPrecedent->isHidden());
    EXPECT_EQ(w.bsSkinEditNom->text().toStdString(), "pH");
    EXPECT_EQ(Nom(idf[2]), "Cond");
    // Forward to the end.
    w.bsSkinButtonSuivant->click();
    w.bsSkinButtonSuivant->click();
    EXPECT_EQ(Suivant(w), i18n::_("Terminer"));
    // The third unit is chosen only on this second visit, so the final table also covers a unit
    // set after going back and forth.
    ChoisitUnite(w, 3);
    w.bsSkinButtonSuivant->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    w.Termine(w.result());
    const std::pair<const char*, int> attendu[] = {{"pH", 1}, {"Temp", 2}, {"Cond", 3}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Nom(idf[i]), attendu[i].first);
        EXPECT_EQ(Unite(idf[i]), IDFUnite(attendu[i].second));
    }
}

TEST_F(OrdonneesClavier, NomRefuseGardeLOrdonnee) {
    const std::vector<std::string> idf = Prepare(2);
    ASSERT_EQ(idf.size(), 2u);
    const std::string avant = Nom(idf[0]);
    TFicheNomEntreesClavier w;
    w.Prepare(idf);
    Vus.clear();
    // Each refused name must leave the window on index 0, the curve's name untouched, and add one
    // message, hence the two entries expected in Vus.
    for (const char* refuse : {"", "a+b"}) {
        w.bsSkinEditNom->setText(refuse);
        w.bsSkinButtonSuivant->click();
        EXPECT_EQ(w.IndexEnCours(), 0) << refuse;
        EXPECT_EQ(Suivant(w), i18n::_("Suivant")) << refuse;
        EXPECT_NE(w.result(), QDialog::Accepted);
        EXPECT_EQ(Nom(idf[0]), avant) << refuse;
    }
    ASSERT_EQ(Vus.size(), 2u);
    // An entry of Vus starts with the dialog type's number and a colon; rfind from position 0
    // tests that prefix, here the error type.
    EXPECT_EQ(Vus[0].rfind(std::to_string(static_cast<int>(TTypeDialogue::Erreur)) + ":", 0), 0u) << Vus[0];
    w.Termine(QDialog::Rejected);
}

TEST_F(OrdonneesClavier, AnnulerRemetNomsEtUnites) {
    const std::vector<std::string> idf = Prepare(3);
    ASSERT_EQ(idf.size(), 3u);
    std::vector<std::pair<std::string, std::string>> avant;
    // Taken once for both rounds: the second round also relies on the first having put everything
    // back.
    for (const std::string& i : idf) avant.emplace_back(Nom(i), Unite(i));
    // "Annuler", and a close from the title bar (the modal run ends with Cancel).
    for (bool parBouton : {true, false}) {
        TFicheNomEntreesClavier w;
        w.Prepare(idf);
        for (int k = 0; k < 3; ++k) {
            w.bsSkinEditNom->setText(QString("Autre%1").arg(k));
            ChoisitUnite(w, 4 + k);
            // Only two advances, so that the third ordinate stays open: a third click would accept
            // the window instead of leaving it to be cancelled.
            if (k < 2) w.bsSkinButtonSuivant->click();
        }
        EXPECT_EQ(Nom(idf[0]), "Autre0");
        // Position 4 + 2 = 6, already written to the curve although "Suivant" was not clicked for
        // this ordinate. The cancel therefore has real changes to undo.
        EXPECT_EQ(Unite(idf[2]), IDFUnite(6));
        if (parBouton) {
            w.bsSkinButtonAnnuler->click();
            EXPECT_EQ(w.result(), QDialog::Rejected);
        }
        // In the round without the button, this call alone has to restore the names and units.
        w.Termine(QDialog::Rejected);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(Nom(idf[i]), avant[i].first) << parBouton << ' ' << i;
            EXPECT_EQ(Unite(idf[i]), avant[i].second) << parBouton << ' ' << i;
        }
    }
}

TEST_F(OrdonneesClavier, BoutonDuPanneauOuvreLaFenetre) {
    const std::vector<std::string> idf = Prepare(2);
    ASSERT_EQ(idf.size(), 2u);
    ASSERT_TRUE(f->bsSkinButtonRenommerClavier->isEnabled());
    const std::vector<std::string> anciens = {Nom(idf[0]), Nom(idf[1])};
    std::vector<std::string> vu;
    QObject garde; // the timers die with the test
    // Set before the click on the panel's button, which returns only once the window is closed;
    // the timer drives the window from inside that wait.
    QTimer::singleShot(100, &garde, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TFicheNomEntreesClavier*>(w); d && d->isVisible()) {
                vu.push_back(d->bsSkinEditNom->text().toStdString());
                d->bsSkinEditNom->setText("Force");
                d->bsSkinButtonSuivant->click();
                // After "Suivant" the field holds the second ordinate's current name, so vu
                // collects both names as the window first shows them.
                vu.push_back(d->bsSkinEditNom->text().toStdString());
                d->bsSkinEditNom->setText("Allongement");
                d->bsSkinButtonSuivant->click();
            }
    });
    // Closes the window should the driving fail, so that the test cannot hang.
    QTimer::singleShot(3000, &garde, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TFicheNomEntreesClavier*>(w); d && d->isVisible()) d->reject();
    });
    f->bsSkinButtonRenommerClavier->click();
    // Also fails if the window never appeared, since vu would then be empty.
    EXPECT_EQ(vu, anciens);
    EXPECT_EQ(Nom(idf[0]), "Force");
    EXPECT_EQ(Nom(idf[1]), "Allongement");
}

} // namespace
