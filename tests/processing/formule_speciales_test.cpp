#include "core/base/texte/fctguid.h"
#include "shared/carte.h"
#include "shared/traitementcourbes.h"
#include "tests/processing/formule_docreel.h"

#include <algorithm>
#include <cmath>

namespace {

// A logic port that keeps what is written and records the directions asked.
class TFauxPort : public TExceptionCOM, public ILogiques {
public:
    PIROX_COM_OBJECT(ILogiques)
    int32_t valeur = 0;
    std::vector<int32_t> directions;
    std::vector<int32_t> ecrits;
    HRESULT Get_Nom(std::string* out) noexcept override { return *out = "L", S_OK; }
    HRESULT Set_Nom(const std::string&) noexcept override { return S_OK; }
    HRESULT Get_NombreDeBit(int32_t* out) noexcept override { return *out = 4, S_OK; }
    HRESULT Get_DirectionPossible(int32_t* out) noexcept override { return *out = 2, S_OK; }
    HRESULT Get_Direction(int32_t* out) noexcept override {
        return *out = directions.empty() ? 0 : directions.back(), S_OK;
    }
    HRESULT Set_Direction(int32_t d) noexcept override { return directions.push_back(d), S_OK; }
    HRESULT Get_Valeur(int32_t* out) noexcept override { return *out = valeur, S_OK; }
    HRESULT Set_Valeur(int32_t v) noexcept override { return ecrits.push_back(v), valeur = v, S_OK; }
    HRESULT Get_DirectionBitABit(int32_t* out) noexcept override { return *out = 0, S_OK; }
    HRESULT Set_DirectionBitABit(int32_t) noexcept override { return S_OK; }
};

// A card reduced to its logic ports.
class TFausseCarte : public TExceptionCOM, public ICarte {
public:
    PIROX_COM_OBJECT(ICarte)
    std::vector<ComPtr<TFauxPort>> ports;
    explicit TFausseCarte(int nombre = 2) {
        for (int i = 0; i < nombre; ++i)
            ports.push_back(TExceptionCOM::Create<TFauxPort>());
    }
    bool Touchee() const {
        for (const auto& p : ports)
            if (!p->directions.empty() || !p->ecrits.empty()) return true;
        return false;
    }
    HRESULT Infos(TInfos* out) noexcept override {
        *out = TInfos{};
        out->NombreLogique = static_cast<int32_t>(ports.size());
        return S_OK;
    }
    HRESULT Present(WordBool* out) noexcept override { return *out = WB_TRUE, S_OK; }
    HRESULT Reset() noexcept override { return S_OK; }
    HRESULT Entrees(int32_t, IEntrees** out) noexcept override { return *out = nullptr, S_OK; }
    HRESULT Sorties(int32_t, ISorties** out) noexcept override { return *out = nullptr, S_OK; }
    HRESULT Logiques(int32_t index, ILogiques** out) noexcept override {
        *out = nullptr;
        if (index >= 0 && index < static_cast<int32_t>(ports.size()))
            ComOut(out, ports[static_cast<size_t>(index)]);
        return S_OK;
    }
    HRESULT Timers(int32_t, ITimers** out) noexcept override { return *out = nullptr, S_OK; }
    HRESULT Acquisition(IAcquisition** out) noexcept override { return *out = nullptr, S_OK; }
    HRESULT OffsetCAN(int32_t, double* out) noexcept override { return *out = 0, S_OK; }
    HRESULT AmpliCAN(int32_t, double* out) noexcept override { return *out = 1, S_OK; }
    HRESULT OffsetDAC(int32_t, double* out) noexcept override { return *out = 0, S_OK; }
    HRESULT AmpliDAC(int32_t, double* out) noexcept override { return *out = 1, S_OK; }
    HRESULT Get_ValeurReelHorsCapteur(WordBool* out) noexcept override { return *out = WB_FALSE, S_OK; }
    HRESULT Set_ValeurReelHorsCapteur(WordBool) noexcept override { return S_OK; }
    HRESULT Set_Events(IAcquisitionEvents*) noexcept override { return S_OK; }
    HRESULT InitG(IEdition*, IUnknown*, int32_t) noexcept override { return S_OK; }
    HRESULT CleanBeforeNil() noexcept override { return S_OK; }
};

class FormuleSpeciales : public docreel::DocumentReel {
protected:
    // The curve a formula gives, through an assignment to a new curve.
    std::vector<double> Resultat(const std::string& formule) {
        const std::string texte = Affecte("R", formule);
        EXPECT_EQ(texte.rfind("!", 0), std::string::npos) << formule << ": " << texte;
        ComPtr<ICourbe2D> r = Cherche("R");
        if (!r) return {};
        std::vector<double> v = Y(r);
        OleCheck(courbes->SupprimerCourbe(r.Get()));
        return v;
    }
    // A sine of frequency f sampled at fe, phase in radians, with its own abscissa in seconds.
    ComPtr<ICourbe2D> Sinus(const std::string& nom, double f, double fe, int n, double phase) {
        std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            x[static_cast<size_t>(i)] = i / fe;
            y[static_cast<size_t>(i)] = std::sin(2 * M_PI * f * i / fe + phase);
        }
        return Courbe(nom, y, x);
    }
};

TEST_F(FormuleSpeciales, Generateurs) {
    const std::vector<double> peigne = Resultat("peigne(2;5;100)");
    ASSERT_EQ(peigne.size(), 100u);
    for (size_t i = 0; i < peigne.size(); ++i)
        EXPECT_EQ(peigne[i], i % 20 < 2 ? 1 : 0) << i;
    EXPECT_EQ(Resultat("peigne(2;0;4)"), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(Resultat("creneau(3;5;10)"), (std::vector<double>{0, 0, 1, 1, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Resultat("triangle(0;10;5)"), (std::vector<double>{0, 4, 8, 8, 4}));
    EXPECT_EQ(Resultat("triangle(-2;2;4)"), (std::vector<double>{-2, 0, 2, 0}));
    // Generated signals combine with the rest of the formula.
    EXPECT_EQ(Resultat("3*creneau(1;1;3)+1"), (std::vector<double>{4, 1, 1}));
}

TEST_F(FormuleSpeciales, NombreDePointsImposes) {
    OleCheck(constantes->AjouteConstante("n", 7));
    struct {
        const char* formule;
        size_t points;
        double premiere, derniere;
    } const cas[] = {
        {"constante(5)", 1000, 5, 5},   {"constante(5;20)", 20, 5, 5}, {"constante(2^10;3)", 3, 1024, 1024},
        {"constante(-1;5)", 5, -1, -1}, {"table(7;4)", 4, 7, 7},       {"constante(1;n)", 7, 1, 1},
        {"rampe(0;10;11)", 11, 0, 10},  {"rampe(4)", 1000, 0, 4},      {"constante(1;2,6)", 3, 1, 1},
    };
    for (const auto& c : cas) {
        const std::vector<double> v = Resultat(c.formule);
        ASSERT_EQ(v.size(), c.points) << c.formule;
        EXPECT_DOUBLE_EQ(v.front(), c.premiere) << c.formule;
        EXPECT_DOUBLE_EQ(v.back(), c.derniere) << c.formule;
    }
    // The same texts again follow the default count of the moment.
    for (int32_t defaut : {50, 1000, 20}) {
        OleCheck(moteur->Set_NbPointDefaut(defaut));
        EXPECT_EQ(Resultat("rampe(4)").size(), static_cast<size_t>(defaut));
        EXPECT_EQ(Resultat("constante(5)").size(), static_cast<size_t>(defaut));
    }
    OleCheck(moteur->Set_NbPointDefaut(1000));
    int32_t n = 0;
    OleCheck(moteur->NbPointEnFonctionFormule("constante(1;50)", &n));
    EXPECT_EQ(n, 50);
    // A shorter curve of the formula limits the count.
    Courbe("U", {1, 2, 3});
    EXPECT_EQ(Resultat("U+constante(1;50)"), (std::vector<double>{2, 3, 4}));

    EXPECT_EQ(Affecte("R", "constante(5;abc)"), "!Erreur ABC n'est pas une valeur correcte");
    EXPECT_EQ(Affecte("R", "table(5;-3)"), "!Erreur -3 n'est pas une valeur correcte");
    // A slip in the count does not take all the memory.
    EXPECT_EQ(Affecte("R", "constante(1;1e9)"), "!Erreur 1E9 n'est pas une valeur correcte");
    EXPECT_EQ(Affecte("R", "peigne(1;2;1e9)"), "!Erreur 1E9 n'est pas une valeur correcte");
    EXPECT_FALSE(Cherche("R"));
}

TEST_F(FormuleSpeciales, CourbesDansLesFormules) {
    // U = 3t + 1 over t = 0 .. 10 s, with its own abscissa; the curve t holds the times.
    std::vector<double> t(11), u(11), deux(11, 2.0);
    for (int i = 0; i <= 10; ++i) {
        t[static_cast<size_t>(i)] = i;
        u[static_cast<size_t>(i)] = 3 * i + 1;
    }
    Courbe("U", u, t);
    Courbe("t", t, t);
    Courbe("D", deux, t);

    const std::vector<double> derivee = Resultat("2*deriv(U)");
    ASSERT_GE(derivee.size(), 9u);
    ASSERT_LE(derivee.size(), 11u);
    for (double v : derivee) {
        if (!std::isnan(v)) {
            EXPECT_NEAR(v, 6, 1e-9);
        }
    }
    EXPECT_NEAR(Resultat("deriv(U;t)")[5], 3, 1e-9);

    // Bounds give the number of the definite integral; no bounds the running integral.
    EXPECT_EQ(Affecte("", "integ(D;t;0;10)"), "20");
    EXPECT_EQ(Affecte("I", "integ(D;t;2;4)+1"), "I = 5");
    const std::vector<double> cumul = Resultat("integ(D)");
    ASSERT_FALSE(cumul.empty());
    EXPECT_NEAR(cumul.back(), 20, 1e-9);
    // The result curve's abscissa is named after the source's.
    EXPECT_EQ(Affecte("R", "integ(D)"), "[" + std::to_string(cumul.size()) + "]");
    std::string nomX;
    OleCheck(Variable(Cherche("R"), true)->Get_Nom(&nomX));
    EXPECT_EQ(nomX, "tps");

    Courbe("V", {3, 1, 2});
    EXPECT_EQ(Resultat("triery(V)"), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Resultat("triery(V;-1)"), (std::vector<double>{3, 2, 1}));
    // The source curve is left as it was.
    EXPECT_EQ(Y(Cherche("V")), (std::vector<double>{3, 1, 2}));

    EXPECT_EQ(Affecte("", "deriv(Absente)"), "!La courbe ABSENTE n'existe pas");
    EXPECT_EQ(Affecte("", "integ(U;Absente;0;1)"), "!La courbe ABSENTE n'existe pas");
}

TEST_F(FormuleSpeciales, DependancesEnModeTableur) {
    ComPtr<ICourbe2D> u = Courbe("U", {1, 4, 9, 16, 25}, {0, 1, 2, 3, 4});
    TGUID idf;
    OleCheck(u->Get_IDF(&idf));
    // In a spreadsheet the result curve is not a cell: only U is reported, once.
    OleCheck(moteur->Set_ModeTableur(-1));
    OleCheck(moteur->Set_Formule("deriv(U)"));
    std::string dependances;
    OleCheck(moteur->FournirVariable(&dependances));
    EXPECT_EQ(dependances, "Y" + GUIDToString(idf) + "R0\r");
    // Outside, the temporary curve is the formula's only reference.
    OleCheck(moteur->Set_ModeTableur(0));
    OleCheck(moteur->Set_Formule("deriv(U)"));
    OleCheck(moteur->FournirVariable(&dependances));
    EXPECT_EQ(dependances.find(GUIDToString(idf)), std::string::npos);
    EXPECT_EQ(std::count(dependances.begin(), dependances.end(), '\r'), 1);
}

TEST_F(FormuleSpeciales, FrequencesEtDephasage) {
    Sinus("S", 50, 10000, 2000, 0);
    Sinus("Q", 50, 10000, 2000, -M_PI / 2); // a quarter period behind
    std::vector<double> temps(2000);
    for (size_t i = 0; i < temps.size(); ++i)
        temps[i] = i / 10000.0;
    Courbe("tt", temps);

    double f = 0;
    const std::string texte = Affecte("f", "frequence(S)");
    f = Constante("f");
    EXPECT_NEAR(f, 50, 0.05) << texte;
    Affecte("g", "frequence(S;tt)");
    EXPECT_NEAR(Constante("g"), 50, 0.05);
    // Statistics of curves in a formula.
    Affecte("e", "S.eff");
    EXPECT_NEAR(Constante("e"), std::sqrt(0.5), 1e-3);

    OleCheck(moteur->Set_ModeRadian(0));
    Affecte("p", "dephasage(S;Q)");
    EXPECT_NEAR(std::fabs(Constante("p")), 90, 1.0);
    OleCheck(moteur->Set_ModeRadian(-1));
    Affecte("p", "dephasage(S;Q)");
    EXPECT_NEAR(std::fabs(Constante("p")), M_PI / 2, 0.02);
    // Without their own abscissas the curves are compared point by point.
    std::vector<double> a(400), b(400);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = 2 + std::sin(2 * M_PI * static_cast<double>(i) / 40);
        b[i] = 2 + std::sin(2 * M_PI * (static_cast<double>(i) - 10) / 40);
    }
    Courbe("A", a);
    Courbe("B", b);
    OleCheck(moteur->Set_ModeRadian(0));
    Affecte("p", "dephasage(A;B)");
    EXPECT_NEAR(std::fabs(Constante("p")), 90, 1.0);
    OleCheck(moteur->Set_ModeRadian(-1));
    // Frequencies that differ by more than 1 %: no phase.
    Sinus("W", 60, 10000, 2000, 0);
    Affecte("p", "dephasage(S;W)");
    EXPECT_EQ(Constante("p"), 0);
}

TEST_F(FormuleSpeciales, FiltresCretesEtSeuils) {
    // Ten periods of a 50 Hz sine sampled at 10 kHz.
    Sinus("S", 50, 10000, 2000, 0);
    auto extremes = [](const std::vector<double>& v, size_t debut) {
        double mini = INFINITY, maxi = -INFINITY;
        for (size_t i = debut; i < v.size(); ++i) {
            mini = std::fmin(mini, v[i]);
            maxi = std::fmax(maxi, v[i]);
        }
        return std::make_pair(mini, maxi);
    };
    const std::vector<double> cretes = Resultat("cretemaxi(S)");
    EXPECT_GE(cretes.size(), 9u);
    EXPECT_LE(cretes.size(), 11u);
    EXPECT_NEAR(extremes(cretes, 0).first, 1, 0.01);
    const std::vector<double> creux = Resultat("cretemini(S)");
    EXPECT_GE(creux.size(), 9u);
    EXPECT_NEAR(extremes(creux, 0).second, -1, 0.01);
    const std::vector<double> montees = Resultat("seuil(S;0,5;1)");
    EXPECT_GE(montees.size(), 9u);
    EXPECT_LE(montees.size(), 11u);

    // A low-pass far above 50 Hz keeps the sine, a high-pass far above removes it.
    EXPECT_NEAR(extremes(Resultat("pbas(S;2000)"), 1000).second, 1, 0.1);
    EXPECT_LT(extremes(Resultat("phaut(S;2000)"), 1000).second, 0.2);
    // The band-pass gets its two frequencies in order: the same as the operation called directly.
    ComPtr<ITraitementCourbe2D> operations;
    OleCheck(traitement->CoTraitementCourbe2D(operations.Put()));
    ComPtr<ICourbe2D> direct;
    OleCheck(courbes->NouvelleCourbe2D(direct.Put()));
    OleCheck(operations->PasseBande1(Cherche("S").Get(), direct.Get(), 5, 500));
    EXPECT_EQ(Resultat("pbande(S;5;500)"), Y(direct));
    const std::vector<double> lisse = Resultat("lissage(S;5)");
    EXPECT_GE(lisse.size(), 1900u);
    EXPECT_NEAR(extremes(lisse, 0).second, 1, 0.05);
}

TEST_F(FormuleSpeciales, PortsDeLaCarte) {
    // No card: in gives 0, out its value rounded.
    EXPECT_EQ(Affecte("", "in"), "0");
    EXPECT_EQ(Affecte("", "out(7,6)"), "8");

    ComPtr<TFausseCarte> carte = TExceptionCOM::Create<TFausseCarte>();
    carte->ports[0]->valeur = 3;
    carte->ports[1]->valeur = 2;
    OleCheck(traitement->ChangementCarte(carte.Get()));

    // Formulas set outside a run (a document opened, a spreadsheet recomputed) leave the card alone.
    OleCheck(moteur->Set_Formule("out(300)+in"));
    int32_t n = 0;
    OleCheck(moteur->NbPointEnFonctionFormule("out(5)", &n));
    EXPECT_FALSE(carte->Touchee());

    // Run by the user: ports 0 and 1 read as inputs, then written as outputs.
    EXPECT_EQ(Affecte("", "in(0)"), "35");
    EXPECT_EQ(carte->ports[0]->directions, (std::vector<int32_t>{0}));
    EXPECT_EQ(carte->ports[1]->directions, (std::vector<int32_t>{0}));
    EXPECT_EQ(Affecte("v", "out(300)"), "v = 44");
    EXPECT_EQ(carte->ports[0]->ecrits, (std::vector<int32_t>{12}));
    EXPECT_EQ(carte->ports[1]->ecrits, (std::vector<int32_t>{2}));
    EXPECT_EQ(carte->ports[0]->directions.back(), 1);

    // A card of one port counts as none.
    ComPtr<TFausseCarte> petite = TExceptionCOM::Create<TFausseCarte>(1);
    OleCheck(traitement->ChangementCarte(petite.Get()));
    EXPECT_EQ(Affecte("", "out(300)"), "300");
    EXPECT_FALSE(petite->Touchee());
    OleCheck(traitement->ChangementCarte(nullptr));
}

} // namespace
