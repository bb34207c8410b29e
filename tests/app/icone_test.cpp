// The icon bar on the real main window: the 21 buttons in order with their pictures and hints, the
// locked buttons hidden whatever the state text says, the visible ones side by side, a button
// enabled as its menu item and running it, the state text read and written, the options window's
// "Icônes" page applied to the bar, and the hints after a change of language.
#include "app/main/ficheoption.h"
#include "app/main/gestionfiche.h"
#include "app/main/icone.h"
#include "app/main/menuprincipal.h"
#include "core/base/langue/i18n.h"
#include "tests/app/panneau_environnement.h"

#include <QAction>
#include <QListWidget>
#include <QResizeEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

namespace {

// The four tables below run in parallel: entry i of each describes the button whose TTypeBouton
// value is i. A button added, removed or moved must change at the same index in all of them, and
// in the counts of 21 used by the tests.
const char* const kTypes[] = {"TB_Nouveau",     "TB_Ouvrir",          "TB_ImportExport", "TB_Enregistrer",
                              "TB_EnregistrerSous", "TB_Imprimer",     "TB_AVI",          "TB_Calcul",
                              "TB_Tableur",     "TB_Modelisation",    "TB_MesuresAuto",  "TB_CopieGraphique",
                              "TB_Options",     "TB_Acquisition",     "TB_Emission",     "TB_NouvelleFenetre",
                              "TB_Afficheurs",  "TB_FeuilleDeNotes",  "TB_Mosaique",     "TB_Aide",
                              "TB_Quitter"};
const char* const kHints[] = {"Nouveau", "Ouvrir fichier", "Importer/Exporter un fichier", "Enregistrer fichier",
                              "Enregistrer sous...", "Imprimer", "Lecture de séquences AVI",
                              "Afficher la feuille de calculs", "Tableur", "Modélisation", "Mesures Automatiques",
                              "Copie du bureau vers le presse-papiers", "Affiche la boîte options de Pirox",
                              "Acquisition", "Lancer l'émission", "Nouvelle fenêtre graphique",
                              "Afficheurs numériques", "Feuille de notes", "Mosaïque", "Aide", "Quitter"};
// Picture number per button, -1 for none; the first test then expects a null icon. The four
// buttons at -1 (TB_Calcul, TB_CopieGraphique, TB_Options, TB_Emission) are all in
// kToujoursVerrouilles.
const int kImages[] = {0, 1, 2, 3, 4, 5, 8, -1, 12, 13, 14, -1, -1, 15, -1, 20, 17, 7, 19, 18, 6};
// Keys of the menu items, passed as they stand to TMenuPrincipal::Action, so the spelling has to
// match exactly, "Modlisation1" included.
const char* const kChamps[] = {"Nouveau1",        "Ouvrir1",          "Import1",           "Enregistrer1",
                               "Enregistrersous1", "Imprimer1",        "AVI1",              "Calcul1",
                               "Tableur1",        "Modlisation1",     "MesureAuto1",       "CopieGraphique1",
                               "Options1",        "AcquisitionEntre1", "EmissionSortieAnalogique1",
                               "NouvelleFenetre1", "Afficheurs1",      "Feuilledenotes1",   "ChoixMosaique",
                               "AidedePirox1",    "Quitter1"};
// Locked whatever the edition.
const std::set<int> kToujoursVerrouilles = {TB_ImportExport, TB_EnregistrerSous, TB_Calcul, TB_CopieGraphique,
                                            TB_Options,      TB_Emission,        TB_Quitter};

TVerrousIcone ToutPermis() {
    TVerrousIcone v;
    v.AVI = v.Tableur = v.Modelisation = v.Afficheur = v.MesureAutomatique = true;
    // This flag works the other way round from the five above: true takes the mosaic button away,
    // so "all allowed" needs false.
    v.PasChoixMosaique = false;
    return v;
}

// Gives "True-TB_Nouveau¤True-TB_Ouvrir¤...", with the separator only between entries because t is
// empty on the first pass. The locked buttons are named too, which lets the tests show that a lock
// wins over the text.
std::string ToutVrai() {
    std::string t;
    for (const char* n : kTypes) t += std::string(t.empty() ? "" : "¤") + "True-" + n;
    return t;
}

class IconeFenetre : public PanneauFenetre {
protected:
    void SetUp() override {
        PanneauFenetre::SetUp();
        // Emptied after the base set-up, so that what a test finds in it comes from its own steps.
        Vus.clear();
        barre = BarreIcones();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use barre
        // without checking it again.
        ASSERT_NE(barre, nullptr);
    }
    void TearDown() override {
        GestionFiche().Init();
        PanneauFenetre::TearDown();
    }
    TIcone* barre = nullptr;
};

TEST_F(IconeFenetre, TwentyOneButtonsInOrderWithPicturesAndHints) {
    ASSERT_EQ(barre->Nombre(), 21);
    for (int i = 0; i < 21; ++i) {
        SCOPED_TRACE(kTypes[i]);
        EXPECT_EQ(NomTypeBouton(static_cast<TTypeBouton>(i)), kTypes[i]);
        EXPECT_EQ(TypeBoutonDepuisNom(kTypes[i]), i);
        EXPECT_STREQ(ChampMenuBouton(static_cast<TTypeBouton>(i)), kChamps[i]);
        EXPECT_EQ(BoutonsIcones()[static_cast<size_t>(i)].NumeroIcone, kImages[i]);
        QToolButton* b = barre->Item(i).Button;
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->parentWidget(), BarreIcones()->Panneau());
        EXPECT_EQ(b->toolTip().toStdString(), kHints[i]);
        EXPECT_TRUE(b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly);
        EXPECT_EQ(b->size(), QSize(28, 31));
        EXPECT_EQ(b->y(), 0);
        // Checked in both directions: a button with a number must have a picture, and one at -1
        // must have none.
        EXPECT_EQ(b->icon().isNull(), kImages[i] < 0);
    }
    // Goes through every number rather than kImages, because 9, 10, 11 and 16 belong to no button
    // there. 21 is the first number past the end and gives a null picture.
    for (int n = 0; n <= 20; ++n) EXPECT_EQ(ImageIcone(n).size(), QSize(16, 16)) << n;
    EXPECT_TRUE(ImageIcone(21).isNull());
    EXPECT_EQ(TypeBoutonDepuisNom("TB_Inconnu"), -1);
}

TEST_F(IconeFenetre, LockedButtonsStayHiddenWhateverTheStateText) {
    struct Cas {
        const char* Nom;
        TVerrousIcone Verrous;
        // Holds the one extra button that the case's lock hides; it is empty when everything is
        // allowed.
        std::set<int> Caches; // beyond the ones always locked
    };
    std::vector<Cas> cas;
    cas.push_back({"tout permis", ToutPermis(), {}});
    // Starts from ToutPermis and changes a single lock through a member pointer, so each case
    // blames one flag for one button. The value is a parameter because PasChoixMosaique locks when
    // true and the others when false.
    auto ajoute = [&](const char* nom, bool TVerrousIcone::*champ, bool valeur, int bouton) {
        TVerrousIcone v = ToutPermis();
        v.*champ = valeur;
        cas.push_back({nom, v, {bouton}});
    };
    ajoute("sans vidéo", &TVerrousIcone::AVI, false, TB_AVI);
    ajoute("sans tableur", &TVerrousIcone::Tableur, false, TB_Tableur);
    ajoute("sans modélisation", &TVerrousIcone::Modelisation, false, TB_Modelisation);
    ajoute("sans afficheurs", &TVerrousIcone::Afficheur, false, TB_Afficheurs);
    ajoute("Fct_MesureAutomatique faux", &TVerrousIcone::MesureAutomatique, false, TB_MesuresAuto);
    ajoute("FDEFINE_PasChoixMosaique", &TVerrousIcone::PasChoixMosaique, true, TB_Mosaique);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TIcone i(std::string(), nullptr, {}, c.Verrous);
        // Every state is now True, so visibility depends on the locks alone and must be the exact
        // opposite of Inhibe.
        i.SetEtatGeneral(ToutVrai());
        for (int k = 0; k < 21; ++k) {
            const bool verrou = kToujoursVerrouilles.count(k) || c.Caches.count(k);
            EXPECT_EQ(i.Item(k).Inhibe, verrou) << kTypes[k];
            EXPECT_EQ(i.EstVisible(k), !verrou) << kTypes[k];
        }
    }
    // On the real bar: a locked button is hidden even when its text says True.
    barre->MAJ_Inhibe_Icone(ToutPermis());
    barre->SetEtatGeneral(ToutVrai());
    // isVisibleTo asks whether the button would show if the panel did. isVisible would also be
    // false whenever the window itself is not shown, and the check would prove nothing.
    EXPECT_FALSE(barre->Bouton(TB_Quitter)->isVisibleTo(BarreIcones()->Panneau()));
    TVerrousIcone sansAvi = ToutPermis();
    sansAvi.AVI = false;
    barre->MAJ_Inhibe_Icone(sansAvi);
    barre->SetEtatGeneral("True-TB_AVI");
    EXPECT_FALSE(barre->Bouton(TB_AVI)->isVisibleTo(BarreIcones()->Panneau()));
    EXPECT_TRUE(barre->Bouton(TB_Nouveau)->isVisibleTo(BarreIcones()->Panneau()));
}

TEST_F(IconeFenetre, VisibleButtonsSideBySideHidingTheFirstMovesTheOthersLeft) {
    barre->MAJ_Inhibe_Icone(ToutPermis());
    barre->SetEtatGeneral(ToutVrai());
    // Collects the type and left edge of each visible button, in type order; hidden ones are left
    // out because their position means nothing here.
    auto gauches = [&] {
        std::vector<std::pair<int, int>> g;
        for (int k = 0; k < 21; ++k)
            if (barre->EstVisible(k)) g.emplace_back(k, barre->Item(k).Button->x());
        return g;
    };
    const auto avant = gauches();
    // 21 buttons less the 7 that are always locked.
    ASSERT_EQ(avant.size(), 14u);
    // The left edge follows the rank among visible buttons, not the type: TB_Enregistrer has type
    // 3 but is third in view, so it stands at 2 * 28 = 56.
    for (size_t k = 0; k < avant.size(); ++k) EXPECT_EQ(avant[k].second, static_cast<int>(k) * 28) << kTypes[avant[k].first];
    // The text names one button only; the other 13 must keep their state.
    barre->SetEtatGeneral("False-TB_Nouveau");
    const auto apres = gauches();
    ASSERT_EQ(apres.size(), 13u);
    // Entry k is compared with the former entry k + 1: TB_Ouvrir goes from 28 to 0. The two size
    // assertions above keep k + 1 within avant, whose last index is 13.
    for (size_t k = 0; k < apres.size(); ++k) {
        EXPECT_EQ(apres[k].first, avant[k + 1].first);
        EXPECT_EQ(apres[k].second, avant[k + 1].second - 28);
    }
    EXPECT_FALSE(barre->Bouton(TB_Nouveau)->isVisibleTo(BarreIcones()->Panneau()));
}

// In a right-to-left layout the bar starts at the right edge of its panel, in the same order, and
// follows the panel's width.
TEST_F(IconeFenetre, RightToLeftBarStartsAtTheRight) {
    barre->MAJ_Inhibe_Icone(ToutPermis());
    barre->SetEtatGeneral(ToutVrai());
    QWidget* panneau = barre->Panneau();
    panneau->setLayoutDirection(Qt::RightToLeft);
    for (int largeur : {500, 640}) {
        // The panel's resize as its window sends it.
        const QSize avant = panneau->size();
        panneau->resize(largeur, panneau->height());
        // Qt puts off the resize event of a widget that is not visible until it is shown, so the
        // event is sent by hand to make the bar lay itself out at the new width.
        QResizeEvent redimension(panneau->size(), avant);
        QCoreApplication::sendEvent(panneau, &redimension);
        int attendu = panneau->width();
        for (int k = 0; k < 21; ++k) {
            if (!barre->EstVisible(k)) continue;
            QToolButton* b = barre->Item(k).Button;
            // Subtracted before the comparison because x() is the left edge: with a width of 500
            // and buttons of 28, the first stands at 472 and the next at 444.
            attendu -= b->width();
            EXPECT_EQ(b->x(), attendu) << kTypes[k] << " " << largeur;
        }
    }
    // The change of direction must be enough to lay the bar out again; no resize event is sent
    // this time.
    panneau->setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(barre->Bouton(TB_Nouveau)->x(), 0);
}

TEST_F(IconeFenetre, StateTextRoundTripsDefaultsAndIgnoresWhatItCannotRead) {
    TIcone i(std::string(), nullptr, {}, ToutPermis());
    // Empty: the default bar (on unless locked).
    for (int k = 0; k < 21; ++k) EXPECT_EQ(i.GetEtat(k), !kToujoursVerrouilles.count(k)) << kTypes[k];
    const std::string defaut = i.EtatGeneral();
    // rfind from position 0 tests for a prefix. TB_ImportExport is locked, and its default is
    // written as False.
    EXPECT_EQ(defaut.rfind("True-TB_Nouveau¤True-TB_Ouvrir¤False-TB_ImportExport¤", 0), 0u) << defaut;
    // 18 counts bytes, not characters: "¤" takes 2 in UTF-8 and "False-TB_Quitter" 16.
    EXPECT_EQ(defaut.substr(defaut.size() - 18), "¤False-TB_Quitter");
    // Round trip through another bar.
    i.SetEtatGeneral("False-TB_Ouvrir¤false-TB_Aide¤TRUE-TB_Quitter");
    const std::string texte = i.EtatGeneral();
    TIcone j(texte, nullptr, {}, ToutPermis());
    EXPECT_EQ(j.EtatGeneral(), texte);
    EXPECT_FALSE(j.GetEtat(TB_Ouvrir));
    EXPECT_FALSE(j.GetEtat(TB_Aide));
    // The state keeps what the text asked for, even on a locked button; only EstVisible takes the
    // lock into account.
    EXPECT_TRUE(j.GetEtat(TB_Quitter));
    EXPECT_FALSE(j.EstVisible(TB_Quitter));
    // Words that are not Booleans and names that are no button: the default is kept.
    TIcone k("Peut-etre-TB_Nouveau¤False-TB_Rien¤sansTiret¤¤False-TB_Imprimer¤0-TB_Aide", nullptr, {}, ToutPermis());
    EXPECT_TRUE(k.GetEtat(TB_Nouveau));
    EXPECT_FALSE(k.GetEtat(TB_Imprimer));
    EXPECT_FALSE(k.GetEtat(TB_Aide));
    // The Windows-1252 separator of older option files.
    TIcone l("False-TB_Nouveau\xA4" "False-TB_Ouvrir", nullptr, {}, ToutPermis());
    EXPECT_FALSE(l.GetEtat(TB_Nouveau));
    EXPECT_FALSE(l.GetEtat(TB_Ouvrir));
}

TEST_F(IconeFenetre, NamesAndPositionsOfTheUnlockedButtons) {
    TIcone i(std::string(), nullptr, {}, ToutPermis());
    // Each name ends with a line break, the last one included, so code that splits this text has
    // to drop the empty last part.
    EXPECT_EQ(i.NomDesBouton(),
              "Nouveau\r\nOuvrir\r\nEnregistrer\r\nImprimer\r\nAVI\r\nTableur\r\nModélisation\r\nMesures Auto\r\n"
              "Acquisition\r\nNouvelle fenêtre graphique\r\nAfficheurs\r\nFeuille de notes\r\nMosaïque\r\nAide\r\n");
    // Index is the rank among the unlocked buttons and Position the type found there, or -1
    // outside the list. The 14 unlocked buttons have ranks 0 to 13, so 14 is the first one
    // refused.
    const struct {
        int Index, Position;
    } positions[] = {{0, TB_Nouveau}, {1, TB_Ouvrir}, {2, TB_Enregistrer}, {3, TB_Imprimer}, {4, TB_AVI},
                     {5, TB_Tableur}, {8, TB_Acquisition}, {9, TB_NouvelleFenetre}, {13, TB_Aide}, {14, -1}, {-1, -1}};
    for (const auto& p : positions) EXPECT_EQ(i.IndexToIndexInhibe(p.Index), p.Position) << p.Index;
    TVerrousIcone v = ToutPermis();
    v.AVI = v.Tableur = false;
    TIcone j(std::string(), nullptr, {}, v);
    EXPECT_EQ(j.NomDesBouton().find("AVI"), std::string::npos);
    // With AVI and Tableur locked, the later ranks drop by two: TB_Modelisation goes from 6 to 4
    // and TB_Aide from 13 to 11, which leaves 12 past the end.
    EXPECT_EQ(j.IndexToIndexInhibe(4), TB_Modelisation);
    EXPECT_EQ(j.IndexToIndexInhibe(11), TB_Aide);
    EXPECT_EQ(j.IndexToIndexInhibe(12), -1);
}

TEST_F(IconeFenetre, ButtonEnabledAsItsMenuItemAndRunningIt) {
    barre->MAJ_Inhibe_Icone(ToutPermis());
    barre->SetEtatGeneral(ToutVrai());
    int appels = 0;
    TMenuPrincipal& m = *fiche->MenuPrincipal();
    // This window's own action for the item (the window is the test's).
    m.DefinitAction("AidedePirox1", [&] { ++appels; });
    QAction* a = m.Action("AidedePirox1");
    QToolButton* b = barre->Bouton(TB_Aide);
    EXPECT_TRUE(b->isEnabled());
    b->click();
    EXPECT_EQ(appels, 1);
    a->trigger();
    EXPECT_EQ(appels, 2);
    a->setEnabled(false);
    EXPECT_FALSE(b->isEnabled());
    // Qt ignores click() on a disabled button, so the count must stay at 2.
    b->click();
    EXPECT_EQ(appels, 2);
    a->setEnabled(true);
    EXPECT_TRUE(b->isEnabled());
    // An item without its action: disabled with its hint, and so is the button.
    m.DefinitAction("AidedePirox1", {});
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());
    b->click();
    EXPECT_EQ(appels, 2);
    // Every button's state follows its item.
    m.MAJDisponibilite();
    for (int k = 0; k < 21; ++k)
        EXPECT_EQ(barre->Item(k).Button->isEnabled(), m.Action(kChamps[k])->isEnabled()) << kTypes[k];
    // GoogleTest evaluates the streamed part only when the check fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(Vus.empty()) << Vus.front();
}

TEST_F(IconeFenetre, IconsPageChoiceAppliedToTheBar) {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    // An empty choice stands for the default bar, so the test does not depend on an option set
    // earlier.
    r->SetValue(Fct_ChoixIcones, std::string());
    fiche->RepercuteOptionSurPirox(false, false);
    ASSERT_TRUE(barre->GetEtat(TB_Ouvrir));
    // The cast is not checked at run time: index 3 has to remain the options window.
    auto* o = static_cast<TFicheOption*>(GestionFiche().FicheParIndex(3));
    ASSERT_NE(o, nullptr);
    o->show();
    // Empty parts are skipped because of the line break after the last name.
    const QStringList noms = QString::fromStdString(barre->NomDesBouton()).split("\r\n", Qt::SkipEmptyParts);
    // Fatal on purpose: the loop below reads item(i) for every name, and the list would return
    // null past its end.
    ASSERT_EQ(o->ListeIcones->count(), noms.size());
    for (int i = 0; i < noms.size(); ++i) {
        EXPECT_EQ(o->ListeIcones->item(i)->text(), noms[i]);
        EXPECT_EQ(o->ListeIcones->item(i)->checkState(), Qt::Checked);
    }
    // "Ouvrir" is the second entry: unticked, then "OK".
    o->ListeIcones->item(1)->setCheckState(Qt::Unchecked);
    // Read before "OK", which moves the button: with TB_Ouvrir gone it goes one button width, 28,
    // to the left.
    const int xEnregistrer = barre->Bouton(TB_Enregistrer)->x();
    o->accept();
    const std::string choix = r->GetValueString(Fct_ChoixIcones);
    EXPECT_NE(choix.find("False-TB_Ouvrir"), std::string::npos) << choix;
    EXPECT_NE(choix.find("True-TB_Nouveau"), std::string::npos) << choix;
    EXPECT_FALSE(barre->GetEtat(TB_Ouvrir));
    EXPECT_FALSE(barre->Bouton(TB_Ouvrir)->isVisibleTo(BarreIcones()->Panneau()));
    EXPECT_EQ(barre->Bouton(TB_Enregistrer)->x(), xEnregistrer - 28);
    // Shown again: the entry stays unticked.
    o->show();
    EXPECT_EQ(o->ListeIcones->item(1)->checkState(), Qt::Unchecked);
    o->reject();
    // Puts the default choice back in the configuration and applies it, which must also bring the
    // hidden button back.
    r->SetValue(Fct_ChoixIcones, std::string());
    fiche->RepercuteOptionSurPirox(false, false);
    EXPECT_TRUE(barre->GetEtat(TB_Ouvrir));
}

TEST_F(IconeFenetre, HintsFollowTheLanguage) {
    EXPECT_EQ(barre->Bouton(TB_Ouvrir)->toolTip(), "Ouvrir fichier");
    fiche->ChangeLangue(TI18N::CodeAnglais);
    EXPECT_EQ(barre->Bouton(TB_Ouvrir)->toolTip().toStdString(), i18n::_("Ouvrir fichier"));
    // The fixed text is needed besides the check above: if the translation were missing, both
    // sides there could be the same French string and still agree.
    EXPECT_EQ(barre->Bouton(TB_Ouvrir)->toolTip(), "Open file");
    EXPECT_EQ(barre->Item(TB_Ouvrir).Nom, "Open");
    // Goes back to French, which checks the way back and leaves the language as the test found it.
    fiche->ChangeLangue(TI18N::CodeFrancais);
    EXPECT_EQ(barre->Bouton(TB_Ouvrir)->toolTip(), "Ouvrir fichier");
}

} // namespace
