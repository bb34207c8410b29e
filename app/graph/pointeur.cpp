/*
 * Follows the mouse over a graph, finds a nearby curve point, and turns a left-button drag into a
 * new ordinate for it. While no point is held, each move runs ChercherPoint, which sets the linked
 * curve, the point index and its real and pixel positions; trace then draws from those fields, not
 * from its arguments. A press that finds a point freezes it through FPremierPointOk, so later
 * moves change only Y2, and the release turns Y2 back into a value and stores it. ChangementWin
 * has to make the labels before trace can draw, and x1ok equal to -1 means there is no point to
 * show.
 */
#include "app/graph/pointeur.h"

#include "app/graph/feuillegraphique.h"
#include "app/graph/gestioncourbes.h"
#include "app/graph/imageflicker.h"
#include "app/graph/listeemplacementcourbe.h"
#include "app/graph/monhint.h"
#include "app/graph/servicesgraphe.h"
#include "core/base/texte/fctaffichagetemps.h"
#include "shared/affichages.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {
// One callback shared by every pointer tool. The function-local static is built on first use, so a
// caller may install it at any time, even during static initialisation.
std::function<void()>& SurActivation() {
    static std::function<void()> f;
    return f;
}

// A null variable gives an empty unit, so callers can pass the result of VariableAffichee
// unchecked.
std::string Unite(ICourbe1D* v) {
    std::string u;
    if (v) OleCheck(v->Get_Unite(&u));
    return u;
}
std::string TexteValeur(const std::string& unite, double valeur) {
    return TexteValeurUnite(unite, valeur);
}
} // namespace

TPointeur::TPointeur(TFeuilleGraphique* f) : TOutilsDeBase(f) {
    FCuseurSpecialise = CuPointeur;
    FDeplacementOK = false;
}

void TPointeur::ChangementWin() {
    TOutilsDeBase::ChangementWin();
    QWidget* w = Win();
    // HintX stands for both labels: once they exist a later call returns here, so they are made
    // only once.
    if (!w || HintX) return;
    HintX = new TMonHint(w);
    HintY = new TMonHint(w);
    for (TMonHint* h : {HintX, HintY}) {
        h->LesCouleurs(QColor(221, 221, 221), Qt::black);
        h->hide();
    }
}

void TPointeur::InstalleSurActivation(std::function<void()> f) {
    // Replaces the callback installed before; an empty function turns the notification off,
    // because SetActif tests it before the call.
    SurActivation() = std::move(f);
}

void TPointeur::SetActif(bool Value) {
    TOutilsDeBase::SetActif(Value);
    if (!Value) {
        if (HintX) HintX->hide();
        if (HintY) HintY->hide();
    } else if (SurActivation()) {
        // Runs on every SetActif(true), even when the tool was already active.
        SurActivation()();
    }
}

void TPointeur::Init() {
    TOutilsDeBase::Init();
    SetCourbeLieeGuid(TGUID{});
    // Makes the next trace hide the labels until a search finds a point again.
    x1ok = -1;
    FPremierPointOk = false;
}

// The curve is looked up by its identifier on each call and no pointer is kept, so a curve that
// can no longer be found gives null. Callers have to test the result.
ComPtr<ICourbe2D> TPointeur::CourbeLiee() const {
    ComPtr<ICourbe2D> c;
    if (fCourbeLiee.IsNull()) return c;
    if (ComPtr<ICourbes2D> m = ManagerCourbes())
        if (m->RechercherCourbeParIDF(fCourbeLiee, c.Put()) != S_OK) c = nullptr;
    return c;
}

void TPointeur::SetCourbeLieeGuid(const TGUID& g) {
    // ChercherPoint comes here on each free move, so without this test the name band would be
    // redrawn even while the mouse stays on the same curve.
    if (g == fCourbeLiee) return;
    fCourbeLiee = g;
    // The name band writes the linked curve's name in bold.
    FFeuilleGraphique->TraceBandeNoms();
}

// Goes from the linked curve's display to the curve it names for the requested axis, then takes X
// or Y of that curve. Gives null when there is no link, no display or no such curve.
ComPtr<ICourbe1D> TPointeur::VariableAffichee(bool ordonnee) const {
    ComPtr<ICourbe1D> v;
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!courbes || fCourbeLiee.IsNull()) return v;
    ComPtr<IAffichage> a = FFeuilleGraphique->GestionCourbes()->AffichageDe(fCourbeLiee);
    if (!a) return v;
    TGUID ic{};
    WordBool inverse = WB_FALSE;
    if (ordonnee) {
        OleCheck(a->Get_IDFCourbe2D(&ic));
        OleCheck(a->Get_IDFCourbe2D_IsX(&inverse));
    } else {
        OleCheck(a->Get_IDFAbscisee(&ic));
        OleCheck(a->Get_IDFAbscisee_IsY(&inverse));
    }
    ComPtr<ICourbe2D> c;
    if (courbes->RechercherCourbeParIDF(ic, c.Put()) != S_OK || !c) return v;
    // The two flags have opposite senses: IsX set means the ordinate is taken from X, while IsY
    // set means the abscissa is taken from Y. Without either flag the result is Y for the ordinate
    // and X for the abscissa.
    const bool y = ordonnee ? inverse == WB_FALSE : inverse != WB_FALSE;
    OleCheck(y ? c->Get_Y(v.Put()) : c->Get_X(v.Put()));
    return v;
}

bool TPointeur::ChercherPoint(int X, int Y) {
    TEnsembleAdaptation& a = *FFeuilleGraphique->FAdaptation;
    TGUID courbe{};
    bool propre = false, principale = true;
    ComPtr<ICourbe2D> vue;
    int point = -1;
    FOrdre.Suit(FFeuilleGraphique->NombreTraceCourbes);
    const bool trouve = RecherchePointProcheAbscisse(a, FFeuilleGraphique->IDF(), X, 10, courbe, propre, principale,
                                                     vue, point, Y, &FOrdre);
    SetCourbeLieeGuid(trouve ? courbe : TGUID{});
    // Cleared before the early returns, so a failed search never leaves the previous point's
    // position on show.
    x1ok = -1;
    if (!trouve) return false;
    fPointEnCours = point;
    fOrdonneePrincipale = principale;
    ComPtr<ICourbe1D> vx = VariableAffichee(false), vy = VariableAffichee(true);
    if (!vx || !vy) return false;
    OleCheck(vx->Get_Valeur(point, &x1okreel));
    OleCheck(vy->Get_Valeur(point, &y1okreel));
    // The pixel position is computed from the stored value, not from the mouse, so the mark sits
    // on the point itself.
    x1ok = a.AbscisseReelToPixel(x1okreel);
    y1ok = a.OrdonneeReelToPixel(y1okreel, principale);
    return true;
}

void TPointeur::SourisDown(Qt::MouseButton Button, int X, int Y) {
    TOutilsDeBase::SourisDown(Button, X, Y);
    if (!FActif || Button != Qt::LeftButton) return;
    FPremierPointOk = ChercherPoint(X, Y);
    // Sets Y2 and Y2Zero at once, so they belong to this press even if the button is released
    // without a move.
    SourisMove(X, Y);
}

void TPointeur::SourisMove(int X, int Y) {
    TOutilsDeBase::SourisMove(X, Y);
    if (!FActif) return;
    if (!FPremierPointOk) {
        ChercherPoint(X, Y);
    } else {
        Y2 = Y;
        const int p0 = FFeuilleGraphique->FAdaptation->OrdonneeReelToPixel(0, fOrdonneePrincipale);
        // Snaps to the zero line within 4 pixels: with p0 at 200, Y = 203 gives Y2 = 200, while Y
        // = 205 stays as it is. The subtraction is done in 64 bits because p0 may be far outside
        // the pane.
        Y2Zero = std::abs(static_cast<int64_t>(p0) - Y) < 5;
        if (Y2Zero) Y2 = p0;
    }
    trace(X, Y);
}

// Draws the guide lines, the circle, the labels and, during a drag, the blue handle at Y2. Without
// a linked curve or a point it only hides the labels.
void TPointeur::trace(int, int) {
    ComPtr<ICourbe2D> c = CourbeLiee();
    if (!c || x1ok == -1) {
        if (HintX) HintX->hide();
        if (HintY) HintY->hide();
        return;
    }
    QWidget* frame = Win();
    if (!FFeuilleGraphique->FImageFlicker.Centre || !FActif || !frame || !HintX || !HintY) return;
    TFeuilleGraphique& f = *FFeuilleGraphique;
    TEnsembleAdaptation& a = *f.FAdaptation;
    HintX->show();
    HintY->show();
    IAdaptationReelToReel* sx = a.Abscisse.Get();
    IAdaptationReelToReel* sy = a.OrdonneePrincipale.Get();
    const int gauche = static_cast<int>(Nint(std::min(Min2(sx), Max2(sx))));
    const int droite = static_cast<int>(Nint(std::max(Min2(sx), Max2(sx))));
    const int bas = static_cast<int>(Nint(std::max(Min2(sy), Max2(sy))));
    // The region is built from the same coordinates as the strokes below and is handed over before
    // the first of them, so a change to the drawing has to be matched here.
    QRegion zone = TFctGraphique::ZoneLigne(x1ok, bas, x1ok, y1ok + 5);
    zone |= fOrdonneePrincipale ? TFctGraphique::ZoneLigne(gauche, y1ok, x1ok - 5, y1ok)
                                : TFctGraphique::ZoneLigne(x1ok + 5, y1ok, droite, y1ok);
    zone |= TFctGraphique::ZoneLigne(x1ok - 5, y1ok - 5, x1ok + 5, y1ok + 5, 3);
    if (FPremierPointOk) zone |= TFctGraphique::ZoneLigne(x1ok - 13, Y2 - 3, x1ok + 13, Y2 + 3, 3);
    QPainter p(GetCanvasCentre(zone));
    if (fOrdonneePrincipale)
        TFctGraphique::Ligne(p, gauche, y1ok, x1ok - 5, y1ok, Qt::black, 1, 0);
    else
        TFctGraphique::Ligne(p, x1ok + 5, y1ok, droite, y1ok, Qt::black, 1, 0);
    TFctGraphique::Ligne(p, x1ok, bas, x1ok, y1ok + 5, Qt::black, 1, 0);

    double yAffiche = y1okreel;
    int ligne = y1ok;
    if (FPremierPointOk) {
        // Same formula as in Applique, so the label shows the value that the release will store.
        // Keep the two in step.
        yAffiche = Y2Zero ? 0.0 : a.OrdonneePixelToReel(Y2, fOrdonneePrincipale);
        ligne = Y2;
    }
    ComPtr<ICourbe1D> vx = VariableAffichee(false), vy = VariableAffichee(true);
    const int lmesure = HintY->LargeurValeurMax();
    HintY->SetTexte(QString::fromStdString(TexteValeur(Unite(vy.Get()), yAffiche)));
    HintY->resize(lmesure, HintY->height());
    // Keeps the label inside the frame: a height of 300 limits it to 20..265. The inner max
    // matters for a small frame, since std::clamp needs its upper bound not to be below the lower
    // one.
    const int hy = std::clamp(ligne, 20, std::max(20, frame->height() - 35));
    HintY->move(fOrdonneePrincipale ? 5 : frame->width() - lmesure - 5, hy);

    std::string tx;
    const bool temps = f.FAbscisseTemporel && !EchelleLog(sx);
    if (temps)
        tx = TFctAffichageTemps::TempsEnComplet(x1okreel);
    else
        tx = TexteValeur(Unite(vx.Get()), x1okreel);
    HintX->SetTexte(QString::fromStdString(tx));
    // A plain value gets the common width, but a time text may need more, so a label already wider
    // than lmesure keeps its width.
    if (!temps || HintX->width() < lmesure) HintX->resize(lmesure, HintX->height());
    HintX->move(x1ok, frame->height() - 30);
    HintX->raise();
    HintY->raise();

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(255, 0, 0), 2, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPoint(x1ok, y1ok), 5, 5);
    if (FPremierPointOk) {
        const QColor bleu(0, 0, 255);
        p.setPen(QPen(bleu, 2, Qt::SolidLine));
        // Draws two arrow heads that point at the held abscissa. With x1ok = 100 the tips are at
        // 90 and 110 and the strokes end at 87 and 113, which is the 13 pixel reach given to the
        // region above.
        for (int s : {-1, 1}) {
            const int pointe = x1ok + s * 10;
            p.drawLine(pointe, Y2, pointe + s * 3, Y2 - 3);
            p.drawLine(pointe, Y2, pointe + s * 3, Y2 + 3);
        }
        TFctGraphique::Ligne(p, x1ok - 10, Y2, x1ok + 10, Y2, bleu, 1, 0);
    }
}

void TPointeur::SourisUp(Qt::MouseButton Button, int X, int Y) {
    TOutilsDeBase::SourisUp(Button, X, Y);
    if (!FActif || Button != Qt::LeftButton || !FPremierPointOk) return;
    Applique(FFeuilleGraphique->FOrdonneeSecondaireActive);
    // Ends the drag: the wheel is allowed again through GetWhellOK, and the next move searches for
    // a point.
    FPremierPointOk = false;
    FFeuilleGraphique->TraceTotal();
    FFeuilleGraphique->Actualise();
}

void TPointeur::Applique(bool) {
    ComPtr<ICourbe1D> v = VariableAffichee(true);
    // Nothing is written when the variable can't be resolved or no point was ever found.
    if (!v || fPointEnCours < 0) return;
    const double valeur =
        Y2Zero ? 0.0 : FFeuilleGraphique->FAdaptation->OrdonneePixelToReel(Y2, fOrdonneePrincipale);
    OleCheck(v->Set_Valeur(valeur, fPointEnCours));
}
