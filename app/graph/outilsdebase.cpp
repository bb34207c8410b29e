/*
 * Switches graph tools on and off, draws lines for them and copies a rectangle of the graph to the
 * clipboard. Execute is the switch: it changes the state through SetActif, which runs Init, then
 * matches the centre pane's cursor and menu to it. Tools reach the panes through the graph sheet
 * they were built with, so it must outlive them. In the copy tool, a left press freezes a tinted
 * snapshot, moves show it inside the rectangle, and the release deactivates the tool before the
 * picture is put together.
 */
#include "app/graph/outilsdebase.h"

#include "app/graph/feuillegraphique.h"
#include "app/graph/imageflicker.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <stdexcept>

namespace {
#include "data/Curseurs/01_fleche.xpm"
#include "data/Curseurs/02_tangente.xpm"
#include "data/Curseurs/03_methode_tangente.xpm"
#include "data/Curseurs/04_loupe.xpm"
#include "data/Curseurs/05_reticule.xpm"
#include "data/Curseurs/06_pointeur.xpm"
#include "data/Curseurs/07_fleches.xpm"
#include "data/Curseurs/08_origine.xpm"
#include "data/Curseurs/09_etalon.xpm"
#include "data/Curseurs/10_selpoint.xpm"
#include "data/Curseurs/11_selobjet.xpm"
#include "data/Curseurs/12_sel_origine_relative.xpm"
#include "data/Curseurs/13_selection.xpm"

struct TImageCurseur {
    const char* const* Image;
    int X, Y;
};
// Cursor numbers 1 to 13, in the order of TCurseurPirox: the picture and its hot spot.
constexpr TImageCurseur ImagesCurseurs[] = {
    {curseur_fleche, 0, 0},
    {curseur_tangente, 15, 15},
    {curseur_methode_tangente, 15, 15},
    {curseur_loupe, 12, 12},
    {curseur_reticule, 15, 15},
    {curseur_pointeur, 15, 15},
    {curseur_fleches, 15, 15},
    {curseur_origine, 15, 15},
    {curseur_etalon, 3, 15},
    {curseur_selpoint, 15, 15},
    {curseur_selobjet, 0, 0},
    {curseur_sel_origine_relative, 15, 15},
    {curseur_selection, 15, 15},
};
} // namespace

// Numbers are stacked without looking for duplicates, so each push needs its own AncienCurseur to
// undo it.
int16_t TGestionCurseur::Appliquebis(int16_t aCurseur) {
    FListe.push_back(aCurseur);
    return aCurseur;
}

// Drops the top number and returns the one uncovered: with 1 then 4 stacked it gives 1, and a
// further call empties the stack and gives 0.
int16_t TGestionCurseur::AncienCurseur() {
    if (!FListe.empty()) FListe.pop_back();
    return FListe.empty() ? 0 : FListe.back();
}

void TGestionCurseur::CurseurDefaut(int16_t aCurseur) {
    FListe.clear();
    FListe.push_back(aCurseur);
}

// Applique stacks the enum value plus one and the table counts from zero: CuLoupe is 3, stacked as
// 4, found at index 3. Number 0 falls through to the arrow.
QCursor TGestionCurseur::Curseur(int16_t numero) {
    if (numero >= 1 && numero <= static_cast<int16_t>(std::size(ImagesCurseurs))) {
        const TImageCurseur& c = ImagesCurseurs[numero - 1];
        return QCursor(QPixmap(c.Image), c.X, c.Y);
    }
    if (numero == -21) return QCursor(Qt::PointingHandCursor);
    return QCursor(Qt::ArrowCursor);
}

TOutilsDeBase::TOutilsDeBase(TFeuilleGraphique* aFeuilleGraphique) : FFeuilleGraphique(aFeuilleGraphique) {}

// FActif is set before Init runs, and Init runs on deactivation too, so an override must test
// FActif to tell the two apart.
void TOutilsDeBase::SetActif(bool Value) {
    FActif = Value;
    Init();
}

QWidget* TOutilsDeBase::Win() const {
    return FFeuilleGraphique->FOwner;
}

TEnsembleAdaptation* TOutilsDeBase::Adaptation() const {
    return FFeuilleGraphique->FAdaptation.get();
}

TEnsembleFlicker* TOutilsDeBase::Flicker() const {
    return &FFeuilleGraphique->FImageFlicker;
}

QImage* TOutilsDeBase::GetCanvasCentre() const {
    TImageFlicker* c = FFeuilleGraphique->FImageFlicker.Centre;
    return c ? &c->Canvas() : nullptr;
}

QImage* TOutilsDeBase::GetCanvasCentre(const QRegion& zone) const {
    TImageFlicker* c = FFeuilleGraphique->FImageFlicker.Centre;
    return c ? &c->Canvas(zone) : nullptr;
}

QImage* TOutilsDeBase::GetCanvasDirectCentre() const {
    TImageFlicker* c = FFeuilleGraphique->FImageFlicker.Centre;
    return c ? &c->CanvasDirect() : nullptr;
}

void TOutilsDeBase::Execute(bool Etat) {
    if (Etat == FActif) return;
    SetActif(Etat);
    TImageFlicker* centre = FFeuilleGraphique->FImageFlicker.Centre;
    if (!Etat && centre) centre->TraceMemoire();
    if (TGestionCurseur* g = FFeuilleGraphique->FGestionCurseur.get()) {
        // The push and the pop cancel out, leaving the stack as it was: over a stack holding 1,
        // CuLoupe gives pousse 4 and ancien 1.
        const int16_t pousse = g->Applique(FCuseurSpecialise);
        const int16_t ancien = g->AncienCurseur();
        if (centre) centre->setCursor(TGestionCurseur::Curseur(FActif ? pousse : ancien));
    }
    if (centre) centre->PopupMenu = FActif ? FPopupSpecialise : FFeuilleGraphique->PopupMenuGeneral;
}

void TFctGraphique::Ligne(QPainter& c, int x1, int y1, int x2, int y2, const QColor& couleur, int epaisseur,
                          int style) {
    // Checked before the painter is touched, so a refused style leaves its pen unchanged.
    if (style < 0 || style > 2) throw std::runtime_error("Erreur dans TFctGraphique.Ligne : 1");
    QPen pen(couleur, epaisseur, Qt::SolidLine, Qt::FlatCap);
    pen.setCosmetic(epaisseur <= 1);
    c.setPen(pen);
    if (style == 2) {
        c.drawLine(x1, y1, x2, y2);
        return;
    }
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (y1 == y2) {
        // From 0 to 30, dots fall on every sixth pixel, while dashes cover 0 to 6 and 18 to 24.
        if (style == 0)
            for (int x = x1; x <= x2; x += 6) c.drawPoint(x, y1);
        else
            for (int x = x1; x <= x2; x += 18) c.drawLine(x, y1, x + 6, y1);
    } else if (x1 == x2) {
        // Vertical dashes repeat every 12 pixels instead of 18: from 0 to 30 they cover 0 to 6, 12
        // to 18 and 24 to 30.
        if (style == 0)
            for (int y = y1; y <= y2; y += 6) c.drawPoint(x1, y);
        else
            for (int y = y1; y <= y2; y += 12) c.drawLine(x1, y, x1, y + 6);
    } else {
        c.drawLine(x1, y1, x2, y2);
    }
}

void TFctGraphique::LigneSTD(QPainter& c, int x1, int y1, int x2, int y2, const QColor& couleur, int epaisseur,
                             Qt::PenStyle style) {
    c.setPen(QPen(couleur, epaisseur, style));
    c.setBrush(Qt::white);
    c.drawLine(x1, y1, x2, y2);
}

// The ends may come in any order: (10, 40) to (30, 20) with a margin of 2 gives corners (8, 18)
// and (32, 42), both included, so 25 by 25 pixels.
QRect TFctGraphique::ZoneLigne(int x1, int y1, int x2, int y2, int marge) {
    // Far off-screen ends are brought in: only the part near the image matters.
    auto Borne = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -1000000, 1000000)); };
    // The margin is applied in 64 bits, so an end near the limits of int cannot overflow before it
    // is clamped.
    return QRect(QPoint(Borne(int64_t{std::min(x1, x2)} - marge), Borne(int64_t{std::min(y1, y2)} - marge)),
                 QPoint(Borne(int64_t{std::max(x1, x2)} + marge), Borne(int64_t{std::max(y1, y2)} + marge)));
}

// Source mode replaces the pixels underneath, alpha included, instead of blending. The painter
// keeps this mode, the pen and the brush after the call.
void TFctGraphique::PrepareStylo(QPainter& c, const QColor& couleur, int epaisseur) {
    QPen pen(couleur, epaisseur, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    c.setPen(pen);
    c.setBrush(QBrush(couleur, Qt::SolidPattern));
    c.setCompositionMode(QPainter::CompositionMode_Source);
}

TCopieGraphique::TCopieGraphique(TFeuilleGraphique* f) : TOutilsDeBase(f) {
    FCuseurSpecialise = CuSelectionPoints;
    FDeplacementOK = false;
}

void TCopieGraphique::SourisDown(Qt::MouseButton Button, int X, int Y) {
    TOutilsDeBase::SourisDown(Button, X, Y);
    if (!FActif || Button != Qt::LeftButton) return;
    TImageFlicker* centre = FFeuilleGraphique->FImageFlicker.Centre;
    if (!centre) return;
    // A separate copy, so the tint below never reaches the pane's own image.
    FBitmapRose = centre->BitmapMemoire().copy();
    for (int y = 0; y < FBitmapRose.height(); ++y) {
        // Pixels are read as 32-bit words, alpha in the high byte, so the copied image must have a
        // 32-bit format.
        auto* l = reinterpret_cast<uint32_t*>(FBitmapRose.scanLine(y));
        for (int x = 0; x < FBitmapRose.width(); ++x) {
            const uint32_t p = l[x];
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Red and blue lose 15, stopping at 0, and green is kept: white FFFFFF becomes F0FFF0.
            l[x] = 0xFF000000u | ((r > 15 ? r - 15 : 0) << 16) | (g << 8) | (b > 15 ? b - 15 : 0);
        }
    }
    X1 = X2 = X;
    Y1 = Y2 = Y;
    FPremierPointOk = true;
}

// Before the press the first corner follows the mouse and trace draws nothing; after it only the
// second corner moves.
void TCopieGraphique::SourisMove(int X, int Y) {
    TOutilsDeBase::SourisMove(X, Y);
    if (!FActif) return;
    if (FPremierPointOk) {
        X2 = X;
        Y2 = Y;
    } else {
        X1 = X;
        Y1 = Y;
    }
    trace();
}

void TCopieGraphique::trace() {
    if (!FPremierPointOk) return;
    QImage* c = GetCanvasCentre();
    if (!c) return;
    const QRect r = QRect(QPoint(X1, Y1), QPoint(X2, Y2)).normalized();
    QPainter p(c);
    // Source and target use the same coordinates, so the tinted pixels land exactly over those
    // they were copied from.
    p.drawImage(r.topLeft(), FBitmapRose, r);
    QPen pen(QColor(0, 128, 0), 1, Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void TCopieGraphique::SourisUp(Qt::MouseButton Button, int X, int Y) {
    TOutilsDeBase::SourisUp(Button, X, Y);
    if (!FActif || Button != Qt::LeftButton) return;
    // Must come before the copy: deactivating calls TraceMemoire on the centre pane, and the
    // picture is then read from the panes' screen images.
    Execute(false);
    Applique();
}

// Clearing FPremierPointOk lets GetWhellOK return true again. After SourisUp the last Execute
// returns at once, the tool being inactive already.
void TCopieGraphique::Applique() {
    CopieGraphique(false);
    FPremierPointOk = false;
    Execute(false);
}

void TCopieGraphique::CopieGraphique(bool Totalite) {
    const QImage i = GetImageFiche(QPoint(X1, Y1), QPoint(X2, Y2), Totalite);
    if (QClipboard* cb = QApplication::clipboard()) cb->setImage(i);
}

QImage TCopieGraphique::GetImageFiche(QPoint P1, QPoint P2, bool Totalite) {
    TEnsembleFlicker& e = FFeuilleGraphique->FImageFlicker;
    if (!e.Centre || !e.Gauche || !e.Bas || !e.Haut || !e.Droite) return QImage();
    // The graph as the screen shows it, put together from the panes.
    const int gw = e.Gauche->width(), cw = e.Centre->width(), dw = e.Droite->width();
    const int hh = e.Haut->height(), ch = e.Centre->height(), bh = e.Bas->height();
    QImage tout(gw + cw + dw, hh + ch + bh, QImage::Format_RGB32);
    tout.fill(Qt::white);
    {
        // The inner block ends the painter before the image is returned or cut.
        QPainter p(&tout);
        auto Pose = [&](TImageFlicker* f, int x, int y) {
            if (f->width() > 0 && f->height() > 0) p.drawImage(x, y, f->ImageEcran());
        };
        Pose(e.Gauche, 0, 0);
        Pose(e.Haut, gw, 0);
        Pose(e.Centre, gw, hh);
        Pose(e.Droite, gw + cw, 0);
        Pose(e.Bas, 0, hh + ch);
    }
    if (Totalite) return tout;
    const QRect r = QRect(QPoint(std::min(P1.x(), P2.x()), std::min(P1.y(), P2.y())),
                          QPoint(std::max(P1.x(), P2.x()), std::max(P1.y(), P2.y())));
    // The corners are in centre pane pixels, hence the shift by the left and top panes. QRect
    // counts both corners, hence the minus 1: (10, 20) to (110, 70) gives 100 by 50.
    return tout.copy(r.x() + gw, r.y() + hh, r.width() - 1, r.height() - 1);
}
