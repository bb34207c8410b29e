/*
 * Turns a rectangle dragged with the left button into new graph ranges, and restores earlier
 * ranges from a memory. A press fixes the first corner and the drawing mode, moves update the
 * opposite corner and redraw, and the release applies the ranges and then redraws the graph.
 * Outside an acquisition the rectangle is painted on the pane's canvas from a tinted copy; during
 * one it is drawn in XOR on the screen image. FPremierPointOk marks a drag in progress.
 */
#include "app/graph/loupe.h"

#include "app/graph/framegraphique2d.h"
#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"

#include <QAction>
#include <QPainter>

TLoupe::TLoupe(TFeuilleGraphique* f) : TOutilsDeBase(f) {
    FCuseurSpecialise = CuLoupe;
    FDeplacementOK = false;
}

bool TLoupe::ModeFast() {
    return AcquisitionEnCoursGraphe();
}

void TLoupe::GestionOnPopup() {
    if (ItemLoupeMoins) ItemLoupeMoins->setEnabled(LoupeMoinsDispo());
}

void TLoupe::SourisDown(Qt::MouseButton Button, int X, int Y) {
    TOutilsDeBase::SourisDown(Button, X, Y);
    // -1 means that no XOR rectangle is on the screen, so the next trace has nothing to erase.
    X1Prec = -1;
    // The mode is fixed for the whole drag, because the two ways of drawing cannot be mixed;
    // SourisMove compares it with the current state.
    DebutEnFast = ModeFast();
    if (!FActif || Button != Qt::LeftButton) return;
    TImageFlicker* centre = FFeuilleGraphique->FImageFlicker.Centre;
    if (!DebutEnFast && centre) {
        // Blue-tinted copy of the graph, made once per drag.
        FBitmapBleu = centre->BitmapMemoire().copy();
        // Red and green lose 20, stopping at 0, and blue is kept: white (255, 255, 255) becomes
        // (235, 235, 255). Pixels are read as 32-bit words.
        for (int y = 0; y < FBitmapBleu.height(); ++y) {
            auto* l = reinterpret_cast<uint32_t*>(FBitmapBleu.scanLine(y));
            for (int x = 0; x < FBitmapBleu.width(); ++x) {
                const uint32_t p = l[x];
                const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                l[x] = 0xFF000000u | ((r > 20 ? r - 20 : 0) << 16) | ((g > 20 ? g - 20 : 0) << 8) | b;
            }
        }
    }
    X1 = X2 = X;
    Y1 = Y2 = Y;
    FPremierPointOk = true;
}

void TLoupe::SourisMove(int X, int Y) {
    TOutilsDeBase::SourisMove(X, Y);
    if (!FActif) return;
    if (FPremierPointOk && DebutEnFast && !ModeFast()) {
        // The acquisition ended during the drag: the rectangle is given up.
        X1Prec = -1;
        FPremierPointOk = false;
        Execute(false);
        Execute(true);
        return;
    }
    if (FPremierPointOk) {
        X2 = X;
        Y2 = Y;
    } else {
        X1 = X;
        Y1 = Y;
    }
    trace();
}

void TLoupe::trace() {
    if (!FPremierPointOk) return;
    TImageFlicker* centre = FFeuilleGraphique->FImageFlicker.Centre;
    if (!centre) return;
    const QRect r = QRect(QPoint(X1, Y1), QPoint(X2, Y2)).normalized();
    if (!DebutEnFast) {
        QImage* c = GetCanvasCentre();
        if (!c) return;
        QPainter p(c);
        // Source and destination are the same place, so the tinted copy covers exactly the
        // selected part of the graph.
        p.drawImage(r.topLeft(), FBitmapBleu, r);
        p.setPen(QPen(QColor(0, 0, 255), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        return;
    }
    // During an acquisition the graph's images change between two moves: the rectangle goes on
    // the screen only, in XOR, the previous one drawn again to erase it.
    QImage& ecran = centre->CanvasDirect();
    QRect zone = r;
    {
        QPainter p(&ecran);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(QColor(255, 255, 0), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // Drawing the same rectangle twice in XOR restores the pixels, provided that pen and
        // corners are identical; hence the corners saved after each drawing.
        if (X1Prec != -1) {
            const QRect ancien = QRect(QPoint(X1Prec, Y1Prec), QPoint(X2Prec, Y2Prec)).normalized();
            p.drawRect(ancien);
            zone |= ancien;
        }
        p.drawRect(r);
    }
    X1Prec = X1, Y1Prec = Y1, X2Prec = X2, Y2Prec = Y2;
    // The refreshed zone covers the old and new rectangles, with a margin because the outline
    // reaches one pixel past the QRect on the right and bottom.
    centre->DemandeAffichage(zone.adjusted(-1, -1, 2, 2));
}

void TLoupe::SourisUp(Qt::MouseButton Button, int X, int Y) {
    TOutilsDeBase::SourisUp(Button, X, Y);
    X1Prec = -1;
    if (!FActif || Button != Qt::LeftButton || !FPremierPointOk) return;
    Applique(FFeuilleGraphique->GetOrdonneeSecondaireActive());
    Execute(false);
    FFeuilleGraphique->TraceTotal();
    FFeuilleGraphique->Actualise();
    Execute(true);
}

void TLoupe::Applique(bool aOrdonneeSecondaireActive) {
    TFeuilleGraphique& f = *FFeuilleGraphique;
    TEnsembleAdaptation& a = *f.FAdaptation;
    const bool y2 = aOrdonneeSecondaireActive;
    // Must come before AffectePlage, which replaces the ranges being remembered.
    MemorisationLoupe.Memorise(f.MinAbscisse(), f.MaxAbscisse(), f.MinOrdonneePrincipale(), f.MaxOrdonneePrincipale(),
                               f.MinOrdonneeSecondaire(), f.MaxOrdonneeSecondaire());
    // The corners are taken in drag order, not sorted: dragging from right to left puts the larger
    // column in xmin.
    const double xmin = a.AbscissePixelToReel(X1), xmax = a.AbscissePixelToReel(X2);
    const double y1min = a.OrdonneePixelToReel(Y1, true), y1max = a.OrdonneePixelToReel(Y2, true);
    const double y2min = y2 ? a.OrdonneePixelToReel(Y1, false) : 0;
    const double y2max = y2 ? a.OrdonneePixelToReel(Y2, false) : 0;
    f.AffectePlage(xmin, xmax, y1min, y1max, y2min, y2max, y2, true);
    FPremierPointOk = false;
}

void TLoupe::LoupeMoins(bool aOrdonneeSecondaireActive) {
    double x0, x1, a0, a1, b0, b1;
    // With nothing remembered the ranges stay as they are and no redraw takes place.
    if (!MemorisationLoupe.Recupere(x0, x1, a0, a1, b0, b1)) return;
    TFeuilleGraphique& f = *FFeuilleGraphique;
    f.AffectePlage(x0, x1, a0, a1, b0, b1, aOrdonneeSecondaireActive, true);
    f.TraceTotal();
    f.Actualise();
}
