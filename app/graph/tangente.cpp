/*
 * Finds the tangent at the curve point nearest the mouse, draws it across the central canvas, and
 * on a left click turns it into a two-point curve of the document. Each mouse move refreshes the
 * hovered point, Ampli, Offset and TangenteValide, and keeps in EchecTangente the exception of a
 * search that threw. The click works from that state without searching again, so a move has to
 * come first. On a logarithmic abscissa the line is y = Ampli*log10(x) + Offset in the drawing,
 * the stored values and the equation text alike. The free functions build and check the texts put
 * into formulas.
 */
#include "app/graph/tangente.h"

#include "app/graph/feuillegraphique.h"
#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/erreursapplication.h"
#include "app/main/fichebaseskin.h"
#include "app/main/questionneur.h"
#include "core/base/langue/i18n.h"
#include "core/base/courbes/unitescomposees.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/flottant.h"
#include "core/program/routines/routinesvaleurs.h"
#include "shared/moteurcalcul.h"
#include "shared/traitementcourbes.h"
#include "shared/unites.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

std::string NombreFormule(double v) {
    std::string t = FloatToStr(v);
    std::replace(t.begin(), t.end(), ',', '.');
    return t;
}

std::string NombreFormule15(double v) {
    std::string t = FloatToStrGeneral(v, 15);
    std::replace(t.begin(), t.end(), ',', '.');
    return t;
}

// Returns an empty name without a display or curve manager. A curve found without a Y vector
// leaves only the "_X" suffix, or nothing.
std::string NomAbscisseFormule(IAffichage* a) {
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!a || !courbes) return std::string();
    TGUID idf{};
    WordBool isY = WB_FALSE;
    OleCheck(a->Get_IDFAbscisee(&idf));
    OleCheck(a->Get_IDFAbscisee_IsY(&isY));
    ComPtr<ICourbe2D> c;
    // Only S_OK with a curve counts as found; any other result gives an empty name, which
    // NomFormuleValide then refuses.
    if (courbes->RechercherCourbeParIDF(idf, c.Put()) != S_OK || !c) return std::string();
    ComPtr<ICourbe1D> y;
    OleCheck(c->Get_Y(y.Put()));
    std::string nom;
    if (y) OleCheck(y->Get_NomAvecIndex(&nom));
    if (isY == WB_FALSE) nom += "_X";
    return nom;
}

// The tests run from cheap to costly and stop at the first refusal: services present, name not
// empty, name accepted by the document, formula taken by the engine. A missing service is
// therefore reported to the user like a bad name.
bool NomFormuleValide(const std::string& nom, const std::string& formule) {
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    ComPtr<IMoteurCalcul> moteur;
    if (ITraitement* t = TraitementGraphe()) OleCheck(t->CoMoteurCalcul(moteur.Put()));
    WordBool ok = WB_FALSE;
    if (courbes && moteur && !nom.empty() && courbes->ValideNom(nom, WB_FALSE, &ok) == S_OK && ok != WB_FALSE &&
        moteur->Set_Formule(formule) == S_OK)
        return true;
    std::string texte = i18n::_("Le nom de variable « %s » ne peut pas servir dans une formule : aucune courbe n'est créée.");
    const size_t p = texte.find("%s");
    if (p != std::string::npos) texte.replace(p, 2, nom);
    TQuestionneur::Informe(TTypeDialogue::Avertissement, texte);
    return false;
}

TTangente::TTangente(TFeuilleGraphique* f) : TOutilsDeBase(f) {
    FCuseurSpecialise = CuTangente;
}

// Forgets the tangent and the failure of an earlier use, so that a click before the first move
// does nothing.
void TTangente::Init() {
    TOutilsDeBase::Init();
    TangenteValide = false;
    EchecTangente = nullptr;
}

void TTangente::SourisMove(int X, int Y) {
    TOutilsDeBase::SourisMove(X, Y);
    if (!FActif) return;
    // A stored failure belongs to the latest move alone, so it goes before each new search.
    EchecTangente = nullptr;
    try {
        CherchePente(X, Y);
    } catch (const std::exception&) {
        // No tangent there; a click says why.
        EchecTangente = std::current_exception();
        TangenteValide = false;
    }
}

// Leaves TangenteValide true only when a point was found and both coefficients are numbers. An
// exception passes through to SourisMove, which keeps it for the click.
void TTangente::CherchePente(int X, int Y) {
    TFeuilleGraphique& f = *FFeuilleGraphique;
    TEnsembleAdaptation& a = *f.FAdaptation;
    RecherchePointProche(a, f.IDF(), X, InfoCourbeSurvole, Y);
    TangenteValide = InfoCourbeSurvole.OK;
    if (!TangenteValide) return;
    const bool log = EchelleLog(a.Abscisse.Get());
    ComPtr<ITraitementCourbe2D> t;
    if (ITraitement* tr = TraitementGraphe()) OleCheck(tr->CoTraitementCourbe2D(t.Put()));
    if (!t) {
        TangenteValide = false;
        return;
    }
    // Preset to NaN so that a calculation which returns without filling them is seen as having no
    // tangent, not as the line of the previous move.
    Ampli = Offset = NaNGraphe();
    OleCheck(t->Tangente(InfoCourbeSurvole.CourbeSurvolee.Get(), InfoCourbeSurvole.NumeroPointEncours, &Ampli, &Offset,
                         ToWordBool(log)));
    // NaN differs from itself, so these comparisons reject a coefficient that was not computed.
    TangenteValide = Ampli == Ampli && Offset == Offset;
    QImage* canvas = GetCanvasCentre();
    if (!TangenteValide || !canvas) return;
    WordBool principale = WB_TRUE;
    if (InfoCourbeSurvole.AffichageSurvolee) OleCheck(InfoCourbeSurvole.AffichageSurvolee->Get_OrdonneePrincipale(&principale));
    const int W = a.LargeurCentre();
    // Goes from a pixel column to the real abscissa, then to the ordinate's pixel on the axis of
    // the hovered curve. The line is straight on screen in x, or in log10(x) on a logarithmic
    // abscissa, so its two ends are enough.
    auto Ligne = [&](int col) {
        double x = a.AbscissePixelToReel(col);
        if (log) x = std::log10(x);
        return a.OrdonneeReelToPixel(Ampli * x + Offset, principale != WB_FALSE);
    };
    QPainter p(canvas);
    p.setPen(QPen(QColor(255, 0, 0), 1, Qt::SolidLine));
    p.drawLine(0, Ligne(0), W, Ligne(W));
}

void TTangente::SourisDown(Qt::MouseButton Button, int X, int Y) {
    TOutilsDeBase::SourisDown(Button, X, Y);
    // A click counts with a tangent to create or a failure to tell; a move that simply met no
    // curve leaves neither, and the click is ignored.
    if (!FActif || Button != Qt::LeftButton || (!TangenteValide && !EchecTangente)) return;
    try {
        // Rethrown here so that the failure of the move and one of the creation reach the same
        // report.
        if (EchecTangente) std::rethrow_exception(EchecTangente);
        CreeCourbeTangente();
    } catch (const std::exception& x) {
        RapporteErreur(AnalyseErreur(x), false, {});
    }
}

// Reads everything it needs and checks the name before the document is touched, so a refusal up to
// that point leaves no trace. Later failures come out as exceptions.
bool TTangente::CreeCourbeTangente() {
    if (!TangenteValide || !InfoCourbeSurvole.CourbeSurvolee || !InfoCourbeSurvole.AffichageSurvolee) return false;
    IEdition* edition = EditionGraphe();
    ITraitement* traitement = TraitementGraphe();
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!edition || !traitement || !courbes) return false;
    IAffichage* aff = InfoCourbeSurvole.AffichageSurvolee.Get();
    ICourbe2D* courbe = InfoCourbeSurvole.CourbeSurvolee.Get();
    // The values of the click, before any notification redraws.
    const double ampli = Ampli, offset = Offset;
    const bool log = EchelleLog(FFeuilleGraphique->FAdaptation->Abscisse.Get());

    const std::string A = NomAbscisseFormule(aff);

    TGUID ic{}, ia{};
    WordBool isX = WB_FALSE, isY = WB_FALSE, principale = WB_TRUE;
    OleCheck(aff->Get_IDFCourbe2D(&ic));
    OleCheck(aff->Get_IDFAbscisee(&ia));
    OleCheck(aff->Get_IDFCourbe2D_IsX(&isX));
    OleCheck(aff->Get_IDFAbscisee_IsY(&isY));
    OleCheck(aff->Get_OrdonneePrincipale(&principale));
    // R names the curve by its two identities, each preceded by X or Y for the vector used; it
    // stays empty when either identity is null.
    std::string R;
    if (!ic.IsNull() && !ia.IsNull())
        R = std::string(isX ? "X" : "Y") + GUIDToString(ic) + (isY ? "Y" : "X") + GUIDToString(ia);

    ComPtr<ICourbe1D> vx, vy;
    OleCheck(courbe->Get_X(vx.Put()));
    OleCheck(courbe->Get_Y(vy.Put()));
    std::string nomX, uniteX, uniteY;
    if (vx) {
        OleCheck(vx->Get_Nom(&nomX));
        OleCheck(vx->Get_Unite(&uniteX));
    }
    if (vy) OleCheck(vy->Get_Unite(&uniteY));
    const std::string terme = log ? "log(" + A + ")" : A;
    // F, written with the abscissa's variable, serves only to test that name in a real formula.
    // The curve itself receives eq, the same expression written with X.
    const std::string F = NombreFormule(offset) + "+(" + NombreFormule(ampli) + "*" + terme + ")";
    if (!NomFormuleValide(A, F)) return false;
    if (TEnvironnementFenetres::DocumentModifie) TEnvironnementFenetres::DocumentModifie();
    const std::string eq =
        NombreFormule(offset) + "+(" + NombreFormule(ampli) + "*" + std::string(log ? "log(X)" : "X") + ")";

    // Over the abscissa the graph shows, not over the whole curve: its ends would stretch the scale.
    const double xs[2] = {FFeuilleGraphique->MinAbscisse(), FFeuilleGraphique->MaxAbscisse()};
    ComPtr<ICourbe2D> nouvelle;
    // The tangent in the curve's own units: the graph's ordinate keeps its unit.
    OleCheck(courbes->CreationCourbe2DEx(i18n::_("Tangente de ") + R, nomX, uniteY, uniteX, 2, WB_FALSE, WB_TRUE,
                                         nouvelle.Put()));
    if (!nouvelle) return false;
    try {
        ComPtr<ICourbe1D> x, y;
        OleCheck(nouvelle->Get_X(x.Put()));
        OleCheck(nouvelle->Get_Y(y.Put()));
        // Two points define the line over the visible range. With ampli 2, offset 1 and a
        // logarithmic abscissa from 1 to 100, the ordinates are 2*0+1 = 1 and 2*2+1 = 5.
        for (int32_t i = 0; i < 2; ++i) {
            const double v = xs[i];
            OleCheck(x->Set_Valeur(v, i));
            OleCheck(y->Set_Valeur(ampli * (log ? std::log10(v) : v) + offset, i));
        }
        OleCheck(nouvelle->Set_ClassDeCourbe(kClasseTangente));
        OleCheck(nouvelle->Set_EquationY(eq));
    } catch (...) {
        // A curve left half filled is taken out of the document before the error goes on to the
        // caller.
        OleCheck(courbes->SupprimerCourbe(nouvelle.Get()));
        throw;
    }
    TGUID in{};
    OleCheck(nouvelle->Get_IDF(&in));
    MemoriseEmplacementCourbe(in, in, 7, FFeuilleGraphique->GetIDFText() + "¤0", std::string(), true,
                              principale == WB_FALSE, false, false, false, false, false, false);
    AvertirGraphe(0, 0, std::string(), 2);
    // The slope in the ordinate's unit over the abscissa's (per decade on a logarithmic abscissa).
    std::string unitePente = uniteY;
    if (!log) {
        try {
            unitePente = unites_composees::QuotientCatalogue(ManagerUnites().Get(), uniteY, uniteX);
        } catch (const std::exception&) {
            // Without a unit for the quotient the slope is still offered, just with no unit.
            unitePente.clear();
        }
    }
    ProposeAjoutConstantesEx(*edition,
                             log ? i18n::_("La tangente a pour équation y = a*log(x)+b :")
                                 : i18n::_("La tangente a pour équation y = ax+b :"),
                             "a", ampli, unitePente, "b", offset, uniteY);
    return true;
}
