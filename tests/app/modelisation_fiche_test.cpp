// The modelling window on the real libraries, offscreen: the models offered per edition and the
// choice dialog, the saved settings per source, fits of known curves with their texts and result
// curve, the range from the graph's selection, first fit and refit, the option timer, the errors,
// the user model's parameters, the model pictures.
#include "app/graph/feuillegraphique.h"
#include "app/graph/selection.h"
#include "app/graph/uniteedit.h"
#include "app/graph/servicesgraphe.h"
#include "app/processing/fichemodelisation.h"
#include "core/base/texte/general.h"
#include "core/base/xml/fichierblocs.h"
#include "shared/arrondie.h"
#include "shared/runtime.h"
#include "tests/app/ajustement_essai.h"
#include "tests/app/modelisation_environnement.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unistd.h>
#include <numbers>

namespace {

using std::numbers::pi;

class Modelisation : public EnvironnementModelisation {
protected:
    // A curve of n points of f from x0 by dx.
    ComPtr<ICourbe2D> Fonction(const std::string& nom, int n, double x0, double dx, const std::function<double(double)>& f) {
        std::vector<double> x, y;
        for (int i = 0; i < n; ++i) {
            x.push_back(x0 + i * dx);
            y.push_back(f(x.back()));
        }
        return Courbe(nom, x, y);
    }
    TFicheModelisation* Fenetre(const ComPtr<ICourbe2D>& source, int modele) {
        auto* f = Fiche<TFicheModelisation>();
        f->PanelSourceDragDrop(Info(source));
        Choisit(f, modele);
        return f;
    }
    static double P(TFicheModelisation* f, const std::string& nom) {
        double v = NAN;
        OleCheck(f->Modelisateur()->ExtraireParametre(nom, &v));
        return v;
    }
    static TFrameModelisation* Cadre(TFicheModelisation* f, const std::string& nom) {
        for (TFrameModelisation* c : f->Frames())
            if (c->bsSkinLabelNom->text().toStdString() == nom) return c;
        return nullptr;
    }
};

TEST_F(Modelisation, ModelesOffertsParEditionEtDialogue) {
    struct Cas {
        bool pro, qxl, bio;
        std::vector<int> attendus;
    } cas[] = {
        {false, false, false, {19, 1, 2, 4, 5, 10, 11, 12, 14}},
        {false, false, true, {19, 1, 2, 3, 4, 5, 10, 11, 12, 14, 18}},
        {true, false, false, {19, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18}},
        {false, true, true, {19, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18}},
    };
    for (const Cas& c : cas) {
        InitModelesAutorises(c.pro, c.qxl, c.bio);
        TFicheSelectionModele d;
        std::vector<int> offerts;
        for (TFrameChoixModele* f : d.Choix) offerts.push_back(f->Fit);
        EXPECT_EQ(offerts, c.attendus) << c.pro << c.qxl << c.bio;
        EXPECT_FALSE(ModeleAutorise(0));
        EXPECT_FALSE(ModeleAutorise(16));
        EXPECT_FALSE(ModeleAutorise(17));
    }
    // The smallest edition: the names in order; a click chooses and closes.
    InitModelesAutorises(false, false, false);
    TFicheSelectionModele d;
    std::vector<std::string> noms;
    for (TFrameChoixModele* f : d.Choix) noms.push_back(f->BoutonChoix->text().toStdString());
    EXPECT_EQ(noms, (std::vector<std::string>{"Constante", "Linéaire", "Affine", "Parabole", "Puissance", "Log Népérien",
                                              "Log décimal", "Sinus", "Sinus amorti"}));
    EXPECT_EQ(d.FitChoix, 0);
    d.show();
    d.Choix[3]->BoutonChoix->click();
    EXPECT_EQ(d.FitChoix, 4);
    EXPECT_FALSE(d.isVisible());
    // Each model has its picture; models sharing one show the same; the picture chooses too.
    std::map<int, QImage> images;
    for (TFrameChoixModele* f : d.Choix) {
        const QPixmap p = f->img1->pixmap();
        ASSERT_FALSE(p.isNull()) << f->Fit;
        EXPECT_EQ(p.size(), QSize(32, 32));
        EXPECT_EQ(p.toImage(), ImageModele(IndexImageModeles[static_cast<size_t>(f->Fit)]).toImage());
        images[f->Fit] = p.toImage();
    }
    EXPECT_EQ(images[10], images[11]);
    for (int a : {1, 2, 4, 5, 10, 12, 14, 19})
        for (int b : {1, 2, 4, 5, 10, 12, 14, 19})
            if (a < b) {
                EXPECT_NE(images[a], images[b]) << a << " " << b;
            }
    EXPECT_TRUE(ImageModele(-1).isNull());
    EXPECT_TRUE(ImageModele(NbImagesModeles).isNull());
    d.show();
    QMouseEvent appui(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent relache(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(d.Choix[8]->img1, &appui);
    QApplication::sendEvent(d.Choix[8]->img1, &relache);
    EXPECT_EQ(d.FitChoix, 14);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(Modelisation, DonneesSauveesEtRelues) {
    TCollectionParametre c;
    TParametre* p = c.AjouteParametre();
    p->Nom = "z916z";
    p->ValeurInitial = 1.5;
    p->ValeurFinal = 2.25;
    p->Actif = true;
    const auto u = Courbe("U", {0, 1, 2, 3}, {1, 2, 3, 4});
    OleCheck(u->Set_DebutSelection(1));
    OleCheck(u->Set_FinSelection(3));
    const std::string texte = TDataPourModelisation::GetData(14, 3, c, u.Get(), 0.5, NAN, 12345u, true, "k*z964z");
    EXPECT_NE(texte.find("DATA-MODELISATION"), std::string::npos);

    int32_t type = 0, option = 0, debut = 0, fin = 0;
    double dr = 0, fr = 0;
    uint32_t crc = 0;
    bool avance = false;
    std::string formule;
    TCollectionParametre lue;
    TDataPourModelisation::SetData(texte, type, option, lue, debut, fin, dr, fr, crc, avance, formule);
    EXPECT_EQ(type, 14);
    EXPECT_EQ(option, 3);
    EXPECT_EQ(debut, 1);
    EXPECT_EQ(fin, 3);
    EXPECT_EQ(dr, 0.5);
    EXPECT_TRUE(std::isnan(fr));
    EXPECT_EQ(crc, 12345u);
    EXPECT_TRUE(avance);
    EXPECT_EQ(formule, "k*z964z");
    ASSERT_EQ(lue.Count(), 1);
    EXPECT_EQ(lue.Parametre(0)->Nom, "z916z");
    EXPECT_EQ(lue.Parametre(0)->ValeurFinal, 2.25);
    EXPECT_TRUE(lue.Parametre(0)->Actif);

    // Empty: the defaults; the formula stays; no curve: the point selection -1.
    TDataPourModelisation::SetData("", type, option, lue, debut, fin, dr, fr, crc, avance, formule);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(option, 1);
    EXPECT_EQ(lue.Count(), 0);
    EXPECT_EQ(debut, -1);
    EXPECT_EQ(fin, -1);
    EXPECT_TRUE(std::isnan(dr) && std::isnan(fr));
    EXPECT_EQ(crc, 4294967295u);
    EXPECT_FALSE(avance);
    EXPECT_EQ(formule, "k*z964z");
    const std::string sansCourbe = TDataPourModelisation::GetData(2, 1, c, nullptr, NAN, NAN, 4294967295u, false, "");
    TDataPourModelisation::SetData(sansCourbe, type, option, lue, debut, fin, dr, fr, crc, avance, formule);
    EXPECT_EQ(debut, -1);
    EXPECT_EQ(crc, 4294967295u);
    EXPECT_EQ(formule, "");

    // The memory reads older Greek codes as today's.
    TMemorisationFicheModelisation m;
    EXPECT_TRUE(m.fTrier);
    m.SetSource(Idf(u));
    m.ValidationDuTraitement("<A>DeltaZZZ tauzzz</A>", false);
    EXPECT_EQ(m.GetData(), "<A>z916z z964z</A>");
    EXPECT_EQ(RemplaceLettresGrecquesCodees("z916z"), "Δ");
}

TEST_F(Modelisation, FiltreDecimal) {
    const char sep = PiroxSeparateurDecimal();
    for (char16_t c : {u'.', u','}) {
        QChar q(c);
        EXPECT_TRUE(FiltreToucheDecimale(q));
        EXPECT_EQ(q, QChar(sep));
    }
    for (char16_t c : {u'0', u'9', u'-', u'e', u'E', u' ', char16_t(8), char16_t(13)}) {
        QChar q(c);
        EXPECT_TRUE(FiltreToucheDecimale(q)) << int(c);
        EXPECT_EQ(q, QChar(c));
    }
    for (char16_t c : {u'a', u'+', u'/', u'x'}) {
        QChar q(c);
        EXPECT_FALSE(FiltreToucheDecimale(q)) << int(c);
        EXPECT_EQ(q, QChar(0));
    }
}

// Known curves fitted through the window: the parameters, the texts, the model on the source's graph.
TEST_F(Modelisation, AjustementsDeCourbesConnues) {
    TFrameGraphique2D* graphe = Frame();
    struct Cas {
        int modele;
        std::function<double(double)> f;
        std::vector<std::pair<std::string, double>> attendus;
        // Of the first modelling (the damped sine's keeps its frequency in the non-linear step) and
        // of the refit from its values.
        double tolerance, toleranceRecalcul;
    } cas[] = {
        {2, [](double x) { return 2 * x + 1; }, {{"a", 2}, {"b", 1}}, 1e-9, 1e-9},
        {4, [](double x) { return 0.5 * x * x - 3 * x + 2; }, {{"a2", 0.5}, {"a1", -3}, {"a0", 2}}, 1e-9, 1e-9},
        {6, [](double x) { return 3 * std::exp(0.4 * x); }, {{"a", 3}, {"b", 0.4}}, 1e-6, 1e-6},
        {14,
         [](double x) { return 0.2 + 2 * std::exp(-0.05 * 2 * pi * 3 * x) * std::sin(2 * pi * 3 * x + 0.5); },
         {{"Yo", 0.2}, {"Ym", 2}, {"m", 0.05}, {"Fo", 3}, {"Phi", 0.5}},
         0.03, 0.03},
    };
    for (const Cas& c : cas) {
        const auto u = Fonction("U" + std::to_string(c.modele), 300, 0.01, 0.01, c.f);
        Affiche(graphe, u);
        TFicheModelisation* f = Fenetre(u, c.modele);
        EXPECT_TRUE(f->BoutonCalcul->isEnabled());
        f->BoutonCalcul->click();
        EXPECT_TRUE(Messages.empty()) << Messages.front().Texte;
        for (const auto& [nom, v] : c.attendus) EXPECT_NEAR(P(f, nom), v, c.tolerance * (1 + std::fabs(v))) << nom;
        EXPECT_FALSE(f->PremierModele());
        f->BoutonCalcul->click();
        for (const auto& [nom, v] : c.attendus)
            EXPECT_NEAR(P(f, nom), v, c.toleranceRecalcul * (1 + std::fabs(v))) << nom;
        EXPECT_EQ(f->Frames().size(), c.attendus.size());
        EXPECT_TRUE(f->LabelEcartType->text().startsWith("Ecart Type = "));
        EXPECT_TRUE(f->LabelCoefficientCorrelation->text().startsWith("Coefficient de Corrélation = "))
            << f->LabelCoefficientCorrelation->text().toStdString();
        double r = 0;
        OleCheck(f->Modelisateur()->Get_Correlation(&r));
        EXPECT_GT(r, 0.999);
        EXPECT_FALSE(f->bsSkinMemoFormuleAvecValeur->toPlainText().isEmpty());
        const ComPtr<ICourbe2D> modele = f->Memoire().FournirDestination();
        ASSERT_TRUE(modele);
        EXPECT_EQ(Nom(modele), "Modèle de U" + std::to_string(c.modele));
        EXPECT_EQ(TMemorisationTraitement::RechercheIDFGraphique(Idf(modele)), TFctGuid::StringToGuidSecurise(graphe->Get_IDF()));
        const std::vector<double> x = Valeurs(modele, true), y = Valeurs(modele, false);
        ASSERT_GT(x.size(), 100u);
        EXPECT_NEAR(x.front(), 0.01, 1e-12);
        EXPECT_NEAR(x.back(), 3.0, 1e-9);
        EXPECT_NEAR(y[y.size() / 2], c.f(x[x.size() / 2]), c.modele == 14 ? 0.05 : 1e-4);
        if (c.modele != 14) continue;
        // The damped sine's frequency is the period detector's, kept: with it set active the refit
        // reaches the exact values (the fit's stopping is not what limits the first modelling).
        EXPECT_FALSE(Cadre(f, "Fo")->bsSkinCheckRadioBoxActif->isChecked());
        EXPECT_GT(std::fabs(P(f, "Fo") - 3), 1e-4);
        Cadre(f, "Fo")->bsSkinCheckRadioBoxActif->setChecked(true);
        f->BoutonCalcul->click();
        for (const auto& [nom, v] : c.attendus) EXPECT_NEAR(P(f, nom), v, 1e-6) << nom;
    }
}

TEST_F(Modelisation, ModeleUtilisateurDeuxParametres) {
    const auto u = Fonction("U", 50, 0, 0.1, [](double t) { return 4 * std::exp(-1.5 * t); });
    TFicheModelisation* f = Fenetre(u, 18);
    EXPECT_FALSE(f->ComboBoxModeleUser->isHidden());
    f->ComboBoxModeleUser->setEditText("k*exp(-r*tU)");
    f->ComboBoxModeleUserChange();
    ASSERT_EQ(f->Frames().size(), 2u);
    // Starting values typed with either decimal mark.
    Cadre(f, "k")->bsSkinSpinEditValeur->setText("3,5");
    Cadre(f, "r")->bsSkinSpinEditValeur->setText("1.2");
    f->BoutonCalcul->click();
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
    EXPECT_NEAR(P(f, "k"), 4, 1e-6);
    EXPECT_NEAR(P(f, "r"), 1.5, 1e-6);
    EXPECT_EQ(f->ComboBoxModeleUser->findText("k*exp(-r*tU)"), f->ComboBoxModeleUser->count() - 1);

    // One coefficient removed: the other keeps its value; a new one starts at 0.
    f->ComboBoxModeleUser->setEditText("k*exp(-tU)+c");
    f->ComboBoxModeleUserChange();
    ASSERT_EQ(f->Frames().size(), 2u);
    EXPECT_EQ(Cadre(f, "r"), nullptr);
    EXPECT_NEAR(Cadre(f, "k")->V, 4, 1e-6);
    EXPECT_EQ(Cadre(f, "c")->bsSkinSpinEditValeur->text().toStdString(), "0");
    EXPECT_EQ(f->ComboBoxModeleUser->count(), 1);
}

// The range selected on the graph is the fitted range (its ends in either order); no selection
// fits the whole curve; deleting the source stops the link with the graph.
TEST_F(Modelisation, PlageDeLaSelectionDuGraphe) {
    TFrameGraphique2D* graphe = Frame();
    // A line up to x = 5, then something else.
    const auto u = Fonction("U", 101, 0, 0.1, [](double x) { return x <= 5 ? 2 * x + 1 : 30 - x * x; });
    Affiche(graphe, u);
    TFicheModelisation* f = Fenetre(u, 2);
    EXPECT_TRUE(graphe->SelectionActive());
    TSelection* s = graphe->FeuilleGraphique->Selection();
    s->XLimiteDebutReel = 4.45;
    s->XLimiteFinReel = 0.45;
    f->BoutonCalcul->click();
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
    EXPECT_NEAR(P(f, "a"), 2, 1e-9);
    EXPECT_NEAR(P(f, "b"), 1, 1e-9);
    EXPECT_EQ(f->LimiteDebutReel(), 0.45);
    EXPECT_EQ(f->LimiteFinReel(), 4.45);
    const std::vector<double> x = Valeurs(f->Memoire().FournirDestination(), true);
    EXPECT_NEAR(x.front(), 0.5, 1e-9);
    EXPECT_NEAR(x.back(), 4.4, 1e-9);
    int32_t debut = -1, fin = -1;
    OleCheck(u->Get_DebutSelection(&debut));
    OleCheck(u->Get_FinSelection(&fin));
    EXPECT_EQ(debut, 5);
    EXPECT_EQ(fin, 44);

    // One point: refused before any fit.
    s->XLimiteDebutReel = 2.05;
    s->XLimiteFinReel = 2.15;
    const int n = f->NbCalculs;
    f->BoutonCalcul->click();
    EXPECT_EQ(Textes(), std::vector<std::string>{"Il n'y a pas assez de point"});
    EXPECT_EQ(f->NbCalculs, n);

    // The source deleted: the graph's selection tool goes off.
    OleCheck(courbes->SupprimerCourbe(u.Get()));
    f->VerifieCourbe(Texte(u));
    EXPECT_FALSE(graphe->SelectionActive());
    EXPECT_FALSE(f->BoutonCalcul->isEnabled());
    EXPECT_FALSE(f->bsSkinButtonNomModele->isEnabled());
}

// A range holding fewer points than the model adjusts parameters: the reason shown, the model curve
// drawn before removed, the same on a refit from the fields; a parameter held, or a wider range, fits.
TEST_F(Modelisation, MoinsDePointsQueDeParametres) {
    TFrameGraphique2D* graphe = Frame();
    const auto u = Fonction("U", 101, 0, 0.1, [](double x) { return 1 + 2 * std::sin(2 * pi * 0.5 * x + 0.4); });
    Affiche(graphe, u);
    TFicheModelisation* f = Fenetre(u, 12);
    f->BoutonCalcul->click();
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
    ASSERT_TRUE(f->Memoire().FournirDestination());
    EXPECT_FALSE(Valeurs(f->Memoire().FournirDestination(), false).empty());
    const int32_t avecModele = NbCourbes();

    // x = 2.1, 2.2, 2.3.
    TSelection* s = graphe->FeuilleGraphique->Selection();
    s->XLimiteDebutReel = 2.05;
    s->XLimiteFinReel = 2.35;
    const std::string raison = "La modélisation n'a pas pu converger\r\nLe modèle a 4 paramètres à ajuster pour 3 "
                               "points : il faut au moins autant de points que de paramètres";
    for (const char* passe : {"first fit", "refit from the fields"}) {
        Messages.clear();
        callback->Recus.clear();
        f->BoutonCalcul->click();
        EXPECT_EQ(Textes(), std::vector<std::string>{raison}) << passe;
        EXPECT_FALSE(f->Memoire().FournirDestination()) << passe;
        EXPECT_EQ(NbCourbes(), avecModele - 1) << passe;
        EXPECT_FALSE(Recus(5).empty()) << passe;
        EXPECT_EQ(f->LabelEcartType->text().toStdString(), "") << passe;
        EXPECT_EQ(f->bsSkinMemoFormuleAvecValeur->toPlainText().toStdString(), "") << passe;
        ASSERT_EQ(f->Frames().size(), 4u) << passe;
        EXPECT_TRUE(f->BoutonCalcul->isEnabled()) << passe;
    }

    // The frequency held: three parameters for three points.
    for (const auto& [nom, valeur] : {std::pair{"V0", "1"}, {"Vm", "2"}, {"F", "0.5"}, {"Phi", "0.3"}}) {
        ASSERT_TRUE(Cadre(f, nom)) << nom;
        Cadre(f, nom)->bsSkinSpinEditValeur->setText(valeur);
    }
    Cadre(f, "F")->bsSkinCheckRadioBoxActif->setChecked(false);
    Messages.clear();
    f->BoutonCalcul->click();
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
    EXPECT_NEAR(P(f, "Phi"), 0.4, 1e-6);
    EXPECT_NEAR(P(f, "Vm"), 2, 1e-6);
    ASSERT_TRUE(f->Memoire().FournirDestination());
    EXPECT_EQ(NbCourbes(), avecModele);

    // The whole curve again: a first fit of all four.
    s->XLimiteDebutReel = 0;
    s->XLimiteFinReel = 10;
    f->BoutonCalcul->click();
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
    EXPECT_NEAR(P(f, "F"), 0.5, 1e-6);
    EXPECT_TRUE(Cadre(f, "F")->bsSkinCheckRadioBoxActif->isChecked());
}

// A second calculation on the same data refits from the shown values (a fixed parameter stays as
// typed); new data (a new checksum) make a first modelling again.
TEST_F(Modelisation, PremierModeleEtRecalcul) {
    const auto u = Fonction("U", 40, 0, 0.25, [](double x) { return 2 * x + 1; });
    TFicheModelisation* f = Fenetre(u, 2);
    EXPECT_TRUE(f->PremierModele());
    f->BoutonCalcul->click();
    EXPECT_FALSE(f->PremierModele());
    const uint32_t crc = f->CRC_Data();
    EXPECT_NE(crc, 4294967295u);
    TFrameModelisation* a = Cadre(f, "a");
    ASSERT_TRUE(a);
    a->bsSkinCheckRadioBoxActif->setChecked(false);
    a->bsSkinSpinEditValeur->setText("3");
    f->BoutonCalcul->click();
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
    EXPECT_EQ(P(f, "a"), 3);
    EXPECT_NE(P(f, "b"), 1);
    EXPECT_EQ(f->CRC_Data(), crc);

    OleCheck(Variable(u, false)->Set_Valeur(1.0001, 0));
    f->BoutonCalcul->click();
    EXPECT_NE(f->CRC_Data(), crc);
    EXPECT_NEAR(P(f, "a"), 2, 1e-3);
}

// Option changes within 100 ms: one calculation when the timer fires.
TEST_F(Modelisation, OptionUnSeulCalcul) {
    const auto u = Fonction("U", 60, -3, 0.1, [](double x) { return x * x * x - x + 1; });
    TFicheModelisation* f = Fenetre(u, 3);
    EXPECT_FALSE(f->bsSkinSpinEditOption->isHidden());
    EXPECT_EQ(f->bsSkinLabel1->text().toStdString(), "Degré du polynôme");
    EXPECT_EQ(f->bsSkinSpinEditOption->maximum(), 8);
    f->bsSkinSpinEditOption->setValue(2);
    f->bsSkinSpinEditOption->setValue(3);
    EXPECT_TRUE(f->TimerOption->isActive());
    EXPECT_EQ(f->NbCalculs, 0);
    f->TimerOptionTimer();
    EXPECT_FALSE(f->TimerOption->isActive());
    EXPECT_EQ(f->NbCalculs, 1);
    EXPECT_EQ(f->Frames().size(), 4u);
    EXPECT_NEAR(P(f, "a3"), 1, 1e-9);
}

TEST_F(Modelisation, Erreurs) {
    // No source: nothing computed, the model button off.
    auto* vide = Fiche<TFicheModelisation>();
    EXPECT_FALSE(vide->bsSkinButtonNomModele->isEnabled());
    EXPECT_FALSE(vide->BoutonCalcul->isEnabled());
    vide->LancerCalcul(false);
    EXPECT_EQ(vide->NbCalculs, 0);

    // An uncertainty that is not a number: named, before any fit.
    const auto u = Fonction("U", 30, 0, 0.1, [](double x) { return 2 * x + 1; });
    TFicheModelisation* f = Fenetre(u, 2);
    f->bsSkinEditErreurX->setText("abc");
    f->BoutonCalcul->click();
    EXPECT_EQ(Textes(), std::vector<std::string>{"Le champ Erreur en X n'est pas valide"});
    EXPECT_EQ(f->NbCalculs, 0);
    f->bsSkinEditErreurX->setText("0");
    f->bsSkinEditErreurY->setText("?");
    Messages.clear();
    f->BoutonCalcul->click();
    EXPECT_EQ(Textes(), std::vector<std::string>{"Le champ Erreur en Y n'est pas valide"});
    f->bsSkinEditErreurY->setText("0");

    // A frame value that is not a number: one message naming it, for model 18 too.
    Messages.clear();
    f->BoutonCalcul->click();
    ASSERT_TRUE(Messages.empty());
    Cadre(f, "a")->bsSkinSpinEditValeur->setText("x1");
    f->BoutonCalcul->click();
    EXPECT_EQ(Textes(), std::vector<std::string>{"Le champ a n'est pas valide"});
    Choisit(f, 18);
    f->ComboBoxModeleUser->setEditText("p*tU+q");
    f->ComboBoxModeleUserChange();
    Cadre(f, "q")->bsSkinSpinEditValeur->setText("--");
    Messages.clear();
    f->BoutonCalcul->click();
    EXPECT_EQ(Textes(), std::vector<std::string>{"Le champ q n'est pas valide"});

    // Not converging: the empty result deleted, notification 5, the message.
    Cadre(f, "q")->bsSkinSpinEditValeur->setText("0");
    OleCheck(f->Modelisateur()->Set_IterationsMax(1));
    f->ComboBoxModeleUser->setEditText("p*exp(q*tU)");
    f->ComboBoxModeleUserChange();
    Cadre(f, "p")->bsSkinSpinEditValeur->setText("50");
    Cadre(f, "q")->bsSkinSpinEditValeur->setText("-3");
    f->Memoire().SetDestination(TGUID{});
    const int32_t avant = NbCourbes();
    Messages.clear();
    callback->Recus.clear();
    f->BoutonCalcul->click();
    EXPECT_EQ(Textes(), std::vector<std::string>{"La modélisation n'a pas pu converger\r\n"
                                                 "Le modèle n'a pas convergé en 1 itérations"});
    EXPECT_EQ(NbCourbes(), avant);
    EXPECT_FALSE(Recus(5).empty());
    OleCheck(f->Modelisateur()->Set_IterationsMax(1000));

    // A first modelling that raises: the empty result deleted, notification 5, its text.
    const auto negatif = Fonction("N", 30, 1, 0.1, [](double) { return 0.0; });
    TFicheModelisation* g = Fenetre(negatif, 5);
    Messages.clear();
    callback->Recus.clear();
    const int32_t n = NbCourbes();
    g->BoutonCalcul->click();
    EXPECT_EQ(Textes(), std::vector<std::string>{"Impossible de trouver une estimation"});
    EXPECT_EQ(NbCourbes(), n);
    EXPECT_FALSE(Recus(5).empty());

    // The constant hides the correlation.
    Choisit(g, 19);
    EXPECT_TRUE(g->LabelCoefficientCorrelation->isHidden());
    Choisit(g, 2);
    EXPECT_FALSE(g->LabelCoefficientCorrelation->isHidden());
}

TEST_F(Modelisation, NouveauModeleEtRelecture) {
    const auto u = Fonction("U", 30, 0, 0.1, [](double x) { return 2 * x + 1; });
    TFicheModelisation* f = Fenetre(u, 2);
    f->bsSkinButtonAvanceClick();
    f->BoutonCalcul->click();
    const TGUID premier = f->Memoire().Destination();
    ReponseQuestion = reponse::Annuler;
    f->bsSkinButton1->click();
    EXPECT_EQ(f->Memoire().Destination(), premier);
    ReponseQuestion = reponse::OK;
    f->bsSkinButton1->click();
    EXPECT_EQ(Messages.back().Texte, "A la prochaine modélisation une autre courbe \"Modèle\" sera créée");
    OleCheck(Variable(u, false)->Set_Valeur(3, 0));
    f->BoutonCalcul->click();
    const TGUID second = f->Memoire().Destination();
    EXPECT_NE(second, premier);
    ASSERT_TRUE(CourbeParIDF(premier));
    EXPECT_NEAR(Valeurs(CourbeParIDF(premier), false).front(), 1, 1e-9);

    // Saved and read into a new window: the model, its last fitted parameters and the result.
    const std::string fichier = (std::filesystem::temp_directory_path() /
                                 ("pirox-modelisation-" + std::to_string(getpid()) + ".pxd"))
                                    .string();
    f->Ecrire(fichier, "BLOC-MODELISATION", true);
    std::string texte;
    uint64_t taille = 0;
    bool bom = false;
    ASSERT_TRUE(fichierblocs::LitTexte(fichier, texte, taille, bom));
    std::filesystem::remove(fichier);
    auto* relue = Fiche<TFicheModelisation>();
    relue->Lire(texte, "BLOC-MODELISATION");
    EXPECT_EQ(relue->TypeModele(), 2);
    EXPECT_EQ(relue->Memoire().Destination(), second);
    EXPECT_TRUE(relue->ModeAvanceeActif());
    EXPECT_FALSE(relue->PremierModele());
    EXPECT_NEAR(Cadre(relue, "a")->V, P(f, "a"), 1e-12);
    EXPECT_EQ(relue->bsSkinButtonNomModele->text().toStdString(), "Affine");

    // A model outside the edition's set comes back as none.
    InitModelesAutorises(false, false, false);
    auto* limitee = Fiche<TFicheModelisation>();
    Choisit(f, 18);
    f->ComboBoxModeleUser->setEditText("p*tU");
    f->BoutonCalcul->click();
    limitee->SetDataTraitementSpecifique(f->GetDataTraitementSpecifique());
    EXPECT_EQ(limitee->TypeModele(), 0);
    EXPECT_TRUE(limitee->Frames().empty());
}

} // namespace

namespace {
// A fixed pseudo-random noise of the given size added to f.
std::function<double(double)> Bruite(std::function<double(double)> f, double taille) {
    return [f, taille](double x) {
        const double b = std::sin(12.9898 * x + 78.233) * 43758.5453;
        return f(x) + taille * 2 * (b - std::floor(b) - 0.5);
    };
}
} // namespace

// After a fit, the window saved and read back into a new one shows the same standard deviation and
// correlation beside the restored parameters, recomputed from the data without fitting again (no
// new calculation, the model curve untouched), for several kinds, a range and uncertainties.
TEST_F(Modelisation, EcartEtCorrelationRelus) {
    struct Cas {
        const char* nom;
        int modele;
        std::function<double(double)> f;
        double dy;
        bool plage;
    } cas[] = {
        {"affine", 2, Bruite([](double x) { return 2 * x + 1; }, 0.2), 0, false},
        {"affine incertitude", 2, Bruite([](double x) { return -x + 3; }, 0.1), 0.3, false},
        {"sinus", 12, Bruite([](double x) { return 1 + 2 * std::sin(2 * pi * 0.5 * x + 0.3); }, 0.1), 0, false},
        {"exponentielle", 8, Bruite([](double x) { return 4 * (1 - std::exp(-x / 1.2)) + 1; }, 0.05), 0, true},
    };
    for (const Cas& c : cas) {
        const auto u = Fonction(c.nom, 60, 0, 0.1, c.f);
        TFrameGraphique2D* graphe = c.plage ? Frame() : nullptr;
        if (graphe) Affiche(graphe, u);
        TFicheModelisation* f = Fenetre(u, c.modele);
        f->bsSkinButtonAvanceClick();
        if (c.dy != 0) f->bsSkinEditErreurY->SetValue(c.dy);
        if (graphe) {
            TSelection* s = graphe->FeuilleGraphique->Selection();
            s->XLimiteDebutReel = 1.05;
            s->XLimiteFinReel = 4.95;
        }
        Messages.clear();
        f->BoutonCalcul->click();
        ASSERT_TRUE(Messages.empty()) << c.nom << ": " << Messages.front().Texte;
        const std::string ecart = f->LabelEcartType->text().toStdString();
        const std::string correlation = f->LabelCoefficientCorrelation->text().toStdString();
        ASSERT_NE(ecart, "Ecart Type = 0") << c.nom;
        const std::vector<double> modele = Valeurs(f->Memoire().FournirDestination(), false);

        const std::string fichier = (std::filesystem::temp_directory_path() /
                                     ("pirox-qualite-" + std::to_string(getpid()) + ".pxd"))
                                        .string();
        f->Ecrire(fichier, "BLOC-MODELISATION", true);
        std::string texte;
        uint64_t taille = 0;
        bool bom = false;
        ASSERT_TRUE(fichierblocs::LitTexte(fichier, texte, taille, bom));
        std::filesystem::remove(fichier);
        auto* relue = Fiche<TFicheModelisation>();
        relue->Lire(texte, "BLOC-MODELISATION");
        EXPECT_EQ(relue->NbCalculs, 0) << c.nom;
        EXPECT_EQ(relue->LabelEcartType->text().toStdString(), ecart) << c.nom;
        EXPECT_EQ(relue->LabelCoefficientCorrelation->text().toStdString(), correlation) << c.nom;
        EXPECT_EQ(Valeurs(relue->Memoire().FournirDestination(), false), modele) << c.nom;
        // And again when the source is dropped on the window that read it.
        relue->PanelSourceDragDrop(Info(u));
        EXPECT_EQ(relue->LabelEcartType->text().toStdString(), ecart) << c.nom;
    }
}

// User models whose start leaves them undefined on part of the points, or undefined everywhere: the
// window says that the modelling did not converge, and why; no empty model curve stays.
TEST_F(Modelisation, ModeleIndefiniNonValideAvecSaRaison) {
    const auto l = Fonction("L", 11, 0, 1, [](double x) { return 2 * x + 1; });
    struct Cas {
        const char* formule;
        std::vector<std::pair<const char*, const char*>> depart;
        const char* raison;
    } cas[] = {
        {"sqrt(b1-tL)", {{"b1", "5"}},
         "L'ajustement s'est arrêté au sortir d'une zone où le modèle n'était pas défini en 5 des 11 points : il n'a "
         "pas convergé"},
        {"b1/(tL-b2)", {{"b1", "1"}, {"b2", "5"}},
         "L'ajustement s'est arrêté au sortir d'une zone où le modèle n'était pas défini en 1 des 11 points : il n'a "
         "pas convergé"},
        {"b1*sqrt(-1-tL*tL)", {{"b1", "1"}}, "Le modèle n'est pas défini en 11 des 11 points"},
    };
    TFicheModelisation* f = Fenetre(l, 18);
    for (const Cas& c : cas) {
        f->ComboBoxModeleUser->setEditText(c.formule);
        f->ComboBoxModeleUserChange();
        for (const auto& [nom, valeur] : c.depart) {
            ASSERT_TRUE(Cadre(f, nom)) << c.formule << " " << nom;
            Cadre(f, nom)->bsSkinSpinEditValeur->setText(valeur);
        }
        f->Memoire().SetDestination(TGUID{});
        const int32_t avant = NbCourbes();
        Messages.clear();
        f->BoutonCalcul->click();
        EXPECT_EQ(Textes(), std::vector<std::string>{"La modélisation n'a pas pu converger\r\n" + std::string(c.raison)})
            << c.formule;
        EXPECT_EQ(NbCourbes(), avant) << c.formule;
    }
}

namespace {
// The window's failures on y = 2x + 1: each its message, the fields back at the values typed, no
// quality figures; a parameter held shown as held.
class ModelisationEchecs : public Modelisation {
protected:
    struct Cas {
        const char* formule;
        std::vector<std::pair<std::string, std::string>> depart;
        std::string raison;
    };
    // Fits each case in the window and checks what it shows.
    void Verifie(TFicheModelisation* f, const Cas& c) {
        f->ComboBoxModeleUser->setEditText(c.formule);
        f->ComboBoxModeleUserChange();
        ASSERT_EQ(f->Frames().size(), c.depart.size()) << c.formule;
        for (const auto& [nom, valeur] : c.depart) {
            ASSERT_TRUE(Cadre(f, nom)) << c.formule << " " << nom;
            Cadre(f, nom)->bsSkinSpinEditValeur->setText(QString::fromStdString(valeur));
        }
        Messages.clear();
        f->BoutonCalcul->click();
        EXPECT_EQ(Textes(), std::vector<std::string>{"La modélisation n'a pas pu converger\r\n" + c.raison})
            << c.formule;
        for (const auto& [nom, valeur] : c.depart) {
            ASSERT_TRUE(Cadre(f, nom)) << c.formule << " " << nom;
            EXPECT_EQ(Cadre(f, nom)->bsSkinSpinEditValeur->text().toStdString(), valeur) << c.formule << " " << nom;
            EXPECT_NE(Cadre(f, nom)->bsSkinLabelValeur->text().toStdString(), "fixé") << c.formule << " " << nom;
        }
        EXPECT_EQ(f->LabelEcartType->text().toStdString(), "") << c.formule;
        EXPECT_EQ(f->LabelCoefficientCorrelation->text().toStdString(), "") << c.formule;
        EXPECT_EQ(f->bsSkinMemoFormuleAvecValeur->toPlainText().toStdString(), "") << c.formule;
    }
};
} // namespace

TEST_F(ModelisationEchecs, MessageChampsAuDepartEtParametreFixe) {
    const auto l = Fonction("L", 11, 0, 1, [](double x) { return 2 * x + 1; });
    std::string dix = "p0";
    std::vector<std::pair<std::string, std::string>> departDix{{"p0", "1"}};
    for (int k = 1; k < 10; ++k) {
        dix += "+p" + std::to_string(k) + "*tL^" + std::to_string(k);
        departDix.emplace_back("p" + std::to_string(k), "2");
    }
    const Cas cas[] = {
        {dix.c_str(), departDix, "Le modèle a 10 paramètres : au plus 9 peuvent être ajustés"},
        {"b1/(tL-b2)", {{"b1", "1"}, {"b2", "-3"}},
         "Les paramètres s'emballent (ils croissent de plusieurs ordres de grandeur, comme vers un pôle) : "
         "l'ajustement n'a pas convergé"},
        {"sqrt(b1-tL)", {{"b1", "5"}},
         "L'ajustement s'est arrêté au sortir d'une zone où le modèle n'était pas défini en 5 des 11 points : il n'a "
         "pas convergé"},
    };
    TFicheModelisation* f = Fenetre(l, 18);
    // A valid fit first, so that a failure has figures to clear.
    f->ComboBoxModeleUser->setEditText("a*tL+b");
    f->ComboBoxModeleUserChange();
    f->BoutonCalcul->click();
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
    EXPECT_NE(f->LabelEcartType->text().toStdString(), "");
    for (const Cas& c : cas)
        Verifie(f, c);

    // Two points for three parameters.
    const auto deux = Fonction("D", 2, 0, 1, [](double x) { return 2 * x + 1; });
    Verifie(Fenetre(deux, 18), {"a*tD^2+b*tD+c", {{"a", "1"}, {"b", "2"}, {"c", "3"}},
                                "Le modèle a 3 paramètres à ajuster pour 2 points : il faut au moins autant de points "
                                "que de paramètres"});

    // A parameter held: its box unticked and "fixé" where the uncertainty goes, with or without
    // uncertainties; the adjusted one keeps its uncertainty.
    f->ComboBoxModeleUser->setEditText("a*tL+b");
    f->ComboBoxModeleUserChange();
    for (const char* erreur : {"0", "0.1"}) {
        f->bsSkinEditErreurY->setText(erreur);
        Cadre(f, "a")->bsSkinSpinEditValeur->setText("1");
        Cadre(f, "b")->bsSkinSpinEditValeur->setText("3");
        Cadre(f, "b")->bsSkinCheckRadioBoxActif->setChecked(false);
        Messages.clear();
        f->BoutonCalcul->click();
        ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
        EXPECT_FALSE(Cadre(f, "b")->bsSkinCheckRadioBoxActif->isChecked()) << erreur;
        EXPECT_EQ(Cadre(f, "b")->bsSkinLabelValeur->text().toStdString(), "fixé") << erreur;
        EXPECT_FALSE(Cadre(f, "b")->bsSkinLabelValeur->isHidden()) << erreur;
        EXPECT_EQ(Cadre(f, "b")->bsSkinSpinEditValeur->text().toStdString(), "3") << erreur;
        EXPECT_EQ(Cadre(f, "a")->bsSkinLabelValeur->text().toStdString().rfind("± ", 0), 0u) << erreur;
        EXPECT_EQ(Cadre(f, "a")->bsSkinLabelValeur->isHidden(), std::string(erreur) == "0") << erreur;
        // Least squares of (2 - a)·x - 2 over x = 0 … 10.
        EXPECT_NEAR(P(f, "a"), 2 - 110.0 / 385, 1e-6) << erreur;
    }
}

namespace {
// A number as the window writes it, whatever its decimal sign.
double NombreAffiche(std::string t) {
    std::replace(t.begin(), t.end(), ',', '.');
    char* fin = nullptr;
    const double v = std::strtod(t.c_str(), &fin);
    return fin == t.c_str() ? NAN : v;
}

// The program's number settings (hybrid notation, three decimals between 10⁻³ and 10⁴) on the shared
// rounding object while it lives; the ones it had after.
struct TNotationDuProgramme {
    int32_t type = 0, chiffres = 0, apresVirgule = 0, seuilMin = 0, seuilMax = 0;
    int16_t zeros = 0;
    TNotationDuProgramme() {
        OleCheck(ArrondieGraphe()->RecupereParametreNotation(&type, &zeros, &chiffres, &apresVirgule, &seuilMin,
                                                             &seuilMax));
        OleCheck(ArrondieGraphe()->Applique(1, 0, 3, 3, -3, 4, 1e-16));
    }
    ~TNotationDuProgramme() { ArrondieGraphe()->Applique(type, zeros, chiffres, apresVirgule, seuilMin, seuilMax, 1e-16); }
};
} // namespace

// After a fit with a parameter held, each field shows the value the drawn curve uses: the one a
// least-squares fit of the test's own gives with the same parameter held, the held value for the
// held one ("fixé" beside it), each adjusted one with its own uncertainty.
TEST_F(Modelisation, ChampsApresUnAjustementAvecUnParametreFixe) {
    const TNotationDuProgramme notation;
    const double bruit[] = {0.1, -0.1, 0.05, -0.08, 0.1, 0.02, -0.1, 0.07, -0.03, 0.09, -0.06};
    struct Cas {
        std::string courbe;
        int modele;
        // The user model's formula, of the curve's abscissa t<curve>.
        std::string formule;
        std::vector<std::string> noms;
        TModeleEssai f;
        int n;
        double x0, dx;
        // Fields typed before the fit (for the catalogue's models, after a first fit).
        std::vector<std::pair<std::string, std::string>> saisis;
        std::vector<std::string> fixes;
        double erreurY;
    };
    const TModeleEssai droite = [](double x, const std::vector<double>& p) { return p[0] * x + p[1]; };
    const TModeleEssai sinus = [](double x, const std::vector<double>& p) {
        return p[0] + p[1] * std::sin(2 * pi * p[2] * x + p[3]);
    };
    const TModeleEssai exponentielle = [](double x, const std::vector<double>& p) { return p[0] * std::exp(p[1] * x); };
    const Cas cas[] = {
        {"L1", 18, "a*tL1+b", {"a", "b"}, droite, 11, 0, 1, {{"a", "1"}, {"b", "1.5"}}, {"b"}, 3},
        {"L2", 18, "a*tL2+b", {"a", "b"}, droite, 11, 0, 1, {{"a", "2,5"}, {"b", "0"}}, {"a"}, 3},
        {"L3", 18, "a*tL3+b", {"a", "b"}, droite, 11, 0, 1, {{"a", "1"}, {"b", "1.5"}}, {}, 3},
        {"L4", 18, "a*tL4+b", {"a", "b"}, droite, 11, 0, 1, {{"a", "1"}, {"b", "1.5"}}, {"b"}, 0},
        {"S1", 12, "", {"V0", "Vm", "F", "Phi"}, sinus, 80, 0, 0.005, {{"V0", "0.3"}}, {"V0"}, 3},
        {"S2", 12, "", {"V0", "Vm", "F", "Phi"}, sinus, 80, 0, 0.005, {{"Phi", "0,2"}}, {"Phi"}, 3},
        {"E1", 6, "", {"a", "b"}, exponentielle, 31, 0, 0.1, {{"b", "0.38"}}, {"b"}, 3},
        {"E2", 6, "", {"a", "b"}, exponentielle, 31, 0, 0.1, {}, {}, 3},
    };
    const std::map<int, std::vector<double>> vrais{{18, {2, 1}}, {12, {0.5, 2, 5, 0.4}}, {6, {3, 0.4}}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.courbe);
        std::vector<double> x, y;
        for (int i = 0; i < c.n; ++i) {
            x.push_back(c.x0 + i * c.dx);
            y.push_back(c.f(x.back(), vrais.at(c.modele)) +
                        (c.modele == 18 ? bruit[i] : 0.02 * std::sin(1.7 * i + 0.3)));
        }
        const auto u = Courbe(c.courbe, x, y);
        Affiche(Frame(), u);
        TFicheModelisation* f = Fenetre(u, c.modele);
        f->bsSkinEditErreurY->setText(QString::number(c.erreurY));
        if (c.modele == 18) {
            f->ComboBoxModeleUser->setEditText(QString::fromStdString(c.formule));
            f->ComboBoxModeleUserChange();
        } else {
            f->BoutonCalcul->click();
            ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
        }
        ASSERT_EQ(f->Frames().size(), c.noms.size());
        // Where the test's own fit starts: the fields' values.
        std::vector<double> depart;
        std::vector<bool> libres;
        for (const std::string& nom : c.noms) {
            TFrameModelisation* cadre = Cadre(f, nom);
            ASSERT_TRUE(cadre) << nom;
            const bool fixe = std::find(c.fixes.begin(), c.fixes.end(), nom) != c.fixes.end();
            if (fixe) cadre->bsSkinCheckRadioBoxActif->setChecked(false);
            libres.push_back(!fixe);
            double v = cadre->V;
            for (const auto& [n, texte] : c.saisis)
                if (n == nom) {
                    cadre->bsSkinSpinEditValeur->setText(QString::fromStdString(texte));
                    v = NombreAffiche(texte);
                }
            depart.push_back(v);
        }
        f->BoutonCalcul->click();
        ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
        const std::vector<double> attendus = AjustementEssai(c.f, x, y, depart, libres);
        const std::vector<double> incertitudes = IncertitudesEssai(c.f, x, attendus, libres, c.erreurY / 3);
        for (size_t k = 0; k < c.noms.size(); ++k) {
            const std::string& nom = c.noms[k];
            SCOPED_TRACE(nom);
            TFrameModelisation* cadre = Cadre(f, nom);
            ASSERT_TRUE(cadre);
            const double tolerance = 1e-6 * std::max(1.0, std::fabs(attendus[k]));
            // The value shown, in full and as written; the curve's value.
            EXPECT_NEAR(cadre->V, attendus[k], tolerance);
            EXPECT_NEAR(P(f, nom), attendus[k], tolerance);
            const std::string texte = cadre->bsSkinSpinEditValeur->text().toStdString();
            EXPECT_NEAR(NombreAffiche(texte), attendus[k], 6e-4 * std::max(1.0, std::fabs(attendus[k]))) << texte;
            EXPECT_EQ(cadre->bsSkinCheckRadioBoxActif->isChecked(), libres[k]);
            const std::string aCote = cadre->bsSkinLabelValeur->text().toStdString();
            if (!libres[k]) {
                EXPECT_EQ(cadre->V, depart[k]);
                EXPECT_EQ(aCote, "fixé");
                EXPECT_FALSE(cadre->bsSkinLabelValeur->isHidden());
                continue;
            }
            ASSERT_EQ(aCote.rfind("± ", 0), 0u) << aCote;
            EXPECT_EQ(cadre->bsSkinLabelValeur->isHidden(), c.erreurY == 0);
            // Written with two decimals.
            if (c.erreurY != 0) {
                EXPECT_NEAR(NombreAffiche(aCote.substr(3)), incertitudes[k], 0.01 * incertitudes[k] + 0.006) << aCote;
            }
        }
        // The drawn curve is the model of these values.
        const ComPtr<ICourbe2D> modele = f->Memoire().FournirDestination();
        ASSERT_TRUE(modele);
        const std::vector<double> mx = Valeurs(modele, true), my = Valeurs(modele, false);
        ASSERT_FALSE(mx.empty());
        for (size_t i = 0; i < mx.size(); i += mx.size() / 7 + 1)
            EXPECT_NEAR(my[i], c.f(mx[i], attendus), 1e-6 * (1 + std::fabs(my[i]))) << mx[i];
        EXPECT_FALSE(f->LabelEcartType->text().isEmpty());
    }
}
