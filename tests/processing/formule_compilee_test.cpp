// A formula compiled once and evaluated over arrays gives, point by point, the parser's own values.
#include "processing/formules/class_fonctioncalcul.h"
#include "processing/formules/formulecompilee.h"
#include "processing/formules/parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The same value, NaN included, bit for bit apart from the sign of a NaN.
bool Identiques(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(FormuleCompilee, MemesValeursQueLeParserPointParPoint) {
    const bool ancien = parser_etat::ModeRadian();
    // More points than a block, abscissas through 0 and the failures of logarithms and roots.
    std::vector<double> x;
    for (int i = -300; i <= 300; ++i)
        x.push_back(i * 0.0137);
    x.push_back(0);
    const char* formules[] = {
        "3*sin(2*pi*50*X)*exp(-X/0.1)+a",
        "a*X^2+b*X+c",
        "ln(X)+sqrt(X)",       // NaN below 0, failure at 0
        "1/X",                 // division by zero at 0
        "(X+a)^b-X^3+X^4",     // real and integer powers
        "-X+abs(X)*sgn(X)-max(X;a)+min(a;X)",
        "a*b+c",               // no abscissa: one value
        "X",
        "a",
        "exp(1000*X)",         // overflow past some point
        "int(X*3)/2+frac(X)",
        "fct_si(fct_superieure(X;0);X)-X",
        "arctan(b/(X-a))/pi",
    };
    for (bool radian : {true, false}) {
        parser_etat::ModeRadian() = radian;
        for (const char* f : formules) {
            TClass_FonctionCalcul fc;
            fc.SetFormule(f);
            fc.AffecteVariable("a", 0.7);
            fc.AffecteVariable("b", -1.3);
            fc.AffecteVariable("c", 2);
            std::vector<double> y(x.size(), 123);
            fc.ConvertirTableau(x.data(), y.data(), x.size());
            for (size_t i = 0; i < x.size(); ++i) {
                const double attendu = fc.Convertir(x[i]);
                ASSERT_TRUE(Identiques(y[i], attendu)) << f << " at " << x[i] << ": " << y[i] << " vs " << attendu;
            }
            // The parameters are read at every call.
            fc.AffecteVariableRapide(0, 5);
            fc.ConvertirTableau(x.data(), y.data(), x.size());
            EXPECT_TRUE(Identiques(y[10], fc.Convertir(x[10]))) << f;
        }
    }
    parser_etat::ModeRadian() = ancien;
}

TEST(FormuleCompilee, InvariantsCalculesUneFoisEtPlusieursEntrees) {
    TMonParser p;
    double* t = p.SetVariable("T", 0);
    double* u = p.SetVariable("U", 0);
    double* k = p.SetVariable("K", 2);
    p.SetExpression("3*SIN(2*PI*50*T)*EXP(-T/0.1)+U*(K*K)");
    TFormuleCompilee f(p, {t, u});
    // K*K does not depend on the rows.
    const auto calculs = std::count_if(p.Operations().begin(), p.Operations().end(), [](const TOperation& o) {
        return o.Token != TToken::variab && o.Token != TToken::constant;
    });
    EXPECT_LT(f.OperationsParPoint(), static_cast<size_t>(calculs));
    {
        TMonParser q;
        double* x = q.SetVariable("V", 0);
        q.SetVariable("K", 2);
        q.SetExpression("(K*K+1)*V");
        EXPECT_EQ(TFormuleCompilee(q, {x}).OperationsParPoint(), 1u);
    }
    std::vector<double> ts(1000), us(1000), y(1000);
    for (size_t i = 0; i < ts.size(); ++i) {
        ts[i] = i * 1e-3;
        us[i] = std::sin(i * 0.01);
    }
    const double* entrees[] = {ts.data(), us.data()};
    f.Evaluer(entrees, y.data(), y.size());
    for (size_t i = 0; i < ts.size(); i += 37) {
        *t = ts[i];
        *u = us[i];
        EXPECT_TRUE(Identiques(y[i], p.Value())) << i;
    }
    *k = 3;
    f.Evaluer(entrees, y.data(), y.size());
    *t = ts[500];
    *u = us[500];
    EXPECT_TRUE(Identiques(y[500], p.Value()));
}

// A long evaluation, shared among threads, gives the values of the parser point by point and counts
// the points that failed.
TEST(FormuleCompilee, LongueEvaluationPartageeMemesValeursEtEchecsComptes) {
    const bool ancien = parser_etat::ModeRadian();
    parser_etat::ModeRadian() = true;
    TMonParser p;
    double* t = p.SetVariable("T", 0);
    double* u = p.SetVariable("U", 0);
    p.SetExpression("3*SIN(2*PI*50*T)*EXP(-T/0.1)+LN(U)+1/T");
    TFormuleCompilee f(p, {t, u});
    EXPECT_TRUE(f.Pure());
    constexpr size_t n = 300'001;
    std::vector<double> ts(n), us(n), y(n, 123);
    for (size_t i = 0; i < n; ++i) {
        ts[i] = (static_cast<double>(i) - 150'000) * 1e-5; // 0 once, in the middle
        us[i] = std::sin(static_cast<double>(i) * 1e-3);   // ln fails below 0
    }
    const double* entrees[] = {ts.data(), us.data()};
    const size_t echecs = f.Evaluer(entrees, y.data(), n);
    size_t attendus = 0;
    for (size_t i = 0; i < n; ++i) {
        *t = ts[i];
        *u = us[i];
        double v;
        if (!p.Evaluer(v)) {
            v = std::numeric_limits<double>::quiet_NaN();
            ++attendus;
        }
        ASSERT_TRUE(Identiques(y[i], v)) << i << ": " << y[i] << " vs " << v;
    }
    EXPECT_EQ(echecs, attendus);
    EXPECT_GT(echecs, 0u);
    // The failures of one evaluation are not left behind for the next.
    EXPECT_FALSE(parser_etat::ErreurLevee());
    // Output over its own input: no row read after it is written, whatever the split.
    std::vector<double> z = ts;
    const double* surSoi[] = {z.data(), us.data()};
    f.Evaluer(surSoi, z.data(), n);
    for (size_t i = 0; i < n; i += 997)
        ASSERT_TRUE(Identiques(z[i], y[i])) << i;
    parser_etat::ModeRadian() = ancien;
}

TEST(FormuleCompilee, FonctionsDuPointEtDuHasard) {
    TMonParser p;
    double* x = p.SetVariable("V", 0);
    // NUMPOINT reads the index of each row; RANDOM is drawn again for every row.
    p.SetExpression("NUMPOINT(0)+V");
    TFormuleCompilee f(p, {x});
    std::vector<double> v(600, 0.5), y(600);
    f.Evaluer(v.data(), y.data(), v.size());
    const double* entrees[] = {v.data()};
    f.Evaluer(entrees, y.data(), y.size(), 10);
    EXPECT_EQ(y[0], 10.5);
    EXPECT_EQ(y[599], 609.5);
    p.SetExpression("RANDOM(1)*0+RANDOM(1)");
    TFormuleCompilee h(p, {x});
    h.Evaluer(v.data(), y.data(), v.size());
    EXPECT_NE(y[0], y[1]);
    EXPECT_NE(y[300], y[301]);
    // An incomplete formula fails everywhere; an empty one is 0.
    TMonParser vide;
    TFormuleCompilee g(vide, {&vide.X});
    g.Evaluer(v.data(), y.data(), 3);
    EXPECT_EQ(y[2], 0);
}

// The derivatives with respect to parameters agree with central differences; formulas with a function
// of no rule (a wait, chance) or trigonometry in degrees have none.
TEST(FormuleCompilee, DeriveesDesParametres) {
    const bool ancien = parser_etat::ModeRadian();
    parser_etat::ModeRadian() = true;
    const char* formules[] = {
        "YO+YM*EXP(-M*2*PI*FO*X)*SIN(2*PI*FO*X+PHI)",
        "(YO+YM*X+M*X^2)/(1+FO*X+PHI*X^3)",
        "YO*X^YM+LN(M*X+2)-SQRT(FO+X*X)+ARCTAN(PHI/(X-5))",
        "COS(YO*X)*TANH(YM)+ABS(M-X)+PUISSANCE(FO;PHI)+SQR(X*YO)",
        "YO-YO+X",
    };
    std::vector<double> x;
    for (int i = 0; i < 300; ++i)
        x.push_back(0.013 * i + 0.1);
    for (const char* f : formules) {
        TMonParser p;
        const char* noms[] = {"YO", "YM", "M", "FO", "PHI"};
        const double valeurs[] = {0.5, 1.7, 0.3, 1.1, 0.4};
        std::vector<const double*> cellules;
        for (int k = 0; k < 5; ++k)
            cellules.push_back(p.SetVariable(noms[k], valeurs[k]));
        p.SetExpression(f);
        TFormuleCompilee c(p, {&p.X});
        ASSERT_TRUE(c.Derivable()) << f;
        std::vector<double> y(x.size()), yp(x.size()), ym(x.size());
        std::vector<std::vector<double>> d(5, std::vector<double>(x.size()));
        std::vector<double*> dy;
        for (auto& v : d)
            dy.push_back(v.data());
        c.EvaluerDerivees(std::vector<const double*>{x.data()}.data(), y.data(), x.size(), cellules, dy.data());
        for (int k = 0; k < 5; ++k) {
            double* cellule = const_cast<double*>(cellules[static_cast<size_t>(k)]);
            const double h = 1e-6;
            *cellule = valeurs[k] + h;
            c.Evaluer(x.data(), yp.data(), x.size());
            *cellule = valeurs[k] - h;
            c.Evaluer(x.data(), ym.data(), x.size());
            *cellule = valeurs[k];
            for (size_t i = 0; i < x.size(); i += 7)
                EXPECT_NEAR(d[static_cast<size_t>(k)][i], (yp[i] - ym[i]) / (2 * h),
                            1e-6 * (1 + std::fabs(d[static_cast<size_t>(k)][i])))
                    << f << " " << noms[k] << " at " << x[i];
        }
        c.Evaluer(x.data(), yp.data(), x.size());
        EXPECT_EQ(y, yp) << f;
    }
    for (const char* f : {"A*X+TEMPO(0)", "A*RANDOM(1)", "A*NUMPOINT(0)"}) {
        TMonParser p;
        p.SetVariable("A", 1);
        p.SetExpression(f);
        EXPECT_FALSE(TFormuleCompilee(p, {&p.X}).Derivable()) << f;
    }
    parser_etat::ModeRadian() = false;
    TMonParser p;
    p.SetVariable("A", 1);
    p.SetExpression("SIN(A*X)");
    EXPECT_FALSE(TFormuleCompilee(p, {&p.X}).Derivable());
    p.SetExpression("EXP(A*X)");
    EXPECT_TRUE(TFormuleCompilee(p, {&p.X}).Derivable());
    parser_etat::ModeRadian() = ancien;
}

} // namespace
