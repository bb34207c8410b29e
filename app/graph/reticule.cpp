/*
 * Draws a cross over a graph and turns its place into values, either absolute or measured from an
 * origin. Mouse moves pass through SourisMove to Trace, which stores the position through SetPosX
 * and SetPosY, lets a linked curve adjust it, then draws the lines and fills the labels. The real
 * positions are the shared state: the Valeur methods, the relative origin and the measures saved
 * as constants all read them. The menu methods rebuild the list of curves at each opening and turn
 * the chosen item back into a curve by its rank. ChangementWin has to make the labels before Trace
 * does anything.
 */
#include "app/graph/reticule.h"

#include "app/graph/feuillegraphique.h"
#include "app/graph/gestioncourbes.h"
#include "app/graph/imageflicker.h"
#include "app/graph/listeemplacementcourbe.h"
#include "app/graph/monhint.h"
#include "app/graph/servicesgraphe.h"
#include "app/graph/traceurgrille.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctaffichagetemps.h"
#include "core/base/texte/fctguid.h"
#include "shared/affichages.h"
#include "shared/arrondie.h"
#include "shared/constantes.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {
// A null identifier means no unit, and is passed on as an empty text instead of a printed null
// GUID.
std::string TexteValeur(const TGUID& unite, double valeur) {
    return TexteValeurUnite(unite.IsNull() ? std::string() : GUIDToString(unite), valeur);
}
// Number of displays on the graph, or only of those on the secondary ordinate. Gives 0 when there
// is no display manager.
int32_t NombreAffichages(const TGUID& graphe, bool secondaire) {
    int32_t n = 0;
    if (ComPtr<IAffichages> a = ManagerAffichages())
        OleCheck(secondaire ? a->NbAffichageOrdonneeSecondaire(graphe, &n) : a->NbAffichage(graphe, &n));
    return n;
}
// Curve behind display n of the graph, counted from 0. Gives null when a manager, the display or
// the curve is absent; the menu code accepts that null.
ComPtr<ICourbe2D> CourbeAffichage(const TGUID& graphe, int32_t n) {
    ComPtr<ICourbe2D> c;
    ComPtr<IAffichages> aff = ManagerAffichages();
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!aff || !courbes) return c;
    ComPtr<IAffichage> a;
    OleCheck(aff->Get_AffichageGraphique(graphe, n, a.Put()));
    if (!a) return c;
    TGUID idc{};
    OleCheck(a->Get_IDFCourbe2D(&idc));
    if (courbes->RechercherCourbeParIDF(idc, c.Put()) != S_OK) c = nullptr;
    return c;
}
} // namespace

TReticule::TReticule(TFeuilleGraphique* f) : TOutilsDeBase(f) {
    FCuseurSpecialise = CuReticule;
}

void TReticule::ChangementWin() {
    QWidget* w = Win();
    // The three labels are made together and only once, so a test of HintX answers for all of
    // them.
    if (!w || HintX) return;
    HintX = new TMonHint(w);
    HintY = new TMonHint(w);
    HintYSecondaire = new TMonHint(w);
    for (TMonHint* h : {HintX, HintY, HintYSecondaire}) h->hide();
    // Has to follow the creation of the labels, because SetRelatif is what gives them their
    // colours.
    SetRelatif(false);
}

void TReticule::Init() {
    PopupVisible = false;
    SetRelatif(false);
    fixe = false;
    ModeLibre();
}

void TReticule::SetActif(bool Value) {
    // Read before the base call, so that a real change from inactive to active can be told from a
    // repeated activation.
    const bool avant = FActif;
    TOutilsDeBase::SetActif(Value);
    if (!Value) {
        for (TMonHint* h : {HintX, HintY, HintYSecondaire})
            if (h) h->hide();
        return;
    }
    TImageFlicker* c = FFeuilleGraphique->FImageFlicker.Centre;
    if (!avant && c) {
        // Places the cross in the middle of the pane on activation, for example at 200, 150 in a
        // pane of 400 by 300, so it shows before the mouse moves.
        SourisMove(c->width() / 2, c->height() / 2);
        c->TraceCalqueDefaut();
    }
}

// Only the identifier is kept, so a link to a curve that no longer exists gives null here and the
// cross then moves freely.
ComPtr<ICourbe2D> TReticule::CourbeLiee() const {
    ComPtr<ICourbe2D> c;
    if (fCourbeLiee.IsNull()) return c;
    if (ComPtr<ICourbes2D> m = ManagerCourbes())
        if (m->RechercherCourbeParIDF(fCourbeLiee, c.Put()) != S_OK) c = nullptr;
    return c;
}

// A null curve removes the link. There is no test of FActif, which lets Init and ModeLibre clear
// the link while the tool is inactive; LieCourbe adds that test.
void TReticule::SetCourbeLiee(ICourbe2D* c) {
    TGUID g{};
    if (c) OleCheck(c->Get_IDF(&g));
    fCourbeLiee = g;
    FFeuilleGraphique->TraceBandeNoms();
}

void TReticule::LieCourbe(ICourbe2D* aC2D) {
    if (FActif) SetCourbeLiee(aC2D);
}

void TReticule::SetRelatif(bool v) {
    // Each call with true takes the current position as the new origin, even when relative mode is
    // already on. Leaving the mode keeps the old origin stored but unused.
    if (v) {
        FPosXRelatif = FPosXreel;
        FPosYRelatif = FPosYReel;
        FPosYSecondaireRelatif = FPosYSecondaireReel;
    }
    FRelatif = v;
    const QColor fond = v ? QColor(0xFF, 0xCC, 0xCC) : QColor(0xB3, 0xD9, 0xFF);
    const QColor trait = v ? QColor(128, 0, 0) : QColor(0, 0, 128);
    for (TMonHint* h : {HintX, HintY, HintYSecondaire})
        if (h) h->LesCouleurs(fond, trait);
}

// With the origin taken at 5 and the cross now at 7, relative mode gives 2 and absolute mode gives
// 7. The two ordinates work the same way, each with its own origin.
double TReticule::ValeurXVraie() const { return FRelatif ? FPosXreel - FPosXRelatif : FPosXreel; }
double TReticule::ValeurYVraie() const { return FRelatif ? FPosYReel - FPosYRelatif : FPosYReel; }
double TReticule::ValeurY2Vraie() const {
    return FRelatif ? FPosYSecondaireReel - FPosYSecondaireRelatif : FPosYSecondaireReel;
}
// Shifts the true value by the grid's extra power of ten: 0.005 with fDeltapowerX at 3 becomes 5.
double TReticule::ValeurXAffiche() const {
    return ValeurXVraie() * std::pow(10.0, FFeuilleGraphique->TraceurGrille()->fDeltapowerX);
}
double TReticule::ValeurYAffiche() const {
    return ValeurYVraie() * std::pow(10.0, FFeuilleGraphique->TraceurGrille()->fDeltapowerY1);
}
double TReticule::ValeurY2Affiche() const {
    return ValeurY2Vraie() * std::pow(10.0, FFeuilleGraphique->TraceurGrille()->fDeltapowerY2);
}

void TReticule::SetPosX(int X) {
    // When fixed, the real value is held while the pixel below still follows the caller.
    if (!fixe) FPosXreel = FFeuilleGraphique->FAdaptation->AbscissePixelToReel(X);
    PosXSurFlicker = X;
}

void TReticule::SetPosY(int Y) {
    // One pixel row gives two values, since the principal and the secondary ordinate have their
    // own scales.
    if (!fixe) {
        FPosYReel = FFeuilleGraphique->FAdaptation->OrdonneePixelToReel(Y, true);
        FPosYSecondaireReel = FFeuilleGraphique->FAdaptation->OrdonneePixelToReel(Y, false);
    }
    PosYSurFlicker = Y;
}

void TReticule::SourisMove(int X, int Y) {
    TOutilsDeBase::SourisMove(X, Y);
    // While the menu is open the last position is kept, so the cross stays where the menu was
    // called instead of following the mouse to an item.
    if (!PopupVisible) {
        XMemorise = X;
        YMemorise = Y;
    }
    if (FActif) Trace(XMemorise, YMemorise);
}

void TReticule::SourisDown(Qt::MouseButton Button, int X, int Y) {
    TOutilsDeBase::SourisDown(Button, X, Y);
    // Also covers a menu closed without a choice: the next press lets the cross follow the mouse
    // again.
    PopupVisible = false;
}

bool TReticule::DoubleClick(int X, int Y) {
    if (!FActif) return false;
    // Comes before Trace, so the origin is the position stored so far, and Trace then measures the
    // clicked point from it.
    SetRelatif(true);
    Trace(X, Y);
    if (TImageFlicker* c = FFeuilleGraphique->FImageFlicker.Centre) c->TraceCalqueDefaut();
    return true;
}

// Updates the position, then redraws the lines and the labels from it. The order matters: the
// linked curve is applied after the pixel conversion and before anything is drawn or written.
void TReticule::Trace(int X, int Y) {
    QWidget* frame = Win();
    if (!FFeuilleGraphique->FImageFlicker.Centre || !FActif || !frame || !HintX) return;
    TFeuilleGraphique& f = *FFeuilleGraphique;
    TEnsembleAdaptation& a = *f.FAdaptation;
    SetPosX(X);
    SetPosY(Y);
    IAdaptationReelToReel* sx = a.Abscisse.Get();
    IAdaptationReelToReel* sy = a.OrdonneePrincipale.Get();
    // The two ends of a scale may come in either order, so they are sorted to give gauche <=
    // droite and haut <= bas in pixels.
    const int gauche = static_cast<int>(Nint(std::min(Min2(sx), Max2(sx))));
    const int droite = static_cast<int>(Nint(std::max(Min2(sx), Max2(sx))));
    const int haut = static_cast<int>(Nint(std::min(Min2(sy), Max2(sy))));
    const int bas = static_cast<int>(Nint(std::max(Min2(sy), Max2(sy))));
    HintX->show();
    HintY->show();
    HintYSecondaire->setVisible(NombreAffichages(f.IDF(), true) > 0);

    if (ComPtr<ICourbe2D> c = CourbeLiee()) {
        bool secondaire = false;
        int xa = 0, ya = 0, xb = 0, yb = 0;
        FOrdre.Suit(f.NombreTraceCourbes);
        // The search starts from PosXSurFlicker, the mouse's column, and is handed the position
        // fields themselves. The lines and texts below are computed from those fields afterwards.
        InterpolationCourbeLiee(a, f.IDF(), PosXSurFlicker, c.Get(), FPosXreel, FPosYReel, FPosYSecondaireReel,
                                secondaire, xa, ya, xb, yb, &FOrdre);
        f.PosX = a.AbscisseReelToPixel(FPosXreel);
        f.PosY = a.OrdonneeReelToPixel(FPosYReel, true);
    }
    const int yo = a.OrdonneeReelToPixel(FPosYRelatif, true), xo = a.AbscisseReelToPixel(FPosXRelatif);
    // Converted back from the real values and not taken from X and Y, so the lines agree with a
    // held position or a point of the linked curve.
    const int yc = a.OrdonneeReelToPixel(FPosYReel, true), xc = a.AbscisseReelToPixel(FPosXreel);
    QRegion zone = TFctGraphique::ZoneLigne(gauche, yc, droite, yc);
    zone |= TFctGraphique::ZoneLigne(xc, haut, xc, bas);
    if (FRelatif) {
        zone |= TFctGraphique::ZoneLigne(gauche, yo, droite, yo);
        zone |= TFctGraphique::ZoneLigne(xo, haut, xo, bas);
    }
    QPainter p(GetCanvasCentre(zone));
    const QColor bleu(0, 0, 255), rouge(255, 0, 0);
    if (FRelatif) {
        TFctGraphique::LigneSTD(p, gauche, yo, droite, yo, bleu, 1, Qt::DotLine);
        TFctGraphique::LigneSTD(p, xo, haut, xo, bas, bleu, 1, Qt::DotLine);
    }
    // In relative mode blue marks the origin and red the current position; otherwise the single
    // cross is blue.
    const QColor couleur = FRelatif ? rouge : bleu;
    TFctGraphique::LigneSTD(p, gauche, yc, droite, yc, couleur, 1, Qt::DotLine);
    TFctGraphique::LigneSTD(p, xc, haut, xc, bas, couleur, 1, Qt::DotLine);

    const int largeur = HintY->LargeurValeurMax();
    int hy = yc;
    // Near the top the label goes below the line: with yc = 10 and a label 20 high, it lands at 10
    // + 30 = 40.
    if (hy < 20) hy = yc + static_cast<int>(Nint(1.5 * HintY->height()));
    HintY->SetTexte(QString::fromStdString(TexteValeur(f.UniteY(), ValeurYVraie())));
    HintY->resize(largeur, HintY->height());
    HintY->move(5, hy);
    HintY->update();
    // isHidden tells whether the label itself was hidden above. isVisible would also be false when
    // only its window is not on screen.
    if (!HintYSecondaire->isHidden()) {
        HintYSecondaire->SetTexte(QString::fromStdString(TexteValeur(f.UniteY2(), ValeurY2Vraie())));
        HintYSecondaire->resize(largeur, HintYSecondaire->height());
        HintYSecondaire->move(frame->width() - largeur - 5, yc);
        HintYSecondaire->update();
    }
    std::string tx;
    // A logarithmic axis is never written as time, even if the abscissa is temporal. The cases
    // below are tried in order: a unit outside time mode, then a logarithmic axis, then time, then
    // a plain number with its power of ten.
    const bool temps = !EchelleLog(sx) && f.FAbscisseTemporel;
    IArrondie* ar = ArrondieGraphe();
    const TGUID uniteX = f.UniteX();
    if (!temps && !uniteX.IsNull()) {
        // With its unit, as the ordinates' boxes are.
        tx = TexteValeur(uniteX, ValeurXVraie());
    } else if (EchelleLog(sx)) {
        if (ar) OleCheck(ar->Notation(ValeurXAffiche(), &tx));
    } else if (temps) {
        const TReglagesGraphe& r = ReglagesGraphe();
        tx = TFctAffichageTemps::TempsEnCompletEx(ValeurXVraie(), r.ChiffresApresVirguleIngenieurIntelligente,
                                                  r.ChiffresIngenieur, r.TypeNotation != 0);
    } else {
        TTraceurGrille* g = f.TraceurGrille();
        // The value is scaled by fDeltapowerX alone, while the exponent passed is the sum: 2 and 1
        // give 3. A sum of 0 also clears the flag that goes with it.
        const int32_t puissance = g->fpowerX + g->fDeltapowerX;
        if (ar)
            OleCheck(ar->NotationEx(ValeurXAffiche(), puissance, ToWordBool(puissance != 0), WB_FALSE, -1, WB_FALSE,
                                    &tx));
    }
    HintX->SetTexte(QString::fromStdString(tx));
    int lx = largeur;
    // A time text can exceed the common width, so its own width plus the left margin on both sides
    // is used if larger: a text of 100 at x = 4 needs 108.
    if (temps) lx = std::max(largeur, HintX->Label1->width() + 2 * HintX->Label1->x());
    HintX->resize(lx, HintX->height());
    HintX->move(xc, frame->height() - 30);
    for (TMonHint* h : {HintX, HintY, HintYSecondaire}) h->raise();
}

// Brings the tool's menu up to date just before it shows. It also holds the cross in place until a
// curve is chosen or the mouse is pressed.
void TReticule::GestionOnPopup() {
    PopupVisible = true;
    if (ItemNouvelleOrigine)
        ItemNouvelleOrigine->setText(QString::fromStdString(
            i18n::_(FRelatif ? "Origine initiale" : "Nouvelle origine")));
    if (!MenuLieUneCourbe) return;
    // Clearing deletes the items that this menu owns, and their connections go with them, so
    // repeated openings don't pile up handlers.
    MenuLieUneCourbe->clear();
    QAction* lie = MenuLieUneCourbe->menuAction();
    lie->setCheckable(true);
    lie->setChecked(false);
    const TGUID graphe = FFeuilleGraphique->IDF();
    const int32_t n = NombreAffichages(graphe, false);
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<ICourbe2D> c = CourbeAffichage(graphe, i);
        std::string nom;
        ComPtr<ICourbe1D> y;
        if (c) OleCheck(c->Get_Y(y.Put()));
        if (y) OleCheck(y->Get_NomAvecIndex(&nom));
        // An item is added even when its curve is not found, with an empty name. The rank of an
        // item therefore equals the display number, which GererReticuleLie relies on.
        QAction* item = MenuLieUneCourbe->addAction(QString::fromStdString(nom));
        item->setCheckable(true);
        item->setData(static_cast<int>(i));
        TGUID idc{};
        if (c) OleCheck(c->Get_IDF(&idc));
        // The null test is needed because a missing curve and an absent link both have a null
        // identifier and would otherwise match.
        const bool liee = !idc.IsNull() && idc == fCourbeLiee;
        item->setChecked(liee);
        if (liee) lie->setChecked(true);
        QObject::connect(item, &QAction::triggered, MenuLieUneCourbe, [this, item] { GererReticuleLie(item); });
    }
    if (ItemLibre) {
        ItemLibre->setCheckable(true);
        // Free mode is ticked when none of this graph's curves is the linked one.
        ItemLibre->setChecked(!lie->isChecked());
    }
    lie->setEnabled(n > 0);
}

void TReticule::GererReticuleLie(QAction* Sender) {
    PopupVisible = false;
    if (!MenuLieUneCourbe) return;
    const int n = static_cast<int>(MenuLieUneCourbe->actions().indexOf(Sender));
    // indexOf gives -1 for an action that is not in the submenu, and the link is then left alone.
    if (n < 0) return;
    ComPtr<ICourbe2D> c = CourbeAffichage(FFeuilleGraphique->IDF(), n);
    // A rank whose curve is not found passes null here, which removes the link if the tool is
    // active.
    LieCourbe(c.Get());
}

TReticule* TFeuilleGraphique::Reticule() const {
    // The unchecked cast relies on the cross-hair being the first tool in TabOutils; moving it
    // there would break this accessor.
    return static_cast<TReticule*>(TabOutils[0].get());
}

// Saves the cross-hair's current values as named constants of the edition: the abscissa if X is
// set, the ordinates if y is set. Does nothing without an edition or its list of constants.
void TFeuilleGraphique::MesureAvecReticule(bool X, bool y) {
    IEdition* e = EditionGraphe();
    if (!e) return;
    ComPtr<IConstantes> k;
    OleCheck(e->Constantes(k.Put()));
    if (!k) return;
    const TReticule& r = *Reticule();
    const bool y2 = GetOrdonneeSecondaireActive();
    auto Existe = [&](const std::string& nom) {
        WordBool b = WB_FALSE;
        OleCheck(k->Existe(nom, &b));
        return b != WB_FALSE;
    };
    std::string nx, ny, ny2;
    // Looks for a number free for all the names at once, even if only one axis is saved, so that
    // an X and a Y of one measure share it. If MesureX1 exists, the next try is MesureX2 with
    // MesureY2, or with MesureY2_P and MesureY2_S when the secondary ordinate is active. The
    // counter then starts at 3 next time.
    for (int n = fCpt_MesureReticule;; ++n) {
        nx = i18n::_("MesureX") + std::to_string(n);
        ny = i18n::_("MesureY") + std::to_string(n);
        ny2.clear();
        if (y2) {
            ny2 = ny + "_S";
            ny += "_P";
        }
        if (!Existe(nx) && !Existe(ny) && (ny2.empty() || !Existe(ny2))) {
            fCpt_MesureReticule = n + 1;
            break;
        }
    }
    ComPtr<ICourbe2D> c = r.CourbeLiee();
    // Unit of the linked curve's abscissa or ordinate, or an empty text when either the curve or
    // its variable is missing.
    auto Unite = [&](bool abscisse) {
        std::string u;
        ComPtr<ICourbe1D> v;
        if (c) OleCheck(abscisse ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
        if (v) OleCheck(v->Get_Unite(&u));
        return u;
    };
    auto Ajoute = [&](const std::string& nom, double valeur, bool avecUnite, bool abscisse) {
        if (avecUnite)
            OleCheck(k->AjouteConstanteUnite(nom, Unite(abscisse), valeur));
        else
            OleCheck(k->AjouteConstante(nom, valeur));
    };
    if (X) Ajoute(nx, r.ValeurXVraie(), bool(c), true);
    if (y) {
        // The linked curve's unit applies only to the axis it is drawn on. A curve on the
        // secondary ordinate gives its unit to the _S constant, and the _P one is stored without a
        // unit.
        bool principale = true;
        if (c) {
            TGUID idc{};
            OleCheck(c->Get_IDF(&idc));
            if (ComPtr<IAffichage> a = FGestionCourbes->AffichageDe(idc)) {
                WordBool p = WB_TRUE;
                OleCheck(a->Get_OrdonneePrincipale(&p));
                principale = p != WB_FALSE;
            }
        }
        Ajoute(ny, r.ValeurYVraie(), c && principale, false);
        if (y2) Ajoute(ny2, r.ValeurY2Vraie(), c && !principale, false);
    }
    // Sent last, once the constants are stored, so whoever reacts to it can already read them.
    AvertirGraphe(0, 0, std::string(), 39);
}
