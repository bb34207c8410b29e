/*
 * Keeps two limits on the abscissa of one curve and lets the left button place or drag them. NaN
 * stands for a limit not placed yet, and the hit test, the choice of limit and the drawing all
 * rely on it. A press decides which limit is held, each move then writes the held limit and
 * notifies the program, and the release lets go. Switching the tool off clears the limits through
 * Init2 but leaves the curve's GUID in place.
 */
#include "app/graph/selection.h"

#include "app/graph/feuillegraphique.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"
#include "core/base/texte/fctguid.h"
#include "shared/safecall.h"

#include <QPainter>
#include <cmath>
#include <stdexcept>

TSelection::TSelection(TFeuilleGraphique* f)
    : TOutilsDeBase(f), XLimiteDebutReel(NaNGraphe()), XLimiteFinReel(NaNGraphe()) {
    FDeplacementOK = false;
    FWhellOK = false;
    FCuseurSpecialise = CuSelection;
}

// The curve is looked up by its GUID at each call, so the tool holds no reference to it; the
// result is null when no curve is linked or there is no document.
ComPtr<ICourbe2D> TSelection::CourbeLiee() const {
    ComPtr<ICourbe2D> c;
    if (fCourbeLiee.IsNull()) return c;
    if (ComPtr<ICourbes2D> m = ManagerCourbes()) OleCheck(m->RechercherCourbeParIDF(fCourbeLiee, c.Put()));
    return c;
}

void TSelection::SetCourbeLiee(ICourbe2D* c) {
    fCourbeLiee = TGUID{};
    if (c) OleCheck(c->Get_IDF(&fCourbeLiee));
}

void TSelection::Init2() {
    if (!CourbeLiee()) return;
    XLimiteDebutReel = NaNGraphe();
    XLimiteFinReel = NaNGraphe();
}

void TSelection::ActiveSelection(const std::string& aIDFCourbe, double aXDebut, double aXFin,
                                 bool AvecInitDebutEtFin) {
    TGUID g{};
    // The text is parsed before any field changes, so a bad GUID leaves the curve, the limits and
    // the tool's state as they were.
    if (!TryStringToGUID(aIDFCourbe, g))
        throw std::invalid_argument("'" + aIDFCourbe + "' n'est pas un GUID valide");
    fCourbeLiee = g;
    XLimiteDebutReel = aXDebut;
    XLimiteFinReel = aXFin;
    if (AvecInitDebutEtFin) Init2();
    // On a tool already active this returns at once: a second call only replaces the curve and the
    // limits.
    Execute(true);
}

void TSelection::Execute(bool Etat) {
    if (Etat == Actif()) return;
    if (Etat) FFeuilleGraphique->DesactiverLesOutils();
    TOutilsDeBase::Execute(Etat);
    if (!Etat) Fin();
}

void TSelection::SourisDown(Qt::MouseButton Button, int X, int Y) {
    TOutilsDeBase::SourisDown(Button, X, Y);
    if (!FActif || Button != Qt::LeftButton) return;
    XLimiteDebutAccroche = false;
    XLimiteFinAccroche = false;
    TEnsembleAdaptation& a = *FFeuilleGraphique->FAdaptation;
    auto Proche = [&](double limite) {
        // The self-comparison rejects NaN before the conversion to pixels, and the 64-bit
        // difference cannot overflow. A limit drawn at pixel 200 is caught from X = 196 to 204.
        return limite == limite && std::llabs(static_cast<int64_t>(a.AbscisseReelToPixel(limite)) - X) < 5;
    };
    // A placed limit within reach goes first, the start before the end; otherwise the press takes
    // a limit still unplaced. From two NaN, the first press places the start, a second one farther
    // off places the end, and a third far from both holds nothing.
    if (Proche(XLimiteDebutReel))
        XLimiteDebutAccroche = true;
    else if (Proche(XLimiteFinReel))
        XLimiteFinAccroche = true;
    else if (XLimiteDebutReel != XLimiteDebutReel)
        XLimiteDebutAccroche = true;
    else if (XLimiteFinReel != XLimiteFinReel)
        XLimiteFinAccroche = true;
    // Replays the press as a move, so that a plain click places the limit; the flags above must be
    // set by then.
    SourisMove(X, Y);
    if (TImageFlicker* c = FFeuilleGraphique->FImageFlicker.Centre) c->TraceCalqueDefaut();
}

void TSelection::SourisMove(int X, int Y) {
    TOutilsDeBase::SourisMove(X, Y);
    if (!FActif || !GetCanvasCentre() || !Win() || !CourbeLiee()) return;
    if (XLimiteDebutAccroche || XLimiteFinAccroche) {
        // Nothing keeps the start below the end here: a limit can be dragged past the other, and
        // readers of the two fields must accept either order.
        const double x = FFeuilleGraphique->FAdaptation->AbscissePixelToReel(X);
        (XLimiteDebutAccroche ? XLimiteDebutReel : XLimiteFinReel) = x;
        AvertirGraphe(0, 0, std::string(), 58);
    }
    Trace();
}

void TSelection::SourisUp(Qt::MouseButton Button, int X, int Y) {
    TOutilsDeBase::SourisUp(Button, X, Y);
    if (!FActif || Button != Qt::LeftButton) return;
    XLimiteDebutAccroche = false;
    XLimiteFinAccroche = false;
}

void TSelection::Trace() {
    QImage* c = GetCanvasCentre();
    if (!c) return;
    TEnsembleAdaptation& a = *FFeuilleGraphique->FAdaptation;
    IAdaptationReelToReel* y = a.OrdonneePrincipale.Get();
    const int r1 = static_cast<int>(Nint(Min2(y))), r2 = static_cast<int>(Nint(Max2(y)));
    // Column -1 marks an unplaced limit, which the loop skips. The swap touches only these local
    // columns, not the stored limits.
    int c1 = XLimiteDebutReel == XLimiteDebutReel ? a.AbscisseReelToPixel(XLimiteDebutReel) : -1;
    int c2 = XLimiteFinReel == XLimiteFinReel ? a.AbscisseReelToPixel(XLimiteFinReel) : -1;
    if (c2 < c1 && c2 != -1) std::swap(c1, c2);
    QPainter p(c);
    for (int col : {c1, c2})
        if (col != -1) TFctGraphique::LigneSTD(p, col, r1, col, r2, QColor(255, 0, 0), 1, Qt::DotLine);
}

TSelection* TFeuilleGraphique::Selection() const {
    // The cast is unchecked: slot 3 of TabOutils must hold the TSelection.
    return static_cast<TSelection*>(TabOutils[3].get());
}

void TFrameGraphique2D::ActiveSelection(const std::string& aIDFCourbe, double aXDebut, double aXFin,
                                        bool AvecInitDebutEtFin) {
    FeuilleGraphique->Selection()->ActiveSelection(aIDFCourbe, aXDebut, aXFin, AvecInitDebutEtFin);
}

bool TFrameGraphique2D::SelectionActive() const {
    return FeuilleGraphique->Selection()->Actif();
}

void TFrameGraphique2D::DesactiveSelection() {
    FeuilleGraphique->Selection()->DesactiveSelection();
}
