// Every window of the derivative to peak-detector family, made by the window registry and computing
// on known curves with the real processing library: its tag, number, title, result name, unit and
// axis, then what each window adds (sliders, measure types, constants, checks).
#include "app/graph/feuillegraphique.h"
#include "app/main/gestionfiche.h"
#include "app/processing/fichecalculdroite.h"
#include "app/processing/fichedebittocyclerespiratoire.h"
#include "app/processing/fichedebittovolume.h"
#include "app/processing/fichederivee.h"
#include "app/processing/fichedetecteurcrete.h"
#include "app/processing/fichefiltrage.h"
#include "app/processing/fichefrequencecaridiaque.h"
#include "app/processing/ficheintensiterespiratoire.h"
#include "app/processing/ficheinterpolation.h"
#include "app/processing/fichelissage.h"
#include "app/processing/ficheo2consomme.h"
#include "app/processing/fichestatistique.h"
#include "app/processing/fichestraitement.h"
#include "app/processing/fichevo2cumul.h"
#include "app/processing/fichevo2max.h"
#include "core/base/texte/fctguid.h"
#include "shared/constantes.h"
#include "tests/app/traitement_environnement.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <cmath>
#include <set>
#include <numbers>

namespace {

using std::numbers::pi;
// Units are compared as GUID texts. This one is the default of Source, which lets a test see
// whether a result took over its source's unit or not.
const std::string kVolt = "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}";
const std::string kO2Pourcent = "{7E59E629-5C51-4BD8-9CDA-B185FF7E902F}";
const std::string kNul = "{00000000-0000-0000-0000-000000000000}";

// One window of the family as the registry makes it, and where its result goes.
struct TCasFenetre {
    // The number is both the index in the registry's table and the one given to FicheParIndex, so
    // a row has to keep the two in step.
    int Numero;
    const char* Classe;
    const char* Tag;
    const char* Titre;
    const char* Menu;
    const char* Nom;
    // Filled by position from the rows below: inserting or reordering a flag here shifts the
    // meaning of the values in the whole table without a compile error.
    bool SurAxeDroit, CopierUnite, Trier, XSpecifique, NomFixe, NePasCreer, Source2;
};

// The last seven values follow the order of the flags above. For the derivative, true, false, true
// means right axis, source's unit not copied, points sorted, and the rest off. Spaces inside the
// names count: " Droite de " begins with one and "O2 cumulé de" has none at its end.
const TCasFenetre kFenetres[] = {
    {6, "TFicheDerivee", "BLOC-DERIVEE", "Calcul d'une dérivée", "Dérivée", "Dérivée de ", true, false, true,
     false, false, false, false},
    {30, "TFicheDeriveeSeconde", "BLOC-DERIVEESECONDE", "Calcul d'une dérivée seconde", "Dérivée seconde",
     "Dérivée Seconde de ", true, false, true, false, false, false, false},
    {8, "TFicheIntegrale", "BLOC-INTEGRALE", "Calcul d'une intégrale", "Intégrale", "Intégrale de ", true,
     false, true, false, false, false, false},
    {16, "TFicheLissage", "BLOC-LISSAGE", "Lissage d'une courbe", "Lissage", "Lissage de ", false, true,
     false, false, false, false, false},
    {40, "TFicheInterpolation", "BLOC-Interpolation", "Interpolation d'une courbe", "Interpolation",
     "Interpolation de ", false, true, false, false, false, false, false},
    {7, "TFicheCalculDroite", "BLOC-CALCULDROITE", "Calcul d'une droite", "Calcul d'une Droite",
     " Droite de ", false, true, false, false, false, false, false},
    {10, "TFicheStatistique", "BLOC-STATISTIQUE", "Statistique", "Statistiques", "Statistique de ", false,
     true, false, true, false, false, false},
    {11, "TFicheFrequenceCaridiaque", "BLOC-FREQUENCE CARDIAQUE", "Calcul de la fréquence cardiaque",
     "Fréquence cardiaque", "Fréquence cardiaque de ", false, true, false, false, false, false, false},
    {13, "TFicheDebitToCycleRespiratoire", "BLOC-DEBIT CYCLE RESPIRATOIRE",
     "Calcul de la fréquence respiratoire", "Fréquence respiratoire", "Fréquence respiratoire de ", false,
     true, false, true, false, false, false},
    {12, "TFicheDebitToVolume", "BLOC-DEBIT VOLUME", "Calcul du volume", "Débit -> Volume", "Volume", false,
     false, false, false, true, false, false},
    {17, "TFicheVolumeAirCumul", "BLOC-VolumeAirCumul", "Calcul du volume d'air cumulé",
     "Volume d'air cumulé", "VAir cumulé de ", false, true, false, true, false, false, false},
    {18, "TFicheO2Cumul", "BLOC-O2Cumul", "Calcul du cumul d'O2", "O2 cumulé", "O2 cumulé de", false, true,
     false, false, false, false, true},
    {19, "TFicheVO2Cumul", "BLOC-VO2Cumul", "Calcul du VO2 cumulé", "VO2 cumulé", "VO2 cumulé de ", false,
     true, false, true, false, false, true},
    {25, "TFicheO2Consomme", "BLOC-O2Consomme", "Calcul de la consommation moyenne d'O2 ",
     "Consommation moyenne d'O2", "Consommation moyenne O2", false, true, false, false, false, true, true},
    {20, "TFicheVO2Max", "BLOC-VO2Max", "Calcul du VO2Max", "VO2 Max", "VO2Max de ", false, true, false,
     false, false, true, false},
    {27, "TFicheIntensiteRespiratoire", "BLOC-IntensiteRespiratoire", "Calcul de l'Intensité respiratoire",
     "Intensité respiratoire", "Intensité respiratoire", false, true, false, true, true, false, true},
    {26, "TFicheFiltrage", "BLOC-Filtrage", "Filtrage d'une courbe", "Filtrage", "Filtrage de ", false, true,
     false, false, false, false, false},
    {21, "TFicheDetecteurCrete", "BLOC-DETECTEUR DE CRETE", "Detecteur de crête", "Détecteur de crête",
     "Crête de ", false, true, false, false, false, false, false},
};

// Windows come from the program's registry here, not from the Fiche helper of the base, so they
// are shared and kept between calls inside one test. One frame receives the sources, and the
// callback's list tells what a calculation announced.
class FenetresTraitement : public EnvironnementTraitement {
protected:
    // The window classes are registered before a test asks for one by number, and the frame is
    // created last, once the graph environment exists.
    void SetUp() override {
        EnvironnementTraitement::SetUp();
        EnregistreFichesTraitement();
        frame = Frame();
    }
    // The registry's windows are released before the base removes the processing objects and the
    // frames they work with.
    void TearDown() override {
        LibereGestionFiche();
        EnvironnementTraitement::TearDown();
    }
    // The registry keeps ownership, and asking twice for a number gives the same window with the
    // state left by earlier steps. A wrong type is only recorded as a failure and null is
    // returned, so a caller that could go on must test it.
    template <class F> F* Ouvre(int n) {
        auto* f = dynamic_cast<F*>(GestionFiche().FicheParIndex(n));
        EXPECT_NE(f, nullptr) << n;
        return f;
    }
    // Source shown on the graph's main ordinate.
    ComPtr<ICourbe2D> Source(const std::string& nom, const std::vector<double>& x,
                             const std::vector<double>& y, const std::string& unite = kVolt) {
        auto c = Courbe(nom, x, y, unite);
        Affiche(frame, c);
        return c;
    }
    // Looks up the destination at the time of the call. After a drop of another source or a
    // changed setting, the same window can lead to another curve, so a test that compares two
    // states keeps the first pointer.
    ComPtr<ICourbe2D> Resultat(TFicheTraitementBase* f) { return CourbeParIDF(f->Memoire().Destination()); }
    // The option bits of the last placement.
    int32_t BitsPlacement() {
        const auto p = Recus(48);
        return p.empty() ? -1 : p.back().P2;
    }
    // Each value is computed from its index instead of adding the step repeatedly, so rounding
    // errors do not pile up. Suite(401, 0, 0.01) runs from 0 to 4, both ends included.
    static std::vector<double> Suite(int n, double debut, double pas) {
        std::vector<double> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            v[static_cast<size_t>(i)] = debut + i * pas;
        return v;
    }
    // A train of narrow Gaussian peaks over a slow, weak wave, with a known rate. At 72 beats per
    // minute the period is 60 / 72 = 0.833 s and the first peak falls at 0.2 period, 0.167 s, so
    // the record does not begin on a peak. Ten seconds at 1000 points per second give 10001
    // points, the last instant included.
    ComPtr<ICourbe2D> Pouls(double bpm, double duree, double fe) {
        const int n = static_cast<int>(std::lround(duree * fe)) + 1;
        std::vector<double> x(static_cast<size_t>(n)), y(x.size());
        const double periode = 60 / bpm;
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] = static_cast<double>(i) / fe;
            // The remainder is shifted to run from minus half a period to plus half, which puts
            // zero, and therefore the top of the Gaussian, in the middle of a period and not at
            // its edge.
            const double phase = std::fmod(x[i] + 0.3 * periode, periode) - 0.5 * periode;
            y[i] =
                0.2 + 1.5 * std::exp(-0.5 * std::pow(phase / 0.02, 2)) + 0.02 * std::sin(2 * pi * 0.3 * x[i]);
        }
        return Source("Ecg", x, y);
    }
    // A volume going from 0 to 1 and back in 4 s, sampled over 20 s. The shift of 0.2 puts the
    // minima at 0.2, 4.2, 8.2, 12.2 and 16.2, so there are four whole breaths of amplitude 1
    // between them and an incomplete one at the end. The expected totals of the volume and O2
    // tests rest on these four.
    ComPtr<ICourbe2D> Volume() {
        std::vector<double> x(2001), y(2001);
        for (size_t i = 0; i <= 2000; ++i) {
            x[i] = static_cast<double>(i) * 0.01;
            y[i] = 0.5 * (1 - std::cos(2 * pi * (x[i] - 0.2) / 4));
        }
        return Source("Vol", x, y, "");
    }
    // A constant level over the same 20 s as Volume, so that the expected result per breath is the
    // same whatever the instant at which the level is read.
    ComPtr<ICourbe2D> O2(const std::string& unite) {
        return Source("O2", {0, 10, 20}, {16.9, 16.9, 16.9}, unite);
    }
    void AjouteConstante(const std::string& nom, double v) {
        ComPtr<IConstantes> c;
        OleCheck(edition->Constantes(c.Put()));
        OleCheck(c->AjouteConstante(nom, v));
    }
    // Tells whether the constant exists and fills v only in that case. When it is missing, v keeps
    // its earlier value, so the returned flag must be tested before v is relied on.
    bool Constante(const std::string& nom, double& v) {
        ComPtr<IConstantes> c;
        OleCheck(edition->Constantes(c.Put()));
        WordBool existe = WB_FALSE;
        OleCheck(c->Existe(nom, &existe));
        if (existe) OleCheck(c->Get_ValeurParNom(nom, &v));
        return existe != 0;
    }
    TFrameGraphique2D* frame = nullptr;
};

// Compares the registry's static table, then the window it makes, with the expected row. The trace
// names the class in a failure, since the checks are the same for all the rows.
TEST_F(FenetresTraitement, TableDesFenetres) {
    for (const TCasFenetre& c : kFenetres) {
        SCOPED_TRACE(c.Classe);
        EXPECT_STREQ(TGestionFiche::Table()[static_cast<size_t>(c.Numero)].NomClasse, c.Classe);
        EXPECT_STREQ(TGestionFiche::Table()[static_cast<size_t>(c.Numero)].NomBlocENR, c.Tag);
        EXPECT_TRUE(TGestionFiche::ClasseEnregistree(c.Numero));
        auto* f = Ouvre<TFicheTraitementBase>(c.Numero);
        ASSERT_NE(f, nullptr);
        // A second request must give the window already made, not a new one: the other tests and
        // the saved settings count on one window per number.
        EXPECT_EQ(GestionFiche().FicheParIndex(c.Numero), f);
        EXPECT_EQ(f->windowTitle().toStdString(), c.Titre);
        const TMemorisationTraitement& m = f->Memoire();
        EXPECT_EQ(m.NomDefautNouveau(), c.Nom);
        EXPECT_EQ(m.FSurAxeDroit, c.SurAxeDroit);
        EXPECT_EQ(m.CopierUnite, c.CopierUnite);
        EXPECT_EQ(m.fTrier, c.Trier);
        EXPECT_EQ(m.FXSpecifique, c.XSpecifique);
        EXPECT_EQ(m.FNomFixe, c.NomFixe);
        EXPECT_EQ(f->NePasCreerLaCourbe, c.NePasCreer);
        EXPECT_EQ(f->FSource2Active, c.Source2);
        EXPECT_TRUE(f->CacherALaFermeture);
        EXPECT_FALSE(std::string(c.Menu).empty());
    }
}

TEST_F(FenetresTraitement, DeriveeIntegraleEtDeriveeSeconde) {
    // y = x³ - 2x: y' = 3x² - 2, y'' = 6x; the primitive of y' from 0 is y.
    const std::vector<double> x = Suite(401, 0, 0.01);
    std::vector<double> y(x.size()), yp(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        y[i] = x[i] * x[i] * x[i] - 2 * x[i];
        yp[i] = 3 * x[i] * x[i] - 2;
    }
    const auto s = Source("P", x, y);
    struct Cas {
        int numero;
        std::function<double(double)> attendu;
        double tolerance;
    };
    // Both windows receive the same source and differ only in the expected function. The second
    // derivative has a wider tolerance, 0.05 against 0.001, as differentiating twice amplifies the
    // error of sampled data.
    for (const Cas& c : {Cas{6, [](double t) { return 3 * t * t - 2; }, 1e-3},
                         Cas{30, [](double t) { return 6 * t; }, 0.05}}) {
        SCOPED_TRACE(c.numero);
        auto* f = Ouvre<TFicheTraitementBase>(c.numero);
        f->PanelSourceDragDrop(Info(s));
        // Cleared after the drop and just before the calculation, so that the placement read below
        // comes from this calculation.
        callback->Recus.clear();
        f->EffectuerCalcul();
        const auto r = Resultat(f);
        ASSERT_TRUE(r);
        const auto rx = Valeurs(r, true), ry = Valeurs(r, false);
        ASSERT_GE(rx.size(), 300u);
        // Ten points are left out at both ends, where a derivative lacks neighbours on one side,
        // and one in seven is checked in between. The abscissas are read from the result itself,
        // which may have fewer points than the source.
        for (size_t i = 10; i + 10 < rx.size(); i += 7)
            EXPECT_NEAR(ry[i], c.attendu(rx[i]), c.tolerance) << rx[i];
        EXPECT_EQ(Unite(r), kNul);
        // Windows whose result goes to the right axis place it with 3; the smoothing test below,
        // whose window has that flag off, expects 1.
        EXPECT_EQ(BitsPlacement(), 3);
    }
    // The integral of y' gives y back (its value at 0 is 0).
    const auto sp = Source("Pp", x, yp);
    auto* i = Ouvre<TFicheTraitementBase>(8);
    i->PanelSourceDragDrop(Info(sp));
    callback->Recus.clear();
    i->EffectuerCalcul();
    const auto r = Resultat(i);
    const auto rx = Valeurs(r, true), ry = Valeurs(r, false);
    // Unlike the derivatives, the integral must return as many points as its source, and it is
    // compared from the first one, since the primitive starts at 0 just as y does.
    ASSERT_EQ(rx.size(), x.size());
    for (size_t k = 0; k < rx.size(); k += 13)
        EXPECT_NEAR(ry[k], rx[k] * rx[k] * rx[k] - 2 * rx[k], 1e-3);
    EXPECT_EQ(Unite(r), kNul);
    EXPECT_EQ(BitsPlacement(), 3);
}

TEST_F(FenetresTraitement, DeriveeDUneSourceNonTriee) {
    // y = x² given out of order: the derivative is 2x along increasing abscissas.
    const std::vector<double> x = {3, 0.5, 2, 0, 4, 1, 3.5, 1.5, 2.5};
    std::vector<double> y;
    for (double v : x)
        y.push_back(v * v);
    const auto s = Source("Q", x, y);
    auto* f = Ouvre<TFicheDerivee>(6);
    f->PanelSourceDragDrop(Info(s));
    f->EffectuerCalcul();
    const auto rx = Valeurs(Resultat(f), true), ry = Valeurs(Resultat(f), false);
    // All nine points are kept, put in increasing order. Sorted, they are 0.5 apart, and a
    // symmetric difference of x² is exact on such a grid: at x = 1, (2.25 - 0.25) / 1 = 2. That
    // allows a tolerance of 1e-9, but only inside, as the two end points have a single neighbour.
    ASSERT_EQ(rx.size(), x.size());
    for (size_t k = 1; k < rx.size(); ++k)
        EXPECT_LT(rx[k - 1], rx[k]);
    for (size_t k = 1; k + 1 < rx.size(); ++k)
        EXPECT_NEAR(ry[k], 2 * rx[k], 1e-9) << rx[k];
}

// A later calculation of the derivative changes the result's values only: the program hears one
// kind of change, values (4), which it gathers into one redraw of the graph; nothing is placed,
// renamed, restyled or calibrated again.
TEST_F(FenetresTraitement, DeriveeRecalculeeUnSeulTrace) {
    const std::vector<double> x = Suite(2000, 0, 1e-3);
    std::vector<double> y(x.size());
    for (size_t k = 0; k < x.size(); ++k)
        y[k] = std::sin(x[k]) + 0.1 * std::sin(700 * x[k]);
    const auto s = Source("S", x, y);
    auto* d = Ouvre<TFicheDerivee>(6);
    d->PanelSourceDragDrop(Info(s));
    // The first calculation creates and places the result, so its notifications are not judged.
    // Only the two repeated ones in the loop are, with the list cleared before each.
    d->EffectuerCalcul();
    for (int fois = 0; fois < 2; ++fois) {
        callback->Recus.clear();
        d->EffectuerCalcul();
        // A set drops repetitions: it shows which kinds of notification came, not how often. The
        // text next to it keeps the full list for the failure message.
        std::set<int32_t> types;
        std::string recus;
        for (const TAvertissement& a : callback->Recus) {
            types.insert(a.Type);
            recus += std::to_string(a.Type) + " " + a.P3 + "\n";
        }
        EXPECT_EQ(types, std::set<int32_t>{4}) << recus;
    }
}

TEST_F(FenetresTraitement, LissageEtInterpolation) {
    std::vector<double> x = Suite(200, 0, 0.05), y(x.size());
    // The alternating ±0.1 makes the source jump by about 0.2 from one point to the next, far more
    // than the sine does over 0.05. Smoothing must remove most of this, which the halved total
    // variation below measures.
    for (size_t k = 0; k < x.size(); ++k)
        y[k] = std::sin(x[k]) + ((k % 2) ? 0.1 : -0.1);
    const auto s = Source("S", x, y);

    auto* l = Ouvre<TFicheLissage>(16);
    l->PanelSourceDragDrop(Info(s));
    EXPECT_EQ(l->TrackBarModulo->value(), 3);
    // Set before the first calculation: the source has no result yet, and the strength of 10 is
    // used when EffectuerCalcul runs.
    l->TrackBarModulo->setValue(10);
    callback->Recus.clear();
    l->EffectuerCalcul();
    const auto r = Resultat(l);
    EXPECT_EQ(Unite(r), kVolt);
    EXPECT_EQ(BitsPlacement(), 1);
    // Smoother than the source: less variation from point to point.
    const auto ry = Valeurs(r, false);
    ASSERT_EQ(ry.size(), y.size());
    double variationSource = 0, variationLisse = 0;
    for (size_t k = 1; k < y.size(); ++k) {
        variationSource += std::fabs(y[k] - y[k - 1]);
        variationLisse += std::fabs(ry[k] - ry[k - 1]);
    }
    EXPECT_LT(variationLisse, variationSource / 2) << variationLisse;

    // Interpolation: no smoothing at 2, smoothing before and after from 3.
    auto* ip = Ouvre<TFicheInterpolation>(40);
    ip->PanelSourceDragDrop(Info(s));
    EXPECT_EQ(ip->TrackBarModulo->value(), 2);
    ip->EffectuerCalcul();
    const auto ri = Resultat(ip);
    EXPECT_EQ(Unite(ri), kVolt);
    const auto brut = Valeurs(ri, false);
    ASSERT_GT(brut.size(), 10u);
    // Counts the values notifications received so far instead of clearing them; moving the slider
    // on an already processed source must add exactly one.
    const int32_t avant = static_cast<int32_t>(Recus(4).size());
    ip->TrackBarModulo->setValue(8);
    EXPECT_EQ(static_cast<int32_t>(Recus(4).size()), avant + 1);
    // Read again through the same curve pointer, which shows that the recalculation rewrote the
    // existing result. The number of points must not change with the strength, otherwise the
    // comparison point by point would have no meaning.
    const auto lisse = Valeurs(ri, false);
    ASSERT_EQ(lisse.size(), brut.size());
    double ecart = 0;
    for (size_t k = 0; k < brut.size(); ++k)
        ecart = std::max(ecart, std::fabs(lisse[k] - brut[k]));
    EXPECT_GT(ecart, 0.01);
}

TEST_F(FenetresTraitement, ReglagesParSource) {
    const auto u = Source("U", Suite(50, 0, 1), Suite(50, 0, 1));
    const auto v = Source("V", Suite(50, 0, 1), Suite(50, 5, 1));
    auto* l = Ouvre<TFicheLissage>(16);
    l->PanelSourceDragDrop(Info(u));
    l->EffectuerCalcul();
    // Moving the slider of a processed source recalculates it.
    size_t n4 = Recus(4).size();
    l->TrackBarModulo->setValue(9);
    EXPECT_EQ(Recus(4).size(), n4 + 1);
    l->PanelSourceDragDrop(Info(v));
    // V has never been processed, so the slider returns to its default of 3 and does not keep the
    // 9 chosen for U.
    EXPECT_EQ(l->TrackBarModulo->value(), 3);
    l->EffectuerCalcul();
    // Back to U: its strength comes back and its result is recalculated once.
    n4 = Recus(4).size();
    // Taken before the return to U. Restoring the strength also moves the slider, yet this must
    // lead to one recalculation only and to no new curve.
    const int32_t courbes = NbCourbes();
    l->PanelSourceDragDrop(Info(u));
    EXPECT_EQ(l->TrackBarModulo->value(), 9);
    EXPECT_EQ(Recus(4).size(), n4 + 1);
    EXPECT_EQ(NbCourbes(), courbes);

    // A changed supplement gets its own result; the parameters follow the latest.
    const auto ecg = Pouls(72, 10, 1000);
    auto* fc = Ouvre<TFicheFrequenceCaridiaque>(11);
    fc->PanelSourceDragDrop(Info(ecg));
    fc->EffectuerCalcul();
    const TGUID instantanee = fc->Memoire().Destination();
    ASSERT_FALSE(instantanee.IsNull());
    // Switches to the mean measure, which produces no curve. The source is the same but its record
    // differs, so a second entry is added next to the instantaneous one.
    fc->bsSkinRadioGroupTypeMesure->button(1)->click();
    const int32_t avant = NbCourbes();
    fc->EffectuerCalcul();
    EXPECT_EQ(NbCourbes(), avant);
    EXPECT_EQ(fc->Memoire().ListeSourceYX().size(), 2u);
    EXPECT_EQ(fc->Memoire().GetData(), "1");
    // Dropping the same curve again finds two entries; the latest one, the mean, decides the
    // settings shown.
    fc->PanelSourceDragDrop(Info(ecg));
    EXPECT_TRUE(fc->ModeMoyenne());
}

TEST_F(FenetresTraitement, DroiteMoyenneeEtConstantes) {
    // Non-collinear points: the averaged chord slope is not the least-squares slope (33/30).
    const auto s = Source("M", {1, 2, 3, 4}, {1, 3, 2, 5});
    auto* d = Ouvre<TFicheCalculDroite>(7);
    d->PanelSourceDragDrop(Info(s));
    // With the answer 6 the question asked after the calculation leads to the creation of the
    // constant, which is then looked up as a_1.
    callback->Reponse = 6;
    d->EffectuerCalcul();
    EXPECT_GT(std::fabs(d->Pente - 1.1), 1e-3);
    const auto r = Resultat(d);
    const auto rx = Valeurs(r, true), ry = Valeurs(r, false);
    ASSERT_EQ(ry.size(), 4u);
    // The line goes through the origin: no intercept is added, and the ordinate is exactly the
    // slope times the abscissa.
    for (size_t k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(ry[k], d->Pente * rx[k]);
    ASSERT_EQ(callback->Questions.size(), 1u);
    EXPECT_NE(callback->Questions[0].find("La droite a pour équation y = a*x :"), std::string::npos);
    double a = 0;
    ASSERT_TRUE(Constante("a_1", a));
    EXPECT_NEAR(a, d->Pente, 1e-12);
    // The second calculation must not overwrite a_1: it takes the next free number, a_2.
    d->EffectuerCalcul();
    EXPECT_TRUE(Constante("a_2", a));

    // Collinear points through the origin: their slope.
    const auto deux = Source("Deux", {0, 1, 2, 3}, {0, 2, 4, 6});
    // The first point has a zero abscissa and a zero ordinate, so a slope computed as y / x at
    // that point would be undefined; the expected slope is still exactly 2.
    d->PanelSourceDragDrop(Info(deux));
    d->EffectuerCalcul();
    EXPECT_DOUBLE_EQ(d->Pente, 2);
}

TEST_F(FenetresTraitement, StatistiquesParBlocs) {
    const auto s = Source("D", Suite(10, 0, 1), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    auto* st = Ouvre<TFicheStatistique>(10);
    EXPECT_EQ(st->TrackBarNbPoint->value(), 100);
    st->PanelSourceDragDrop(Info(s));
    // A source never processed: the record's defaults.
    EXPECT_EQ(st->TrackBarNbPoint->value(), 500);
    EXPECT_EQ(st->bsSkinRadioGroupTypeStatistique->checkedId(), 2);
    // The slider does not hold a number of points but a position that is turned into a block size
    // for the current source: at least 2 points at 0, and all ten of them at 1000.
    st->TrackBarNbPoint->setValue(0);
    EXPECT_EQ(st->NbPoint(), 2);
    st->TrackBarNbPoint->setValue(1000);
    EXPECT_EQ(st->NbPoint(), 10);
    st->TrackBarNbPoint->setValue(500);
    // n·L(0.5) = 3.66: 4.
    EXPECT_EQ(st->NbPoint(), 4);
    st->EffectuerCalcul();
    const auto r = Resultat(st);
    int32_t style = 0;
    OleCheck(Variable(r, false)->Get_Style(&style));
    EXPECT_EQ(style, 6);
    // Blocks of 4 over the values 1 to 10: 1 to 4 average 2.5, 5 to 8 average 6.5, and the
    // incomplete block 9, 10 is kept with 9.5. The abscissa of a block is that of its last point:
    // 3, 7, then 9.
    EXPECT_EQ(Valeurs(r, false), (std::vector<double>{2.5, 6.5, 9.5}));
    EXPECT_EQ(Valeurs(r, true), (std::vector<double>{3, 7, 9}));
    // The type alone does not recalculate; the slider does.
    size_t n4 = Recus(4).size();
    st->bsSkinRadioGroupTypeStatistique->button(1)->click();
    EXPECT_EQ(Recus(4).size(), n4);
    st->TrackBarNbPoint->setValue(1000);
    EXPECT_EQ(Recus(4).size(), n4 + 1);
    // With the slider at 1000 there is one block of ten points, and the type chosen just before
    // now takes effect: its maximum, 10.
    EXPECT_EQ(Valeurs(r, false), (std::vector<double>{10}));
    // Later calculations keep the style the user chose.
    OleCheck(Variable(r, false)->Set_Style(0));
    st->EffectuerCalcul();
    OleCheck(Variable(r, false)->Get_Style(&style));
    EXPECT_EQ(style, 0);
    // Rounding of N: halves to even (n·L = 2.5 would give 2, then the minimum 2).
    EXPECT_EQ(ArrondiPair(2.5), 2);
    EXPECT_EQ(ArrondiPair(3.5), 4);
}

TEST_F(FenetresTraitement, FrequencesCardiaqueEtRespiratoire) {
    const auto ecg = Pouls(72, 10, 1000);
    auto* fc = Ouvre<TFicheFrequenceCaridiaque>(11);
    EXPECT_EQ(fc->LabelSource->text().toStdString(), "Ecg :");
    fc->PanelSourceDragDrop(Info(ecg));
    EXPECT_EQ(fc->NbPoint(), 3);
    // The lowest averaging, so the values checked are close to the rate between neighbouring
    // beats. All of them must be within 0.5 of the 72 used to build the signal.
    fc->TrackBarNbPoint->setValue(1);
    fc->EffectuerCalcul();
    const auto r = Resultat(fc);
    ASSERT_TRUE(r);
    const auto ry = Valeurs(r, false);
    ASSERT_FALSE(ry.empty());
    for (double v : ry)
        EXPECT_NEAR(v, 72, 0.5);
    // The first calculation: the result's axis (secondary, opposite to the source) from 0 to max + 20.
    double m = 0;
    OleCheck(Variable(r, false)->Get_DataMax(&m));
    EXPECT_DOUBLE_EQ(frame->FeuilleGraphique->MinOrdonneeSecondaire(), 0);
    EXPECT_DOUBLE_EQ(frame->FeuilleGraphique->MaxOrdonneeSecondaire(), m + 20);

    // Mean mode: no curve, the mean offered as Fc_1, then Fc_2.
    callback->Reponse = 6;
    fc->bsSkinRadioGroupTypeMesure->button(1)->click();
    // The mean gives a number and no curve, so the place that shows the destination is hidden in
    // this mode.
    EXPECT_TRUE(fc->bsSkinPanelDestination->isHidden());
    const int32_t n = NbCourbes();
    // Run twice to show that a repeated mean creates a new constant and still adds no curve.
    fc->EffectuerCalcul();
    fc->EffectuerCalcul();
    EXPECT_EQ(NbCourbes(), n);
    double v = 0;
    ASSERT_TRUE(Constante("Fc_1", v));
    EXPECT_NEAR(v, 72, 0.1);
    EXPECT_TRUE(Constante("Fc_2", v));
    ASSERT_FALSE(callback->Questions.empty());
    EXPECT_NE(callback->Questions.back().find("Fréquence cardiaque moyenne (en bpm)"), std::string::npos);

    // A flow of 0.25 Hz for 60 s, that is 0.25 × 60 = 15 breaths a minute. The phase of 1 keeps
    // the record from beginning at a zero of the sine.
    std::vector<double> x = Suite(3001, 0, 0.02), y(x.size());
    for (size_t k = 0; k < x.size(); ++k)
        y[k] = 0.8 * std::sin(2 * pi * 0.25 * x[k] + 1);
    const auto debit = Source("Debit", x, y);
    auto* fr = Ouvre<TFicheDebitToCycleRespiratoire>(13);
    fr->PanelSourceDragDrop(Info(debit));
    fr->TrackBarNbPoint->setValue(1);
    fr->EffectuerCalcul();
    for (double f : Valeurs(Resultat(fr), false))
        EXPECT_NEAR(f, 15, 0.2);
}

TEST_F(FenetresTraitement, VolumesEtO2) {
    const auto vol = Volume();
    auto* vc = Ouvre<TFicheTraitementBase>(17);
    vc->PanelSourceDragDrop(Info(vol));
    vc->EffectuerCalcul();
    int32_t style = 0;
    OleCheck(Variable(Resultat(vc), false)->Get_Style(&style));
    EXPECT_EQ(style, 6);
    // The four whole breaths of amplitude 1 add up to 4; the incomplete one at the end is not
    // counted.
    EXPECT_NEAR(Valeurs(Resultat(vc), false).back(), 4, 1e-9);

    auto* dv = Ouvre<TFicheDebitToVolume>(12);
    dv->PanelSourceDragDrop(Info(vol));
    // This window has a fixed result name, so the destination shows "Volume" alone, without the
    // name of the source.
    EXPECT_EQ(dv->PanelDestination->text().toStdString(), "Volume");
    dv->EffectuerCalcul();
    EXPECT_EQ(Unite(Resultat(dv)), "{CD467925-0F2C-4E8E-8DA1-41236D6D1DCA}");
    // Only the first six characters are compared, as the full name can carry an index.
    EXPECT_EQ(Nom(Resultat(dv)).substr(0, 6), "Volume");

    const auto o2 = O2(kO2Pourcent);
    auto* oc = Ouvre<TFicheTraitementBase>(18);
    oc->PanelSourceDragDrop(Info(o2));
    oc->PanelSource2DragDrop(Info(vol));
    oc->EffectuerCalcul();
    const auto cumul = Valeurs(Resultat(oc), false);
    // One value per whole breath, growing by 4 each time: 4, 8, 12, 16.
    ASSERT_EQ(cumul.size(), 4u);
    for (size_t k = 0; k < cumul.size(); ++k)
        EXPECT_NEAR(cumul[k], 4.0 * static_cast<double>(k + 1), 1e-9);

    auto* vo2 = Ouvre<TFicheVO2Cumul>(19);
    vo2->PanelSourceDragDrop(Info(o2));
    vo2->PanelSource2DragDrop(Info(vol));
    vo2->EffectuerCalcul();
    // Four breaths of volume 1 at 4 % each: 4 × 0.04 = 0.16.
    EXPECT_NEAR(Valeurs(Resultat(vo2), false).back(), 0.16, 1e-9);
    // An O2 curve in another unit: a warning before anything is recorded or created.
    const auto autre = Source("O2b", {0, 10, 20}, {16.9, 16.9, 16.9}, kVolt);
    // Dropping the new first source is followed by dropping the volume again, so that the refusal
    // can only come from the unit and not from a missing second source.
    vo2->PanelSourceDragDrop(Info(autre));
    vo2->PanelSource2DragDrop(Info(vol));
    const int32_t n = NbCourbes();
    const size_t entrees = vo2->Memoire().ListeSourceYX().size();
    // Written as a try block and not as EXPECT_THROW because the text of the message is checked
    // too. The counts taken before it must be unchanged afterwards: the unit is tested before the
    // entry and the curve are made.
    try {
        vo2->EffectuerCalcul();
        ADD_FAILURE() << "pas d'avertissement";
    } catch (const std::exception& e) {
        EXPECT_NE(
            std::string(e.what()).find("Le calcul du VO2 cumulé n'est possible que sur une courbe d'O2 en %"),
            std::string::npos);
    }
    EXPECT_EQ(NbCourbes(), n);
    EXPECT_EQ(vo2->Memoire().ListeSourceYX().size(), entrees);

    // Mean consumption: 0.6 offered as QO2_1, no curve.
    auto* conso = Ouvre<TFicheO2Consomme>(25);
    conso->PanelSourceDragDrop(Info(o2));
    conso->PanelSource2DragDrop(Info(vol));
    callback->Reponse = 6;
    const int32_t avant = NbCourbes();
    conso->EffectuerCalcul();
    EXPECT_EQ(NbCourbes(), avant);
    // Agrees with the previous total: 0.16 over the 16 s between the first and last minima is 0.01
    // per second, or 0.6 per minute.
    EXPECT_DOUBLE_EQ(conso->Consommation, 0.6);
    double q = 0;
    EXPECT_TRUE(Constante("QO2_1", q));
    EXPECT_NE(callback->Questions.back().find("La consommation moyenne d'O2 (QO2) en L/min est de "),
              std::string::npos);

    // Respiratory intensity: a mass read with either separator, the result placed nowhere.
    auto* ir = Ouvre<TFicheIntensiteRespiratoire>(27);
    // Both separators must give the same mass, whatever the locale, since users type either.
    ir->bsSkinEditMasse->setText("70,5");
    const double virgule = ir->Masse();
    ir->bsSkinEditMasse->setText("70.5");
    EXPECT_DOUBLE_EQ(ir->Masse(), virgule);
    EXPECT_DOUBLE_EQ(virgule, 70.5);
    ir->PanelSourceDragDrop(Info(o2));
    ir->PanelSource2DragDrop(Info(vol));
    ir->bsSkinEditMasse->setText("50");
    callback->Recus.clear();
    ir->EffectuerCalcul();
    EXPECT_TRUE(Recus(48).empty());
    // With a mass of 50, the consumption of 0.6 found above gives 0.6 × 60 / 50 = 0.72.
    for (double v : Valeurs(Resultat(ir), false))
        EXPECT_NEAR(v, 0.72, 1e-9);
    EXPECT_EQ(Nom(Resultat(ir)).rfind("Intensité respiratoire", 0), 0u);
}

TEST_F(FenetresTraitement, VO2MaxDepuisLesConstantes) {
    auto* vm = Ouvre<TFicheVO2Max>(20);
    // A single pair is not enough to draw a line: the window warns and leaves its source empty.
    AjouteConstante("FC_1", 100);
    AjouteConstante("QO2_1", 1);
    vm->bsSkinButton1Click();
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back().Type, TTypeDialogue::Avertissement);
    EXPECT_EQ(Messages.back().Texte, "Il n'y a pas assez de point");
    EXPECT_TRUE(vm->Memoire().Source().IsNull());

    // Letter case ignored; a gap ends the pairs.
    AjouteConstante("fc_2", 180);
    AjouteConstante("Qo2_2", 2.6);
    AjouteConstante("FC_3", 150);
    AjouteConstante("QO2_3", 2);
    AjouteConstante("FC_5", 10);
    AjouteConstante("QO2_5", 10);
    const int32_t n = NbCourbes();
    vm->bsSkinButton1Click();
    EXPECT_EQ(Messages.back().Texte, "La courbe a bien été créer.");
    EXPECT_EQ(NbCourbes(), n + 1);
    const auto q = vm->Memoire().SourceDirect();
    ASSERT_TRUE(q);
    // Pairs 1, 2 and 3 are taken and pair 5 is not, as number 4 is missing. They are sorted by
    // abscissa: the numbering gives 100, 180, 150, the curve 100, 150, 180.
    EXPECT_EQ(Valeurs(q, true), (std::vector<double>{100, 150, 180}));
    // Having a source is not enough: the button stays off until the edit field is filled.
    EXPECT_FALSE(vm->BoutonCalcul->isEnabled());
    vm->bsSkinEditMasse->setText("20");
    EXPECT_TRUE(vm->BoutonCalcul->isEnabled());
    callback->Reponse = 6;
    vm->EffectuerCalcul();
    // The three pairs lie on the line y = 0.02 x - 1: 100 gives 1, 150 gives 2 and 180 gives 2.6.
    // The expected 3 is its value at x = 200, beyond the last measured point.
    EXPECT_DOUBLE_EQ(vm->VO2Max, 3);
    double v = 0;
    EXPECT_TRUE(Constante("VO2Max_1", v));
}

TEST_F(FenetresTraitement, PlusDeDixMillePairesVO2Max) {
    ComPtr<IConstantes> c;
    OleCheck(edition->Constantes(c.Put()));
    // Numbers of five digits are reached, so the search for pairs must not stop at a fixed count
    // or width. The static function and the curve made from it have to agree on the number of
    // points.
    const int paires = 10050;
    for (int k = 1; k <= paires; ++k) {
        OleCheck(c->AjouteConstante("FC_" + std::to_string(k), 60 + k * 0.01));
        OleCheck(c->AjouteConstante("QO2_" + std::to_string(k), 1 + k * 0.001));
    }
    EXPECT_EQ(TFicheVO2Max::PairesConstantes().size(), static_cast<size_t>(paires));
    auto* vm = Ouvre<TFicheVO2Max>(20);
    vm->bsSkinButton1Click();
    EXPECT_EQ(NbDataCourbe(vm->Memoire().FournirSource()), paires);
}

TEST_F(FenetresTraitement, FiltrageEtCretes) {
    auto* fi = Ouvre<TFicheFiltrage>(26);
    EXPECT_EQ(fi->bsSkinComboBoxTypeDeFiltre->count(), 4);
    EXPECT_EQ(fi->bsSkinComboBoxTypeDeFenetre->count(), 3);
    EXPECT_EQ(fi->bsSkinComboBoxTypeDeFiltre->currentIndex(), -1);
    // Order limits by type: 3 for the band types, 6 for the others.
    fi->bsSkinSpinEditOrdre->setValue(5);
    fi->bsSkinComboBoxTypeDeFiltre->setCurrentIndex(2);
    EXPECT_EQ(fi->bsSkinSpinEditOrdre->maximum(), 3);
    EXPECT_EQ(fi->bsSkinSpinEditOrdre->value(), 3);
    fi->bsSkinComboBoxTypeDeFiltre->setCurrentIndex(1);
    EXPECT_EQ(fi->bsSkinSpinEditOrdre->maximum(), 6);
    EXPECT_EQ(fi->bsSkinSpinEditOrdre->value(), 3);

    std::vector<double> x = Suite(1001, 0, 0.01), y(x.size());
    for (size_t k = 0; k < x.size(); ++k)
        y[k] = 2 * std::sin(2 * pi * x[k]);
    const auto s = Source("Sinus", x, y);
    // No family chosen: refused before the design.
    fi->PanelSourceDragDrop(Info(s));
    fi->bsSkinEditFc->setText("5");
    fi->bsSkinEditLb->setText("1");
    EXPECT_THROW(fi->EffectuerCalcul(), std::exception);
    // From here the family is valid, so the next refusal can only come from the cut-off text
    // "abc". The text "5,0" is then accepted with its decimal comma, and the filtered curve has as
    // many points as the source.
    fi->bsSkinComboBoxTypeDeFenetre->setCurrentIndex(0);
    fi->bsSkinEditFc->setText("abc");
    EXPECT_THROW(fi->EffectuerCalcul(), std::exception);
    fi->bsSkinEditFc->setText("5,0");
    fi->EffectuerCalcul();
    EXPECT_EQ(Valeurs(Resultat(fi), false).size(), x.size());

    auto* cr = Ouvre<TFicheDetecteurCrete>(21);
    cr->PanelSourceDragDrop(Info(s));
    cr->EffectuerCalcul();
    auto rx = Valeurs(Resultat(cr), true);
    // The sine has a period of 1 over 10 s, so its tops are at 0.25, 1.25, up to 9.25: ten in all,
    // each falling on a sampled point, which allows the tight tolerance.
    ASSERT_EQ(rx.size(), 10u);
    for (size_t k = 0; k < rx.size(); ++k)
        EXPECT_NEAR(rx[k], 0.25 + static_cast<double>(k), 1e-9);
    // The second choice looks for the lowest points; with an amplitude of 2, all of them are at
    // -2.
    cr->bsSkinRadioGroupMaxiMini->button(1)->click();
    cr->EffectuerCalcul();
    for (double v : Valeurs(Resultat(cr), false))
        EXPECT_NEAR(v, -2, 1e-9);
    // Every drop brings "Maxi" back.
    cr->PanelSourceDragDrop(Info(s));
    EXPECT_EQ(cr->bsSkinRadioGroupMaxiMini->checkedId(), 0);
}

} // namespace
