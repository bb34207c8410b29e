/*
 * Draws the arrows and straight lines laid over a graph and lets the mouse pick, create, stretch,
 * move, recolour and delete them. Ends are stored in scale units, turned into pixels for each
 * drawing or hit test, and turned back when a drag writes them. The selection is held as an
 * identifier and looked up again by the methods that need the element, so its position in the list
 * may change. A press first picks an element and the part touched, then freezes its pixel ends,
 * and drags work from those frozen ends. Unselected elements are painted on layer 1, the selected
 * one on the default canvas with its handles.
 */
#include "app/graph/traceurfleche.h"

#include "app/graph/feuillegraphique.h"
#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"
#include "app/widgets/fichechoixcouleur.h"
#include "core/base/langue/i18n.h"
#include "shared/affichages.h"
#include "shared/arrondie.h"
#include "shared/constantes.h"
#include "shared/courbes.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {
constexpr double kPi = 3.14159265358979323846;

// Gives an empty pointer when there is no current edition, so callers test the result or pass it
// to FlecheA, which accepts null.
ComPtr<IFleches> ManagerFleches() {
    ComPtr<IFleches> m;
    if (IEdition* e = EditionGraphe()) OleCheck(e->Fleches(m.Put()));
    return m;
}

ComPtr<IFleche> FlecheA(IFleches* m, int32_t i) {
    ComPtr<IFleche> f;
    if (m) OleCheck(m->Get_Fleche(i, f.Put()));
    return f;
}

// The two ends as stored, in units of the scales and not in pixels.
struct TBouts {
    double X1, Y1, X2, Y2;
};
TBouts Bouts(IFleche* f) {
    TBouts b{};
    OleCheck(f->Get_X1(&b.X1));
    OleCheck(f->Get_Y1(&b.Y1));
    OleCheck(f->Get_X2(&b.X2));
    OleCheck(f->Get_Y2(&b.Y2));
    return b;
}

// Takes the getter as a member pointer so that one helper serves Get_Droite and Get_FlecheDouble.
// Any value other than WB_FALSE counts as true.
bool Booleen(HRESULT (IFleche::*lire)(WordBool*) noexcept, IFleche* f) {
    WordBool v = WB_FALSE;
    OleCheck((f->*lire)(&v));
    return v != WB_FALSE;
}

// Projects the point on the segment and clamps the position t to 0..1, so that beyond an end the
// distance is taken to that end. For the segment (0,0)-(10,0) and the point (13,4), t is 1.3,
// clamped to 1, and the distance is 5.
double DistanceSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double l2 = dx * dx + dy * dy;
    // Both ends on the same pixel: the division by l2 below would have no meaning.
    if (l2 == 0) return std::hypot(px - ax, py - ay);
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

std::string Notation(double v) {
    std::string t;
    if (IArrondie* a = ArrondieGraphe()) OleCheck(a->Notation(v, &t));
    return t;
}

// Each value replaces the first "%s" still left, in order. Values in excess are dropped and
// placeholders in excess stay in the text.
std::string Format(std::string motif, std::initializer_list<std::string> valeurs) {
    for (const std::string& v : valeurs) {
        const size_t p = motif.find("%s");
        if (p == std::string::npos) break;
        motif.replace(p, 2, v);
    }
    return motif;
}
} // namespace

TTraceurFleche::TTraceurFleche(TFeuilleGraphique* f) : TOutilsElement(f) {
    FDeplacementOK = false;
    FCuseurSpecialise = CuFLECHES;
}

// Mode, cursor and popup menu change together here. Writing fModeDroite alone would leave the
// cursor and menu of the other kind.
void TTraceurFleche::SetModeDroite(bool v) {
    fModeDroite = v;
    FCuseurSpecialise = v ? CuTangente : CuFLECHES;
    SetPopupSpecialise(v ? MenuDroite : MenuFleche);
}

// Both ordinates are converted with the flag true. Glisse passes the same flag on the way back, so
// that an end returns to the scale it came from.
void TTraceurFleche::CalculCoordonneFleche(double aX1, double aY1, double aX2, double aY2, int& aX1p, int& aY1p,
                                           int& aX2p, int& aY2p) const {
    const TEnsembleAdaptation& a = *FFeuilleGraphique->FAdaptation;
    aX1p = a.AbscisseReelToPixel(aX1);
    aY1p = a.OrdonneeReelToPixel(aY1, true);
    aX2p = a.AbscisseReelToPixel(aX2);
    aY2p = a.OrdonneeReelToPixel(aY2, true);
}

// Empty when nothing is selected, or when the identifier is no longer in the list; callers must
// test it even just after a successful call if something could have removed the element.
ComPtr<IFleche> TTraceurFleche::FlecheSelectionne() const {
    ComPtr<IFleche> f;
    if (IDFFlecheSelectionnee.IsNull()) return f;
    ComPtr<IFleches> m = ManagerFleches();
    if (!m) return f;
    int32_t i = -1;
    OleCheck(m->IndexIDF(IDFFlecheSelectionnee, &i));
    return i >= 0 ? FlecheA(m.Get(), i) : f;
}

// Index of the nearest element of the graph, strictly closer than 20 pixels, or -1. At equal
// distance the lowest index wins. A straight line is measured on the segment between its stored
// ends, not on its thin extension.
int TTraceurFleche::NumeroFleche(int X, int Y, const TGUID& aIDFGraphique) const {
    ComPtr<IFleches> m = ManagerFleches();
    if (!m) return -1;
    int32_t n = 0;
    OleCheck(m->Get_NbElement(&n));
    double meilleure = 20;
    int r = -1;
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<IFleche> f = FlecheA(m.Get(), i);
        if (!f) continue;
        TGUID g{};
        OleCheck(f->Get_IDFGraphique(&g));
        if (g != aIDFGraphique) continue;
        // While the tool is active only elements of the current kind can be picked; when it is
        // idle both kinds answer.
        if (FActif && Booleen(&IFleche::Get_Droite, f.Get()) != fModeDroite) continue;
        const TBouts b = Bouts(f.Get());
        int x1, y1, x2, y2;
        CalculCoordonneFleche(b.X1, b.Y1, b.X2, b.Y2, x1, y1, x2, y2);
        const double d = DistanceSegment(X, Y, x1, y1, x2, y2);
        if (d < meilleure) {
            meilleure = d;
            r = i;
        }
    }
    return r;
}

TGUID TTraceurFleche::IDFFleche(int X, int Y, const TGUID& aIDFGraphique) const {
    TGUID g{};
    const int i = NumeroFleche(X, Y, aIDFGraphique);
    if (i < 0) return g;
    if (ComPtr<IFleche> f = FlecheA(ManagerFleches().Get(), i)) OleCheck(f->Get_IDF(&g));
    return g;
}

// Replaces the selection as a side effect, clearing it when nothing is near. Returns -1 for no
// element, 0 for the body, 1 or 2 for an end closer than 15 pixels. Distances of 12 and 40 give 1;
// 15 and 40 give 0.
int TTraceurFleche::AutourPoint(int X, int Y, const TGUID& aIDF) {
    IDFFlecheSelectionnee = IDFFleche(X, Y, aIDF);
    ComPtr<IFleche> f = FlecheSelectionne();
    if (!f) return -1;
    const TBouts b = Bouts(f.Get());
    int x1, y1, x2, y2;
    CalculCoordonneFleche(b.X1, b.Y1, b.X2, b.Y2, x1, y1, x2, y2);
    const double d1 = std::hypot(double(X) - x1, double(Y) - y1);
    const double d2 = std::hypot(double(X) - x2, double(Y) - y2);
    if (std::min(d1, d2) >= 15) return 0;
    return d1 < d2 ? 1 : 2;
}

void TTraceurFleche::DessineFleche(QPainter& p, IFleche* aFleche) {
    // Drawn two pixels wide whatever the thickness stored.
    const int epaisseur = 2;
    // Side length of the head, with a floor of 13 pixels for thin strokes: a width of 2 gives 18.
    const int L = 9 * epaisseur <= 13 ? 13 : 9 * epaisseur;
    const bool droite = Booleen(&IFleche::Get_Droite, aFleche);
    const bool deuxPointes = Booleen(&IFleche::Get_FlecheDouble, aFleche);
    TColor couleur = 0;
    OleCheck(aFleche->Get_Couleur(&couleur));
    const QColor c = CouleurQt(couleur);
    const TEnsembleAdaptation& a = *FFeuilleGraphique->FAdaptation;
    const TBouts b = Bouts(aFleche);
    int x1, y1, x2, y2;
    CalculCoordonneFleche(b.X1, b.Y1, b.X2, b.Y2, x1, y1, x2, y2);
    // Elements whose ends are within 10 pixels, horizontal and vertical gaps added, are not drawn
    // at all, extension included. The 64-bit difference keeps far-off ends from overflowing.
    if (std::abs(int64_t{x1} - x2) + std::abs(int64_t{y1} - y2) <= 10) return;
    p.setRenderHint(QPainter::Antialiasing, false);
    // A straight line takes two passes: the thick segment between its ends, then a one-pixel line
    // across the whole scale. An arrow takes only the first, followed by its heads.
    for (int passe = 0; passe < (droite ? 2 : 1); ++passe) {
        if (passe == 1) {
            const bool log = EchelleLog(a.Abscisse.Get());
            double pente = 0, origine = 0;
            OleCheck(log ? aFleche->Get_PenteLog(&pente) : aFleche->Get_Pente(&pente));
            OleCheck(log ? aFleche->Get_OrdonneeOrigineLog(&origine) : aFleche->Get_OrdonneeOrigine(&origine));
            double X1, Y1, X2, Y2;
            // Only NaN differs from itself: it marks a vertical line, whose origin then holds the
            // abscissa, so the line runs over the full height of the main ordinate.
            if (pente != pente) {
                X1 = X2 = origine;
                Y1 = Min1(a.OrdonneePrincipale.Get());
                Y2 = Max1(a.OrdonneePrincipale.Get());
            } else {
                X1 = Min1(a.Abscisse.Get());
                X2 = Max1(a.Abscisse.Get());
                // On a logarithmic abscissa the slope applies to log10 of X: slope 2, origin 1 and
                // X = 100 give Y = 5.
                Y1 = pente * (log ? std::log10(X1) : X1) + origine;
                Y2 = pente * (log ? std::log10(X2) : X2) + origine;
            }
            CalculCoordonneFleche(X1, Y1, X2, Y2, x1, y1, x2, y2);
            if (std::abs(int64_t{x1} - x2) + std::abs(int64_t{y1} - y2) <= 10) continue;
        }
        p.setPen(QPen(c, passe == 1 ? 1 : epaisseur, Qt::SolidLine));
        p.setBrush(QBrush(c, Qt::SolidPattern));
        p.drawLine(x1, y1, x2, y2);
        if (droite) continue;
        // Back to one pixel, otherwise the outline would thicken the filled heads.
        p.setPen(QPen(c, 1, Qt::SolidLine));
        const double t = std::atan2(double(y2) - y1, double(x2) - x1);
        // Triangle with its tip at (x, y) and its sides 18 degrees off the shaft; s is 1 for the
        // far end and -1 to turn the head round at the start. With L = 18, a horizontal arrow
        // ending at (100,50) gets its back corners at (83,44) and (83,56).
        auto Pointe = [&](int x, int y, int s) {
            const QPoint q[3] = {{x, y},
                                 {x - s * int(Nint(L * std::cos(t + kPi / 10))), y - s * int(Nint(L * std::sin(t + kPi / 10)))},
                                 {x - s * int(Nint(L * std::cos(t - kPi / 10))), y - s * int(Nint(L * std::sin(t - kPi / 10)))}};
            p.drawPolygon(q, 3);
        };
        Pointe(x2, y2, 1);
        if (deuxPointes) Pointe(x1, y1, -1);
    }
}

void TTraceurFleche::TracerUneFleche(IFleche* aFleche) {
    if (!aFleche) return;
    TImageFlicker* centre = FFeuilleGraphique->FImageFlicker.Centre;
    if (!centre) return;
    TGUID g{};
    OleCheck(aFleche->Get_IDF(&g));
    // The null test comes first so that an empty selection never matches an element. This choice
    // of image must agree with the one in TraceLesFleches.
    QImage* image = (!IDFFlecheSelectionnee.IsNull() && g == IDFFlecheSelectionnee) ? &centre->Canvas() : centre->GetCalque(1);
    if (!image || image->isNull()) return;
    QPainter p(image);
    DessineFleche(p, aFleche);
}

// Marks each end with a black square of 7 by 7 pixels, as both corners given to QRect are
// included.
void TTraceurFleche::TraceSelection() {
    ComPtr<IFleche> f = FlecheSelectionne();
    QImage* canvas = GetCanvasCentre();
    if (!f || !canvas || canvas->isNull()) return;
    const TBouts b = Bouts(f.Get());
    int x1, y1, x2, y2;
    CalculCoordonneFleche(b.X1, b.Y1, b.X2, b.Y2, x1, y1, x2, y2);
    QPainter p(canvas);
    p.fillRect(QRect(QPoint(x1 - 3, y1 - 3), QPoint(x1 + 3, y1 + 3)), Qt::black);
    p.fillRect(QRect(QPoint(x2 - 3, y2 - 3), QPoint(x2 + 3, y2 + 3)), Qt::black);
}

void TTraceurFleche::TraceLesFleches() {
    TImageFlicker* centre = FFeuilleGraphique->FImageFlicker.Centre;
    if (!centre) return;
    // Wiped before the list is read, so that the layer ends up empty when there is no arrow left.
    centre->EffaceCalque(1);
    ComPtr<IFleches> m = ManagerFleches();
    int32_t n = 0;
    if (m) OleCheck(m->Get_NbElement(&n));
    const TGUID graphe = FFeuilleGraphique->IDF();
    QImage* calque = centre->GetCalque(1);
    // One painter on the arrows' layer for all of them (each drawing sets all it uses); the
    // selected one goes to the default layer.
    std::optional<QPainter> p;
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<IFleche> f = FlecheA(m.Get(), i);
        if (!f) continue;
        TGUID g{};
        OleCheck(f->Get_IDFGraphique(&g));
        if (g != graphe) continue;
        TGUID idf{};
        OleCheck(f->Get_IDF(&idf));
        // TracerUneFleche chooses the image itself and opens its own painter, which suits the
        // selected element and the case of a missing layer.
        if ((!IDFFlecheSelectionnee.IsNull() && idf == IDFFlecheSelectionnee) || !calque ||
            calque->isNull()) {
            TracerUneFleche(f.Get());
            continue;
        }
        if (!p) p.emplace(calque);
        DessineFleche(*p, f.Get());
    }
    // Ends the painting on the layer before TraceSelection opens another painter.
    p.reset();
    TraceSelection();
}

// Returns false when nothing is selected. The element is fetched before the selection is cleared;
// once cleared, TracerUneFleche no longer sees it as selected and paints it on layer 1 instead of
// the default canvas.
bool TTraceurFleche::TracerFlecheSelectionne(bool AvecDeselection) {
    ComPtr<IFleche> f = FlecheSelectionne();
    if (!f) return false;
    if (AvecDeselection) IDFFlecheSelectionnee = TGUID{};
    TracerUneFleche(f.Get());
    return true;
}

void TTraceurFleche::SupprimerFleche() {
    ComPtr<IFleches> m = ManagerFleches();
    if (m && !IDFFlecheSelectionnee.IsNull()) {
        int32_t i = -1;
        OleCheck(m->IndexIDF(IDFFlecheSelectionnee, &i));
        if (i >= 0) OleCheck(m->Supprime(i));
    }
    // Cleared even when nothing was removed, and before the redraw, so that no handles are drawn
    // for the old selection.
    IDFFlecheSelectionnee = TGUID{};
    TraceLesFleches();
    MontrePanneau();
    if (fModeDirect) Execute(false);
}

void TTraceurFleche::DeuxPointes(bool aEtat) {
    ComPtr<IFleche> f = FlecheSelectionne();
    if (!f) return;
    OleCheck(f->Set_FlecheDouble(ToWordBool(aEtat)));
    // In direct mode the change also ends the selection; otherwise the element stays selected for
    // further edits.
    TracerFlecheSelectionne(fModeDirect);
    MontrePanneau();
    if (fModeDirect) Execute(false);
}

void TTraceurFleche::ModifCouleur() {
    ComPtr<IFleche> f = FlecheSelectionne();
    if (!f) return;
    TColor c = 0;
    OleCheck(f->Get_Couleur(&c));
    OleCheck(f->Set_Couleur(static_cast<TColor>(TFicheChoixCouleur::Execute(static_cast<TCouleur>(c)))));
    // The element may have gone while the window was open.
    if (!(f = FlecheSelectionne())) return;
    // The full redraw still treats the element as selected. The next call, in direct mode,
    // deselects it and paints it on layer 1.
    TraceLesFleches();
    TracerFlecheSelectionne(fModeDirect);
    MontrePanneau();
    if (fModeDirect) Execute(false);
}

// Saves the origin of the selected element, and its slope unless it is vertical, as numbered
// constants. The logarithmic pair is read when the abscissa is logarithmic, as in the drawing.
void TTraceurFleche::AjoutConstante() {
    ComPtr<IFleche> f = FlecheSelectionne();
    IEdition* e = EditionGraphe();
    if (!f || !e) return;
    ComPtr<IConstantes> k;
    OleCheck(e->Constantes(k.Put()));
    if (!k) return;
    const bool log = EchelleLog(FFeuilleGraphique->FAdaptation->Abscisse.Get());
    double pente = 0, origine = 0;
    OleCheck(log ? f->Get_PenteLog(&pente) : f->Get_Pente(&pente));
    OleCheck(log ? f->Get_OrdonneeOrigineLog(&origine) : f->Get_OrdonneeOrigine(&origine));
    const bool penteValide = pente == pente;
    const std::string offset = i18n::_("Offset"), ampli = i18n::_("Ampli");
    auto Existe = [&](const std::string& nom) {
        WordBool x = WB_FALSE;
        OleCheck(k->Existe(nom, &x));
        return x != WB_FALSE;
    };
    // Looks for the first number free for both names, so that offset and slope share it: if
    // Offset_1 and Ampli_2 exist, both get 3. For a vertical line only the offset name counts.
    int n = 1;
    while (Existe(offset + "_" + std::to_string(n)) || (penteValide && Existe(ampli + "_" + std::to_string(n)))) ++n;
    OleCheck(k->AjouteConstante(offset + "_" + std::to_string(n), origine));
    if (penteValide) OleCheck(k->AjouteConstante(ampli + "_" + std::to_string(n), pente));
    AvertirGraphe(0, 0, std::string(), 39);
}

// Names the variable after the abscissa of the graph's first display, keeping "X" when that curve
// can't be found. A selected element is needed, otherwise the text is empty.
std::string TTraceurFleche::TexteEquation() const {
    ComPtr<IFleche> f = FlecheSelectionne();
    if (!f) return std::string();
    std::string nom = "X";
    ComPtr<IAffichages> aff = ManagerAffichages();
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    ComPtr<IAffichage> d;
    if (aff) OleCheck(aff->Get_AffichageGraphique(FFeuilleGraphique->IDF(), 0, d.Put()));
    if (d && courbes) {
        TGUID ia{};
        WordBool isY = WB_FALSE;
        OleCheck(d->Get_IDFAbscisee(&ia));
        OleCheck(d->Get_IDFAbscisee_IsY(&isY));
        ComPtr<ICourbe2D> c;
        if (courbes->RechercherCourbeParIDF(ia, c.Put()) == S_OK && c) {
            ComPtr<ICourbe1D> v;
            // The abscissa of a display may be the Y values of a curve; X is used when the flag is
            // off or no Y comes back.
            if (isY != WB_FALSE) OleCheck(c->Get_Y(v.Put()));
            if (!v) OleCheck(c->Get_X(v.Put()));
            if (v) OleCheck(v->Get_Nom(&nom));
        }
    }
    const bool log = EchelleLog(FFeuilleGraphique->FAdaptation->Abscisse.Get());
    double pente = 0, origine = 0;
    OleCheck(log ? f->Get_PenteLog(&pente) : f->Get_Pente(&pente));
    OleCheck(log ? f->Get_OrdonneeOrigineLog(&origine) : f->Get_OrdonneeOrigine(&origine));
    if (pente != pente) return Format(nom + " = %s", {Notation(origine)});
    const std::string motif = log ? "Y = %s * log(" + nom + ") %s %s " : "Y = %s * " + nom + " %s %s ";
    // The sign is written apart and the origin by its absolute value, so that slope 2 and origin
    // -3 read "Y = 2 * X - 3" and not "+ -3".
    return Format(motif, {Notation(pente), origine > 0 ? "+" : "-", Notation(std::fabs(origine))});
}

// Enables the items of the current mode only when the selected element is of that kind, since a
// menu for lines must not act on an arrow, nor the reverse.
void TTraceurFleche::GestionOnPopup() {
    ComPtr<IFleche> f = FlecheSelectionne();
    if (fModeDroite) {
        const bool sel = f && Booleen(&IFleche::Get_Droite, f.Get());
        for (QAction* a : {ItemCouleurDroite, ItemEquation, ItemAjoutConstante, ItemSupprimerDroite})
            if (a) a->setEnabled(sel);
        if (ItemEquation) ItemEquation->setText(QString::fromStdString(sel ? TexteEquation() : i18n::_("Equation")));
    } else {
        const bool sel = f && !Booleen(&IFleche::Get_Droite, f.Get());
        for (QAction* a : {ItemUnePointe, ItemDeuxPointes, ItemSupprimerFleche, ItemCouleurFleche})
            if (a) a->setEnabled(sel);
        // sel also guards the null pointer: the getter is called only when an element was found.
        const bool deux = sel && Booleen(&IFleche::Get_FlecheDouble, f.Get());
        if (ItemUnePointe) ItemUnePointe->setChecked(!deux);
        if (ItemDeuxPointes) ItemDeuxPointes->setChecked(deux);
    }
}

// Selects what lies under the mouse and notes the part touched; 0, the body, is a hit too.
bool TTraceurFleche::Touche(int X, int Y) {
    fNumeroPointEdition = AutourPoint(X, Y, FFeuilleGraphique->IDF());
    return fNumeroPointEdition >= 0;
}

// Keeps the mouse position and the pixel ends at the press. Glisse starts from these values on
// each move, so rounding to whole pixels does not build up during a drag.
void TTraceurFleche::MemoriseDebut(int X, int Y) {
    XDebutEdition = X;
    YDebutEdition = Y;
    if (ComPtr<IFleche> f = FlecheSelectionne()) {
        const TBouts b = Bouts(f.Get());
        CalculCoordonneFleche(b.X1, b.Y1, b.X2, b.Y2, X1DebutEdition, Y1DebutEdition, X2DebutEdition, Y2DebutEdition);
    }
}

// Moves the whole element or one end, according to fNumeroPointEdition, and stores the result in
// scale units. It draws nothing, and needs MemoriseDebut to have been called first.
void TTraceurFleche::Glisse(int X, int Y) {
    ComPtr<IFleche> f = FlecheSelectionne();
    if (!f) return;
    int x1 = X1DebutEdition, y1 = Y1DebutEdition, x2 = X2DebutEdition, y2 = Y2DebutEdition;
    switch (fNumeroPointEdition) {
    case 0:
        x1 += X - XDebutEdition;
        y1 += Y - YDebutEdition;
        x2 += X - XDebutEdition;
        y2 += Y - YDebutEdition;
        break;
    case 1:
        x1 = X;
        y1 = Y;
        break;
    case 2:
        x2 = X;
        y2 = Y;
        break;
    default: return;
    }
    // Keeps at least 20 pixels between the ends by pushing the dragged one out along its
    // direction: from (100,100), a mouse at (105,100) puts end 2 at (120,100). With both ends on
    // one pixel atan2 gives 0, so the element extends horizontally.
    if (fNumeroPointEdition != 0 && std::hypot(double(x2) - x1, double(y2) - y1) < 20) {
        const double t = std::atan2(double(y2) - y1, double(x2) - x1);
        if (fNumeroPointEdition == 2) {
            x2 = static_cast<int>(Nint(x1 + 20 * std::cos(t)));
            y2 = static_cast<int>(Nint(y1 + 20 * std::sin(t)));
        } else {
            x1 = static_cast<int>(Nint(x2 - 20 * std::cos(t)));
            y1 = static_cast<int>(Nint(y2 - 20 * std::sin(t)));
        }
    }
    const TEnsembleAdaptation& a = *FFeuilleGraphique->FAdaptation;
    OleCheck(f->Set_X1(a.AbscissePixelToReel(x1)));
    OleCheck(f->Set_Y1(a.OrdonneePixelToReel(y1, true)));
    OleCheck(f->Set_X2(a.AbscissePixelToReel(x2)));
    OleCheck(f->Set_Y2(a.OrdonneePixelToReel(y2, true)));
}

void TTraceurFleche::SourisDown(Qt::MouseButton Button, int X, int Y) {
    const TAppui appui = DebutAppui(Button, X, Y);
    if (appui == TAppui::Fini) return;
    TFeuilleGraphique& feuille = *FFeuilleGraphique;
    const TGUID graphe = feuille.IDF();
    if (appui == TAppui::Touche) {
        // The tool takes the kind of the element touched before it is started, so that it opens
        // with the right cursor and menu.
        if (ComPtr<IFleche> f = FlecheSelectionne()) SetModeDroite(Booleen(&IFleche::Get_Droite, f.Get()));
        if (!FActif)
            Execute(true);
        else if (TImageFlicker* c = feuille.FImageFlicker.Centre) {
            // The tool is already running and its kind may just have changed, so the menu and
            // cursor are put on the image by hand.
            c->PopupMenu = FPopupSpecialise;
            c->setCursor(TGestionCurseur::Curseur(static_cast<int16_t>(FCuseurSpecialise + 1)));
        }
        // A full redraw takes the element just picked off layer 1 and paints it on the default
        // canvas; without modification only the handles are added.
        if (fModeModification)
            TraceLesFleches();
        else
            TraceSelection();
        MontrePanneau();
    }
    // A left press that did not begin a modification creates an element; otherwise touching an
    // existing one would also add a new one.
    if (FActif && Button == Qt::LeftButton && !fModeModification) {
        ComPtr<IFleches> m = ManagerFleches();
        if (!m) return;
        int32_t i = -1;
        OleCheck(m->Ajoute(&i));
        ComPtr<IFleche> f = FlecheA(m.Get(), i);
        if (!f) return;
        OleCheck(f->Set_Droite(ToWordBool(fModeDroite)));
        OleCheck(f->Set_IDFGraphique(graphe));
        OleCheck(f->Get_IDF(&IDFFlecheSelectionnee));
        const TEnsembleAdaptation& a = *feuille.FAdaptation;
        const double x = a.AbscissePixelToReel(X), y = a.OrdonneePixelToReel(Y, true);
        // Both ends start under the mouse, and the drag then pulls end 2.
        OleCheck(f->Set_X1(x));
        OleCheck(f->Set_Y1(y));
        OleCheck(f->Set_X2(x));
        OleCheck(f->Set_Y2(y));
        fModeModification = true;
        fNumeroPointEdition = 2;
    }
    if (fModeModification) {
        MemoriseDebut(X, Y);
        // Outside direct mode this first call gives a new element its 20-pixel length. On a body
        // just touched the offset is zero and nothing moves.
        if (!fModeDirect) Glisse(X, Y);
    }
}

// Leaves the event to another active tool by returning false. With this tool idle, it selects the
// element under the mouse just for the colour choice; when active, it works on the current
// selection.
bool TTraceurFleche::DoubleClick(int X, int Y) {
    TFeuilleGraphique& feuille = *FFeuilleGraphique;
    if (feuille.UnOutilsActif() && !FActif) return false;
    if (!FActif) IDFFlecheSelectionnee = IDFFleche(X, Y, feuille.IDF());
    bool consomme = false;
    if (ComPtr<IFleche> f = FlecheSelectionne()) {
        TraceSelection();
        if (FActif) TracerUneFleche(f.Get());
        MontrePanneau();
        consomme = true;
        // May clear the selection or find the element gone, so the code below looks it up again
        // rather than using f.
        ModifCouleur();
    }
    if (FActif) {
        TracerFlecheSelectionne(false);
        MontrePanneau();
    } else {
        // The selection was temporary: once cleared, the redraw puts the element back on layer 1
        // without handles.
        IDFFlecheSelectionnee = TGUID{};
        TraceLesFleches();
        MontrePanneau();
    }
    return consomme;
}
