/*
 * Runs one graph: its three axis ranges, its table of mouse tools, its drawing and its saved
 * properties. The ModifiePlage methods put bounds in order, drop unusable ones, apply the zero
 * concordance of the ordinates and hand the three ranges to FAdaptation. They do not draw;
 * TraceTotal then draws into the panes and Actualise refreshes them, which Resize and
 * RafraichirSimple chain together. While SetDataXML reads, Chargement makes the range setters
 * store bounds instead of applying them one by one. FIDF ties the graph to its displays, arrows
 * and comments in the shared managers.
 */
#include "app/graph/feuillegraphique.h"

#include "app/graph/gestioncourbes.h"
#include "app/graph/imageflicker.h"
#include "app/graph/loupe.h"
#include "app/graph/methodetangente.h"
#include "app/graph/pointeur.h"
#include "app/graph/reticule.h"
#include "app/graph/traceurmarqueuracquisition.h"
#include "app/graph/selection.h"
#include "app/graph/servicesgraphe.h"
#include "app/graph/traceurcourbe.h"
#include "app/graph/tangente.h"
#include "app/graph/traceurcommentaire.h"
#include "app/graph/traceurfleche.h"
#include "app/graph/traceurgrille.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "shared/affichages.h"
#include "shared/commentaires.h"
#include "shared/courbes.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// A value differs from itself when it is NaN, so this refuses NaN bounds and a range of no width.
bool PlageInvalide(double a, double b) {
    return a != a || b != b || a == b;
}
void Ordonne(double& a, double& b) {
    if (a > b) std::swap(a, b);
}
double Ampli(IAdaptationReelToReel* s) {
    double a = 0;
    OleCheck(s->Get_Ampli(&a));
    return a;
}
// Drag state shared by every graph: last position and whether the left button was down.
struct TGlisser {
    int X = 0, Y = 0;
    bool Gauche = false;
} gGlisser;
} // namespace

const TClasseInfo& TFeuilleGraphique::StaticClassInfo() {
    using P = TProp<TFeuilleGraphique>;
    using F = TFeuilleGraphique;
    static const std::vector<std::string> booleens = {"False", "True"};
    // Built once, at the first call. Each minimum has a setter that just stores while loading, and
    // its maximum the one that applies the pair.
    static const TClasseInfo info(
        "TFeuilleGraphique", &TClassSauvegarde::StaticClassInfo(), nullptr,
        {P::Acces("IDFText", tkWString, "WideString", &F::GetIDFText, &F::SetIDFText),
         P::Acces("AbscisseEchelleLog", tkEnumeration, "Boolean", &F::GetAbscisseEchelleLog, &F::SetAbscisseEchelleLog,
                  booleens),
         P::Acces("RepereOrthonorme", tkEnumeration, "Boolean", &F::GetRepereOrthonorme, &F::SetRepereOrthonorme,
                  booleens),
         P::Acces("MinAbscisse", tkFloat, "Double", &F::MinAbscisse, &F::SetMinAbscisse),
         P::Acces("MaxAbscisse", tkFloat, "Double", &F::MaxAbscisse, &F::SetMaxAbscisse),
         P::Acces("MinOrdonneePrincipale", tkFloat, "Double", &F::MinOrdonneePrincipale, &F::SetMinOrdonneePrincipale),
         P::Acces("MaxOrdonneePrincipale", tkFloat, "Double", &F::MaxOrdonneePrincipale, &F::SetMaxOrdonneePrincipale),
         P::Acces("MinOrdonneeSecondaire", tkFloat, "Double", &F::MinOrdonneeSecondaire, &F::SetMinOrdonneeSecondaire),
         P::Acces("MaxOrdonneeSecondaire", tkFloat, "Double", &F::MaxOrdonneeSecondaire, &F::SetMaxOrdonneeSecondaire),
         P::Acces("OrdonneeSecondaireActive", tkEnumeration, "Boolean", &F::OrdonneeSecondairePropriete,
                  &F::SetOrdonneeSecondaireActive, booleens),
         P::Acces("AspectGrilleDroite", tkEnumeration, "TAspectGrilleDroite", &F::AspectEntier, &F::SetAspectEntier,
                  {"AG_Reduite", "AG_ZeroComplet", "AG_Complet"}),
         P::Acces("ConcordanceGrilleDroite", tkEnumeration, "TConcordanceGrilleDroite", &F::ConcordanceEntier,
                  &F::SetConcordanceEntier, {"CG_Aucune", "CG_Zero", "CG_Echelle"})});
    return info;
}

TFeuilleGraphique::TFeuilleGraphique(QWidget* AOwner)
    : FMarqueurPasAPas(NaNGraphe()), FIDF(CreeGuid()), FOwner(AOwner),
      FAdaptation(std::make_unique<TEnsembleAdaptation>()) {
    // The scales read the plotting size through this pointer. Without a centre pane they use their
    // own stored size.
    FAdaptation->fEnsembleFlicker = &FImageFlicker;
    // The index is the tool's identity: the accessors below cast TabOutils[n] without a check, so
    // a tool moved to another case must be moved in its accessor too. The index also sets the
    // order in which tools are drawn and receive mouse events.
    for (int i = 0; i < NombreOutils; ++i) {
        switch (i) {
        case 0: TabOutils[0] = std::make_unique<TReticule>(this); break;
        case 1: TabOutils[1] = std::make_unique<TLoupe>(this); break;
        case 2: TabOutils[2] = std::make_unique<TTangente>(this); break;
        case 3: TabOutils[3] = std::make_unique<TSelection>(this); break;
        case 4: TabOutils[4] = std::make_unique<TCopieGraphique>(this); break;
        case 5: TabOutils[5] = std::make_unique<TTraceurCourbe>(this); break;
        case 6: TabOutils[6] = std::make_unique<TTraceurGrille>(this); break;
        case 7: TabOutils[7] = std::make_unique<TTraceurFleche>(this); break;
        case 8: TabOutils[8] = std::make_unique<TTraceurCommentaire>(this); break;
        case 9: TabOutils[9] = std::make_unique<TMethodeTangente>(this); break;
        case 10: TabOutils[10] = std::make_unique<TTraceurMarqueurAcquisition>(this); break;
        case 11: TabOutils[11] = std::make_unique<TPointeur>(this); break;
        default: TabOutils[static_cast<size_t>(i)] = std::make_unique<TOutilsDeBase>(this); break;
        }
    }
    // Created after the tools, so a tool's constructor cannot use it yet.
    FGestionCourbes = std::make_unique<TGestionCourbes>(this);
}

TFeuilleGraphique::~TFeuilleGraphique() {
    // The tools hold a pointer to this graph, so they go first, while the curve manager and the
    // scales still exist.
    for (auto& o : TabOutils) o.reset();
    FGestionCourbes.reset();
}

TCopieGraphique* TFeuilleGraphique::CopieGraphique() const {
    return static_cast<TCopieGraphique*>(TabOutils[4].get());
}
TTraceurMarqueurAcquisition* TFeuilleGraphique::TraceurMarqueurAcquisition() const {
    return static_cast<TTraceurMarqueurAcquisition*>(TabOutils[10].get());
}

void TFeuilleGraphique::TraceLesMarqueurAcquisition() {
    TraceurMarqueurAcquisition()->TraceLesMarqueurAcquisition();
}

TLoupe* TFeuilleGraphique::Loupe() const {
    return static_cast<TLoupe*>(TabOutils[1].get());
}
TTangente* TFeuilleGraphique::Tangente() const {
    return static_cast<TTangente*>(TabOutils[2].get());
}
TTraceurFleche* TFeuilleGraphique::TraceurFleche() const {
    return static_cast<TTraceurFleche*>(TabOutils[7].get());
}
void TFeuilleGraphique::TraceLesFleches() {
    TraceurFleche()->TraceLesFleches();
}
TMethodeTangente* TFeuilleGraphique::MethodeTangente() const {
    return static_cast<TMethodeTangente*>(TabOutils[9].get());
}
TTraceurCommentaire* TFeuilleGraphique::TraceurCommentaire() const {
    return static_cast<TTraceurCommentaire*>(TabOutils[8].get());
}
void TFeuilleGraphique::TraceLesCommentaires() {
    TraceurCommentaire()->TracerLesCommentaires();
}

TPointeur* TFeuilleGraphique::Pointeur() const {
    return static_cast<TPointeur*>(TabOutils[11].get());
}

bool TFeuilleGraphique::CourbeEnGras(const TGUID& courbe) const {
    const TPointeur* p = Pointeur();
    const TReticule* r = Reticule();
    // The null test is needed because a tool linked to no curve could otherwise match a null
    // identifier.
    return !courbe.IsNull() &&
           ((p->Actif() && p->CourbeLieeGuid() == courbe) || (r->Actif() && r->CourbeLieeGuid() == courbe));
}

TTraceurCourbe* TFeuilleGraphique::TraceurCourbe() const {
    return static_cast<TTraceurCourbe*>(TabOutils[5].get());
}
TTraceurGrille* TFeuilleGraphique::TraceurGrille() const {
    return static_cast<TTraceurGrille*>(TabOutils[6].get());
}

void TFeuilleGraphique::AffecteImageFlicker(TImageFlicker* aBas, TImageFlicker* aHaut, TImageFlicker* aDroite,
                                            TImageFlicker* aGauche, TImageFlicker* aCentre) {
    FImageFlicker.Affecte(aGauche, aDroite, aBas, aHaut, aCentre);
    // The tools may hold on to the former panes, so they are told once the new ones are in place.
    for (auto& o : TabOutils) o->ChangementWin();
}

std::string TFeuilleGraphique::GetIDFText() const {
    return GUIDToString(FIDF);
}
void TFeuilleGraphique::SetIDFText(std::string t) {
    FIDF = TFctGuid::StringToGuidSecurise(t);
}
bool TFeuilleGraphique::GetAbscisseEchelleLog() const {
    return EchelleLog(FAdaptation->Abscisse.Get());
}
void TFeuilleGraphique::SetAbscisseEchelleLog(bool v) {
    OleCheck(FAdaptation->Abscisse->Set_EchelleLog(ToWordBool(v)));
}

double TFeuilleGraphique::MinAbscisse() const { return Min1(FAdaptation->Abscisse.Get()); }
double TFeuilleGraphique::MaxAbscisse() const { return Max1(FAdaptation->Abscisse.Get()); }
double TFeuilleGraphique::MinOrdonneePrincipale() const { return Min1(FAdaptation->OrdonneePrincipale.Get()); }
double TFeuilleGraphique::MaxOrdonneePrincipale() const { return Max1(FAdaptation->OrdonneePrincipale.Get()); }
double TFeuilleGraphique::MinOrdonneeSecondaire() const { return Min1(FAdaptation->OrdonneeSecondaire.Get()); }
double TFeuilleGraphique::MaxOrdonneeSecondaire() const { return Max1(FAdaptation->OrdonneeSecondaire.Get()); }

void TFeuilleGraphique::SetMinAbscisse(double v) {
    // Applied one at a time, bounds could mix with the old range: from 0..10, reading 20 then 30
    // would give 10..20, then 10..30. The minimum therefore waits for its maximum.
    if (Chargement) {
        FPlagesLues[0].Min = v;
        FPlagesLues[0].AMin = true;
        return;
    }
    ModifiePlageAbscisse(v, MaxAbscisse());
}
void TFeuilleGraphique::SetMaxAbscisse(double v) {
    if (Chargement) {
        FPlagesLues[0].Max = v;
        FPlagesLues[0].AMax = true;
        // The pair is complete at this point when the minimum was read first; a minimum read later
        // is picked up at the end of SetDataXML.
        AppliquePlageLue(0);
        return;
    }
    ModifiePlageAbscisse(MinAbscisse(), v);
}
void TFeuilleGraphique::SetMinOrdonneePrincipale(double v) {
    if (Chargement) {
        FPlagesLues[1].Min = v;
        FPlagesLues[1].AMin = true;
        return;
    }
    ModifiePlageOrdonneePrincipale(v, MaxOrdonneePrincipale());
}
void TFeuilleGraphique::SetMaxOrdonneePrincipale(double v) {
    if (Chargement) {
        FPlagesLues[1].Max = v;
        FPlagesLues[1].AMax = true;
        AppliquePlageLue(1);
        return;
    }
    ModifiePlageOrdonneePrincipale(MinOrdonneePrincipale(), v);
}
void TFeuilleGraphique::SetMinOrdonneeSecondaire(double v) {
    if (Chargement) {
        FPlagesLues[2].Min = v;
        FPlagesLues[2].AMin = true;
        return;
    }
    ModifiePlageOrdonneeSecondaire(v, MaxOrdonneeSecondaire());
}
void TFeuilleGraphique::SetMaxOrdonneeSecondaire(double v) {
    if (Chargement) {
        FPlagesLues[2].Max = v;
        FPlagesLues[2].AMax = true;
        AppliquePlageLue(2);
        return;
    }
    ModifiePlageOrdonneeSecondaire(MinOrdonneeSecondaire(), v);
}

// Turns the bounds read for one axis (0 abscissa, 1 main ordinate, 2 secondary) into a range that
// can be drawn, and notes in FCorrectionsLecture what had to be changed. Does nothing when no
// bound was read.
void TFeuilleGraphique::AppliquePlageLue(int axe) {
    TPlageLue& lu = FPlagesLues[static_cast<size_t>(axe)];
    if (!lu.AMin && !lu.AMax) return;
    const double avantMin = axe == 0 ? MinAbscisse() : axe == 1 ? MinOrdonneePrincipale() : MinOrdonneeSecondaire();
    const double avantMax = axe == 0 ? MaxAbscisse() : axe == 1 ? MaxOrdonneePrincipale() : MaxOrdonneeSecondaire();
    // A bound that was not read is taken from the graph's present range.
    const double luMin = lu.AMin ? lu.Min : avantMin, luMax = lu.AMax ? lu.Max : avantMax;
    // Emptied so that the last pass of SetDataXML does not apply the axis twice. lu is a
    // reference, hence the copies made just before.
    lu = TPlageLue{};
    // Within what the axis field accepts; a bound that is no number keeps the graph's own, a range
    // too narrow to draw the graph's own range.
    auto borne = [](double v, double defaut) {
        if (v != v) return defaut;
        return std::clamp(v, -kBorneAxe, kBorneAxe);
    };
    double mn = borne(luMin, avantMin), mx = borne(luMax, avantMax);
    Ordonne(mn, mx);
    // The limit is relative to the size of the bounds: around 1000 a width of 1e-10 is below 1e-9
    // and is refused. Written as a negation, the test also refuses NaN.
    if (!(mx - mn > std::max(std::fabs(mn), std::fabs(mx)) * 1e-12)) {
        mn = avantMin;
        mx = avantMax;
    }
    // Compared with the bounds in order, so a range read as 10 then 0 becomes 0..10 without being
    // reported.
    const bool corrige = !(std::min(luMin, luMax) == mn && std::max(luMin, luMax) == mx);
    if (corrige) {
        auto texte = [](double v) { return v != v ? std::string("NaN") : QString::number(v, 'g', 6).toStdString(); };
        std::string l = i18n::_("%s : %s remplacé par %s");
        const std::string nom = i18n::_(axe == 0 ? "Abscisse" : axe == 1 ? "Ordonnée principale" : "Ordonnée secondaire");
        const std::string avant = "[" + texte(luMin) + " ; " + texte(luMax) + "]",
                          apres = "[" + texte(mn) + " ; " + texte(mx) + "]";
        // Each pass fills the first mark left: the axis name, then the range read, then the range
        // kept.
        for (const std::string* v : {&nom, &avant, &apres}) {
            const size_t p = l.find("%s");
            if (p != std::string::npos) l.replace(p, 2, *v);
        }
        FCorrectionsLecture += (FCorrectionsLecture.empty() ? "" : "\r\n") + l;
    }
    if (axe == 0)
        ModifiePlageAbscisse(mn, mx);
    else if (axe == 1)
        ModifiePlageOrdonneePrincipale(mn, mx);
    else
        ModifiePlageOrdonneeSecondaire(mn, mx);
}

// Asking also updates: the flag is set from the number of displays on the secondary ordinate,
// which can call OnChangementAxeDroite. Without a display manager the stored flag is returned.
bool TFeuilleGraphique::GetOrdonneeSecondaireActive() {
    ComPtr<IAffichages> aff = ManagerAffichages();
    if (!aff) return FOrdonneeSecondaireActive;
    int32_t n = 0;
    OleCheck(aff->NbAffichageOrdonneeSecondaire(FIDF, &n));
    SetOrdonneeSecondaireActive(n > 0);
    return FOrdonneeSecondaireActive;
}

void TFeuilleGraphique::SetOrdonneeSecondaireActive(bool v) {
    if (v == FOrdonneeSecondaireActive) return;
    FOrdonneeSecondaireActive = v;
    if (OnChangementAxeDroite) OnChangementAxeDroite();
}

void TFeuilleGraphique::SetAspectGrilleDroite(TAspectGrilleDroite v) {
    // AG_Reduite is accepted but kept as AG_ZeroComplet, so the reduced value is not stored by
    // this setter.
    FAspectGrilleDroite = v == AG_Reduite ? AG_ZeroComplet : v;
    TraceTotal();
    Actualise();
}

void TFeuilleGraphique::SetConcordanceGrilleDroite(TConcordanceGrilleDroite v) {
    FConcordanceGrilleDroite = v == CG_Echelle ? CG_Aucune : v;
    // The scales hold their own copy of the choice, used in the orthonormal frame; both must
    // change together.
    FAdaptation->FConcordanceZEro = FConcordanceGrilleDroite == CG_Zero;
    // Comes before the drawing because it may rewrite the secondary range.
    ChangementDeConcordance();
    TraceTotal();
    Actualise();
}

void TFeuilleGraphique::SetDataXML(const std::string& aTag, std::string_view Value) {
    Chargement = true;
    FPlagesLues = {};
    FCorrectionsLecture.clear();
    try {
        // Concordance is switched off before reading; left on, applying the range of one ordinate
        // could rewrite the other's.
        FConcordanceGrilleDroite = CG_Aucune;
        FAdaptation->FConcordanceZEro = false;
        ChangementDeConcordance();
        TClassSauvegarde::SetDataXML(aTag, Value);
    } catch (...) {
        // Without this reset, later calls to the range setters would go on storing bounds instead
        // of applying them.
        Chargement = false;
        FPlagesLues = {};
        throw;
    }
    Chargement = false;
    // A minimum without its maximum.
    for (int axe = 0; axe < 3; ++axe) AppliquePlageLue(axe);
}

// Keeps the two ordinates proportional, so that their zeros share one height. It changes the
// proposed ranges in place and must be called before the scales are written, since it reads the
// former ranges from them. Nothing is changed unless the secondary ordinate is active and the
// concordance is CG_Zero.
void TFeuilleGraphique::ValidationPlageOrdonne(double& Min1, double& Max1, double& Min2, double& Max2,
                                               bool ModificationPrincipal) {
    if (!FOrdonneeSecondaireActive || FConcordanceGrilleDroite != CG_Zero) return;
    const double C1 = MaxOrdonneePrincipale() - MinOrdonneePrincipale();
    const double C2 = MaxOrdonneeSecondaire() - MinOrdonneeSecondaire();
    if (!(C1 != 0) || !(C2 != 0)) return;
    if (ModificationPrincipal) {
        // The former ratio is kept: with main 0..10 and secondary 0..50, e = 5, and a new main
        // range of -5..10 gives a secondary one of -25..50.
        const double e = (Max2 - Min2) / C1;
        Min2 = e * Min1;
        Max2 = e * Max1;
        return;
    }
    // Ratio of the secondary span to the main span before the change.
    const double f = C2 / (Max1 - Min1);
    if (!std::isfinite(f) || f == 0) return;
    // Both bounds moved, so this is a shift and the main ordinate follows: with f = 5, a secondary
    // range of 10..60 gives a main one of 2..12. The exact comparison works because callers that
    // move one end pass the other back as they read it.
    if (Min2 != MinOrdonneeSecondaire() && Max2 != MaxOrdonneeSecondaire()) {
        Min1 = Min2 / f;
        Max1 = Max2 / f;
    } else {
        const double g = (Max2 - Min2) / (Max1 - Min1);
        // One end moved, so the main range stays and the ratio changes, by 5 % at least. With main
        // 0..10 and f = 5, asking for 0..60 gives m = 1.2 and 0..60, while 0..51 gives m = 1.05
        // and 0..52.5.
        const double m = g >= f ? std::max(g / f, 1.05) : std::min(g / f, 1 / 1.05);
        Min2 = m * f * Min1;
        Max2 = m * f * Max1;
    }
}

void TFeuilleGraphique::ModifiePlageAbscisse(double Min, double Max, bool) {
    Ordonne(Min, Max);
    // An unusable range leaves the graph as it was, without an error.
    if (PlageInvalide(Min, Max)) return;
    // The abscissa leads here: in an orthonormal frame the ordinates adapt to the range just asked
    // for.
    FAdaptation->ModifPlage(Min, Max, MinOrdonneePrincipale(), MaxOrdonneePrincipale(), MinOrdonneeSecondaire(),
                            MaxOrdonneeSecondaire(), PO_Abscisse);
}

void TFeuilleGraphique::ModifiePlageOrdonneePrincipale(double Min, double Max, bool) {
    Ordonne(Min, Max);
    if (PlageInvalide(Min, Max)) return;
    double m2 = MinOrdonneeSecondaire(), M2 = MaxOrdonneeSecondaire();
    // May rewrite m2 and M2, so that both ordinates reach the scales in a single call.
    ValidationPlageOrdonne(Min, Max, m2, M2, true);
    FAdaptation->ModifPlage(MinAbscisse(), MaxAbscisse(), Min, Max, m2, M2, PO_OrdonneePrincipale);
}

void TFeuilleGraphique::ModifiePlageOrdonneeSecondaire(double Min, double Max, bool) {
    Ordonne(Min, Max);
    if (PlageInvalide(Min, Max)) return;
    double m1 = MinOrdonneePrincipale(), M1 = MaxOrdonneePrincipale();
    // The ordinates swap roles here: the main bounds may be rewritten, and so may Min and Max when
    // one end moved.
    ValidationPlageOrdonne(m1, M1, Min, Max, false);
    FAdaptation->ModifPlage(MinAbscisse(), MaxAbscisse(), m1, M1, Min, Max, PO_OrdonneeSecondaire);
}

// Sets both ordinates at once. Without zero concordance they are independent; with it, a common
// ratio k is sought and the main range widened until both requested ranges fit.
void TFeuilleGraphique::ModifiePlageOrdonnee1et2(double YMin, double YMax, double Y2Min, double Y2Max, bool) {
    Ordonne(YMin, YMax);
    Ordonne(Y2Min, Y2Max);
    if (FConcordanceGrilleDroite != CG_Zero) {
        ModifiePlageOrdonneePrincipale(YMin, YMax);
        ModifiePlageOrdonneeSecondaire(Y2Min, Y2Max);
        return;
    }
    // Ratio of the two ordinates; a zero bound gives no ratio and is left out.
    const double r1 = YMax != 0 ? std::fabs(Y2Max / YMax) : NaNGraphe();
    const double r2 = YMin != 0 ? std::fabs(Y2Min / YMin) : NaNGraphe();
    // The larger ratio is kept when both bounds give one. For main 0..10 and secondary -20..30,
    // the zero bound drops out and k = 30 / 10 = 3.
    double k = r1 == r1 && r2 == r2 ? std::max(r1, r2) : (r1 == r1 ? r1 : r2);
    // Falls back on the ratio of the spans when the bounds give nothing usable, and gives up if
    // that fails too.
    if (!(k > 0) || !std::isfinite(k)) k = (Y2Max - Y2Min) / (YMax - YMin);
    if (!(k > 0) || !std::isfinite(k)) return;
    ModifiePlageOrdonneePrincipale(YMin, YMax);
    const double H = FAdaptation->HauteurCentre();
    // Written straight to the scale, so that the next call finds the ratio k in place and keeps it
    // through ValidationPlageOrdonne.
    if (!PlageInvalide(k * YMin, k * YMax)) OleCheck(FAdaptation->OrdonneeSecondaire->DefinirPlages(k * YMin, k * YMax, H, 0));
    // Continuing the example, the main range becomes -6.67..10, since -20 / 3 lies below 0, and
    // the secondary one follows at ratio 3 as -20..30.
    ModifiePlageOrdonneePrincipale(std::min(YMin, Y2Min / k), std::max(YMax, Y2Max / k));
}

void TFeuilleGraphique::AffectePlage(double XMin, double XMax, double Y1Min, double Y1Max, double Y2Min, double Y2Max,
                                     bool Y2Actif, bool AppelantLoupe) {
    // The tests come before the first change, so a refusal leaves the three axes alone. Reversed
    // bounds pass thanks to the absolute value; NaN fails the negated comparison.
    if (!(std::fabs(XMax - XMin) > 5e-9) || !(std::fabs(Y1Max - Y1Min) > 5e-9) ||
        (Y2Actif && !(std::fabs(Y2Max - Y2Min) > 5e-9)))
        return;
    ModifiePlageAbscisse(XMin, XMax, AppelantLoupe);
    if (Y2Actif)
        ModifiePlageOrdonnee1et2(Y1Min, Y1Max, Y2Min, Y2Max, AppelantLoupe);
    else
        ModifiePlageOrdonneePrincipale(Y1Min, Y1Max, AppelantLoupe);
    // With AppelantLoupe set, the ranges change here without a redraw.
    if (!AppelantLoupe) Resize(PO_OrdonneePrincipale, true);
}

void TFeuilleGraphique::ModifieAmpliSecondaire(double A) {
    const double H = FAdaptation->HauteurCentre();
    // The secondary range is the main one times A: 0..10 with A = -2 gives 0 and -20, hence the
    // reordering below. A = 0 gives no width and is refused.
    const double a = A * MinOrdonneePrincipale(), b = A * MaxOrdonneePrincipale();
    if (!PlageInvalide(a, b)) OleCheck(FAdaptation->OrdonneeSecondaire->DefinirPlages(std::min(a, b), std::max(a, b), H, 0));
}

void TFeuilleGraphique::ModifieOffsetSecondaire(double A) {
    const double H = FAdaptation->HauteurCentre();
    // Same span as the main ordinate, shifted: -10..10 with A = 5 gives -5..15.
    OleCheck(FAdaptation->OrdonneeSecondaire->DefinirPlages(MinOrdonneePrincipale() + A, MaxOrdonneePrincipale() + A, H, 0));
}

void TFeuilleGraphique::ChangementDeConcordance() {
    double m2 = MinOrdonneeSecondaire(), M2 = MaxOrdonneeSecondaire();
    if (FConcordanceGrilleDroite == CG_Zero) {
        // Keeps the secondary span and moves it so that the zeros meet: main -10..10 and secondary
        // 0..40 give x = 2, then -20..20. A ratio that is zero or not finite leaves the secondary
        // range as it is.
        const double x = (M2 - m2) / (MaxOrdonneePrincipale() - MinOrdonneePrincipale());
        if (std::isfinite(x) && x != 0) {
            m2 = x * MinOrdonneePrincipale();
            M2 = x * MaxOrdonneePrincipale();
        }
    }
    FAdaptation->ModifPlage(MinAbscisse(), MaxAbscisse(), MinOrdonneePrincipale(), MaxOrdonneePrincipale(), m2, M2,
                            PO_OrdonneePrincipale);
}

void TFeuilleGraphique::Resize(TPrioriteOrthonorme p, bool aAvecActualise) {
    // The ranges are the present ones; passing them again makes the scales take the current size
    // of the centre pane and, in an orthonormal frame, readjusts the axes that do not lead.
    FAdaptation->ModifPlage(MinAbscisse(), MaxAbscisse(), MinOrdonneePrincipale(), MaxOrdonneePrincipale(),
                            MinOrdonneeSecondaire(), MaxOrdonneeSecondaire(), p);
    RafraichirSimple(aAvecActualise);
}

void TFeuilleGraphique::GestionWheel(int WheelDelta, bool& Handled) {
    // Handled is left untouched when an active tool refuses the wheel.
    if (WheelFenetreBloque()) return;
    // A tenth of the span moves at each end: 0..10 becomes 1..9 for a positive delta (zoom in) and
    // -1..11 otherwise.
    const double k = WheelDelta > 0 ? -0.1 : 0.1;
    const double dX = k * std::fabs(MaxAbscisse() - MinAbscisse());
    const double dY1 = k * std::fabs(MaxOrdonneePrincipale() - MinOrdonneePrincipale());
    const bool y2 = FOrdonneeSecondaireActive;
    const double dY2 = y2 ? k * std::fabs(MaxOrdonneeSecondaire() - MinOrdonneeSecondaire()) : 0;
    AffectePlage(MinAbscisse() - dX, MaxAbscisse() + dX, MinOrdonneePrincipale() - dY1, MaxOrdonneePrincipale() + dY1,
                 MinOrdonneeSecondaire() - dY2, MaxOrdonneeSecondaire() + dY2, y2, false);
    Resize(PO_OrdonneePrincipale, true);
    Handled = true;
}

bool TFeuilleGraphique::GestionGlisser(Qt::KeyboardModifiers, Qt::MouseButtons Boutons, int X, int Y) {
    const bool gauche = Boutons.testFlag(Qt::LeftButton);
    bool pas = false;
    // The button must have been down at the previous event as well, so the first move after a
    // press just records its position and the graph does not jump.
    if (gGlisser.Gauche && gauche && FenetreMouvante && !MoveFenetreBloque()) {
        // Former position minus new one: dragging 10 pixels to the right gives -10, which lowers
        // the bounds, and the curves follow the mouse.
        if (GetAbscisseEchelleLog())
            DecalPixelLog(gGlisser.X - X, gGlisser.Y - Y);
        else
            DecalPixel(gGlisser.X - X, gGlisser.Y - Y);
        pas = true;
    }
    // Recorded even when panning is blocked, so that the next pan starts from the latest position.
    gGlisser.X = X;
    gGlisser.Y = Y;
    gGlisser.Gauche = gauche;
    return pas;
}

void TFeuilleGraphique::DecalPixel(int X, int Y) {
    // The slope is in pixels per unit: at 20 pixels per unit, -10 pixels shift the range by -0.5.
    // The ordinates' slope is negative, which gives their shift the right direction.
    const double dx = X / Ampli(FAdaptation->Abscisse.Get());
    const double dy1 = Y / Ampli(FAdaptation->OrdonneePrincipale.Get());
    const double dy2 = Y / Ampli(FAdaptation->OrdonneeSecondaire.Get());
    // A zero slope gives an infinite or NaN shift; in that case no axis moves.
    if (!std::isfinite(dx) || !std::isfinite(dy1) || !std::isfinite(dy2)) return;
    // Both ordinates shift by the same number of pixels, so aligned zeros stay aligned without
    // going through ValidationPlageOrdonne.
    FAdaptation->ModifPlage(MinAbscisse() + dx, MaxAbscisse() + dx, MinOrdonneePrincipale() + dy1,
                            MaxOrdonneePrincipale() + dy1, MinOrdonneeSecondaire() + dy2, MaxOrdonneeSecondaire() + dy2,
                            PO_OrdonneePrincipale);
    RafraichirSimple(true);
}

void TFeuilleGraphique::DecalPixelLog(int X, int Y) {
    double al = 0;
    OleCheck(FAdaptation->Abscisse->Get_AmpliLog(&al));
    // The shift is made in decades: for 1..1000 over 300 pixels, al is 100, and X = 100 gives
    // 10..10000.
    if (al != 0 && std::isfinite(al))
        ModifiePlageAbscisse(std::pow(10.0, std::log10(MinAbscisse()) + X / al),
                             std::pow(10.0, std::log10(MaxAbscisse()) + X / al));
    const double dy = Y / Ampli(FAdaptation->OrdonneePrincipale.Get());
    if (std::isfinite(dy)) ModifiePlageOrdonneePrincipale(MinOrdonneePrincipale() + dy, MaxOrdonneePrincipale() + dy);
    Resize(PO_OrdonneePrincipale, true);
}

// Moves one end of the abscissa by X pixels converted to units, the other end staying in place.
void TFeuilleGraphique::ModifEchelleXEnpixel(int X, bool Droite) {
    const double d = X / Ampli(FAdaptation->Abscisse.Get());
    if (std::isfinite(d)) {
        if (Droite)
            ModifiePlageAbscisse(MinAbscisse(), MaxAbscisse() + d);
        else
            ModifiePlageAbscisse(MinAbscisse() + d, MaxAbscisse());
    }
    RafraichirSimple(true);
}

void TFeuilleGraphique::ModifEchelleYEnpixel(int Y, bool Haut, bool principale) {
    IAdaptationReelToReel* s = principale ? FAdaptation->OrdonneePrincipale.Get() : FAdaptation->OrdonneeSecondaire.Get();
    const double d = Y / Ampli(s);
    if (std::isfinite(d)) {
        // With a shared zero the secondary ordinate is changed by its lower end. The other end is
        // passed unchanged, which makes ValidationPlageOrdonne rescale instead of shifting the
        // main ordinate.
        if (!principale && FConcordanceGrilleDroite == CG_Zero) Haut = false;
        const double mn = Min1(s), mx = Max1(s);
        if (principale)
            Haut ? ModifiePlageOrdonneePrincipale(mn, mx + d) : ModifiePlageOrdonneePrincipale(mn + d, mx);
        else
            Haut ? ModifiePlageOrdonneeSecondaire(mn, mx + d) : ModifiePlageOrdonneeSecondaire(mn + d, mx);
    }
    RafraichirSimple(true);
}

// Stretches a logarithmic abscissa so that the value under pixel X1 comes under X2, the end
// opposite the dragged one staying fixed. Example, right end, 1..1000 over 0..300: X1 = 200 is the
// value 100; taking it to X2 = 100 gives 50 pixels per decade, so 300 pixels hold 6 decades and
// the range becomes 1..1000000.
void TFeuilleGraphique::ModifEchelleXEnpixelLog(int X1, int X2, bool Droite) {
    IAdaptationReelToReel* s = FAdaptation->Abscisse.Get();
    const double p0 = Min2(s), p1 = Max2(s);
    // Both positions are kept within the scale's own pixels, whichever way these run.
    X1 = static_cast<int>(std::clamp<double>(X1, std::min(p0, p1), std::max(p0, p1)));
    X2 = static_cast<int>(std::clamp<double>(X2, std::min(p0, p1), std::max(p0, p1)));
    const double fixe = Droite ? MinAbscisse() : MaxAbscisse();
    const double pf = Droite ? p0 : p1, loin = Droite ? p1 : p0;
    const double v1 = FAdaptation->AbscissePixelToReel(X1);
    const double pente = (X2 - pf) / (std::log10(v1) - std::log10(fixe));
    // X2 on the fixed end gives a zero slope, and X1 on it a division by zero; neither defines a
    // range.
    if (pente == 0 || !std::isfinite(pente)) return;
    // The exponent is limited so that the power of ten below stays a finite, non-zero double.
    const double t = std::clamp(std::log10(fixe) + (loin - pf) / pente, -99.0, 99.0);
    if (Droite)
        ModifiePlageAbscisse(fixe, std::pow(10.0, t));
    else
        ModifiePlageAbscisse(std::pow(10.0, t), fixe);
    RafraichirSimple(true);
}

// Draws the whole graph again, from the axes to the tools' figures, without refreshing the panes:
// Actualise has to follow.
void TFeuilleGraphique::TraceTotal() {
    ++NombreTraceTotal;
    TraceurGrille()->TraceAxe();
    TraceGrille(false);
    TraceLesCourbes(std::string());
    TraceLesFleches();
    TraceLesCommentaires();
    TraceLesMarqueurAcquisition();
    TraceMarquerPasAPas();
    TraceOutils();
}

void TFeuilleGraphique::Actualise() {
    for (TImageFlicker* f : {FImageFlicker.Bas, FImageFlicker.Haut, FImageFlicker.Droite, FImageFlicker.Gauche,
                             FImageFlicker.Centre})
        if (f) f->Trace(true);
}

void TFeuilleGraphique::RafraichirSimple(bool aAvecActualise) {
    TraceTotal();
    if (aAvecActualise) Actualise();
}

void TFeuilleGraphique::TraceGrille(bool aSeulementGraduation) {
    TraceurGrille()->TraceGrille(FOrdonneeSecondaireActive, aSeulementGraduation);
    // Called after each drawing of the grid, even when the ranges are the same as before.
    if (OnAxeModifier) OnAxeModifier();
}

void TFeuilleGraphique::TraceLesCourbes(const std::string& Liste) {
    ++NombreTraceCourbes;
    VerifSiChangementAxeDroite();
    FGestionCourbes->TraceLesCourbes(false, Liste);
}

void TFeuilleGraphique::TraceNomCourbe() {
    TraceurGrille()->TraceAxe();
    TraceGrille(false);
    FGestionCourbes->TraceLesCourbes(true, std::string());
    if (FImageFlicker.Bas) FImageFlicker.Bas->Trace(true);
    if (FImageFlicker.Haut) FImageFlicker.Haut->Trace(true);
}

void TFeuilleGraphique::TraceBandeNoms() {
    // Redraws the names without the axes and grid that TraceNomCourbe also does, and refreshes
    // just the top pane; without that pane there is nothing to do.
    if (!FImageFlicker.Haut) return;
    FGestionCourbes->TraceLesCourbes(true, std::string());
    FImageFlicker.Haut->Trace(true);
}

void TFeuilleGraphique::TraceMarquerPasAPas() {
    TImageFlicker* c = FImageFlicker.Centre;
    // NaN, the value set by the constructor, means that there is no marker. Layer 3 of the centre
    // pane must exist.
    if (FMarqueurPasAPas != FMarqueurPasAPas || !c || !c->GetCalque(3)) return;
    const int x = FAdaptation->AbscisseReelToPixel(FMarqueurPasAPas);
    QString texte;
    // A negative point number draws the line without its label.
    if (FMarqueurPasAPasNumeroPoint >= 0)
        texte = QString::fromStdString(i18n::_("Point") + " n° " + std::to_string(FMarqueurPasAPasNumeroPoint));
    QPainter p(c->GetCalque(3));
    const QFont police = PoliceGraphe("Verdana", 8);
    p.setFont(police);
    const QFontMetrics m(police);
    // The line starts below the label's height so that it does not cross the text.
    const int h = texte.isEmpty() ? 0 : m.height();
    p.setPen(QPen(QColor(0, 0, 255), 1, Qt::DashDotLine));
    p.drawLine(x, h, x, c->height());
    if (!texte.isEmpty()) {
        p.setPen(QColor(0, 0, 255));
        p.drawText(x - m.horizontalAdvance(texte) / 2, m.ascent(), texte);
    }
}

void TFeuilleGraphique::TraceOutils() {
    for (auto& o : TabOutils) o->Retrace();
}

// Draws the latest point of a curve during a run. Curves that start (N = 0) gather in
// ListeCourbeEnCourAcquisition, and Efface marks that a redraw is due; the next call allowed to
// erase does it once for the gathered curves.
void TFeuilleGraphique::TracerDernierPoint(const std::string& aIDFCourbe2D, int N, bool EffaceOk) {
    // Added before the redraw below, so that the curve starting now is part of it.
    if (N == 0) ListeCourbeEnCourAcquisition += aIDFCourbe2D + "\r\n";
    if (EffaceOk && Efface) {
        // Example with Efface false: A at N = 0 enters the list and sets Efface further down; the
        // next call with EffaceOk redraws A, empties the list and clears Efface.
        Efface = false;
        TraceurCourbe()->InitTraceNCourbes();
        TraceLesCourbes(ListeCourbeEnCourAcquisition);
        ListeCourbeEnCourAcquisition.clear();
        TraceMarquerPasAPas();
        for (TImageFlicker* f : {FImageFlicker.Bas, FImageFlicker.Droite, FImageFlicker.Gauche, FImageFlicker.Centre})
            if (f) f->Trace(true);
    }
    // Runs for the first two points, and in the same call as the redraw if that has just cleared
    // Efface, which prepares the next redraw.
    if ((N == 0 || N == 1) && !Efface) {
        Efface = true;
        if (FImageFlicker.Haut) FImageFlicker.Haut->Trace(true);
    }
    FGestionCourbes->TraceLesDernierPoint(aIDFCourbe2D, N);
}

void TFeuilleGraphique::SourisMove(Qt::MouseButtons Boutons, int X, int Y) {
    // A move event at the same place is ignored, which saves the redraw. The position kept is also
    // the one CentreDoubleClick uses.
    if (X == PosX && Y == PosY) return;
    PosX = X;
    PosY = Y;
    // Comes before the test for active tools, so the graph can be dragged with no tool in use.
    GestionGlisser(Qt::NoModifier, Boutons, X, Y);
    if (!UnOutilsActif()) return;
    for (auto& o : TabOutils) o->SourisMove(X, Y);
    // During a run the strips are left alone; the tools' figures still follow the mouse, under the
    // points the run has drawn, which stay.
    if (!AcquisitionEnCoursGraphe())
        for (TImageFlicker* f : {FImageFlicker.Gauche, FImageFlicker.Bas, FImageFlicker.Droite, FImageFlicker.Haut})
            if (f) f->ReTrace();
    if (FImageFlicker.Centre) FImageFlicker.Centre->TraceCalqueDefaut();
}

void TFeuilleGraphique::SourisDown(Qt::MouseButton Button, int X, int Y) {
    // A press reaches the tools even when none is active, unlike moves and releases.
    for (auto& o : TabOutils) o->SourisDown(Button, X, Y);
}

void TFeuilleGraphique::SourisUp(Qt::MouseButton Button, int X, int Y) {
    if (!UnOutilsActif()) return;
    for (auto& o : TabOutils) o->SourisUp(Button, X, Y);
}

void TFeuilleGraphique::CentreDoubleClick() {
    // The tools are asked in table order, and the first one that takes the double click ends the
    // search.
    for (auto& o : TabOutils)
        if (o->DoubleClick(PosX, PosY)) return;
}

bool TFeuilleGraphique::UnOutilsActif() const {
    return std::any_of(TabOutils.begin(), TabOutils.end(), [](const auto& o) { return o->Actif(); });
}

bool TFeuilleGraphique::WheelFenetreBloque() const {
    // One active tool that refuses the wheel is enough to block it; inactive tools have no say.
    return std::any_of(TabOutils.begin(), TabOutils.end(), [](const auto& o) { return o->Actif() && !o->WhellOK(); });
}

bool TFeuilleGraphique::MoveFenetreBloque() const {
    return std::any_of(TabOutils.begin(), TabOutils.end(),
                       [](const auto& o) { return o->Actif() && !o->DeplacementOK(); });
}

void TFeuilleGraphique::DesactiverLesOutils() {
    for (auto& o : TabOutils) o->Execute(false);
}

ComPtr<ICourbe2D> TFeuilleGraphique::SelectionneCourbe(int X) {
    // The curve and its display are looked up from the same X and replaced together, so the two
    // selections stay matched.
    ComPtr<ICourbe2D> c = TraceurCourbe()->RetrouveCourbe(X);
    ComPtr<IAffichage> a = TraceurCourbe()->RetrouveAffichage(X);
    FGestionCourbes->SetCourbeSelectionne(c.Get());
    FGestionCourbes->SetAffichageSelectionne(a.Get());
    return c;
}

void TFeuilleGraphique::RetireCourbeSelectionne() {
    FGestionCourbes->RetireCourbeSelectionne();
    // Checked before the redraw, since the removed curve may have been the last on the secondary
    // ordinate.
    VerifSiChangementAxeDroite();
    TraceLesCourbes(std::string());
    Actualise();
}

void TFeuilleGraphique::ModifierOrdonneeCourbeSelectionnee() {
    ComPtr<IAffichage> a = FGestionCourbes->GetAffichageSelectionne();
    if (!a) return;
    WordBool p = 0;
    OleCheck(a->Get_OrdonneePrincipale(&p));
    // Toggles the side: a display that was not on the main ordinate goes to it, and the other way
    // round.
    const bool principale = p == 0;
    OleCheck(a->Set_OrdonneePrincipale(ToWordBool(principale)));
    VerifSiChangementAxeDroite();
    int32_t n = 0;
    if (ComPtr<IAffichages> aff = ManagerAffichages())
        OleCheck(principale ? aff->NbAffichageOrdonneePrincipale(FIDF, &n) : aff->NbAffichageOrdonneeSecondaire(FIDF, &n));
    // The count is taken after the move, so 1 means that the curve is alone on its new axis, which
    // is then calibrated for it. With other curves there, their range is kept.
    if (n == 1) CalibragePlageCapteur(std::string(), principale, !principale, false, true);
    TraceLesCourbes(std::string());
    Actualise();
}

void TFeuilleGraphique::ViderLesCourbes() {
    FGestionCourbes->ViderLesCourbes();
    TraceTotal();
    Actualise();
}

void TFeuilleGraphique::AbscisseDifferente(const std::string& aIDFAbscisse, bool aIDF_IsX) {
    FGestionCourbes->AbscisseDifferente(aIDFAbscisse, aIDF_IsX);
    // The ranges in place were set for the former abscissa, so they are calibrated again.
    CalibrageGlobal(false, false, false, false);
}

void TFeuilleGraphique::RetireAbscisseDifferente() {
    FGestionCourbes->RetireAbscisseDifferente();
}

// Gives the unit shared by the curves shown on an axis (0 abscissa, 1 main ordinate, 2 secondary),
// or GUID_NULL when there are none or when their units differ. Volt and volt give volt; volt and
// ampere give GUID_NULL.
TGUID TFeuilleGraphique::UniteAxe(int axe) {
    ComPtr<IAffichages> aff = ManagerAffichages();
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!aff || !courbes) return GUID_NULL;
    int32_t n = 0;
    OleCheck(axe == 0 ? aff->NbAffichage(FIDF, &n)
                      : (axe == 1 ? aff->NbAffichageOrdonneePrincipale(FIDF, &n) : aff->NbAffichageOrdonneeSecondaire(FIDF, &n)));
    std::string resultat = "---";
    bool premier = true;
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<IAffichage> a;
        OleCheck(axe == 0 ? aff->Get_AffichageGraphique(FIDF, i, a.Put())
                          : (axe == 1 ? aff->Get_AffichageGraphiquePrincipale(FIDF, i, a.Put())
                                      : aff->Get_AffichageGraphiqueSecondaire(FIDF, i, a.Put())));
        // Displays or curves that cannot be found are passed over and do not count as a different
        // unit.
        if (!a) continue;
        TGUID ic{};
        WordBool flag = 0;
        if (axe == 0) {
            OleCheck(a->Get_IDFAbscisee(&ic));
            OleCheck(a->Get_IDFAbscisee_IsY(&flag));
        } else {
            OleCheck(a->Get_IDFCourbe2D(&ic));
            OleCheck(a->Get_IDFCourbe2D_IsX(&flag));
        }
        ComPtr<ICourbe2D> c;
        courbes->RechercherCourbeParIDF(ic, c.Put());
        if (!c) continue;
        ComPtr<ICourbe1D> v;
        // The two flags have opposite senses: for the abscissa a set flag means the curve's Y
        // values, for an ordinate a set flag means its X values.
        const bool y = axe == 0 ? flag != 0 : flag == 0;
        OleCheck(y ? c->Get_Y(v.Put()) : c->Get_X(v.Put()));
        std::string u;
        if (v) OleCheck(v->Get_Unite(&u));
        if (premier) {
            resultat = u;
            premier = false;
        } else if (u != resultat) {
            // Empty marks a disagreement, and it stays so: a later named unit differs from it and
            // clears it again.
            resultat.clear();
        }
    }
    if (premier || resultat.empty()) return GUID_NULL;
    return TFctGuid::StringToGuidSecurise(resultat);
}

TGUID TFeuilleGraphique::UniteX() { return UniteAxe(0); }
TGUID TFeuilleGraphique::UniteY() { return UniteAxe(1); }
TGUID TFeuilleGraphique::UniteY2() { return UniteAxe(2); }

void TFeuilleGraphique::Clear() {
    fCpt_MesureReticule = 1;
    // The tools are switched off before the curves they may be working on are removed.
    DesactiverLesOutils();
    Loupe()->Vider();
    FMemorisationCalibrer.Clear();
    FGestionCourbes->ViderLesCourbes();
    if (IEdition* e = EditionGraphe()) {
        ComPtr<IFleches> fl;
        ComPtr<ICommentaires> co;
        OleCheck(e->Fleches(fl.Put()));
        OleCheck(e->Commentaires(co.Put()));
        // The arrows and comments are found by the graph's identifier, so they must be deleted
        // before FIDF is renewed below.
        if (fl) OleCheck(fl->SupprimerFlechesGraphique(FIDF));
        if (co) OleCheck(co->SupprimerCommentairesGraphique(FIDF));
    }
    FIDF = CreeGuid();
    FAdaptation->FRepereOrthonorme = false;
    // The logarithmic scale goes off before the default range, which starts at 0 and has no
    // logarithm there.
    SetAbscisseEchelleLog(false);
    // Set directly, not through the setters, which would each redraw the graph; Resize draws it
    // once at the end.
    FConcordanceGrilleDroite = CG_Aucune;
    FAdaptation->FConcordanceZEro = false;
    FAspectGrilleDroite = AG_ZeroComplet;
    // The orthonormal frame and the concordance are already off, so these ranges are taken exactly
    // as given.
    FAdaptation->ModifPlage(0, 0.001, -10, 10, -10, 10, PO_OrdonneePrincipale);
    Resize(PO_OrdonneePrincipale, true);
}
