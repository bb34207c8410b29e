// The differential equations window on the real solver, offscreen: the fields each equation and
// right-hand side show, the caption, closed-form solutions, the checks and their texts, the result
// curves and their placement, a dropped curve's abscissa, the settings saved and read.
#include "app/processing/ficheequadiff.h"
#include "core/base/xml/fichierblocs.h"
#include "tests/app/traitement_environnement.h"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <unistd.h>

namespace {

using std::numbers::pi;

// The windows under test live in the fixture, and the tests drive their widgets directly: fill the
// fields, click the calculation button, then look up the curves through the identifiers the window
// keeps in its parameters.
class EquaDiff : public EnvironnementTraitement {
protected:
    // Makes a window and keeps its ownership; the pointer returned stays valid until TearDown,
    // even when a second window is added, because only the unique_ptr moves when the vector grows.
    // The graph is activated just when none exists yet, so two windows of one test share it.
    TFicheEquaDiff* Fenetre() {
        // A graph shown, where the results are placed.
        if (frames.empty())
            OleCheck(affichages->ActiveGraphique(TFctGuid::StringToGuidSecurise(Frame()->Get_IDF())));
        fenetres.push_back(std::make_unique<TFicheEquaDiff>());
        return fenetres.back().get();
    }
    // The windows are destroyed before the base class takes its environment down. Left to the
    // fixture's destructor, they would outlive it.
    void TearDown() override {
        fenetres.clear();
        EnvironnementTraitement::TearDown();
    }
    // Chooses the equation and the right-hand side, then writes the listed fields; a field not
    // listed keeps its earlier text, which several tests rely on. QString::number gives six
    // significant digits, enough for the values used here.
    static void Regle(TFicheEquaDiff* f, int equation, int excitation, std::initializer_list<std::pair<QLineEdit*, double>> v) {
        f->bsSkinComboBoxTypeEquation->setCurrentIndex(equation);
        f->bsSkinComboBoxExcitation->setCurrentIndex(excitation);
        for (auto [e, x] : v) e->setText(QString::number(x));
    }
    // Looks the curve up again at each call, so after a new calculation it follows whatever
    // identifier the window now holds.
    ComPtr<ICourbe2D> Solution(TFicheEquaDiff* f) { return CourbeParIDF(f->Parametres().Source()); }
    ComPtr<ICourbe2D> Derivee(TFicheEquaDiff* f) { return CourbeParIDF(f->Parametres().Source2()); }
    std::vector<std::unique_ptr<TFicheEquaDiff>> fenetres;
};

TEST_F(EquaDiff, ChampsEtTitreSelonEquation) {
    TFicheEquaDiff* f = Fenetre();
    EXPECT_EQ(f->windowTitle().toStdString(), "Equation Différentielle : a.y' + b.y = K");
    struct Cas {
        int equation;
        bool seuil, c, mu, yPrime;
    } cas[] = {{0, false, false, false, false}, {1, false, true, false, true}, {2, false, true, true, true},
               {3, true, true, true, true}};
    for (const Cas& k : cas) {
        f->bsSkinComboBoxTypeEquation->setCurrentIndex(k.equation);
        // isHidden reads the widget's own flag, so the check holds without the window on screen;
        // isVisible would also depend on its parents. The slope at the origin goes with c, from
        // equation 1 on, while the threshold belongs to equation 3 alone.
        EXPECT_EQ(!f->NumericEditSeuil->isHidden(), k.seuil) << k.equation;
        EXPECT_EQ(!f->NumericEditc->isHidden(), k.c) << k.equation;
        EXPECT_EQ(!f->NumericEditmu->isHidden(), k.mu) << k.equation;
        EXPECT_EQ(!f->NumericEditYPrimeInitial->isHidden(), k.yPrime) << k.equation;
    }
    // The loop ends on equation 3 with the right-hand side still at its first choice, hence the
    // plain K.
    EXPECT_EQ(f->windowTitle().toStdString(), "Equation Différentielle : a.y'' + b(1±µy²).y' + c.y = K");
    struct Excitation {
        int j;
        std::vector<std::string> labels;
        bool deux, trois;
    } ex[] = {{0, {"K"}, false, false}, {1, {"u", "v"}, true, false}, {2, {"E", "F", "Phi"}, true, true},
              {3, {"E", "F", "Phi"}, true, true}};
    for (const Excitation& e : ex) {
        f->bsSkinComboBoxExcitation->setCurrentIndex(e.j);
        EXPECT_EQ(f->LabelCoefExcitation1->text().toStdString(), e.labels[0]);
        // The row for K has a single label, so reading labels[1] without this test would run past
        // the end of the vector.
        if (e.deux) {
            EXPECT_EQ(f->LabelCoefExcitation2->text().toStdString(), e.labels[1]);
        }
        EXPECT_EQ(!f->NumericEditCoefExcitation2->isHidden(), e.deux);
        EXPECT_EQ(!f->NumericEditCoefExcitation3->isHidden(), e.trois);
    }
    EXPECT_EQ(f->windowTitle().toStdString(), "Equation Différentielle : a.y'' + b(1±µy²).y' + c.y = E.Cos(2.Pi.F.X + Phi)");
}

// Each equation and right-hand side on a case with a closed form.
TEST_F(EquaDiff, SolutionsFormesFermees) {
    TFicheEquaDiff* f = Fenetre();
    // Ticked so that the derivative curve is still there to compare; a calculation with the box
    // clear leaves the solution alone.
    f->CheckBoxDerivee->setChecked(true);
    const double w = 2 * pi * 0.5;
    // After the two choices, a row gives a, b, c, mu, the three right-hand side coefficients, the
    // initial value and slope, and the upper bound. The first one is y' + 2y = 4 from 0, whose
    // solution 2 - 2e^(-2t) tends to 4 / 2 = 2. The last two take b = 0 and mu = 0, which cancels
    // the non-linear term and leaves a harmonic oscillator: with c = 4 and y0 = 2, y = 2cos(2t).
    struct Cas {
        const char* nom;
        int equation, excitation;
        double a, b, c, mu, k1, k2, k3, y0, yp0, fin;
        std::function<double(double)> y, yp;
    } cas[] = {
        {"echelon ordre 1", 0, 0, 1, 2, 0, 0, 4, 0, 0, 0, 0, 2, [](double t) { return 2 - 2 * std::exp(-2 * t); },
         [](double t) { return 4 * std::exp(-2 * t); }},
        {"rampe ordre 1", 0, 1, 1, 1, 0, 0, 2, 1, 0, 0, 0, 3, [](double t) { return 2 * t - 1 + std::exp(-t); },
         [](double t) { return 2 - std::exp(-t); }},
        {"sinus ordre 1", 0, 2, 1, 0, 0, 0, 3, 0.5, 0.2, 1, 0, 4,
         [w](double t) { return 1 - 3 / w * (std::cos(w * t + 0.2) - std::cos(0.2)); },
         [w](double t) { return 3 * std::sin(w * t + 0.2); }},
        {"cosinus ordre 1", 0, 3, 2, 0, 0, 0, 3, 0.5, 0, 0, 0, 4, [w](double t) { return 1.5 / w * std::sin(w * t); },
         [w](double t) { return 1.5 * std::cos(w * t); }},
        {"oscillateur libre", 1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 6, [](double t) { return std::cos(t); },
         [](double t) { return -std::sin(t); }},
        {"echelon ordre 2", 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 6, [](double t) { return 1 - std::cos(t); },
         [](double t) { return std::sin(t); }},
        {"rampe ordre 2", 1, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 6, [](double t) { return t - std::sin(t); },
         [](double t) { return 1 - std::cos(t); }},
        {"sinus ordre 2", 1, 2, 1, 0, 0, 0, 2, 0.5, 0, 0, 0, 4,
         [w](double t) { return -2 / (w * w) * std::sin(w * t) + 2 / w * t; },
         [w](double t) { return -2 / w * std::cos(w * t) + 2 / w; }},
        {"amorti", 1, 0, 1, 2, 1, 0, 0, 0, 0, 1, 0, 5, [](double t) { return (1 + t) * std::exp(-t); },
         [](double t) { return -t * std::exp(-t); }},
        {"van der pol sans mu", 2, 0, 1, 0, 4, 0, 0, 0, 0, 2, 0, 5, [](double t) { return 2 * std::cos(2 * t); },
         [](double t) { return -4 * std::sin(2 * t); }},
        {"seuil sans mu", 3, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 5, [](double t) { return std::cos(t); },
         [](double t) { return -std::sin(t); }},
    };
    for (const Cas& k : cas) {
        // One window serves all the rows, so each writes its zeros too; otherwise a coefficient of
        // the row before would remain in the equation.
        Regle(f, k.equation, k.excitation,
              {{f->NumericEdita, k.a}, {f->NumericEditb, k.b}, {f->NumericEditc, k.c}, {f->NumericEditmu, k.mu},
               {f->NumericEditCoefExcitation1, k.k1}, {f->NumericEditCoefExcitation2, k.k2},
               {f->NumericEditCoefExcitation3, k.k3}, {f->NumericEditYInitial, k.y0},
               {f->NumericEditYPrimeInitial, k.yp0}, {f->NumericEditBorneMin, 0}, {f->NumericEditBorneMax, k.fin}});
        f->BoutonCalcul->click();
        // The text after << is evaluated only when the assertion fails, so front() is not called
        // on an empty list.
        ASSERT_TRUE(Messages.empty()) << k.nom << ": " << Messages.front().Texte;
        const auto s = Solution(f), d = Derivee(f);
        ASSERT_TRUE(s && d) << k.nom;
        const std::vector<double> x = Valeurs(s, true), y = Valeurs(s, false), yp = Valeurs(d, false);
        ASSERT_EQ(x.size(), 1000u) << k.nom;
        EXPECT_NEAR(x.back(), k.fin, 1e-9) << k.nom;
        // 999 is 27 times 37, so the stride checks 28 of the 1000 points, the first and the last
        // included. The closed form is taken at the abscissa read from the curve, whatever the
        // spacing of the points.
        for (size_t i = 0; i < x.size(); i += 37) {
            EXPECT_NEAR(y[i], k.y(x[i]), 1e-4) << k.nom << " t=" << x[i];
            EXPECT_NEAR(yp[i], k.yp(x[i]), 1e-4) << k.nom << " t=" << x[i];
        }
    }
}

TEST_F(EquaDiff, CourbesResultats) {
    TFicheEquaDiff* f = Fenetre();
    Regle(f, 0, 0, {{f->NumericEdita, 1}, {f->NumericEditb, 1}, {f->NumericEditCoefExcitation1, 1}, {f->NumericEditBorneMax, 1}});
    const int32_t n0 = NbCourbes();
    // Emptied just before the click, so that the notifications counted below come from this
    // calculation.
    callback->Recus.clear();
    f->BoutonCalcul->click();
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
    // The derivative unchecked: computed, then removed.
    EXPECT_EQ(NbCourbes(), n0 + 1);
    const auto s = Solution(f);
    ASSERT_TRUE(s);
    EXPECT_EQ(Nom(s), "Solution");
    std::string nomX;
    OleCheck(Variable(s, true)->Get_Nom(&nomX));
    EXPECT_EQ(nomX, "Solution_X");
    TGUID classe{};
    OleCheck(s->Get_ClassDeCourbe(&classe));
    EXPECT_EQ(GUIDToString(classe), "{EB2AD139-D04F-481F-B7FD-524BA185499F}");
    ComPtr<IAffichage> a;
    EXPECT_EQ(affichages->Get_AffichageCourbe(Idf(s), 0, a.Put()), S_OK);
    EXPECT_TRUE(a);
    std::vector<std::string> calibres;
    for (const TAvertissement& r : Recus(15)) calibres.push_back(r.P3);
    // Asserted before indexing: a shorter list would make calibres[0] an invalid access.
    ASSERT_EQ(calibres.size(), 2u);
    EXPECT_EQ(calibres[0], Texte(s));
    EXPECT_FALSE(Recus(5).empty());

    // Again: the same curve; both boxes: two curves; keep-curves: two more per run.
    f->BoutonCalcul->click();
    EXPECT_EQ(NbCourbes(), n0 + 1);
    // The count alone would not tell a reused curve from one deleted and made again; the
    // identifier does.
    EXPECT_EQ(Idf(Solution(f)), Idf(s));
    f->CheckBoxDerivee->setChecked(true);
    f->BoutonCalcul->click();
    EXPECT_EQ(NbCourbes(), n0 + 2);
    EXPECT_EQ(Nom(Derivee(f)), "Solution Dérivée");
    f->CheckBoxAjouterCourbes->setChecked(true);
    f->BoutonCalcul->click();
    EXPECT_EQ(NbCourbes(), n0 + 4);
    f->BoutonCalcul->click();
    EXPECT_EQ(NbCourbes(), n0 + 6);
}

TEST_F(EquaDiff, ChampsVerifies) {
    TFicheEquaDiff* f = Fenetre();
    // The rows build on each other, since the window keeps its fields. The first empties mu, which
    // is checked although equation 0 hides it; the second restores it and shows that a single
    // space counts as empty. Next a and b are both zero, then b = 1 does not save equations 1 and
    // 2, which need a. Back on equation 0, b = 1 is enough, so the check reaches the bounds, 0 and
    // 0; "1e" is not empty but is no number.
    struct Cas {
        int equation;
        std::vector<std::pair<QLineEdit*, QString>> champs;
        std::string message;
    } cas[] = {
        {0, {{f->NumericEditmu, ""}}, "Les champs ne peuvent pas être vides"},
        {0, {{f->NumericEditmu, "0"}, {f->NumericEditBorneMin, " "}}, "Les champs ne peuvent pas être vides"},
        {0, {{f->NumericEditBorneMin, "0"}, {f->NumericEditBorneMax, "1"}}, "Les coefficients a et b ne peuvent être nuls"},
        {1, {{f->NumericEditb, "1"}}, "Le coefficient a ne peut être nul"},
        {2, {}, "Le coefficient a ne peut être nul"},
        {0, {{f->NumericEditBorneMax, "0"}}, "Les bornes min et max ne peuvent être identiques"},
        {0, {{f->NumericEditBorneMax, "1e"}}, "Le champ Borne Max n'est pas valide"},
    };
    const int32_t n0 = NbCourbes();
    for (const Cas& k : cas) {
        f->bsSkinComboBoxTypeEquation->setCurrentIndex(k.equation);
        for (auto& [e, t] : k.champs) e->setText(t);
        Messages.clear();
        f->BoutonCalcul->click();
        // Exactly one message: the first failed check ends the click, and no curve is created.
        ASSERT_EQ(Messages.size(), 1u) << k.message;
        EXPECT_EQ(Messages[0].Texte, k.message);
        EXPECT_EQ(NbCourbes(), n0);
    }
    // A lower bound above the upper one passes the window's checks; the solver refuses it, and the
    // curves made for this calculation are removed again.
    Regle(f, 0, 0, {{f->NumericEdita, 1}, {f->NumericEditBorneMin, 2}, {f->NumericEditBorneMax, 1}});
    Messages.clear();
    f->BoutonCalcul->click();
    EXPECT_EQ(Messages.size(), 1u);
    // The count above is only an EXPECT, so the test goes on when it fails; at() then throws
    // instead of reading past the end of an empty list.
    EXPECT_EQ(Messages.at(0).Texte, "Les données en X doivent être triées");
    EXPECT_EQ(NbCourbes(), n0);
    // This window has had no successful calculation yet, so there is no earlier result to go back
    // to and the identifier must be null.
    EXPECT_TRUE(f->Parametres().Source().IsNull());

    // A solver failure: no curve left, nothing placed.
    Regle(f, 0, 0, {{f->NumericEdita, 1}, {f->NumericEditb, -1000}, {f->NumericEditCoefExcitation1, 1},
                    {f->NumericEditBorneMin, 0}, {f->NumericEditBorneMax, 100}});
    f->CheckBoxAjouterCourbes->setChecked(true);
    callback->Recus.clear();
    Messages.clear();
    f->BoutonCalcul->click();
    ASSERT_EQ(Messages.size(), 1u);
    // With a = 1 and b = -1000 the equation is y' = 1000y + 1, which grows like e^(1000t). It
    // leaves the range of a double shortly after t = 0.7, far before the upper bound of 100.
    EXPECT_EQ(Messages[0].Texte, "Dépassement des capacités de calcul");
    EXPECT_EQ(NbCourbes(), n0);
    EXPECT_TRUE(Recus(15).empty());
    // A good calculation, then a failing one keeping the curves: the earlier results stay, the
    // failing one's curves go.
    f->CheckBoxAjouterCourbes->setChecked(false);
    // Only b and the upper bound change; a = 1, K = 1 and the lower bound 0 remain from the
    // failing case, giving y' + y = 1 on 0 to 1.
    Regle(f, 0, 0, {{f->NumericEditb, 1}, {f->NumericEditBorneMax, 1}});
    f->BoutonCalcul->click();
    const int32_t n1 = NbCourbes();
    EXPECT_EQ(n1, n0 + 1);
    const TGUID bonne = f->Parametres().Source();
    // With the curves kept, the failing run must work on new ones, so an unchanged count shows
    // that those were removed and the good one was spared.
    f->CheckBoxAjouterCourbes->setChecked(true);
    Regle(f, 0, 0, {{f->NumericEditb, -1000}, {f->NumericEditBorneMax, 100}});
    Messages.clear();
    f->BoutonCalcul->click();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(NbCourbes(), n1);
    // The window must point at the surviving result again, not at a curve that has just been
    // removed.
    EXPECT_EQ(f->Parametres().Source(), bonne);
    EXPECT_TRUE(CourbeParIDF(bonne));
}

TEST_F(EquaDiff, CourbeDeposeeEtRelecture) {
    // The first list is the abscissa, the second the values: the bounds expected after the drop, 2
    // and 10, come from the first.
    const auto u = Courbe("U", {2, 4, 6, 10}, {1, 2, 3, 4}, "", "");
    OleCheck(Variable(u, true)->Set_Nom("temps"));
    TFicheEquaDiff* f = Fenetre();
    f->bsSkinCheckRadioBox1->setChecked(true);
    EXPECT_TRUE(f->PanelSourceED->isEnabled());
    // The drop handler is called directly with the curve's description, without a mouse drag.
    f->PanelSourceEDDragDrop(Info(u));
    EXPECT_EQ(f->NumericEditBorneMin->text().toStdString(), "2");
    EXPECT_EQ(f->NumericEditBorneMax->text().toStdString(), "10");
    // The panel shows the name of the abscissa variable, not "U", the name of the curve.
    EXPECT_EQ(f->PanelSourceED->text().toStdString(), "temps");
    Regle(f, 1, 3, {{f->NumericEdita, 1.5}, {f->NumericEditc, 2}, {f->NumericEditCoefExcitation1, 1},
                    {f->NumericEditCoefExcitation2, 0.25}, {f->NumericEditCoefExcitation3, 0.1}, {f->NumericEditYPrimeInitial, 0.5}});
    f->BoutonCalcul->click();
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
    std::string nomX;
    OleCheck(Variable(Solution(f), true)->Get_Nom(&nomX));
    // The dropped abscissa gives its name to the result, in place of the "Solution_X" of a
    // calculation without one.
    EXPECT_EQ(nomX, "temps");
    EXPECT_NEAR(Valeurs(Solution(f), true).front(), 2, 1e-12);

    // The process number keeps test programs running at the same time from sharing a file.
    const std::string fichier =
        (std::filesystem::temp_directory_path() / ("pirox-equadiff-" + std::to_string(getpid()) + ".pxd")).string();
    f->Ecrire(fichier, "BLOC-EQUADIFF", true);
    std::string texte;
    uint64_t taille = 0;
    bool bom = false;
    ASSERT_TRUE(fichierblocs::LitTexte(fichier, texte, taille, bom));
    std::filesystem::remove(fichier);
    // The second window opens in the same environment, where the dropped curve and the result
    // still exist, so the identifiers read from the file can be compared with live curves.
    TFicheEquaDiff* g = Fenetre();
    g->Lire(texte, "BLOC-EQUADIFF");
    EXPECT_EQ(g->bsSkinComboBoxTypeEquation->currentIndex(), 1);
    EXPECT_EQ(g->bsSkinComboBoxExcitation->currentIndex(), 3);
    EXPECT_EQ(g->NumericEdita->text().toStdString(), f->NumericEdita->text().toStdString());
    EXPECT_EQ(g->NumericEditCoefExcitation2->text(), f->NumericEditCoefExcitation2->text());
    EXPECT_EQ(g->NumericEditBorneMax->text().toStdString(), "10");
    EXPECT_TRUE(g->bsSkinCheckRadioBox1->isChecked());
    EXPECT_TRUE(g->PanelSourceED->isEnabled());
    EXPECT_EQ(g->PanelSourceED->text().toStdString(), "temps");
    EXPECT_EQ(g->Parametres().IDFAbscissePourED, Idf(u));
    EXPECT_EQ(g->Parametres().Source(), f->Parametres().Source());
    // Unchecked: the label and the abscissa curve are forgotten.
    g->bsSkinCheckRadioBox1->setChecked(false);
    EXPECT_TRUE(g->Parametres().IDFAbscissePourED.IsNull());
    EXPECT_EQ(g->PanelSourceED->text().toStdString(), "Glisser la courbe source ici...");
}

} // namespace
