/*
 * Runs the window that sets up a differential equation and has the processing service solve it
 * into two curves. The path is widgets to FicheVersParametres to FParametreAffichage, then
 * BoutonCalculClick prepares the solution and derivative curves, calls the solver for the chosen
 * order, and lets MAJAffichageCourbes show or remove the results. The combo positions double as
 * equation and excitation codes, so tables, visibility rules and solver arguments share the
 * numbers 0 to 3. Settings travel the other way through Lire and ParametresVersFiche, and a curve
 * dropped on PanelSourceED supplies bounds plus the name and unit of the abscissa.
 */
#include "app/processing/ficheequadiff.h"

#include "app/graph/listeemplacementcourbe.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/erreursapplication.h"
#include "app/main/framelistecourbes.h"
#include "app/main/questionneur.h"
#include "app/processing/fichetraitementbase.h"
#include "app/processing/gestionobjetcom.h"
#include "app/widgets/texteqt.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/flottant.h"
#include "shared/affichages.h"
#include "shared/arrondie.h"
#include "shared/safecall.h"
#include "shared/traitementcourbes.h"

#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Held in a function-local static, so the table exists from the first call whatever the start-up
// order of other globals. It begins with empty names, which is the state EnsembleEquaDiff tests
// for.
std::array<TEnsembleEquaDiff, 4>& Equations() {
    static std::array<TEnsembleEquaDiff, 4> e;
    return e;
}
// Same scheme as Equations; InitEquationsDifferentielles fills both tables together.
std::array<TEnsembleSecondMembre, 4>& SecondsMembres() {
    static std::array<TEnsembleSecondMembre, 4> s;
    return s;
}

// Kinds of dragged object that eventFilter accepts on the source panel.
constexpr TEnsembleOnClickSur kSources = EnsembleOnClickSur({OCS_Courbe, OCS_Representation});
// Class given to both result curves. MAJAffichageCourbes reads it back from the curve to place it,
// so it has to be set before the display is updated.
const TGUID kClasseSolution = TFctGuid::StringToGuidSecurise("{EB2AD139-D04F-481F-B7FD-524BA185499F}");
// Number of points of a result. It is used both to create the curves and as p.NbPoints handed to
// the solver, and the two must stay equal.
constexpr int32_t kNbPoints = 1000;

// Reads a curve's identifier; a failing call goes through OleCheck rather than yielding a null
// identifier unnoticed.
TGUID IdfDe(const ComPtr<ICourbe2D>& c) {
    TGUID g{};
    OleCheck(c->Get_IDF(&g));
    return g;
}

// Adapts getters that return text through a pointer: the lambda makes the call, OleCheck examines
// its result, and the text comes back as a value.
std::string Texte(const std::function<HRESULT(std::string*)>& appel) {
    std::string s;
    OleCheck(appel(&s));
    return s;
}

// The range a graph takes for a new curve: its values (a constant one widened around its value).
void PlageDesValeurs(const ComPtr<ICourbe2D>& c) {
    // The false argument selects the Y variable of the curve; true selects X throughout this code.
    const ComPtr<ICourbe1D> y = VariableTraitement(c, false);
    double mini = 0, maxi = 0;
    OleCheck(y->Get_DataMin(&mini));
    OleCheck(y->Get_DataMax(&maxi));
    // A solution that diverged can have an infinite or NaN extreme, which would make an unusable
    // range; the previous range is then kept.
    if (!std::isfinite(mini) || !std::isfinite(maxi)) return;
    // A zero-height range could not show a flat curve. A constant 5 gives d = 0.5 and the range
    // 4.5 to 5.5; a constant -20 gives -22 to -18; a constant 0, where a tenth would still be
    // zero, gives -1 to 1.
    if (mini == maxi) {
        const double d = mini != 0 ? std::fabs(mini) / 10 : 1;
        mini -= d;
        maxi += d;
    }
    // The range is set on the curve's Y variable, so it has to be computed after the solver has
    // filled the points.
    OleCheck(y->Set_MinPlageCapteur(mini));
    OleCheck(y->Set_MaxPlageCapteur(maxi));
}

} // namespace

// Fills both tables with names translated at the moment of the call; calling it again replaces
// them with names in the current language.
void InitEquationsDifferentielles() {
    // The position in the table is the code used everywhere else: combo index, TypeEquation, the
    // solver argument and the tests in bsSkinComboBoxTypeEquationChange. Reordering rows, or
    // inserting one before the end, would change the meaning of those numbers.
    Equations() = {{{0, i18n::_("Premier ordre linéaire"), "a.y' + b.y"},
                    {1, i18n::_("Second ordre linéaire"), "a.y'' + b.y' + c.y"},
                    {2, i18n::_("Van der Pol"), "a.y'' + b(1-µy²).y' + c.y"},
                    {3, i18n::_("Second Ordre avec Seuil"), "a.y'' + b(1±µy²).y' + c.y"}}};
    // The rows follow the same rule: 0 uses one coefficient, 1 uses two, 2 and 3 use three, as
    // bsSkinComboBoxExcitationChange expects.
    SecondsMembres() = {{{0, i18n::_("Echelon"), "K"},
                         {1, i18n::_("Rampe"), "u.X + v"},
                         {2, i18n::_("Sinus"), "E.Sin(2.Pi.F.X + Phi)"},
                         {3, i18n::_("Cosinus"), "E.Cos(2.Pi.F.X + Phi)"}}};
}

// Fills the tables on first use if start-up has not done so; an empty first name is the sign that
// nothing has been built yet.
const std::array<TEnsembleEquaDiff, 4>& EnsembleEquaDiff() {
    if (Equations()[0].Nom.empty()) InitEquationsDifferentielles();
    return Equations();
}
// Tests its own table, but the initialisation also rebuilds the equations.
const std::array<TEnsembleSecondMembre, 4>& EnsembleSecondMembre() {
    if (SecondsMembres()[0].Nom.empty()) InitEquationsDifferentielles();
    return SecondsMembres();
}

namespace equadiff {
// Describes the class to the persistence layer: its registered name, its parent, a factory and the
// list of saved values. A setting added to the class is not part of this list until it gets a line
// here. The registered name carries the suffix EquaDiff, unlike the C++ name, which the namespace
// keeps distinct.
const TClasseInfo& TParametreAffichage::StaticClassInfo() {
    using M = TParametreAffichage;
    using P = TProp<M>;
    // Built once, on the first call. The abscissa identifier goes through a pair of text
    // accessors, because it is a TGUID and not an integer, real or boolean that a member pointer
    // could expose directly.
    static const TClasseInfo info(
        "TParametreAffichageEquaDiff", &TMemorisationTraitement::StaticClassInfo(), FabriqueDe<M>,
        {
            P::Entier("TypeEquation", &M::TypeEquation),
            P::Entier("TypeSecondMembre", &M::TypeSecondMembre),
            P::Reel("CoefA", &M::CoefA),
            P::Reel("CoefB", &M::CoefB),
            P::Reel("CoefC", &M::CoefC),
            P::Reel("CoefMu", &M::CoefMu),
            P::Reel("Seuil", &M::Seuil),
            P::Reel("CoefExcitation1", &M::CoefExcitation1),
            P::Reel("CoefExcitation2", &M::CoefExcitation2),
            P::Reel("CoefExcitation3", &M::CoefExcitation3),
            P::Reel("YInitial", &M::YInitial),
            P::Reel("YDerivInitial", &M::YDerivInitial),
            P::Reel("BorneMin", &M::BorneMin),
            P::Reel("BorneMax", &M::BorneMax),
            P::Entier("NbPoints", &M::NbPoints),
            P::Booleen("CourbeSolutionAffichee", &M::CourbeSolutionAffichee),
            P::Booleen("CourbeDeriveeAffichee", &M::CourbeDeriveeAffichee),
            P::Acces("IDFAbscissePourED", tkWString, "WideString", &M::IDFAbscissePourEDText,
                     &M::SetIDFAbscissePourEDText),
            P::Booleen("IsTravailSurCourbe", &M::IsTravailSurCourbe),
        });
    return info;
}
namespace {
// Constructed at program start, which registers the class before a saved document needs to create
// it by name.
const TEnregistreClasse enregistreParametreEquaDiff(TParametreAffichage::StaticClassInfo());
}
} // namespace equadiff

// Builds the widgets group by group, fills the combos, sets the initial visibility and connects
// the signals last. That order matters: the two change handlers touch labels and edits from
// several groups, so these must all exist before the handlers run.
TFicheEquaDiff::TFicheEquaDiff(QWidget* parent) : TFicheBaseSkin(parent) {
    SkinOutils = true;
    CacherALaFermeture = true;
    setWindowTitle(Q(i18n::_("Equation Différentielle")));
    // Created before any widget, since handlers, Lire and Ecrire dereference it without a test.
    FParametreAffichage = std::make_unique<equadiff::TParametreAffichage>();
    FParametreAffichage->IsTravailSurCourbe = false;
    auto* principal = new QVBoxLayout(this);
    // Makes a numeric field that starts at "0" instead of blank, so that ChampsVides does not
    // reject a form whose hidden fields were left untouched.
    auto edit = [](QWidget* parent, const char* nom) {
        auto* e = new TEditDecimal(parent);
        e->setObjectName(nom);
        e->setText("0");
        return e;
    };
    // Puts a label in column 0 and its field in column 1 of the given row.
    auto ligne = [](QGridLayout* g, int r, QLabel* l, QWidget* w) {
        g->addWidget(l, r, 0);
        g->addWidget(w, r, 1);
    };

    auto* premier = new QGroupBox(Q(i18n::_("Premier Membre")), this);
    auto* gp = new QGridLayout(premier);
    gp->addWidget(new QLabel(Q(i18n::_("Equation")), premier), 0, 0);
    bsSkinComboBoxTypeEquation = new QComboBox(premier);
    gp->addWidget(bsSkinComboBoxTypeEquation, 0, 1);
    gp->addWidget(new QLabel(Q(i18n::_("Coefficients")), premier), 1, 0);
    Labela = new QLabel("a", premier);
    Labelb = new QLabel("b", premier);
    Labelc = new QLabel("c", premier);
    Labelmu = new QLabel("µ", premier);
    LabelSeuil = new QLabel(Q(i18n::_("Seuil")), premier);
    NumericEdita = edit(premier, "NumericEdita");
    NumericEditb = edit(premier, "NumericEditb");
    NumericEditc = edit(premier, "NumericEditc");
    NumericEditmu = edit(premier, "NumericEditmu");
    NumericEditSeuil = edit(premier, "NumericEditSeuil");
    ligne(gp, 2, Labela, NumericEdita);
    ligne(gp, 3, Labelb, NumericEditb);
    ligne(gp, 4, Labelc, NumericEditc);
    ligne(gp, 5, Labelmu, NumericEditmu);
    ligne(gp, 6, LabelSeuil, NumericEditSeuil);
    principal->addWidget(premier);

    auto* second = new QGroupBox(Q(i18n::_("Second Membre")), this);
    auto* gs = new QGridLayout(second);
    gs->addWidget(new QLabel(Q(i18n::_("Excitation")), second), 0, 0);
    bsSkinComboBoxExcitation = new QComboBox(second);
    gs->addWidget(bsSkinComboBoxExcitation, 0, 1);
    LabelCoefExcitation1 = new QLabel("E", second);
    LabelCoefExcitation2 = new QLabel("f", second);
    LabelCoefExcitation3 = new QLabel("Phi", second);
    NumericEditCoefExcitation1 = edit(second, "NumericEditCoefExcitation1");
    NumericEditCoefExcitation2 = edit(second, "NumericEditCoefExcitation2");
    NumericEditCoefExcitation3 = edit(second, "NumericEditCoefExcitation3");
    ligne(gs, 1, LabelCoefExcitation1, NumericEditCoefExcitation1);
    ligne(gs, 2, LabelCoefExcitation2, NumericEditCoefExcitation2);
    ligne(gs, 3, LabelCoefExcitation3, NumericEditCoefExcitation3);
    principal->addWidget(second);

    auto* variable = new QGroupBox(Q(i18n::_("Variable d'intégration")), this);
    auto* gv = new QGridLayout(variable);
    NumericEditBorneMin = edit(variable, "NumericEditBorneMin");
    NumericEditBorneMax = edit(variable, "NumericEditBorneMax");
    ligne(gv, 0, new QLabel(Q(i18n::_("Borne Min")), variable), NumericEditBorneMin);
    ligne(gv, 1, new QLabel(Q(i18n::_("Borne Max")), variable), NumericEditBorneMax);
    bsSkinCheckRadioBox1 = new QCheckBox(Q(i18n::_("Travail sur Courbe")), variable);
    gv->addWidget(bsSkinCheckRadioBox1, 2, 0, 1, 2);
    PanelSourceED = new QLabel(Q(i18n::_("Glisser la courbe source ici...")), variable);
    PanelSourceED->setObjectName("PanelSourceED");
    PanelSourceED->setFrameShape(QFrame::StyledPanel);
    PanelSourceED->setAlignment(Qt::AlignCenter);
    PanelSourceED->setToolTip(Q(i18n::_("Glisser une courbe à lisser")));
    // The panel is a plain QLabel: accepting drops makes Qt send it the drag events, and the event
    // filter installed next lets this window handle them without a label subclass.
    PanelSourceED->setAcceptDrops(true);
    PanelSourceED->installEventFilter(this);
    // Matches the unticked "Travail sur Courbe" box; bsSkinCheckRadioBox1Click enables the panel
    // when the box is ticked.
    PanelSourceED->setEnabled(false);
    gv->addWidget(PanelSourceED, 3, 0, 1, 2);
    principal->addWidget(variable);

    auto* initiales = new QGroupBox(Q(i18n::_("Conditions initiales")), this);
    auto* gi = new QGridLayout(initiales);
    LabelYInitial = new QLabel("Y(0)", initiales);
    LabelYPrimeInitial = new QLabel("Y'(0)", initiales);
    NumericEditYInitial = edit(initiales, "NumericEditYInitial");
    NumericEditYPrimeInitial = edit(initiales, "NumericEditYPrimeInitial");
    ligne(gi, 0, LabelYInitial, NumericEditYInitial);
    ligne(gi, 1, LabelYPrimeInitial, NumericEditYPrimeInitial);
    principal->addWidget(initiales);

    BoutonCalcul = new QPushButton(Q(i18n::_("Calcul")), this);
    BoutonCalcul->setObjectName("BoutonCalcul");
    principal->addWidget(BoutonCalcul);

    auto* courbes = new QGroupBox(Q(i18n::_("Courbes affichées")), this);
    auto* gc = new QVBoxLayout(courbes);
    CheckBoxSolution = new QCheckBox(Q(i18n::_("Solution")), courbes);
    // By default the solution is shown and the derivative is not. BoutonCalculClick still computes
    // both and afterwards deletes the curve whose box is clear.
    CheckBoxSolution->setChecked(true);
    CheckBoxDerivee = new QCheckBox(Q(i18n::_("Dérivée")), courbes);
    CheckBoxAjouterCourbes = new QCheckBox(Q(i18n::_("Conserver les courbes précédentes")), courbes);
    gc->addWidget(CheckBoxSolution);
    gc->addWidget(CheckBoxDerivee);
    gc->addWidget(CheckBoxAjouterCourbes);
    principal->addWidget(courbes);
    CheckBoxSolution->setObjectName("CheckBoxSolution");
    CheckBoxDerivee->setObjectName("CheckBoxDerivee");
    CheckBoxAjouterCourbes->setObjectName("CheckBoxAjouterCourbes");
    bsSkinCheckRadioBox1->setObjectName("bsSkinCheckRadioBox1");
    bsSkinComboBoxTypeEquation->setObjectName("bsSkinComboBoxTypeEquation");
    bsSkinComboBoxExcitation->setObjectName("bsSkinComboBoxExcitation");

    // Items are added in table order, which is what makes currentIndex usable as the equation
    // code.
    for (const TEnsembleEquaDiff& e : EnsembleEquaDiff()) bsSkinComboBoxTypeEquation->addItem(Q(i18n::_(e.Nom)));
    for (const TEnsembleSecondMembre& s : EnsembleSecondMembre()) bsSkinComboBoxExcitation->addItem(Q(i18n::_(s.Nom)));
    bsSkinComboBoxTypeEquation->setCurrentIndex(0);
    bsSkinComboBoxExcitation->setCurrentIndex(0);
    // The signals are not connected yet, so selecting index 0 above triggered nothing. These
    // direct calls hide the unused fields and set the first title.
    bsSkinComboBoxTypeEquationChange();
    bsSkinComboBoxExcitationChange();

    connect(bsSkinComboBoxTypeEquation, &QComboBox::currentIndexChanged, this, [this] { bsSkinComboBoxTypeEquationChange(); });
    connect(bsSkinComboBoxExcitation, &QComboBox::currentIndexChanged, this, [this] { bsSkinComboBoxExcitationChange(); });
    // Calculation and display changes run inside Action, so that an exception is reported there
    // instead of escaping into Qt's event loop.
    connect(BoutonCalcul, &QPushButton::clicked, this, [this] { Action([this] { BoutonCalculClick(); }); });
    // clicked is emitted for a user's action and not for setChecked, so restoring settings does
    // not redraw the curves. Both boxes share one handler because MAJAffichageCourbes examines the
    // two curves in one pass.
    connect(CheckBoxSolution, &QCheckBox::clicked, this, [this] { Action([this] { CheckBoxSolutionClick(); }); });
    connect(CheckBoxDerivee, &QCheckBox::clicked, this, [this] { Action([this] { CheckBoxSolutionClick(); }); });
    // toggled, unlike clicked, also fires on setChecked; this is why ParametresVersFiche blocks
    // the signals of this box while restoring it.
    connect(bsSkinCheckRadioBox1, &QCheckBox::toggled, this, [this] { bsSkinCheckRadioBox1Click(); });
}

TFicheEquaDiff::~TFicheEquaDiff() = default;

// Runs a user action and turns an exception into a reported error. The second handler covers
// thrown objects that do not derive from std::exception.
void TFicheEquaDiff::Action(const std::function<void()>& a) {
    try {
        a();
    } catch (const std::exception& e) {
        RapporteErreur(AnalyseErreur(e), false, {});
    } catch (...) {
        RapporteErreur(AnalyseErreurInconnue(), false, {});
    }
}

// Shows the fields that the chosen equation uses. Index 0 leaves a, b and Y(0); index 1 adds c and
// Y'(0); index 2 adds µ; index 3 adds µ and the threshold. Hiding does not clear a field: its text
// is still checked by ChampsVides and read by FicheVersParametres.
void TFicheEquaDiff::bsSkinComboBoxTypeEquationChange() {
    const int i = bsSkinComboBoxTypeEquation->currentIndex();
    LabelSeuil->setVisible(i == 3);
    NumericEditSeuil->setVisible(i == 3);
    Labelc->setVisible(i != 0);
    NumericEditc->setVisible(i != 0);
    Labelmu->setVisible(i == 2 || i == 3);
    NumericEditmu->setVisible(i == 2 || i == 3);
    LabelYPrimeInitial->setVisible(i != 0);
    NumericEditYPrimeInitial->setVisible(i != 0);
    MAJTitre();
}

// Index 0 keeps a single coefficient K, index 1 shows u and v, and indexes 2 and 3 show E, F and
// Phi. The label texts also matter outside the screen, as FicheVersParametres quotes them in its
// error messages.
void TFicheEquaDiff::bsSkinComboBoxExcitationChange() {
    const int j = bsSkinComboBoxExcitation->currentIndex();
    LabelCoefExcitation2->setVisible(j != 0);
    NumericEditCoefExcitation2->setVisible(j != 0);
    LabelCoefExcitation3->setVisible(j == 2 || j == 3);
    NumericEditCoefExcitation3->setVisible(j == 2 || j == 3);
    if (j == 0) {
        LabelCoefExcitation1->setText("K");
    } else if (j == 1) {
        LabelCoefExcitation1->setText("u");
        LabelCoefExcitation2->setText("v");
    } else {
        LabelCoefExcitation1->setText("E");
        LabelCoefExcitation2->setText("F");
        LabelCoefExcitation3->setText("Phi");
    }
    MAJTitre();
}

void TFicheEquaDiff::MAJTitre() {
    const int i = bsSkinComboBoxTypeEquation->currentIndex(), j = bsSkinComboBoxExcitation->currentIndex();
    // A combo without a selection returns -1, which would become a huge index once cast to size_t;
    // the upper limit 3 is the last row of either table.
    if (i < 0 || j < 0 || i > 3 || j > 3) return;
    // With both combos at 0 the title reads "Equation Différentielle : a.y' + b.y = K" when no
    // translation applies.
    setWindowTitle(Q(i18n::_("Equation Différentielle") + " : " + EnsembleEquaDiff()[static_cast<size_t>(i)].ChaineEquation +
                     " = " + EnsembleSecondMembre()[static_cast<size_t>(j)].ChaineEquation));
}

// Tests the twelve fields, hidden ones included, because FicheVersParametres parses them all. Text
// made of blanks counts as empty.
bool TFicheEquaDiff::ChampsVides() const {
    for (const QLineEdit* e : {NumericEditCoefExcitation1, NumericEditCoefExcitation2, NumericEditCoefExcitation3,
                               NumericEditSeuil, NumericEdita, NumericEditb, NumericEditc, NumericEditmu,
                               NumericEditBorneMin, NumericEditBorneMax, NumericEditYInitial,
                               NumericEditYPrimeInitial})
        if (e->text().trimmed().isEmpty()) return true;
    return false;
}

// Copies the form into FParametreAffichage, parsing each number. Values are stored as they are
// read, so a field that cannot be parsed stops the copy there: with an invalid c, the types, a and
// b are already the new ones while µ and what follows keep their former values.
void TFicheEquaDiff::FicheVersParametres() {
    equadiff::TParametreAffichage& p = *FParametreAffichage;
    // Parses one field; on failure it raises a warning naming the field, so the caller does not go
    // on with the initial 0.
    auto valeur = [](const QLineEdit* e, const QString& nom) {
        double v = 0;
        if (!TexteVersFlottant(e->text().toStdString(), v)) {
            std::string m = i18n::_("Le champ %s n'est pas valide");
            // Puts the field name in place of the first %s: for the field c the untranslated
            // message becomes "Le champ c n'est pas valide". A translation without %s is shown
            // unchanged.
            if (const size_t k = m.find("%s"); k != std::string::npos) m.replace(k, 2, nom.toStdString());
            LeverAvertissement(m);
        }
        return v;
    };
    p.NbPoints = kNbPoints;
    p.TypeEquation = bsSkinComboBoxTypeEquation->currentIndex();
    p.TypeSecondMembre = bsSkinComboBoxExcitation->currentIndex();
    p.CoefA = valeur(NumericEdita, Labela->text());
    p.CoefB = valeur(NumericEditb, Labelb->text());
    p.CoefC = valeur(NumericEditc, Labelc->text());
    p.CoefMu = valeur(NumericEditmu, Labelmu->text());
    p.Seuil = valeur(NumericEditSeuil, LabelSeuil->text());
    p.CoefExcitation1 = valeur(NumericEditCoefExcitation1, LabelCoefExcitation1->text());
    p.CoefExcitation2 = valeur(NumericEditCoefExcitation2, LabelCoefExcitation2->text());
    p.CoefExcitation3 = valeur(NumericEditCoefExcitation3, LabelCoefExcitation3->text());
    p.YInitial = valeur(NumericEditYInitial, LabelYInitial->text());
    p.YDerivInitial = valeur(NumericEditYPrimeInitial, LabelYPrimeInitial->text());
    // The bounds have no label member, so their translated names are passed directly.
    p.BorneMin = valeur(NumericEditBorneMin, Q(i18n::_("Borne Min")));
    p.BorneMax = valeur(NumericEditBorneMax, Q(i18n::_("Borne Max")));
    p.CourbeSolutionAffichee = CheckBoxSolution->isChecked();
    p.CourbeDeriveeAffichee = CheckBoxDerivee->isChecked();
}

// Returns the curve that will receive a result: the one from the previous calculation if it can be
// found and need not be kept, otherwise a new one. With an abscissa curve, only the name and unit
// of its X variable are taken; its extent reaches the solver through the Borne Min and Borne Max
// fields.
ComPtr<ICourbe2D> TFicheEquaDiff::PrepareCourbe(const TGUID& idf, const std::string& nomY,
                                                const ComPtr<ICourbe2D>& abscisse) {
    ComPtr<ICourbes2D> m = ManagerCourbes();
    if (!m) LeverAvertissement(i18n::_("Pas de courbe à traiter"));
    ComPtr<ICourbe2D> c;
    // A null identifier means that no result has been produced yet, so there is nothing to look
    // up.
    if (!idf.IsNull()) OleCheck(m->RechercherCourbeParIDF(idf, c.Put()));
    // The text of the null GUID stands for "no unit", for Y in a new curve and for X when no
    // abscissa curve is given.
    const std::string nulle = GUIDToString(TGUID{});
    std::string nomX = "Solution_X", uniteX = nulle;
    if (abscisse) {
        const ComPtr<ICourbe1D> ax = VariableTraitement(abscisse, true);
        nomX = Texte([&](std::string* s) { return ax->Get_Nom(s); });
        uniteX = Texte([&](std::string* s) { return ax->Get_Unite(s); });
    }
    // When previous curves are to be kept, the one found is released without being changed and a
    // new curve takes over; the older one stays in the manager under its own identifier.
    if (!c || CheckBoxAjouterCourbes->isChecked()) {
        c = nullptr;
        OleCheck(m->CreationCourbe2DEx(nomY, nomX, nulle, uniteX, kNbPoints, WB_FALSE, WB_TRUE, c.Put()));
    } else {
        // A reused curve may still carry the X name and unit of an earlier abscissa, so both are
        // refreshed.
        const ComPtr<ICourbe1D> x = VariableTraitement(c, true);
        OleCheck(x->Set_Nom(nomX));
        OleCheck(x->Set_Unite(uniteX));
    }
    return c;
}

// Validates the form, obtains the two curves, runs the solver and updates the display. Wrong
// values are reported and end the method before a curve is touched. Both curves are passed to the
// solver whatever the boxes say; an unwanted one is deleted at the end.
void TFicheEquaDiff::BoutonCalculClick() {
    if (ChampsVides()) {
        TQuestionneur::Informe(TTypeDialogue::Erreur, i18n::_("Les champs ne peuvent pas être vides"));
        return;
    }
    FicheVersParametres();
    equadiff::TParametreAffichage& p = *FParametreAffichage;
    auto erreur = [](const char* t) { TQuestionneur::Informe(TTypeDialogue::Erreur, i18n::_(t)); };
    // For the first-order equation a may be 0 as long as b is not, for instance a = 0 and b = 2.
    // The other equations need a nonzero a, which is the coefficient of y''.
    if (p.TypeEquation == 0 && p.CoefA == 0 && p.CoefB == 0) return erreur("Les coefficients a et b ne peuvent être nuls");
    if (p.TypeEquation != 0 && p.CoefA == 0) return erreur("Le coefficient a ne peut être nul");
    if (p.BorneMin == p.BorneMax) return erreur("Les bornes min et max ne peuvent être identiques");
    ComPtr<ICourbes2D> m = ManagerCourbes();
    if (!m) LeverAvertissement(i18n::_("Pas de courbe à traiter"));
    // Left empty when no abscissa curve is set; PrepareCourbe then uses its default name and null
    // unit.
    ComPtr<ICourbe2D> abscisse;
    if (!p.IDFAbscissePourED.IsNull()) OleCheck(m->RechercherCourbeParIDF(p.IDFAbscissePourED, abscisse.Put()));
    // The derivative's abscissa keeps its own name.
    const TGUID anciennes[2] = {p.Source(), p.Source2()};
    const ComPtr<ICourbe2D> solution = PrepareCourbe(p.Source(), "Solution", abscisse);
    const ComPtr<ICourbe2D> derivee = PrepareCourbe(p.Source2(), "Solution Dérivée", nullptr);
    // The settings now refer to the curves of this run, so the next calculation can find and reuse
    // them.
    p.FSource = IdfDe(solution);
    p.FSource2 = IdfDe(derivee);
    // A calculation that fails leaves none of the curves it made.
    struct TNouvelles {
        // The references stay valid because this object is declared after the variables they refer
        // to and is therefore destroyed before them.
        equadiff::TParametreAffichage& p;
        ICourbes2D& m;
        const TGUID (&anciennes)[2];
        bool garde = false;
        ~TNouvelles() {
            // Set once the solver has succeeded; from then on the destructor does nothing.
            if (garde) return;
            // The destructor can run while another exception is propagating, where a second one
            // escaping would end the program; hence the catch-all below.
            try {
                bool retiree = false;
                for (int k = 0; k < 2; ++k) {
                    // A reference, so the assignment at the end of the loop restores the
                    // identifier in the settings themselves.
                    TGUID& g = k == 0 ? p.FSource : p.FSource2;
                    // Same identifier as before means the curve was reused, so it belongs to an
                    // earlier result and must not be deleted.
                    if (g == anciennes[k]) continue;
                    ComPtr<ICourbe2D> c;
                    if (m.RechercherCourbeParIDF(g, c.Put()) == S_OK && c) {
                        OleCheck(m.SupprimerCourbe(c.Get()));
                        retiree = true;
                    }
                    // Restored even if the new curve was not found, so the settings do not keep
                    // the identifier of a removed curve.
                    g = anciennes[k];
                }
                if (retiree) AvertirGraphe(0, 0, "", 5);
            } catch (...) {
                // The failure being reported matters more than this clean-up.
            }
        }
    } nouvelles{p, *m.Get(), anciennes};
    // A new curve takes the class too (it is made with the right size), so that both are placed
    // beside the solutions already shown.
    for (const auto& [c, coche] : {std::pair{solution, CheckBoxSolution->isChecked()},
                                   std::pair{derivee, CheckBoxDerivee->isChecked()}}) {
        // An unticked curve is deleted at the end of the method, so it needs neither sizing nor a
        // class.
        if (!coche) continue;
        const ComPtr<ICourbe1D> y = VariableTraitement(c, false);
        // A reused curve can have another number of points, for example after being edited
        // elsewhere. X and Y are resized together to the count announced to the solver.
        if (NbDataCourbe(c) != p.NbPoints) {
            OleCheck(VariableTraitement(c, true)->Set_NbData(p.NbPoints));
            OleCheck(y->Set_NbData(p.NbPoints));
        }
        OleCheck(y->Set_LSB(0.1));
        // Set before MAJAffichageCourbes, which reads the class to choose the placement.
        OleCheck(c->Set_ClassDeCourbe(kClasseSolution));
    }
    // Both the object and its curve-processing interface are needed; if either is missing the
    // warning ends the run and the clean-up removes new curves.
    TGestionObjetCOM* g = GestionObjetCOM();
    if (!g || !g->fTraitementCourbe2D) LeverAvertissement(i18n::_("Le service de traitement des courbes est absent"));
    // Type 0 goes to the first-order solver; types 1 to 3 share the second-order one, which also
    // receives Y'(0), the threshold, c and µ. Values from hidden fields are passed too, the type
    // telling the solver which equation is meant.
    if (p.TypeEquation == 0)
        OleCheck(g->fTraitementCourbe2D->EquaDiffOrdre1(p.TypeEquation, p.TypeSecondMembre, solution.Get(), derivee.Get(),
                                                        p.BorneMin, p.BorneMax, p.NbPoints, p.YInitial, p.CoefA, p.CoefB,
                                                        p.CoefExcitation1, p.CoefExcitation2, p.CoefExcitation3));
    else
        OleCheck(g->fTraitementCourbe2D->EquaDiffOrdre2(
            p.TypeEquation, p.TypeSecondMembre, solution.Get(), derivee.Get(), p.BorneMin, p.BorneMax, p.NbPoints,
            p.YInitial, p.YDerivInitial, p.Seuil, p.CoefA, p.CoefB, p.CoefC, p.CoefMu, p.CoefExcitation1,
            p.CoefExcitation2, p.CoefExcitation3));
    // The results are valid from here, so a later failure in the display no longer deletes them.
    nouvelles.garde = true;
    for (const ComPtr<ICourbe2D>& c : {solution, derivee})
        PlageDesValeurs(c);
    // Runs before the deletions below, so that a curve is taken off the display while it still
    // exists.
    MAJAffichageCourbes();
    if (!CheckBoxDerivee->isChecked()) OleCheck(m->SupprimerCourbe(derivee.Get()));
    if (!CheckBoxSolution->isChecked()) OleCheck(m->SupprimerCourbe(solution.Get()));
    AvertirGraphe(0, 0, "", 5);
}

// Brings the display into line with the two boxes without recalculating. A ticked curve not yet
// displayed is placed, an unticked one that is displayed is removed, and the remaining
// combinations leave the display alone.
void TFicheEquaDiff::MAJAffichageCourbes() {
    ComPtr<ICourbes2D> m = ManagerCourbes();
    ComPtr<IAffichages> a = ManagerAffichages();
    if (!m || !a) return;
    const equadiff::TParametreAffichage& p = *FParametreAffichage;
    // Both against the integration variable (each curve's own abscissa); the boxes only choose which.
    struct Cas {
        TGUID idf;
        bool coche;
    } cas[] = {{p.Source(), CheckBoxSolution->isChecked()}, {p.Source2(), CheckBoxDerivee->isChecked()}};
    for (const Cas& c : cas) {
        ComPtr<ICourbe2D> courbe;
        if (!c.idf.IsNull()) OleCheck(m->RechercherCourbeParIDF(c.idf, courbe.Put()));
        ComPtr<IAffichage> affichage;
        // A result other than S_OK is treated as "not displayed", which is the ordinary case for a
        // new curve and not an error.
        if (!c.idf.IsNull() && (a->Get_AffichageCourbe(c.idf, 0, affichage.Put())) != S_OK) affichage = nullptr;
        if (c.coche) {
            // The curve must also exist. After a calculation with a box clear, its curve has been
            // deleted, so ticking the box later has nothing to place until the next calculation.
            if (!affichage && courbe) {
                TGUID classe{};
                OleCheck(courbe->Get_ClassDeCourbe(&classe));
                MemoriseEmplacementCourbe(c.idf, c.idf, 4, GUIDToString(classe), "", false, false, true, false, false,
                                          false, false, false);
            }
        } else if (affichage) {
            OleCheck(a->RetirerCourbe(c.idf));
        }
    }
    // Sent for both identifiers, whether or not the loop changed their display.
    AvertirGraphe(0, 0, GUIDToString(p.Source()), 15);
    AvertirGraphe(0, 0, GUIDToString(p.Source2()), 15);
}

void TFicheEquaDiff::CheckBoxSolutionClick() {
    // While Lire is filling the form the boxes are not a user's choice, and the display must not
    // follow them.
    if (LectureEnCours) return;
    MAJAffichageCourbes();
}

// Unticking drops the abscissa curve and restores the invitation text, but leaves the bounds as
// they are. Ticking only enables the panel; the curve itself comes from a drop.
void TFicheEquaDiff::bsSkinCheckRadioBox1Click() {
    FParametreAffichage->IsTravailSurCourbe = bsSkinCheckRadioBox1->isChecked();
    PanelSourceED->setEnabled(bsSkinCheckRadioBox1->isChecked());
    if (!bsSkinCheckRadioBox1->isChecked()) {
        PanelSourceED->setText(Q(i18n::_("Glisser la courbe source ici...")));
        FParametreAffichage->IDFAbscissePourED = TGUID{};
    }
}

// Shows the X name of the remembered abscissa curve, or the invitation text if none is set or it
// can no longer be found, for instance after being deleted.
void TFicheEquaDiff::AfficheAbscisseED() {
    ComPtr<ICourbes2D> m = ManagerCourbes();
    ComPtr<ICourbe2D> c;
    if (m && !FParametreAffichage->IDFAbscissePourED.IsNull())
        OleCheck(m->RechercherCourbeParIDF(FParametreAffichage->IDFAbscissePourED, c.Put()));
    if (!c) {
        PanelSourceED->setText(Q(i18n::_("Glisser la courbe source ici...")));
        return;
    }
    PanelSourceED->setText(Q(Texte([&](std::string* s) { return VariableTraitement(c, true)->Get_Nom(s); })));
}

// Takes the dropped curve as abscissa: remembers its identifier, copies the extent of its X
// variable into the bounds and shows its name. The bounds remain editable, and the calculation
// uses whatever the fields contain at that moment.
void TFicheEquaDiff::PanelSourceEDDragDrop(const TInfoDragDrop& aInfo) {
    ComPtr<ICourbes2D> m = ManagerCourbes();
    ComPtr<ICourbe2D> c;
    if (m) OleCheck(m->RechercherCourbeParIDF(aInfo.IDF1, c.Put()));
    if (!c) return;
    FParametreAffichage->IDFAbscissePourED = aInfo.IDF1;
    const ComPtr<ICourbe1D> x = VariableTraitement(c, true);
    double mini = 0, maxi = 0;
    OleCheck(x->Get_DataMin(&mini));
    OleCheck(x->Get_DataMax(&maxi));
    // Formats a bound with the application's notation, or with FloatToStr if that service is
    // missing or fails. The field text is what gets parsed later, so the calculation has the
    // digits kept here, not the original double.
    auto texte = [](double v) {
        std::string t;
        IArrondie* a = ArrondieGraphe();
        if (!a || (a->Notation(v, &t)) != S_OK) t = FloatToStr(v);
        return Q(t);
    };
    NumericEditBorneMin->setText(texte(mini));
    NumericEditBorneMax->setText(texte(maxi));
    AfficheAbscisseED();
}

// Handles drags over the source panel; other objects and other events go to the base class. The
// checks are repeated for enter, move and drop, so a curve that disappears during the drag is
// refused at the end.
bool TFicheEquaDiff::eventFilter(QObject* o, QEvent* e) {
    if (o != PanelSourceED) return TFicheBaseSkin::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // The cast holds for the three cases, since Qt derives the enter and move events from
        // QDropEvent.
        auto* d = static_cast<QDropEvent*>(e);
        TInfoDragDrop info;
        // A disabled panel refuses at once, without looking at the dragged data.
        bool accepte = PanelSourceED->isEnabled() && DragCourbeAccepte(d->mimeData(), kSources);
        if (accepte) {
            InfoDragDrop(d->mimeData(), info);
            ComPtr<ICourbe2D> c;
            // Accepts the drag only if the identifier leads to an existing curve, so the cursor
            // already shows the refusal before the button is released.
            if (ComPtr<ICourbes2D> m = ManagerCourbes()) m->RechercherCourbeParIDF(info.IDF1, c.Put());
            accepte = c != nullptr;
        }
        if (!accepte) {
            d->ignore();
            // Returning true even on refusal keeps the label from processing the event itself.
            return true;
        }
        d->acceptProposedAction();
        // Enter and move stop at the acceptance; only the release changes the settings. The lambda
        // holds its own copy of info.
        if (e->type() == QEvent::Drop) Action([this, info] { PanelSourceEDDragDrop(info); });
        return true;
    }
    default:
        break;
    }
    return TFicheBaseSkin::eventFilter(o, e);
}

// Saves the base window's data, then the settings read from the form. If the form cannot be parsed
// the save continues, so an unfinished entry does not prevent the document from being written.
void TFicheEquaDiff::Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) {
    TFicheBaseSkin::Ecrire(aNomfichier, aTag, aRewrite);
    try {
        FicheVersParametres();
    } catch (const std::exception&) {
        // The last valid settings are written.
    }
    // Passes false for the rewrite flag because the base call above has just written to the same
    // file, and that content must remain.
    FParametreAffichage->Ecrire(aNomfichier, aTag + "PARAMETRES", false);
}

// Inverse of FicheVersParametres. Changing a combo index runs its connected handler, which updates
// the visible fields and the title; if the index does not change, they already match.
void TFicheEquaDiff::ParametresVersFiche() {
    const equadiff::TParametreAffichage& p = *FParametreAffichage;
    auto nombre = [](double v) { return Q(FloatToStr(v)); };
    // A saved code outside the table is brought to the nearest end: -1 becomes 0 and 7 becomes 3.
    bsSkinComboBoxTypeEquation->setCurrentIndex(std::clamp(p.TypeEquation, 0, 3));
    bsSkinComboBoxExcitation->setCurrentIndex(std::clamp(p.TypeSecondMembre, 0, 3));
    NumericEdita->setText(nombre(p.CoefA));
    NumericEditb->setText(nombre(p.CoefB));
    NumericEditc->setText(nombre(p.CoefC));
    NumericEditmu->setText(nombre(p.CoefMu));
    NumericEditSeuil->setText(nombre(p.Seuil));
    NumericEditCoefExcitation1->setText(nombre(p.CoefExcitation1));
    NumericEditCoefExcitation2->setText(nombre(p.CoefExcitation2));
    NumericEditCoefExcitation3->setText(nombre(p.CoefExcitation3));
    NumericEditYInitial->setText(nombre(p.YInitial));
    NumericEditYPrimeInitial->setText(nombre(p.YDerivInitial));
    NumericEditBorneMin->setText(nombre(p.BorneMin));
    NumericEditBorneMax->setText(nombre(p.BorneMax));
    CheckBoxSolution->setChecked(p.CourbeSolutionAffichee);
    CheckBoxDerivee->setChecked(p.CourbeDeriveeAffichee);
    // "Travail sur Courbe" and its label come back with the abscissa curve.
    const TGUID abscisse = p.IDFAbscissePourED;
    const bool travail = p.IsTravailSurCourbe;
    {
        QSignalBlocker b(bsSkinCheckRadioBox1);
        bsSkinCheckRadioBox1->setChecked(travail);
    }
    // The handler that normally enables the panel was blocked, so its state is set here.
    PanelSourceED->setEnabled(travail);
    FParametreAffichage->IDFAbscissePourED = abscisse;
    AfficheAbscisseED();
}

// Loads the settings first, then shows them with LectureEnCours raised so that
// CheckBoxSolutionClick ignores the change, and lets the base window read its own part last.
void TFicheEquaDiff::Lire(const std::string& aTexte, const std::string& aTag) {
    FParametreAffichage->SetDataXML(aTag + "PARAMETRES", aTexte);
    LectureEnCours = true;
    ParametresVersFiche();
    LectureEnCours = false;
    TFicheBaseSkin::Lire(aTexte, aTag);
}
