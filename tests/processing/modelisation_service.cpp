// The modelling service and the flow-to-volume conversion on curves of a real document, both libraries
// loaded and wired as the program wires them.
#include "tests/processing/bibliotheques_reelles.h"
#include "processing/formules/class_fonctioncalcul.h"
#include "processing/modelisation/modelenl.h"
#include "tests/processing/nist_lecture.h"
#include "tests/valeurs_courbe.h"
#include "core/base/numerique/parametre.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/modelisateur.h"
#include "shared/traitement.h"
#include "shared/traitementcourbes.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {
using std::numbers::pi;

// One recorded call of Avertir. The fields stand in the order of its arguments, which the brace
// initialisation in TCallBackTest::Avertir relies on.
struct Notification {
    int32_t p1, p2;
    std::string p3;
    int32_t type;
};

// A parameter as a test gives it: its name, its starting value, and whether the fit may adjust it.
// With actif false the value is held, as r is at 1 in ModeleUtilisateurParametresEtRecalcul.
struct Depart {
    const char* nom;
    double valeur;
    bool actif;
};
// The parameters' text as the modelling windows make it.
std::string TexteParametres(std::initializer_list<Depart> departs) {
    TCollectionParametre c;
    for (const Depart& d : departs) {
        // Only the name, the starting value and the active flag are set. The other fields keep
        // what a new TParametre holds, and they go into the text with the rest.
        TParametre* p = c.AjouteParametre();
        p->Nom = d.nom;
        p->ValeurInitial = d.valeur;
        p->Actif = d.actif;
    }
    return TConversionCollectionParametre::CollectionToString(c);
}

// Stands in for the program on the other side of the libraries: it keeps each notification in
// order of arrival and answers questions with S_OK without writing the output arguments.
class TCallBackTest : public TExceptionCOM, public ICallBackEdition {
public:
    PIROX_COM_OBJECT(ICallBackEdition)
    HRESULT Avertir(int32_t p1, int32_t p2, const std::string& p3, int32_t type) noexcept override {
        // push_back may allocate and so throw, while Avertir is noexcept, so the recording runs
        // inside SafeCall.
        return SafeCall([&] { Recues.push_back({p1, p2, p3, type}); });
    }
    HRESULT OnQuestionReponse(int32_t, int32_t, int32_t, const std::string&, int32_t*, WordBool*,
                              std::string*, int32_t*) noexcept override {
        return S_OK;
    }
    HRESULT Test() noexcept override { return S_OK; }
    // It grows until a test clears it, so a test that looks at the notifications clears it just
    // before the step it watches.
    std::vector<Notification> Recues;
};

// Gives each test a modelling service, a curve factory and a recording callback. The service
// object m keeps its settings between calls within a test: uncertainties, range, formula and
// parameters set for one fit still hold for the next unless they are set again.
class ModelisationService : public ::testing::Test, protected ValeursCourbe {
protected:
    void SetUp() override {
        callback = TExceptionCOM::Create<TCallBackTest>();
        bibliotheques.Charge(callback.Get());
        // A fatal assertion inside Charge only leaves Charge, not SetUp. Without this test the
        // lines below would go on with interfaces that were not loaded.
        if (::testing::Test::HasFatalFailure()) return;
        edition = bibliotheques.edition;
        traitement = bibliotheques.traitement;
        OleCheck(edition->Courbes(courbes.Put()));
        ASSERT_TRUE(courbes);
        OleCheck(traitement->CoModelisateur(m.Put()));
        ASSERT_TRUE(m);
    }
    // The pointers are dropped before Libere, because releasing an interface runs code of its
    // library, which must still be loaded. The order is the reverse of SetUp: modelling service,
    // curves, then the two entry points.
    void TearDown() override {
        m = nullptr;
        courbes = nullptr;
        traitement = nullptr;
        edition = nullptr;
        bibliotheques.Libere();
    }

    // A curve "nomY" of abscissa "nomX" holding f at n points from x0 by dx.
    ComPtr<ICourbe2D> Courbe(const std::string& nomY, const std::string& nomX, int n, double x0, double dx,
                             const std::function<double(double)>& f) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->CreationCourbe2DEx(nomY, nomX, "V", "s", n, WB_FALSE, WB_TRUE, c.Put()));
        ComPtr<ICourbe1D> x, y;
        OleCheck(c->Get_X(x.Put()));
        OleCheck(c->Get_Y(y.Put()));
        for (int i = 0; i < n; ++i) {
            // The abscissa is worked out from the index and not by adding dx again and again, so
            // rounding does not pile up. The same expression goes to f, so each ordinate belongs
            // exactly to the abscissa stored.
            OleCheck(x->Set_Valeur(x0 + i * dx, i));
            OleCheck(y->Set_Valeur(f(x0 + i * dx), i));
        }
        return c;
    }
    // A curve of the given points.
    ComPtr<ICourbe2D> CourbePoints(const std::string& nomY, const std::string& nomX, const std::vector<double>& xs,
                                   const std::vector<double>& ys) {
        ComPtr<ICourbe2D> c;
        // The count comes from xs alone and ys is indexed without a check, so ys must hold at
        // least as many values.
        const int n = static_cast<int>(xs.size());
        OleCheck(courbes->CreationCourbe2DEx(nomY, nomX, "", "", n, WB_FALSE, WB_TRUE, c.Put()));
        ComPtr<ICourbe1D> x, y;
        OleCheck(c->Get_X(x.Put()));
        OleCheck(c->Get_Y(y.Put()));
        for (int i = 0; i < n; ++i) {
            OleCheck(x->Set_Valeur(xs[static_cast<size_t>(i)], i));
            OleCheck(y->Set_Valeur(ys[static_cast<size_t>(i)], i));
        }
        return c;
    }
    // Reads the precision by way of the parameters' text, the form in which the service gives its
    // whole collection. The name must match in case here. An unknown name gives NaN, which no
    // tolerance test accepts as a close value.
    double Precision(const std::string& nom) {
        TCollectionParametre c;
        TConversionCollectionParametre::StringToCollection(
            Texte([&](std::string* t) { return m->Get_CollectionParametreString(t); }), c);
        for (int i = 0; i < c.Count(); ++i)
            if (c.Parametre(i)->Nom == nom) return c.Parametre(i)->Precision;
        return NAN;
    }
    // An empty target for the service to fill. The counter gives each target of a test its own
    // names, M1 and tm1, then M2 and tm2.
    ComPtr<ICourbe2D> Cible() {
        ComPtr<ICourbe2D> c;
        const std::string numero = std::to_string(++compte);
        OleCheck(
            courbes->CreationCourbe2DEx("M" + numero, "tm" + numero, "", "", 0, WB_FALSE, WB_TRUE, c.Put()));
        return c;
    }
    // Runs the first modelling of a kind; the error message, empty on success.
    std::string Modelise(const ComPtr<ICourbe2D>& source, const ComPtr<ICourbe2D>& cible, int genre,
                         bool& valide, int options = 0) {
        // The settings go in before the calculation, which reads them from the service. For kind
        // 18 the caller must already have given the formula and the parameters, since they are not
        // arguments here.
        OleCheck(m->Set_CourbeSource(source.Get()));
        OleCheck(m->Set_CourbeCible(cible.Get()));
        OleCheck(m->Set_TypeModele(genre));
        OleCheck(m->Set_Options(options));
        WordBool v = WB_FALSE;
        // Only the calculation is inside the try: its failure is a result that tests compare by
        // message. A setter that fails throws past this method and fails the test.
        try {
            OleCheck(m->CalculerPremiereModelisation(&v));
        } catch (const EOleSysError& e) {
            valide = false;
            return e.what();
        }
        // An empty message does not mean a good fit. A fit that was refused or did not succeed
        // also returns normally, with valide false, and its reason is then in Get_MessageModele.
        valide = v != 0;
        return {};
    }
    // The value starts as NaN, so a call that succeeds without writing a result cannot pass a
    // comparison.
    double Parametre(const std::string& nom) {
        double v = NAN;
        OleCheck(m->ExtraireParametre(nom, &v));
        return v;
    }
    // Adapts the getters that return a status and write a string, so that a test can use the text
    // directly in an expression. A failing status throws through OleCheck.
    std::string Texte(std::function<HRESULT(std::string*)> appel) {
        std::string s;
        OleCheck(appel(&s));
        return s;
    }

    // Declared first and so destroyed last: the interface pointers below it are gone before the
    // object that holds the libraries.
    TBibliothequesReelles bibliotheques;
    ComPtr<IEdition> edition;
    ComPtr<ITraitement> traitement;
    ComPtr<TCallBackTest> callback;
    ComPtr<ICourbes2D> courbes;
    ComPtr<IModelisateur> m;
    // Number of the last target made by Cible. It starts again at 0 in each test, because
    // googletest builds a new fixture object for each one.
    int compte = 0;
};

TEST_F(ModelisationService, DroiteParfaiteTextesEtStatistiques) {
    auto u = Courbe("u", "t", 20, 0, 0.5, [](double t) { return 2 * t + 1; });
    auto cible = Cible();
    bool valide = false;
    // Unit weights: the normal equations of these points are solved without rounding.
    OleCheck(m->Set_DeltaY(3));
    ASSERT_EQ(Modelise(u, cible, 2, valide), "");
    EXPECT_TRUE(valide);
    EXPECT_NEAR(Parametre("a"), 2, 1e-12);
    // The service finds a parameter whatever the case of its name: the line's parameter is b,
    // asked for here as B.
    EXPECT_NEAR(Parametre("B"), 1, 1e-12);
    // An unknown name is no error for the service: the call succeeds and gives 0. A mistyped name
    // in a test therefore reads as 0.
    EXPECT_EQ(Parametre("absent"), 0);
    double v = -1;
    OleCheck(m->Critere_CM(&v));
    EXPECT_NEAR(v, 0, 1e-20);
    OleCheck(m->Get_Correlation(&v));
    // Exact equality holds because the residuals are exactly zero with these weights and points.
    // With rounded coefficients these two checks would need a tolerance.
    EXPECT_EQ(v, 1);
    OleCheck(m->Get_EcartType(&v));
    EXPECT_EQ(v, 0);

    std::string equation;
    OleCheck(cible->Get_EquationY(&equation));
    // The target's equation is written with X for the abscissa whatever the source calls it, and
    // ends with a space.
    EXPECT_EQ(equation, "2 *X+1 ");
    // One formula in its several writings. Form 0 has parameter names and X, form 1 the values,
    // form 2 the source's own abscissa name, form 3 the same with parameters between # marks, form
    // 5 the kind's name. The flag y adds "u=" in forms 2 and 3 but changes nothing in form 0.
    struct Forme {
        bool y;
        int forme;
        std::string texte;
    } formes[] = {
        {false, 0, "a*X+b"},  {true, 0, "a*X+b"},       {false, 1, "2 *X+1 "}, {false, 2, "a*t+b"},
        {true, 2, "u=a*t+b"}, {true, 3, "u=#a#*t+#b#"}, {false, 5, "Affine"},  {false, 6, "a*X+b"},
    };
    for (const Forme& f : formes)
        EXPECT_EQ(Texte([&](std::string* s) { return m->FournirFormuleEx(ToWordBool(f.y), f.forme, s); }),
                  f.texte)
            << f.forme;
    const std::string coefficients =
        Texte([&](std::string* s) { return m->FournirCoefficientsEtFormule(WB_FALSE, s); });
    // The entries are separated by a carriage return alone, and b comes before a.
    EXPECT_EQ(coefficients, "b=1\ra=2\ru=a*t+b");
    // The abscissa 10 lies past the last point, 9.5, so this also checks that the model is
    // evaluated outside the fitted range: 2 * 10 + 1 = 21.
    OleCheck(m->EstimerValeur(10, &v));
    EXPECT_NEAR(v, 21, 1e-12);
    EXPECT_EQ(Texte([&](std::string* s) { return m->FournirNomFormule(1, s); }), "Linéaire");

    // The final curve: ten points per source point below 100 points, over the range.
    const std::vector<double> x = Valeurs(cible, true), y = Valeurs(cible, false);
    // 20 source points times ten gives 200. The last one falls on the last source abscissa, 19 *
    // 0.5 = 9.5, where the line is worth 2 * 9.5 + 1 = 20.
    ASSERT_EQ(x.size(), 200u);
    EXPECT_EQ(x.front(), 0);
    EXPECT_NEAR(x.back(), 9.5, 1e-12);
    EXPECT_NEAR(y.back(), 20, 1e-12);

    // A negative value is written after its sign.
    auto w = Courbe("w", "t", 20, 0, 0.5, [](double t) { return 0.5 * t - 3; });
    // The same target is used again, so this also shows that a new modelling replaces the equation
    // left by the one before.
    ASSERT_EQ(Modelise(w, cible, 2, valide), "");
    OleCheck(cible->Get_EquationY(&equation));
    EXPECT_EQ(equation, "0.5 *X-3 ");
}

// Exact data give exact coefficients in the equation text (15 digits), with the default uncertainties
// and far from the origin.
TEST_F(ModelisationService, DroiteExacteTexteExact) {
    auto cible = Cible();
    for (double x0 : {0.0, 1e6}) {
        for (double dx : {0.5, 1.0, 0.1}) {
            auto u = Courbe("u", "t", 20, x0, dx, [](double t) { return 2 * t + 1; });
            bool valide = false;
            ASSERT_EQ(Modelise(u, cible, 2, valide), "");
            EXPECT_TRUE(valide);
            std::string equation;
            OleCheck(cible->Get_EquationY(&equation));
            // The text is compared only for steps that are exact in binary. With 0.1 the abscissas
            // themselves are rounded, and only the numeric tolerances below apply.
            if (dx != 0.1) {
                EXPECT_EQ(equation, "2 *X+1 ") << x0 << " " << dx;
            }
            // Steps of 0.1 are not exact in binary: the text still reads the line to its last digits.
            EXPECT_NEAR(Parametre("a"), 2, 1e-9 * (1 + x0 / 1e3)) << x0;
            // The intercept is read at 0, a million away from the points when x0 is 1e6, so a
            // small error of slope is multiplied by that distance. The tolerance grows with it:
            // about 1e-3 here, against about 1e-6 for the slope.
            EXPECT_NEAR(Parametre("b"), 1, 1e-9 * (1 + x0)) << x0;
        }
    }
}

// EcartType is √(Σr²) divided by the degrees of freedom, for the linear and the non-linear fit.
TEST_F(ModelisationService, EcartTypeRacineDeLaSommeSurDegres) {
    // Small enough to check by hand: the means are 2 and 2, the sums of products 9 and of squares
    // 10, hence a slope of 0.9 and an intercept of 2 - 0.9 * 2 = 0.2.
    const std::vector<double> xs = {0, 1, 2, 3, 4}, ys = {0, 1.5, 1.5, 3.5, 3.5};
    auto u = CourbePoints("u", "t", xs, ys);
    auto cible = Cible();
    bool valide = false;
    ASSERT_EQ(Modelise(u, cible, 2, valide), "");
    ASSERT_TRUE(valide);
    const double a = Parametre("a"), b = Parametre("b");
    EXPECT_NEAR(a, 0.9, 1e-12);
    EXPECT_NEAR(b, 0.2, 1e-12);
    double somme = 0;
    for (size_t i = 0; i < xs.size(); ++i)
        somme += std::pow(ys[i] - (a * xs[i] + b), 2);
    // The residuals are -0.2, 0.4, -0.5, 0.6 and -0.3, whose squares add up to 0.9. The figure is
    // 0.9487 / 3 = 0.3162. Taking the root after the division would give 0.5477, so the test tells
    // the two definitions apart.
    const double attendu = std::sqrt(somme) / (5 - 2);
    double e = 0;
    OleCheck(m->Get_EcartType(&e));
    EXPECT_NEAR(e, attendu, 1e-12);
    OleCheck(m->Set_CourbeSource(u.Get()));
    OleCheck(m->Set_FormuleUser("p*t+q"));
    // The same line under other names, started away from the solution, so that the non-linear fit
    // has to reach the coefficients and the figure found by the linear one.
    OleCheck(m->Set_CollectionParametreString(TexteParametres({{"p", 1, true}, {"q", 0, true}})));
    ASSERT_EQ(Modelise(u, cible, 18, valide), "");
    ASSERT_TRUE(valide);
    OleCheck(m->Get_EcartType(&e));
    EXPECT_NEAR(e, attendu, 1e-9);
}

// Repeated abscissas with ΔY given: the points there keep a finite weight (their ΔY), so an outlier
// does not drag the line through itself; the user formula and the linear fit agree.
TEST_F(ModelisationService, AbscissesRepeteesPoidsFinis) {
    // Three points share the abscissa 1, with ordinates 1, 5 and 1, and the other points lie on y
    // = x. The 5 is the outlier.
    auto u = CourbePoints("u", "t", {0, 1, 1, 1, 2, 3, 4}, {0, 1, 5, 1, 2, 3, 4});
    auto cible = Cible();
    OleCheck(m->Set_DeltaY(0.3));
    bool valide = false;
    ASSERT_EQ(Modelise(u, cible, 2, valide), "");
    ASSERT_TRUE(valide);
    const double a = Parametre("a"), b = Parametre("b");
    // Half of the precision serves as the margin on a parameter. Further down the two fits may
    // differ by the larger of their two margins.
    const double da = Precision("a") / 2, db = Precision("b") / 2;
    // With equal weights the least-squares slope is 0.75, inside this bound. A dominant weight on
    // the points at abscissa 1 would pull the line towards them instead.
    EXPECT_LT(std::fabs(a - 1), 0.5);
    OleCheck(m->Set_CourbeSource(u.Get()));
    OleCheck(m->Set_FormuleUser("p*t+q"));
    OleCheck(m->Set_CollectionParametreString(TexteParametres({{"p", 2.5, true}, {"q", 2.5, true}})));
    ASSERT_EQ(Modelise(u, cible, 18, valide), "");
    ASSERT_TRUE(valide);
    const double p = Parametre("p"), q = Parametre("q");
    const double dp = Precision("p") / 2, dq = Precision("q") / 2;
    EXPECT_LE(std::fabs(p - a), std::max(da, dp)) << p << " " << a;
    EXPECT_LE(std::fabs(q - b), std::max(db, dq)) << q << " " << b;
    // A weight that became infinite would show here as a precision that is zero, infinite or not a
    // number.
    EXPECT_TRUE(std::isfinite(dp) && dp > 0);
    double critere = 0;
    OleCheck(m->Critere_CM(&critere));
    // The outlier leaves a residual of about 3.25. A huge weight on its square would push the
    // criterion past this bound, while an uncertainty of 0.3 leaves it far below.
    EXPECT_LT(critere, 1e6);
}

// The step cap is read and set through the service; a fit stopped by it is not valid and says so.
TEST_F(ModelisationService, PlafondDesIterationsEtSonMessage) {
    int32_t plafond = 0;
    OleCheck(m->Get_IterationsMax(&plafond));
    EXPECT_EQ(plafond, 1000);
    auto s = Courbe("v", "t", 50, 0, 0.1, [](double t) { return 4 * std::exp(-1.3 * t) + 0.5 * t; });
    auto cible = Cible();
    OleCheck(m->Set_CourbeSource(s.Get()));
    OleCheck(m->Set_CourbeCible(cible.Get()));
    OleCheck(m->Set_TypeModele(18));
    OleCheck(m->Set_FormuleUser("k*exp(-r*t)+c*t"));
    // The starting values are far from the law of the curve (4, 1.3 and 0.5), so that two steps
    // cannot be enough.
    OleCheck(m->Set_CollectionParametreString(TexteParametres({{"k", 1, true}, {"r", 0.1, true}, {"c", 3, true}})));
    OleCheck(m->Set_IterationsMax(2));
    // It starts true, so the check below also fails if the service forgets to write its answer.
    WordBool ok = WB_TRUE;
    // With a null curve the service fits the source it already has. This call also works without a
    // first modelling before it, since formula, parameters and kind are all set.
    OleCheck(m->RecalculerModele(nullptr, &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(Texte([&](std::string* t) { return m->Get_MessageModele(t); }),
              "Le modèle n'a pas convergé en 2 itérations");
    // A fit stopped by the cap leaves no half-fitted curve in the target.
    EXPECT_TRUE(Valeurs(cible, true).empty());
    OleCheck(m->Set_IterationsMax(1000));
    // The same request with the cap raised now succeeds, and the message of the failed attempt
    // must be gone.
    OleCheck(m->RecalculerModele(nullptr, &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Texte([&](std::string* t) { return m->Get_MessageModele(t); }), "");
    EXPECT_NEAR(Parametre("r"), 1.3, 1e-6);
}

// The modelling window's path gives the parameters of the engine alone on NIST problems.
TEST_F(ModelisationService, ProblemesNISTCommeLeMoteurSeul) {
    // Each problem is fitted twice from the same starting values, once by the engine called
    // directly and once through the service, and the two sets of parameters are compared.
    struct Cas {
        const char* nom;
        const char* formule;
    } cas[] = {{"Misra1a", "b1*(1-exp(-b2*x))"},
               {"Chwirut2", "exp(-b1*x)/(b2+b3*x)"},
               {"Kirby2", "(b1+b2*x+b3*x^2)/(1+b4*x+b5*x^2)"}};
    for (const Cas& c : cas) {
        const ProblemeNIST p = Lit(c.nom);
        ASSERT_FALSE(p.donnees.X.empty()) << c.nom;
        TCollectionParametre seul;
        for (size_t i = 0; i < p.depart2.size(); ++i) {
            TParametre* q = seul.AjouteParametre();
            q->Nom = "b" + std::to_string(i + 1);
            q->ValeurInitial = p.depart2[i];
            q->Actif = true;
        }
        // The text is made before the engine runs, because Execute writes its results into the
        // same collection. The service thus starts from the untouched starting values.
        const std::string parametres = TConversionCollectionParametre::CollectionToString(seul);
        TCourbeFit cibleSeule;
        const int n = p.donnees.Count();
        const TResultatFit r = TModeleNL::Execute(p.donnees, cibleSeule, 0, 3, seul, c.formule, 18, seul.Count(), n,
                                                  n - 1, 0, "x", "y");
        ASSERT_TRUE(r.Valide) << c.nom;

        auto source = CourbePoints("y", "x", p.donnees.X, p.donnees.Y);
        auto cible = Cible();
        // Zero for both ends asks for the whole curve. It is set again for each problem because
        // the service is shared by them all and their point counts differ.
        OleCheck(m->Set_NumPointDebut(0));
        OleCheck(m->Set_NumPointFin(0));
        OleCheck(m->Set_DeltaY(3));
        OleCheck(m->Set_CourbeSource(source.Get()));
        OleCheck(m->Set_FormuleUser(c.formule));
        OleCheck(m->Set_CollectionParametreString(parametres));
        bool valide = false;
        ASSERT_EQ(Modelise(source, cible, 18, valide), "") << c.nom;
        EXPECT_TRUE(valide) << c.nom;
        for (int i = 0; i < seul.Count(); ++i) {
            const double v = seul.Parametre(i)->ValeurFinal;
            // Two tolerances: the service must agree with the engine alone to 1e-9 in relative
            // terms, and with the certified value to 1e-5. The first is the stricter because both
            // paths should do the same calculation.
            EXPECT_NEAR(Parametre(seul.Parametre(i)->Nom), v, 1e-9 * std::fabs(v)) << c.nom << " " << i;
            EXPECT_NEAR(Parametre(seul.Parametre(i)->Nom), p.certifie[static_cast<size_t>(i)],
                        1e-5 * std::fabs(p.certifie[static_cast<size_t>(i)]))
                << c.nom << " " << i;
        }
    }
}

TEST_F(ModelisationService, PlageEtGenreSansEstimation) {
    auto u = Courbe("u", "t", 100, 0, 1, [](double t) { return 3 * t - 2; });
    auto cible = Cible();
    bool valide = true;
    callback->Recues.clear();
    // Kind 0 has no estimate to start from, so here the call itself fails and its message comes
    // back through the exception, unlike a fit that merely ends as not valid.
    EXPECT_EQ(Modelise(u, cible, 0, valide), "Impossible de trouver une estimation");
    EXPECT_FALSE(valide);

    struct Cas {
        // Bounds asked for and bounds kept, on 100 points. Zero as the end means the last point,
        // 99; an end of 2000 is brought back to 99, and a start of -3 to 0.
        int debut, fin, attenduDebut, attenduFin;
    } cas[] = {{0, 0, 0, 99}, {5, 2000, 5, 99}, {-3, 40, 0, 40}};
    for (const Cas& c : cas) {
        OleCheck(m->Set_NumPointDebut(c.debut));
        OleCheck(m->Set_NumPointFin(c.fin));
        ASSERT_EQ(Modelise(u, cible, 2, valide), "");
        EXPECT_TRUE(valide);
        int32_t d = -1, f = -1;
        // The service gives back the bounds it really used, not those asked for, so a later fit on
        // another curve starts from these unless they are set again.
        OleCheck(m->Get_NumPointDebut(&d));
        OleCheck(m->Get_NumPointFin(&f));
        EXPECT_EQ(d, c.attenduDebut);
        EXPECT_EQ(f, c.attenduFin);
        const std::vector<double> x = Valeurs(cible, true);
        ASSERT_FALSE(x.empty());
        // The abscissas are the indices themselves (from 0 by 1), so the ends of the drawn curve
        // show directly which points were used.
        EXPECT_EQ(x.front(), c.attenduDebut);
        EXPECT_EQ(x.back(), c.attenduFin);
    }
}

TEST_F(ModelisationService, SinusEtSinusAmortiSansDepartDonne) {
    // Sine of amplitude 1.5 at 2 Hz: linear fit of the two quadratures, then refined.
    auto s =
        Courbe("U", "t", 400, 0, 0.005, [](double t) { return 0.3 + 1.5 * std::sin(2 * pi * 2 * t + 0.7); });
    // The curve covers 400 * 0.005 = 2 s, about four periods at 2 Hz, and no starting value is
    // given: the service must find the frequency by itself.
    auto cible = Cible();
    bool valide = false;
    ASSERT_EQ(Modelise(s, cible, 12, valide), "");
    EXPECT_TRUE(valide);
    EXPECT_NEAR(Parametre("VM"), 1.5, 1e-4);
    EXPECT_NEAR(Parametre("v0"), 0.3, 1e-4);
    EXPECT_NEAR(Parametre("F"), 2, 1e-4);
    EXPECT_NEAR(Parametre("Phi"), 0.7, 1e-3);

    // Damped cosine: estimate, then the non-linear fit with the frequency kept.
    auto a = Courbe("U", "t", 600, 0, 0.005, [](double t) {
        return -0.2 + 2 * std::exp(-0.04 * 2 * pi * 3 * t) * std::cos(2 * pi * 3 * t + 0.5);
    });
    ASSERT_EQ(Modelise(a, cible, 15, valide), "");
    EXPECT_TRUE(valide);
    // The damping is written relative to the frequency, exp(-m * 2 * pi * Fo * t), so the expected
    // m is 0.04. Over the 3 s of the curve the amplitude falls to about a tenth.
    EXPECT_NEAR(Parametre("Fo"), 3, 0.03);
    EXPECT_NEAR(Parametre("Yo"), -0.2, 0.02);
    EXPECT_NEAR(Parametre("Ym"), 2, 0.05);
    EXPECT_NEAR(Parametre("m"), 0.04, 0.005);
    double r = 0;
    OleCheck(m->Get_Correlation(&r));
    EXPECT_GT(r, 0.999);
}

TEST_F(ModelisationService, ModeleUtilisateurParametresEtRecalcul) {
    auto s = Courbe("v", "temps", 50, 0, 0.1, [](double t) { return 4 * std::exp(-1.3 * t); });
    auto cible = Cible();
    OleCheck(m->Set_CourbeSource(s.Get()));
    OleCheck(m->Set_FormuleUser("k*exp(-r*temps)"));
    // The service marks the names it takes as parameters with # and leaves temps, the abscissa of
    // the source, as it is.
    EXPECT_EQ(Texte([&](std::string* t) { return m->Get_FormuleUser(t); }), "#k#*exp(-#r#*temps)");
    const std::string parametres = TexteParametres({{"k", 1, true}, {"r", 0.5, true}});
    // The text form the service gives back is read back as it was.
    OleCheck(m->Set_CollectionParametreString(parametres));
    // The text is compared with the service's own first answer and not with the text given, so the
    // test asks for a stable round trip, not for identical writing.
    std::string relu = Texte([&](std::string* t) { return m->Get_CollectionParametreString(t); });
    OleCheck(m->Set_CollectionParametreString(relu));
    EXPECT_EQ(Texte([&](std::string* t) { return m->Get_CollectionParametreString(t); }), relu);

    bool valide = false;
    ASSERT_EQ(Modelise(s, cible, 18, valide), "");
    EXPECT_TRUE(valide);
    EXPECT_NEAR(Parametre("k"), 4, 1e-6);
    EXPECT_NEAR(Parametre("r"), 1.3, 1e-6);
    double v = 0;
    OleCheck(m->EstimerValeur(1, &v));
    EXPECT_NEAR(v, 4 * std::exp(-1.3), 1e-6);
    // The user's formula survives the evaluation.
    EXPECT_EQ(Texte([&](std::string* t) { return m->Get_FormuleUser(t); }), "#k#*exp(-#r#*temps)");

    // r fixed at 1 and k refitted on another curve of the same law.
    std::string texte = Texte([&](std::string* t) { return m->Get_CollectionParametreString(t); });
    OleCheck(m->Set_CollectionParametreString(TexteParametres({{"k", 1, true}, {"r", 1, false}})));
    auto s2 = Courbe("v", "temps", 30, 0, 0.1, [](double t) { return 2.5 * std::exp(-t); });
    WordBool ok = WB_FALSE;
    // The curve given here becomes the source in place of s. It has 30 points against 50, and the
    // end of the range must follow: 29, not 49.
    OleCheck(m->RecalculerModele(s2.Get(), &ok));
    EXPECT_TRUE(ok);
    EXPECT_NEAR(Parametre("k"), 2.5, 1e-6);
    // Exact equality: a held parameter is not touched by the fit, not even by rounding.
    EXPECT_EQ(Parametre("r"), 1);
    int32_t fin = 0;
    OleCheck(m->Get_NumPointFin(&fin));
    EXPECT_EQ(fin, 29);

    // Drawn with the given values, at the source abscissas.
    OleCheck(m->Set_CollectionParametreString(texte));
    // No fit takes place, and the null curve keeps s2 as the source, hence 30 ordinates. The curve
    // is drawn with the starting values k = 1 and r = 0.5, not with the fitted 4 and 1.3.
    OleCheck(m->CalculSansOptimisation(nullptr, &ok));
    EXPECT_TRUE(ok);
    EXPECT_NEAR(Parametre("k"), 1, 1e-12) << "starting values of the first text";
    const std::vector<double> y = Valeurs(cible, false);
    ASSERT_EQ(y.size(), 30u);
    // Point 10 lies at abscissa 10 * 0.1 = 1, so the expected ordinate is exp(-0.5).
    EXPECT_NEAR(y[10], 1 * std::exp(-0.5 * 1.0), 1e-12);
}

TEST_F(ModelisationService, TexteDeParametresRefuseEtEchecSansPerte) {
    auto s = Courbe("v", "t", 20, 0, 1, [](double t) { return t; });
    const std::string bon = TexteParametres({{"k", 2, true}});
    OleCheck(m->Set_CollectionParametreString(bon));
    const std::string avant = Texte([&](std::string* t) { return m->Get_CollectionParametreString(t); });
    std::string autreClasse = bon;
    // 12 is the length of TParametre with its two quotes. The text stays well formed and only
    // names another class.
    autreClasse.replace(autreClasse.find("\"TParametre\""), 12, "\"TStringList\"");
    const std::string refuses[] = {autreClasse, bon.substr(0, bon.size() / 2), "pas du XML"};
    for (const std::string& texte : refuses) {
        // The status is compared directly, without OleCheck, because a refusal is the expected
        // result and must not throw. After it the service must still hold the earlier collection,
        // not part of the new one.
        EXPECT_NE(m->Set_CollectionParametreString(texte), S_OK) << texte;
        EXPECT_EQ(Texte([&](std::string* t) { return m->Get_CollectionParametreString(t); }), avant) << texte;
    }

    // A user formula that cannot fit: not valid, the target emptied and the program told.
    auto cible = Cible();
    OleCheck(m->Set_CourbeSource(s.Get()));
    // The argument of the logarithm is at most -1 for any t, so the formula has no value at any
    // point, whatever k is.
    OleCheck(m->Set_FormuleUser("k*ln(-1-t*t)"));
    bool valide = true;
    callback->Recues.clear();
    // The message stays empty although the fit fails: the failure is reported by valide, by the
    // emptied target and by the last notification, not by an error status.
    ASSERT_EQ(Modelise(s, cible, 18, valide), "");
    EXPECT_FALSE(valide);
    EXPECT_TRUE(Valeurs(cible, true).empty());
    // It starts with a text other than the expected one, so that an equation left unwritten would
    // be noticed.
    std::string equation = "x";
    OleCheck(cible->Get_EquationY(&equation));
    EXPECT_EQ(equation, "");
    ASSERT_FALSE(callback->Recues.empty());
    const Notification& derniere = callback->Recues.back();
    EXPECT_EQ(derniere.type, 0);
    EXPECT_EQ(derniere.p3, "");

    // No curve to model.
    OleCheck(m->Set_CourbeSource(nullptr));
    WordBool v = WB_TRUE;
    // Without a source there is nothing to calculate on, and the call itself must fail, unlike the
    // fit above.
    EXPECT_NE(m->CalculerPremiereModelisation(&v), S_OK);
}

TEST_F(ModelisationService, NotificationsPendantLAjustement) {
    // The abscissas start at 0.5 because 0.4 / t has no value at 0.
    auto s = Courbe("v", "t", 60, 0.5, 0.1, [](double t) { return 3 * std::exp(0.4 / t); });
    auto cible = Cible();
    callback->Recues.clear();
    bool valide = false;
    ASSERT_EQ(Modelise(s, cible, 7, valide), "");
    EXPECT_TRUE(valide);
    // Every drawing of the model: code 2 queued, then run with "EXECUTE".
    int paires = 0;
    // Looks for two notifications in a row: code 2 without text, then code 2 with "EXECUTE". A
    // pair split by another notification is not counted, and one entry cannot serve in two pairs,
    // since its text would have to be both empty and not.
    for (size_t i = 0; i + 1 < callback->Recues.size(); ++i)
        if (callback->Recues[i].type == 2 && callback->Recues[i].p3.empty() &&
            callback->Recues[i + 1].type == 2 && callback->Recues[i + 1].p3 == "EXECUTE")
            ++paires;
    EXPECT_GE(paires, 3) << "estimate, steps of the fit, final curve";

    callback->Recues.clear();
    OleCheck(m->Set_MessageActif(WB_FALSE));
    ASSERT_EQ(Modelise(s, cible, 7, valide), "");
    // With messages off nothing at all may arrive, the drawing notifications included, while the
    // fit itself still runs.
    EXPECT_TRUE(callback->Recues.empty());
}

TEST_F(ModelisationService, DebitEnVolumeAvecEtSansCorrectionDeDerive) {
    ComPtr<ITraitementCourbe2D> t;
    OleCheck(traitement->CoTraitementCourbe2D(t.Put()));
    // A breathing flow (zero mean over whole cycles) with a constant offset.
    for (double decalage : {0.05, 3.0}) {
        // 401 points by 0.01 cover exactly four cycles of the sine, so its integral vanishes and
        // only the offset makes the volume drift. The offsets lie on either side of the 1.6 passed
        // to the conversion.
        auto debit =
            Courbe("D", "t", 401, 0, 0.01, [&](double x) { return std::sin(2 * pi * x) + decalage; });
        auto volume = Cible();
        OleCheck(t->DebitToVolume(debit.Get(), volume.Get(), 1.6));
        // The flow is read after the conversion, because the call may change it as well as fill
        // the volume.
        const std::vector<double> d = Valeurs(debit, false), v = Valeurs(volume, false),
                                  x = Valeurs(volume, true);
        ASSERT_EQ(v.size(), 401u);
        EXPECT_EQ(x, Valeurs(debit, true));
        if (decalage < 1.6) {
            // The drift (the fitted slope of the raw volume) is removed from the flow itself.
            EXPECT_NEAR(d[0], 0, 0.02);
            // Point 25 is at 0.25 s, the top of the sine. Once the drift of 0.05 is removed the
            // flow is worth 1 there, and the volume comes back to 0 after four cycles.
            EXPECT_NEAR(d[25], 1, 0.02);
            EXPECT_NEAR(v[400], 0, 0.02);
        } else {
            // Above the limit the flow must stay as it was, 1 + 3 = 4 at its top, and the volume
            // keeps its drift: 3 over 4 s gives 12.
            EXPECT_NEAR(d[25], 1 + decalage, 1e-12);
            EXPECT_NEAR(v[400], 4 * decalage, 1e-3);
        }
        std::string unite;
        ComPtr<ICourbe1D> vx;
        OleCheck(volume->Get_X(vx.Put()));
        OleCheck(vx->Get_Unite(&unite));
        // The target was made without a unit, so this one must have been taken from the flow's
        // abscissa.
        EXPECT_EQ(unite, "s");
    }
}

} // namespace

namespace {
// Noisy samples of f at n points from x0 by dx (a fixed pseudo-random noise of the given size).
std::function<double(double)> Bruite(std::function<double(double)> f, double taille) {
    // f and taille are captured by value because the returned function outlives this call.
    return [f, taille](double x) {
        const double b = std::sin(12.9898 * x + 78.233) * 43758.5453;
        // b - floor(b) lies from 0 up to 1, so the noise lies between -taille and +taille. It
        // depends on x alone: the same abscissa gives the same value at each run, and the test is
        // repeatable.
        return f(x) + taille * 2 * (b - std::floor(b) - 0.5);
    };
}
} // namespace

// The quality figures of the parameters a fit found, recomputed by another service from the
// parameters' text and the source alone (as a document read back does), equal those of the fit, for
// linear, estimated and fitted kinds, with and without uncertainties; the target is not touched.
TEST_F(ModelisationService, QualiteRecalculeeSansAjustement) {
    // Here dx and dy are the uncertainties given to the service, while the step between points is
    // pas. The last case is the one with uncertainties, on a falling line.
    struct Cas {
        int genre, options;
        double dx, dy;
        std::function<double(double)> f;
        double x0, pas;
    } cas[] = {
        {2, 0, 0, 0, Bruite([](double t) { return 2 * t + 1; }, 0.3), 0, 0.25},
        {3, 2, 0, 0, Bruite([](double t) { return t * t - 3 * t; }, 0.5), 0, 0.2},
        {5, 0, 0, 0, Bruite([](double t) { return 3 * std::pow(t, 1.5); }, 0.2), 0.5, 0.1},
        {8, 0, 0, 0, Bruite([](double t) { return 4 * (1 - std::exp(-t / 1.5)) + 1; }, 0.05), 0, 0.1},
        {12, 0, 0, 0, Bruite([](double t) { return 1 + 2 * std::sin(2 * pi * 3 * t + 0.4); }, 0.1), 0, 0.005},
        {2, 0, 0.01, 0.2, Bruite([](double t) { return -t + 4; }, 0.1), 0, 0.5},
    };
    for (const Cas& c : cas) {
        const auto u = Courbe("u", "t", 60, c.x0, c.pas, c.f);
        const auto cible = Cible();
        // The same service goes through each case, so uncertainties and range are set again each
        // time. Otherwise those of the case before would remain.
        OleCheck(m->Set_DeltaX(c.dx));
        OleCheck(m->Set_DeltaY(c.dy));
        OleCheck(m->Set_NumPointDebut(0));
        OleCheck(m->Set_NumPointFin(0));
        bool valide = false;
        ASSERT_EQ(Modelise(u, cible, c.genre, valide, c.options), "") << c.genre;
        ASSERT_TRUE(valide) << c.genre;
        double ecart = 0, correlation = 0, cm = 0;
        OleCheck(m->Get_EcartType(&ecart));
        OleCheck(m->Get_Correlation(&correlation));
        OleCheck(m->Critere_CM(&cm));
        const std::string parametres = Texte([&](std::string* t) { return m->Get_CollectionParametreString(t); });
        // A copy of the drawn model, taken before the second service receives the same target, to
        // show afterwards that it was left alone.
        const std::vector<double> modele = Valeurs(cible, false);

        // This second service never runs a fit. It gets the kind, the options, the uncertainties
        // and the parameters' text, and the source only through CalculerQualite.
        ComPtr<IModelisateur> relu;
        OleCheck(traitement->CoModelisateur(relu.Put()));
        OleCheck(relu->Set_TypeModele(c.genre));
        OleCheck(relu->Set_Options(c.options));
        OleCheck(relu->Set_CollectionParametreString(parametres));
        OleCheck(relu->Set_DeltaX(c.dx));
        OleCheck(relu->Set_DeltaY(c.dy));
        OleCheck(relu->Set_CourbeCible(cible.Get()));
        WordBool v = WB_FALSE;
        OleCheck(relu->CalculerQualite(u.Get(), &v));
        EXPECT_TRUE(v) << c.genre;
        double e2 = 0, r2 = 0, cm2 = 0;
        OleCheck(relu->Get_EcartType(&e2));
        OleCheck(relu->Get_Correlation(&r2));
        OleCheck(relu->Critere_CM(&cm2));
        // The tolerance is relative above 1 and absolute below, so a very small figure does not
        // ask for more digits than the calculation has.
        EXPECT_NEAR(e2, ecart, 1e-9 * std::max(1.0, ecart)) << c.genre;
        EXPECT_NEAR(r2, correlation, 1e-9) << c.genre;
        EXPECT_NEAR(cm2, cm, 1e-9 * std::max(1.0, cm)) << c.genre;
        // The noise must leave a real deviation. If it were zero, the comparisons above could hold
        // without anything having been recalculated.
        EXPECT_GT(ecart, 0) << c.genre;
        EXPECT_EQ(Valeurs(cible, false), modele) << c.genre;
    }
    OleCheck(m->Set_DeltaX(0));
    OleCheck(m->Set_DeltaY(0));
}

namespace {
// The reason of a fit refused for want of points.
std::string PasAssezDePoints(int parametres, int points) {
    // The end shared by the messages for one point and for several. With no usable point the text
    // is another and does not give the parameter count. A model with one parameter is refused only
    // in that case, so the plural "paramètres" is right wherever a count is written.
    const std::string suite = " : il faut au moins autant de points que de paramètres";
    if (points == 0) return "Aucun point de l'intervalle n'a de valeur : le modèle ne peut pas être ajusté";
    if (points == 1) return "Le modèle a " + std::to_string(parametres) + " paramètres à ajuster pour un seul point" + suite;
    return "Le modèle a " + std::to_string(parametres) + " paramètres à ajuster pour " + std::to_string(points) +
           " points" + suite;
}

// A kind of model with a law it can follow, and the point counts at which its first fit must
// change from refused to valid.
struct CasPoints {
    int genre, options;
    // Parameters the first fit adjusts (the estimate of 8, 9, 14, 15 holds one).
    int ajustes;
    double x0, dx;
    std::function<double(double)> f;
    // Fewest points on which the kind's estimate starts (the rise's and the decay's need five).
    int minimum = 0;
};
} // namespace

// Every kind on 1 … n + 1 points, n the parameters it adjusts: below n not valid, with the reason and
// an empty target; from n on (exactly determined) valid with a defined curve, or refused by the
// kind's estimate. The same through a refit with one more
// parameter held, from the values of a fit on many points of the same law.
TEST_F(ModelisationService, MoinsDePointsQueDeParametresAjustes) {
    auto sinus = [](double x) { return 1 + 2 * std::sin(2 * pi * 0.3 * x + 0.4); };
    auto amorti = [](double x) { return 1 + 2 * std::exp(-0.05 * 2 * pi * 0.3 * x) * std::sin(2 * pi * 0.3 * x + 0.4); };
    // For kind 3 the option is the degree, so option + 1 parameters are adjusted: 4 for a cubic.
    // For kind 16 the count is 3 * option + 1, giving 4 and 7. Laws with a logarithm or a division
    // by x start at 1 or 2, away from 0 where they have no value.
    const CasPoints cas[] = {
        {1, 0, 1, 1, 1, [](double x) { return 2 * x; }},
        {2, 0, 2, 1, 1, [](double x) { return 2 * x + 1; }},
        {3, 0, 1, 1, 1, [](double) { return 3.0; }},
        {3, 1, 2, 1, 1, [](double x) { return 2 * x + 1; }},
        {3, 3, 4, 1, 1, [](double x) { return x * x * x - 2 * x + 1; }},
        {3, 8, 9, 0, 0.25, [](double x) { return std::pow(x, 8) / 100 - x + 1; }},
        {4, 0, 3, 1, 1, [](double x) { return x * x - 3 * x + 1; }},
        {5, 0, 2, 2, 1, [](double x) { return 3 * std::pow(x, 1.5); }},
        {6, 0, 2, 1, 1, [](double x) { return 2 * std::exp(0.3 * x); }},
        {7, 0, 2, 1, 1, [](double x) { return 3 * std::exp(0.4 / x); }},
        {8, 0, 3, 0, 0.5, [](double x) { return 4 * (1 - std::exp(-x / 1.5)) + 1; }, 5},
        {9, 0, 3, 0, 0.5, [](double x) { return 4 * std::exp(-x / 1.5) + 1; }, 5},
        {10, 0, 2, 2, 1, [](double x) { return 1 + 2 * std::log(x); }},
        {11, 0, 2, 2, 1, [](double x) { return 1 + 2 * std::log10(x); }},
        {12, 0, 4, 0, 0.3, sinus},
        {13, 0, 4, 0, 0.3, [](double x) { return 1 + 2 * std::cos(2 * pi * 0.3 * x + 0.4); }},
        {14, 0, 4, 0, 0.3, amorti},
        {15, 0, 4, 0, 0.3, [](double x) { return 1 + 2 * std::exp(-0.05 * 2 * pi * 0.3 * x) * std::cos(2 * pi * 0.3 * x + 0.4); }},
        {16, 1, 4, 0, 0.3, sinus},
        {16, 2, 7, 0, 0.3, [&](double x) { return sinus(x) + 0.5 * std::sin(2 * pi * 0.6 * x); }},
        {17, 1, 4, 0, 0.3, [](double x) { return 1 + 2 * std::cos(2 * pi * 0.3 * x + 0.4); }},
        {19, 0, 1, 1, 1, [](double) { return 2.5; }},
    };
    auto messageModele = [&] { return Texte([&](std::string* t) { return m->Get_MessageModele(t); }); };
    auto equation = [](const ComPtr<ICourbe2D>& c) {
        std::string e = "?";
        OleCheck(c->Get_EquationY(&e));
        return e;
    };
    // One finite ordinate is enough. This tells a drawn curve from an empty or wholly undefined
    // one, but does not ask that each point be defined.
    auto finie = [](const std::vector<double>& v) {
        return !v.empty() && std::any_of(v.begin(), v.end(), [](double y) { return std::isfinite(y); });
    };
    for (const CasPoints& c : cas) {
        const std::string nom = "genre " + std::to_string(c.genre) + " option " + std::to_string(c.options);
        // For most kinds this is the number of adjusted parameters. For kind 8 it is 5 against 3:
        // one or two points are refused for want of points, three or four fail in the estimate,
        // and five must succeed.
        const int minimum = std::max(c.ajustes, c.minimum);
        auto cible = Cible();
        for (int n = 1; n <= std::max(c.ajustes + 1, minimum); ++n) {
            auto u = Courbe("u", "t", n, c.x0, c.dx, c.f);
            // Each curve is one point longer than the last, and the service keeps the bounds it
            // used. Without this reset the new point could be left out of the range.
            OleCheck(m->Set_NumPointDebut(0));
            OleCheck(m->Set_NumPointFin(0));
            callback->Recues.clear();
            bool valide = true;
            const std::string erreur = Modelise(u, cible, c.genre, valide, c.options);
            if (n < c.ajustes) {
                EXPECT_EQ(erreur, "") << nom << " on " << n;
                EXPECT_FALSE(valide) << nom << " on " << n;
                EXPECT_EQ(messageModele(), PasAssezDePoints(c.ajustes, n)) << nom << " on " << n;
                EXPECT_TRUE(Valeurs(cible, false).empty()) << nom << " on " << n;
                EXPECT_EQ(equation(cible), "") << nom << " on " << n;
                ASSERT_FALSE(callback->Recues.empty()) << nom << " on " << n;
                EXPECT_EQ(callback->Recues.back().type, 0) << nom << " on " << n;
            } else if (n < minimum) {
                EXPECT_EQ(erreur, "Impossible de trouver une estimation") << nom << " on " << n;
                EXPECT_FALSE(valide) << nom << " on " << n;
            } else {
                EXPECT_EQ(erreur, "") << nom << " on " << n;
                EXPECT_TRUE(valide) << nom << " on " << n << ": " << messageModele();
                EXPECT_TRUE(finie(Valeurs(cible, false))) << nom << " on " << n;
                EXPECT_NE(equation(cible), "") << nom << " on " << n;
            }
        }

        // A parameter held besides those the estimate holds: a refit needs one point fewer.
        auto longue = Courbe("u", "t", 40, c.x0, c.dx, c.f);
        OleCheck(m->Set_NumPointDebut(0));
        OleCheck(m->Set_NumPointFin(0));
        bool valide = false;
        ASSERT_EQ(Modelise(longue, cible, c.genre, valide, c.options), "") << nom;
        ASSERT_TRUE(valide) << nom;
        TCollectionParametre p;
        TConversionCollectionParametre::StringToCollection(
            Texte([&](std::string* t) { return m->Get_CollectionParametreString(t); }), p);
        int actifs = 0;
        bool tenu = false;
        for (int i = 0; i < p.Count(); ++i) {
            TParametre* q = p.Parametre(i);
            // The values found become the starting values, so the refit starts at the solution and
            // its outcome depends on the point count alone.
            q->ValeurInitial = q->ValeurFinal;
            // Only the first parameter still active is held. Those the estimate already holds are
            // passed over, so the count falls by exactly one.
            if (q->Actif && !tenu) {
                q->Actif = false;
                tenu = true;
            }
            actifs += q->Actif;
        }
        ASSERT_EQ(actifs, c.ajustes - 1) << nom;
        const std::string texte = TConversionCollectionParametre::CollectionToString(p);
        // A kind with a single parameter has none left to adjust. The loop still runs once, on one
        // point, and the refit must then be valid. The larger minimum of kinds 8 and 9 does not
        // apply here, since two points are expected to be enough for their two remaining
        // parameters.
        for (int n = 1; n <= std::max(actifs, 1); ++n) {
            auto u = Courbe("u", "t", n, c.x0, c.dx, c.f);
            OleCheck(m->Set_NumPointDebut(0));
            OleCheck(m->Set_NumPointFin(0));
            // Given again on each pass, because a refit changes the parameters the service holds,
            // and each count must start from the same values.
            OleCheck(m->Set_CollectionParametreString(texte));
            WordBool ok = WB_TRUE;
            OleCheck(m->RecalculerModele(u.Get(), &ok));
            if (n < actifs) {
                EXPECT_FALSE(ok) << nom << " held, on " << n;
                EXPECT_EQ(messageModele(), PasAssezDePoints(actifs, n)) << nom << " held, on " << n;
                EXPECT_TRUE(Valeurs(cible, false).empty()) << nom << " held, on " << n;
            } else {
                EXPECT_TRUE(ok) << nom << " held, on " << n << ": " << messageModele();
                EXPECT_TRUE(finie(Valeurs(cible, false))) << nom << " held, on " << n;
            }
        }
    }
}

// The user model counts its active parameters, held ones apart, in a first fit and a refit.
TEST_F(ModelisationService, ModeleUtilisateurPointsEtParametresTenus) {
    auto f = [](double t) { return 2 * std::exp(-0.7 * t) + 0.5; };
    struct Cas {
        bool cTenu;
        int ajustes;
    } cas[] = {{false, 3}, {true, 2}};
    for (const Cas& c : cas) {
        // The value 0.5 for c is the one in the law of the curve. Held there, it leaves a fit on a
        // and b that can still reach b = 0.7 exactly.
        const std::string depart = TexteParametres({{"a", 1.5, true}, {"b", 0.5, true}, {"c", 0.5, !c.cTenu}});
        auto cible = Cible();
        // One point more than the parameters is also tried, so the loop covers too few points,
        // exactly enough, and one to spare.
        for (int n = 1; n <= c.ajustes + 1; ++n) {
            auto u = Courbe("u", "t", n, 0, 0.5, f);
            OleCheck(m->Set_NumPointDebut(0));
            OleCheck(m->Set_NumPointFin(0));
            OleCheck(m->Set_CourbeSource(u.Get()));
            OleCheck(m->Set_FormuleUser("a*exp(-b*t)+c"));
            OleCheck(m->Set_CollectionParametreString(depart));
            bool valide = true;
            ASSERT_EQ(Modelise(u, cible, 18, valide), "") << c.ajustes << " on " << n;
            const std::string message = Texte([&](std::string* t) { return m->Get_MessageModele(t); });
            if (n < c.ajustes) {
                EXPECT_FALSE(valide) << c.ajustes << " on " << n;
                EXPECT_EQ(message, PasAssezDePoints(c.ajustes, n)) << c.ajustes << " on " << n;
                EXPECT_TRUE(Valeurs(cible, false).empty()) << c.ajustes << " on " << n;
            } else {
                EXPECT_TRUE(valide) << c.ajustes << " on " << n << ": " << message;
                EXPECT_NEAR(Parametre("b"), 0.7, 1e-6) << c.ajustes << " on " << n;
            }
            // A refit from the values found, on the same points.
            WordBool ok = WB_TRUE;
            OleCheck(m->RecalculerModele(nullptr, &ok));
            // The refit must draw the same limit as the first fit: on two points it is refused
            // with c free (three parameters) and accepted with c held (two).
            EXPECT_EQ(ok != 0, n >= c.ajustes) << c.ajustes << " on " << n;
        }
    }
}

// Points without a value in the range do not count: the reason gives the points that do.
TEST_F(ModelisationService, PointsSansValeurNeComptentPas) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A point counts only if both its coordinates have a value. In the second row the one ordinate
    // present faces an abscissa that is missing, so no point is left. In the last row two of four
    // remain, against three parameters.
    struct Cas {
        int genre;
        std::vector<double> x, y;
        std::string raison;
    } cas[] = {
        {2, {1, 2, 3, 4}, {nan, 3, nan, nan}, PasAssezDePoints(2, 1)},
        {2, {1, nan, 3, 4}, {nan, 3, nan, nan}, PasAssezDePoints(2, 0)},
        {19, {1, 2, 3}, {nan, nan, nan}, PasAssezDePoints(1, 0)},
        {12, {0, 0.3, 0.6, 0.9, 1.2, 1.5}, {1, nan, 2, nan, 1.5, nan}, PasAssezDePoints(4, 3)},
        {4, {0, 1, nan, 3}, {1, 2, 5, nan}, PasAssezDePoints(3, 2)},
    };
    for (const Cas& c : cas) {
        auto u = CourbePoints("u", "t", c.x, c.y);
        auto cible = Cible();
        OleCheck(m->Set_NumPointDebut(0));
        OleCheck(m->Set_NumPointFin(0));
        bool valide = true;
        // The refusal is not an error of the call: the message is empty, and the reason is read
        // from the service afterwards.
        EXPECT_EQ(Modelise(u, cible, c.genre, valide), "") << c.raison;
        EXPECT_FALSE(valide) << c.raison;
        EXPECT_EQ(Texte([&](std::string* t) { return m->Get_MessageModele(t); }), c.raison);
        EXPECT_TRUE(Valeurs(cible, false).empty()) << c.raison;
        // The refit from the parameters shown then is refused the same way.
        WordBool ok = WB_TRUE;
        // The null curve keeps the same source, so the same points are counted again and the
        // reason must be word for word the same.
        OleCheck(m->RecalculerModele(nullptr, &ok));
        EXPECT_FALSE(ok) << c.raison;
        EXPECT_EQ(Texte([&](std::string* t) { return m->Get_MessageModele(t); }), c.raison);
    }
}
