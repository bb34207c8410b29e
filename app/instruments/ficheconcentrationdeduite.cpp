/*
 * Fits a straight line through a calibration curve and uses it to present later measurements as a
 * concentration and an absorbance. Dropping a source leads to Calibration, which computes a and b,
 * fills the result curve and hands the line to the acquisition manager; a saved line can instead
 * come back through Lire. Calibree says that a and b are usable, and FPrepare that the manager has
 * received them. Mesure needs both, so it prepares the manager again whenever FPrepare has been
 * cleared.
 */
#include "app/instruments/ficheconcentrationdeduite.h"

#include "app/graph/framegraphique2d.h"
#include "app/graph/servicesgraphe.h"
#include "app/instruments/fichespectretempsreel.h"
#include "app/instruments/frameacquisitionspec.h"
#include "app/main/fichemainbase.h"
#include "app/main/gestionfiche.h"
#include "app/main/managerplandetravail.h"
#include "app/main/questionneur.h"
#include "app/processing/plantraitement.h"
#include "core/base/langue/i18n.h"
#include "core/base/numerique/linearmoyennationregression.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/fctguid.h"
#include "core/program/routines/routinesvaleurs.h"
#include "shared/courbes.h"
#include "shared/safecall.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Kept in upper case because UnitesConvenables compares them with text passed through Majuscules.
constexpr const char* GuidGL = "{414DC6E1-054A-48A6-AA4F-221D712E47E5}";
constexpr const char* GuidMolL = "{EBC5E215-731A-4B1F-BD6F-132F3E2D6D34}";

std::string Majuscules(std::string t) {
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return t;
}

std::string Unite(const ComPtr<ICourbe1D>& v) {
    std::string u;
    if (v) OleCheck(v->Get_Unite(&u));
    return u;
}

bool UniteNulle(const std::string& u) {
    return u.empty() || Majuscules(u) == "{00000000-0000-0000-0000-000000000000}";
}

// A number written with the current formatting, "," turned into ".".
std::string TexteNombre(double v) {
    std::string t = FloatToStr(v);
    std::replace(t.begin(), t.end(), ',', '.');
    return t;
}
} // namespace

TFicheConcentrationDeduite::TFicheConcentrationDeduite(QWidget* parent) : TFicheTraitementBase(parent) {
    setObjectName("FicheConcentrationDeduite");
    setWindowTitle(Tr("Concentration déduite"));
    Memoire().SetNomDefautNouveau(i18n::_("Modèle de "));
    Memoire().fNouvelleFenetre = true;
    Memoire().FSurAxeDroit = false;
    Memoire().CopierUnite = true;
    LabelDestination->hide();
    bsSkinPanelDestination->hide();
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(Tr("Absorbance"), ZoneSpecifique), 0, 0);
    LabelAbsorbance = new QLabel("---", ZoneSpecifique);
    LabelAbsorbance->setObjectName("LabelAbsorbance");
    g->addWidget(LabelAbsorbance, 0, 1);
    g->addWidget(new QLabel(Tr("Concentration déduite"), ZoneSpecifique), 1, 0);
    LabelConcentration = new QLabel("---", ZoneSpecifique);
    LabelConcentration->setObjectName("LabelConcentration");
    g->addWidget(LabelConcentration, 1, 1);
    LayoutSpecifique->addLayout(g);
    BoutonCalcul->setText(Tr("Mesure"));
    BoutonCalcul->setObjectName("BoutonMesure");
    // "Mesure" measures; the base's calculation cycle runs when a source is calibrated.
    disconnect(BoutonCalcul, &QPushButton::clicked, this, nullptr);
    // Going through ExecuteAction keeps the same error handling as the other actions started from
    // this window's events.
    connect(BoutonCalcul, &QPushButton::clicked, this, [this] { ExecuteAction([this] { Mesure(); }); });
}

void TFicheConcentrationDeduite::InitDataTraitementSpecifique() {
    // The old a and b stay in memory, but with Calibree cleared they are neither saved nor
    // accepted for a measurement.
    Calibree = false;
    FPrepare = false;
}

std::string TFicheConcentrationDeduite::GetDataFicheSpecifique() {
    if (!Calibree) return {};
    char t[80];
    // Seventeen significant digits let a double be read back exactly. A slope of 0.5 and an
    // intercept of 0.25 give "0.5;0.25"; two numbers of at most 24 characters and the separator
    // fit in the buffer.
    std::snprintf(t, sizeof t, "%.17g;%.17g", a, b);
    return t;
}

void TFicheConcentrationDeduite::SetDataFicheSpecifique(const std::string& d) {
    // The line is only set aside here: Lire decides whether to adopt it, once the curves can be
    // checked. Text without ";", such as the empty text of an uncalibrated window, or a value that
    // is not finite leaves FDroiteLue false.
    FDroiteLue = false;
    const size_t p = d.find(';');
    if (p == std::string::npos) return;
    const double pente = std::strtod(d.c_str(), nullptr);
    // The first strtod stops at the ";", and this one starts just after it.
    const double ordonnee = std::strtod(d.c_str() + p + 1, nullptr);
    if (!std::isfinite(pente) || !std::isfinite(ordonnee)) return;
    FPenteLue = pente;
    FOrdonneeLue = ordonnee;
    FDroiteLue = true;
}

void TFicheConcentrationDeduite::Lire(const std::string& aTexte, const std::string& aTag) {
    // Cleared before the base reads, so that a line left from an earlier call cannot be adopted by
    // mistake.
    FDroiteLue = false;
    TFicheTraitementBase::Lire(aTexte, aTag);
    bool gl = true;
    // The saved line is taken up when the result curve exists and the source still has suitable
    // units; the value put in gl is not needed.
    if (FDroiteLue && Memoire().FournirDestination() && UnitesConvenables(gl)) {
        a = FPenteLue;
        b = FOrdonneeLue;
        Calibree = true;
        // The manager does not know the restored line yet, so the next Mesure will send it.
        FPrepare = false;
    }
    MAJFiche();
}

void TFicheConcentrationDeduite::PrepareManager() {
    const TContexteSpectro& c = ContexteSpectro();
    const ComPtr<ISpectro> s = SpectroCourant(c.Gestion);
    // Leaving here keeps FPrepare false, so a later Mesure tries again.
    if (!s || !c.Manager || !c.Frame) return;
    TGUID idfGraphe{};
    if (const ComPtr<ICourbe2D> r = Memoire().FournirDestination()) {
        TGUID idf{};
        OleCheck(r->Get_IDF(&idf));
        idfGraphe = TMemorisationTraitement::RechercheIDFGraphique(idf);
    }
    bool gl = true;
    // Called for the unit alone. Without a source, gl keeps its initial true.
    UnitesConvenables(gl);
    const int32_t lo = c.Frame->LongueurOndeConcentration();
    OleCheck(c.Manager->PreparerConcentration(s.Get(), -1, lo, 0, gl ? -1 : 0, -1, a, b, -1, GUIDToString(idfGraphe)));
    FPrepare = true;
}

bool TFicheConcentrationDeduite::BoutonCalculValide() {
    // A source that satisfies the base is not enough: "Mesure" stays disabled until a line has
    // been fitted or restored.
    return Calibree && TFicheTraitementBase::BoutonCalculValide();
}

// Accepts a source whose X unit is one of the two concentration units and whose Y has none.
// Without a source uniteGL is left untouched; otherwise it is set even when the answer is false.
bool TFicheConcentrationDeduite::UnitesConvenables(bool& uniteGL) const {
    const ComPtr<ICourbe2D> s = Memoire().FournirSource();
    if (!s) return false;
    const std::string x = Majuscules(Unite(VariableTraitement(s, true)));
    const std::string y = Unite(VariableTraitement(s, false));
    uniteGL = x == GuidGL;
    return (x == GuidGL || x == GuidMolL) && UniteNulle(y);
}

void TFicheConcentrationDeduite::PanelSourceDragDrop(const TInfoDragDrop& aInfo) {
    // Cleared first, so the previous line cannot be applied to the new source if a later step
    // stops or raises.
    Calibree = false;
    TFicheTraitementBase::PanelSourceDragDrop(aInfo);
    // The base's version is named explicitly: this class's override would answer false here, since
    // Calibree has just been cleared.
    if (!TFicheTraitementBase::BoutonCalculValide()) return;
    bool gl = true;
    if (!UnitesConvenables(gl)) {
        // The rejected curve is removed and the window refreshed before the message, so the user
        // does not see it still in place behind the dialog.
        InitTraitement();
        MAJTraitement();
        MAJFiche();
        TQuestionneur::Informe(TTypeDialogue::Information,
                               i18n::_("La courbe sélectionnée n'a pas les unitées convenables"));
        return;
    }
    Calibration();
}

std::string TFicheConcentrationDeduite::TexteEquation(double pente, double ordonnee) {
    // A negative intercept brings its own sign, so "+" is added for the others: 2 and 0.5 give
    // "2*x+0.5", 2 and -0.5 give "2*x-0.5".
    return TexteNombre(pente) + "*x" + (ordonnee >= 0 ? "+" : "") + TexteNombre(ordonnee);
}

void TFicheConcentrationDeduite::Calibration() {
    // Runs before the curves are fetched, so that the result tested below is the one this
    // calculation leaves.
    EffectuerCalcul();
    const ComPtr<ICourbe2D> source = Memoire().FournirSource(), resultat = Memoire().FournirDestination();
    if (!source || !resultat) return;
    const ComPtr<ICourbe1D> sx = VariableTraitement(source, true), sy = VariableTraitement(source, false);
    const int32_t n = NbDataCourbe(source);
    {
        TLinearMoyennationRegression regression;
        regression.Init();
        double r = 0;
        for (int32_t i = 0; i < n; ++i) {
            double x = 0, y = 0;
            OleCheck(sx->Get_Valeur(i, &x));
            OleCheck(sy->Get_Valeur(i, &y));
            // The regression takes one point at a time and updates a and b through its arguments;
            // after the last point they describe the whole source. The value left in r is not
            // used.
            regression.Calcul(a, b, x, y, r);
        }
    }
    const ComPtr<ICourbe1D> rx = VariableTraitement(resultat, true), ry = VariableTraitement(resultat, false);
    int32_t nr = 0;
    OleCheck(ry->Get_NbData(&nr));
    // Both variables are resized together, so the result has as many points as the source before
    // the loop writes by index.
    if (nr != n) {
        OleCheck(rx->Set_NbData(n));
        OleCheck(ry->Set_NbData(n));
    }
    for (int32_t i = 0; i < n; ++i) {
        double x = 0;
        OleCheck(sx->Get_Valeur(i, &x));
        OleCheck(rx->Set_Valeur(x, i));
        // The result holds the fitted line at the source's own abscissas, not the measured
        // ordinates: with a = 2 and b = 0.5, x = 3 gives 6.5.
        OleCheck(ry->Set_Valeur(a * x + b, i));
    }
    OleCheck(resultat->Set_EquationY(TexteEquation(a, b)));
    Calibree = true;
    AvertirGraphe(0, 0, "", 4);
    TGUID idfGraphe{};
    TGUID idfResultat{};
    OleCheck(resultat->Get_IDF(&idfResultat));
    idfGraphe = TMemorisationTraitement::RechercheIDFGraphique(idfResultat);
    if (!idfGraphe.IsNull()) {
        if (TFicheMainBase* f = TFicheMainBase::Instance())
            if (TManagerPlanDeTravail* p = f->ManagerPlanDeTravail()) p->MosaiqueAutoSiUtile();
        if (TFrameGraphique2D* g = RechercheGraphique2DTraitement(GUIDToString(idfGraphe)))
            g->CalibrageGlobal1->trigger();
    }
    // PrepareManager may return early, for instance without a spectrometer; clearing the flag
    // first makes sure the manager is not taken to hold the new line.
    FPrepare = false;
    PrepareManager();
    MAJFiche();
}

void TFicheConcentrationDeduite::Mesure() {
    const TContexteSpectro& ctx = ContexteSpectro();
    if (!ctx.Manager) return;
    BoutonCalcul->setEnabled(false);
    // The button's state is worked out again on every exit, including a failed measurement,
    // instead of being simply enabled.
    struct TFin {
        TFicheConcentrationDeduite& f;
        ~TFin() { f.BoutonCalcul->setEnabled(f.BoutonCalculValide()); }
    } fin{*this};
    if (!FPrepare) PrepareManager();
    double c = 0;
    OleCheck(ctx.Manager->AcquerirConcentration(SpectroCourant(ctx.Gestion).Get(), &c));
    const ComPtr<ICourbe2D> r = Memoire().FournirDestination();
    IEdition* e = EditionGraphe();
    // A unit the catalogue does not know: the value alone.
    auto texte = [e, &r](bool abscisse, double v) {
        if (e && r) {
            try {
                return QString::fromStdString(ValeurAvecUniteEnTexte(*e, Unite(VariableTraitement(r, abscisse)), false, v));
            } catch (const std::exception&) {
            }
        }
        return QString::fromStdString(FloatToStr(v));
    };
    LabelConcentration->setText(texte(true, c));
    // The absorbance is computed back from the returned concentration through the line, not read
    // from the instrument: with a = 2 and b = 0.1, c = 0.3 gives 0.7.
    LabelAbsorbance->setText(texte(false, a * c + b));
}

void TFicheConcentrationDeduite::showEvent(QShowEvent* e) {
    TFicheTraitementBase::showEvent(e);
    // Paired with hideEvent, which passes true: the frame is told false while this window is shown
    // and true once it is hidden. Without a frame nothing is done.
    if (TFrameAcquisitionSpec* f = ContexteSpectro().Frame) ExecuteAction([f] { f->GestionParametreAcquisition(false); });
}

void TFicheConcentrationDeduite::hideEvent(QHideEvent* e) {
    TFicheTraitementBase::hideEvent(e);
    if (TFrameAcquisitionSpec* f = ContexteSpectro().Frame) ExecuteAction([f] { f->GestionParametreAcquisition(true); });
}

void EnregistreFichesSpectro() {
    // Each number is tested before it is registered, so calling this function again leaves
    // existing entries alone. The factories create a new window at each call.
    if (!TGestionFiche::ClasseEnregistree(45)) TGestionFiche::EnregistreClasse(45, [] { return new TFicheSipper; });
    if (!TGestionFiche::ClasseEnregistree(46))
        TGestionFiche::EnregistreClasse(46, [] { return new TFicheSpectreTempsReel; });
    if (!TGestionFiche::ClasseEnregistree(47))
        TGestionFiche::EnregistreClasse(47, [] { return new TFicheConcentrationDeduite; });
}
