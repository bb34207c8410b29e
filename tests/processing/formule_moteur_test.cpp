#include "core/base/texte/fctguid.h"
#include "processing/formules/class_moteurcacul.h"
#include "processing/formules/moteurcalcul.h"
#include "processing/formules/parser.h"
#include "processing/formules/prepareformule.h"
#include "processing/racine/traitement.h"
#include "tests/processing/formule_document.h"

#include <gtest/gtest.h>

#include "shared/runtime.h"

#include <cmath>

namespace {

using doc_test::TColonne;
using doc_test::TDocument;

class FormuleMoteur : public ::testing::Test {
protected:
    void SetUp() override {
        racine = TExceptionCOM::Create<TTraitement>();
        OleCheck(racine->Init(doc.Get()));
        doc->Ajoute("U", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        doc->Ajoute("V", {10, 20, 30, 40, 50, 60, 70, 80});
        destination = TExceptionCOM::Create<TColonne>();
    }
    void TearDown() override {
        OleCheck(racine->CleanBeforeNil());
        NbPointDefaut() = 1000;
    }
    std::vector<double> Valeurs() const {
        std::vector<double> v;
        for (size_t i = 0; i < destination->valeurs.Size(); ++i)
            v.push_back(destination->valeurs[i]);
        return v;
    }
    void Calcule(TClass_MoteurCacul& m, const std::string& formule) {
        m.SetDestination(destination.Get());
        m.SetFormule(formule);
        m.calcul(true, 0, 0);
    }

    ComPtr<TDocument> doc = TExceptionCOM::Create<TDocument>();
    ComPtr<ITraitement> racine;
    ComPtr<TColonne> destination;
};

TEST_F(FormuleMoteur, NombreDePointsDuPlusCourt) {
    TClass_MoteurCacul m;
    Calcule(m, "U*2");
    EXPECT_EQ(m.FournirNbpoint(), 10);
    EXPECT_EQ(Valeurs(), (std::vector<double>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20}));
    Calcule(m, "u+v");
    EXPECT_EQ(m.FournirNbpoint(), 8);
    EXPECT_EQ(Valeurs().size(), 8u); // a whole evaluation truncates a longer destination
    EXPECT_EQ(Valeurs()[7], 88);
    // The abscissa of a curve, and an absolute index that does not count.
    Calcule(m, "U.x*10+V[8]");
    EXPECT_EQ(m.FournirNbpoint(), 10);
    EXPECT_EQ(Valeurs()[3], 110);
}

TEST_F(FormuleMoteur, IndicesRelatifsEtAbsolus) {
    TClass_MoteurCacul m;
    m.SetFormule("U[1]");
    EXPECT_EQ(m.FournirNbpoint(), -1); // absolute only: a scalar
    EXPECT_EQ(m.CalculConstante(), 1);
    m.SetFormule("U[0]+1");
    EXPECT_EQ(m.CalculConstante(), 1); // index 0: the variable stays at 0
    Calcule(m, "U[i-1]");
    EXPECT_EQ(Valeurs()[0], 0); // before the start: 0
    EXPECT_EQ(Valeurs()[1], 1);
    Calcule(m, "U[n+1]");
    EXPECT_EQ(Valeurs()[8], 10);
    EXPECT_TRUE(std::isnan(Valeurs()[9])); // beyond the end: NaN
    EXPECT_EQ(m.NbPointNan(), 0);          // a missing value is not an error
    Calcule(m, "U[2]*U");
    EXPECT_EQ(Valeurs()[4], 10);
}

TEST_F(FormuleMoteur, IndiceDonneParUneConstante) {
    doc->constantes->Fixe("k", 3);
    TClass_MoteurCacul m;
    m.SetFormule("U[k]");
    EXPECT_EQ(m.CalculConstante(), 3);
    doc->constantes->Fixe("k", 5);
    EXPECT_EQ(m.CalculConstante(), 5); // no recompilation
    m.SetDestination(destination.Get());
    m.SetFormule("U[k]+U");
    m.calcul(true, 0, 0);
    EXPECT_EQ(Valeurs()[0], 6);
}

TEST_F(FormuleMoteur, ConstantesDuDocument) {
    doc->constantes->Fixe("g", 9.81);
    doc->constantes->Fixe("ma constante", 2);
    doc->constantes->Fixe("U", 100); // a name both a constant and a curve is a constant
    TClass_MoteurCacul m;
    m.SetFormule("g*ma constante+U");
    EXPECT_NEAR(m.CalculConstante(), 119.62, 1e-12);
    doc->constantes->Fixe("G", 10);
    EXPECT_EQ(m.CalculConstante(), 120);
    EXPECT_EQ(m.fournirVariable(), "");
}

TEST_F(FormuleMoteur, StatistiquesDesCourbes) {
    struct {
        const char* formule;
        double attendu;
    } const cas[] = {{"U.max", 10}, {"U.min", 1},   {"U.moy", 5.5}, {"U.eff", std::sqrt(38.5)},
                     {"U.nb", 10},  {"max(U)", 10}, {"moy(V)", 45}, {"U.max-U.min", 9}};
    for (const auto& c : cas) {
        TClass_MoteurCacul m;
        m.SetFormule(c.formule);
        EXPECT_NEAR(m.CalculConstante(), c.attendu, 1e-12) << c.formule;
    }
    // Computed once per evaluation, at its first point, whatever that point is.
    TClass_MoteurCacul m;
    m.SetDestination(destination.Get());
    m.SetFormule("U/U.max");
    m.calcul(false, 5, 9);
    EXPECT_DOUBLE_EQ(Valeurs()[5], 0.6);
    EXPECT_EQ(m.NbPointNan(), 0);
    m.calcul(false, 0, 9);
    EXPECT_EQ(Valeurs()[9], 1);
    doc->courbes->liste[0]->y->valeurs[9] = 20;
    m.calcul(false, 5, 9);
    EXPECT_EQ(Valeurs()[9], 1); // the new maximum 20
    EXPECT_EQ(Valeurs()[5], 0.3);
    m.calcul(false, 7, 7);
    EXPECT_EQ(Valeurs()[7], 0.4);
}

TEST_F(FormuleMoteur, PointsIndefinisComptes) {
    doc->Ajoute("W", {1, -1, 4, -4});
    TClass_MoteurCacul m;
    Calcule(m, "ln(W)");
    EXPECT_EQ(Valeurs()[0], 0);
    EXPECT_TRUE(std::isnan(Valeurs()[1]));
    EXPECT_NEAR(Valeurs()[2], std::log(4.0), 1e-15);
    EXPECT_TRUE(std::isnan(Valeurs()[3]));
    EXPECT_EQ(m.NbPointNan(), 2);
    Calcule(m, "U div 0");
    for (double v : Valeurs())
        EXPECT_TRUE(std::isnan(v));
    EXPECT_EQ(m.NbPointNan(), 10);
    Calcule(m, "1/(U-3)");
    EXPECT_EQ(m.NbPointNan(), 1);
    EXPECT_TRUE(std::isnan(Valeurs()[2]));
    // A NaN of the data goes through without counting.
    doc->courbes->liste[0]->y->valeurs[0] = NaNPirox;
    Calcule(m, "sqrt(U)");
    EXPECT_TRUE(std::isnan(Valeurs()[0]));
    EXPECT_EQ(m.NbPointNan(), 0);
}

TEST_F(FormuleMoteur, DependancesFournies) {
    TClass_MoteurCacul m;
    m.SetFormule("U[i-1]+V.x+U[3]+U[i-1]");
    const std::string u = GUIDToString(doc->courbes->liste[0]->idf),
                      v = GUIDToString(doc->courbes->liste[1]->idf);
    EXPECT_EQ(m.fournirVariable(), "Y" + u + "R-1\rX" + v + "R0\rY" + u + "A3\r");
    doc->constantes->Fixe("k", 4);
    m.SetFormule("U[k]");
    EXPECT_EQ(m.fournirVariable(), "Y" + u + "A4\r");
}

// A text set again is bound again to the curves and constants of the moment.
TEST_F(FormuleMoteur, MemeTexteRelieDeNouveau) {
    TClass_MoteurCacul m;
    EXPECT_THROW(m.SetFormule("U*W"), EOleSysError);
    doc->Ajoute("W", {1, 2});
    Calcule(m, "U*W");
    EXPECT_EQ(Valeurs(), (std::vector<double>{1, 4}));
    doc->constantes->Fixe("W", 10);
    Calcule(m, "U*W");
    EXPECT_EQ(m.FournirNbpoint(), 10);
    EXPECT_EQ(Valeurs()[9], 100);
}

TEST_F(FormuleMoteur, FormuleScalaireEtErreurs) {
    TClass_MoteurCacul m;
    m.SetDestination(destination.Get());
    m.SetFormule("2*pi");
    EXPECT_EQ(m.FournirNbpoint(), -1);
    EXPECT_NEAR(m.CalculConstante(), 2 * 3.141592653589793, 1e-15);
    try {
        m.calcul(true, 0, 0);
        ADD_FAILURE();
    } catch (const EOleSysError& e) {
        EXPECT_STREQ(e.what(), "Opération impossible à effectuer");
    }
    m.calcul(false, 0, 2); // a given range is computed
    EXPECT_EQ(Valeurs().size(), 3u);
    EXPECT_THROW(m.SetFormule("2*inconnue"), EOleSysError);
    EXPECT_THROW(m.SetFormule("U*-V"), EOleSysError);
    EXPECT_THROW(m.SetFormule("deriv(2*U)"), std::exception); // left as an unknown call
    // A failure while loading the inputs ends the evaluation with the formula in the message.
    doc->courbes->liste[0]->y->echecStatistique = true;
    m.SetFormule("U/U.max");
    try {
        m.calcul(true, 0, 0);
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Erreur lors du calcul de \r\nU/U.max\r\ncolonne illisible");
    }
    EXPECT_FALSE(destination->valeurs.Locked());
    EXPECT_FALSE(doc->courbes->liste[0]->y->valeurs.Locked());
}

// The points a formula gives: the shortest column it reads at a row offset, columns read at a fixed
// row left out, -1 when it reads none; counted on the columns' lengths of the moment, and a formula
// that cannot be bound refused as when it is set.
TEST_F(FormuleMoteur, NbPointSelonLesLongueursDuMoment) {
    struct Cas {
        const char* formule;
        int32_t avant, apres;
    };
    const Cas cas[] = {
        {"U*V", 8, 5}, {"U", 10, 5}, {"U[n-1]+1", 10, 5}, {"U[2]*V", 8, 8},
        {"V[3]*2", -1, -1}, {"3*pi", -1, -1}, {"U.x+V*0", 8, 5},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(TClass_MoteurCacul::NbPointEnFonctionFormule(c.formule), c.avant) << c.formule;
    ASSERT_TRUE(doc->courbes->liste[0]->y->valeurs.Redim(5));
    ASSERT_TRUE(doc->courbes->liste[0]->x->valeurs.Redim(5));
    for (const Cas& c : cas)
        EXPECT_EQ(TClass_MoteurCacul::NbPointEnFonctionFormule(c.formule), c.apres) << c.formule;
    EXPECT_THROW(TClass_MoteurCacul::NbPointEnFonctionFormule("2*inconnue"), EOleSysError);
    EXPECT_THROW(TClass_MoteurCacul::NbPointEnFonctionFormule("U*-V"), EOleSysError);
}

TEST_F(FormuleMoteur, ModeTableurCopieLAbscisse) {
    TClass_MoteurCacul m;
    m.FModeTableur = true;
    ComPtr<TColonne> x = TExceptionCOM::Create<TColonne>();
    x->nom = "X";
    m.SetDestinationX(x.Get());
    m.SetDestination(destination.Get());
    m.SetFormule("V*2+numpoint");
    m.calcul(true, 0, 0);
    EXPECT_EQ(x->nom, "t");
    EXPECT_EQ(x->unite, "s");
    ASSERT_EQ(x->valeurs.Size(), 8u);
    EXPECT_EQ(x->valeurs[7], 7);
    EXPECT_EQ(Valeurs()[7], 167);
}

// Columns long enough to be computed by blocks copy the abscissas of the column read on every row
// it has, and leave the rows past its end alone.
TEST_F(FormuleMoteur, ModeTableurCopieLAbscisseParBlocs) {
    doc_test::TCourbe& l = doc->Ajoute("L", std::vector<double>(40, 1.0));
    for (size_t i = 0; i < 40; ++i)
        l.x->valeurs[i] = 0.5 * static_cast<double>(i);
    for (const char* formule : {"L*2", "L[i-1]+1", "L[i+3]"}) {
        SCOPED_TRACE(formule);
        TClass_MoteurCacul m;
        m.FModeTableur = true;
        ComPtr<TColonne> x = TExceptionCOM::Create<TColonne>();
        ASSERT_TRUE(x->valeurs.Redim(50));
        for (size_t i = 0; i < 50; ++i)
            x->valeurs[i] = -1;
        m.SetDestinationX(x.Get());
        m.SetDestination(destination.Get());
        m.SetFormule(formule);
        m.calcul(false, 0, 49);
        for (size_t i = 0; i < 50; ++i)
            EXPECT_EQ(x->valeurs[i], i < 40 ? 0.5 * static_cast<double>(i) : -1.0) << i;
    }
}

TEST_F(FormuleMoteur, ServiceDeFormule) {
    ComPtr<IMoteurCalcul> m;
    OleCheck(racine->CoMoteurCalcul(m.Put()));
    OleCheck(m->Set_Formule("U*2"));
    OleCheck(m->Set_IndexDebut(5));
    OleCheck(m->Set_IndexFin(9));
    destination->valeurs.Redim(3);
    OleCheck(m->Calculer(destination.Get()));
    ASSERT_EQ(Valeurs().size(), 10u);
    EXPECT_TRUE(std::isnan(Valeurs()[4]));
    EXPECT_EQ(Valeurs()[5], 12);
    EXPECT_EQ(Valeurs()[9], 20);
    destination->valeurs[3] = -1;
    OleCheck(m->CalculerUnPoint(3, destination.Get()));
    EXPECT_EQ(Valeurs()[3], 8);
    EXPECT_TRUE(std::isnan(Valeurs()[2]));

    std::string texte;
    OleCheck(m->Get_Formule(&texte));
    EXPECT_EQ(texte, "U*2");
    OleCheck(m->FournirVariable(&texte));
    EXPECT_EQ(texte, "Y" + GUIDToString(doc->courbes->liste[0]->idf) + "R0\r");

    int32_t n = 0;
    OleCheck(m->NbPointEnFonctionFormule("U*V", &n));
    EXPECT_EQ(n, 8);
    OleCheck(m->NbPointEnFonctionFormule("3*pi", &n));
    EXPECT_EQ(n, -1);
    OleCheck(m->Set_NbPointDefaut(20));
    OleCheck(m->ExecuteCourbe1D(destination.Get(), "V+numpoint"));
    ASSERT_EQ(Valeurs().size(), 8u);
    EXPECT_EQ(Valeurs()[7], 87);

    // The angle mode is one for every engine and function of X.
    ComPtr<IMoteurCalcul> autre;
    OleCheck(racine->CoMoteurCalcul(autre.Put()));
    OleCheck(autre->Set_ModeRadian(0));
    int16_t radian = -1;
    OleCheck(m->Get_ModeRadian(&radian));
    EXPECT_EQ(radian, 0);
    OleCheck(m->ExecuteCourbe1DSurPlage(destination.Get(), "sin(90)+U*0", 0, 1));
    EXPECT_NEAR(Valeurs()[1], 1, 1e-15);
    OleCheck(autre->Set_ModeRadian(-1));

    // Errors reach the caller with their text.
    EXPECT_LT(m->Set_Formule("2X"), 0);
    TErrorInfo info;
    ASSERT_TRUE(PiroxGetErrorInfo(&info));
    EXPECT_EQ(info.Description, "Erreur dans la formule : nombre incorrect « 2X », position 1");
    EXPECT_LT(m->CalculAvecAffectation("a", "2", &texte), 0);
}

// A clock of the test's own that moves 10 ms on at each reading: the waits are measured in readings.
unsigned long long gHorlogeEssai = 0;
unsigned long long HorlogeEssai() {
    return gHorlogeEssai += 10000;
}

TEST_F(FormuleMoteur, EchapArreteUneAttente) {
    // TEMPO waits and polls the Escape key: a stop ends the whole evaluation, it is no NaN point.
    PiroxSetEscapeHook([] { return true; });
    PiroxSetHorlogeHook(&HorlogeEssai);
    ComPtr<IMoteurCalcul> m;
    OleCheck(racine->CoMoteurCalcul(m.Put()));
    OleCheck(m->Set_Formule("U+tempo(5000)"));
    OleCheck(m->Set_IndexFin(9));
    const unsigned long long debut = PiroxMicroSecondes();
    const HRESULT hr = m->Calculer(destination.Get());
    const unsigned long long duree = PiroxMicroSecondes() - debut;
    PiroxSetHorlogeHook(nullptr);
    PiroxSetEscapeHook(nullptr);
    EXPECT_EQ(hr, CODE_ARRET);
    // Ten waits of 5 s without the stop.
    EXPECT_LT(duree, 4'000'000u);
    EXPECT_FALSE(destination->valeurs.Locked());
}

TEST_F(FormuleMoteur, NouveauDocumentPourLesFormulesSuivantes) {
    ComPtr<TDocument> autre = TExceptionCOM::Create<TDocument>();
    autre->Ajoute("W", {1, 2});
    OleCheck(racine->Init(autre.Get()));
    TClass_MoteurCacul m;
    EXPECT_NO_THROW(m.SetFormule("W*2"));
    EXPECT_EQ(m.FournirNbpoint(), 2);
    EXPECT_THROW(m.SetFormule("U*2"), EOleSysError);
    OleCheck(racine->Init(doc.Get()));
}

TEST_F(FormuleMoteur, CourbeNommeeX) {
    // "X" names the abscissa of the curve whose abscissa bears that name.
    doc->Ajoute("P", {5, 6, 7}, "x");
    TClass_MoteurCacul m;
    Calcule(m, "x*2");
    EXPECT_EQ(Valeurs(), (std::vector<double>{0, 2, 4}));
}

} // namespace
