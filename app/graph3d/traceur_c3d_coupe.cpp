/*
 * Plots the two sections of a TTraceur_C3D's curve through a point of its map: TCX shows Z against
 * Y at a fixed X, TCY shows Z against X at a fixed Y. CalculCoeefCoupe sets the scales and redraws
 * the backgrounds, and has to run before TraceLesCoupes draws a curve's sections with those
 * scales. Dragging works the other way round: DeplaceCoupeX and DeplaceCoupeY turn a plot pixel
 * into a map position and pass it to the map's plotter as a left-button move.
 */
#include "app/graph3d/traceur_c3d_coupe.h"

#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"
#include "app/graph3d/traceur_c3d.h"
#include "app/main/routinesdessin.h"
#include "app/widgets/texteqt.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/general.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGraduationsMax = 2000;

QString Remplit(const std::string& format, const std::string& texte) {
    QString f = Q(format);
    const qsizetype p = f.indexOf(QStringLiteral("%s"));
    if (p >= 0) f.replace(p, 2, Q(texte));
    return f;
}

void Preparer(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::white);
    p.setFont(PoliceGraphe("Verdana", 7));
}

// The cut's points joined, broken where a value is missing.
void Polyligne(QPainter& p, const TMini_C2D& c, double xa, double xb, double ya, double yb) {
    const size_t n = std::min(c.X.size(), c.Y.size());
    bool precedent = false;
    QPoint a;
    for (size_t k = 0; k < n; ++k) {
        const double x = xa * c.X[k] + xb, y = ya * c.Y[k] + yb;
        // Tested before the conversion to pixels. After a gap the next value starts afresh as a
        // point, so a value alone between two gaps still shows.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            precedent = false;
            continue;
        }
        const QPoint b(PixelBorne(x), PixelBorne(y));
        if (precedent)
            p.drawLine(a, b);
        else
            p.drawPoint(b);
        a = b;
        precedent = true;
    }
}

} // namespace

ICourbe3D* TTraceur_C3D_Coupe::Courbe() const {
    return fTraceur_C3D ? fTraceur_C3D->C3D() : nullptr;
}

void TTraceur_C3D_Coupe::OublieCoupes() {
    fPtr_Mini_C2D_TCX = fPtr_Mini_C2D_TCY = nullptr;
}

// Pixel 45 is the left end of both plots, and row 10 is the height of the value 3. The value 0
// lies 45 pixels above the bottom in TCX and 30 in TCY, leaving room for the labels below.
void TTraceur_C3D_Coupe::EchellesCoupeParDefaut() {
    const int wx = ImageFlickerCoupeTCX ? ImageFlickerCoupeTCX->width() : 300;
    const int hx = ImageFlickerCoupeTCX ? ImageFlickerCoupeTCX->height() : 200;
    const int wy = ImageFlickerCoupeTCY ? ImageFlickerCoupeTCY->width() : 300;
    const int hy = ImageFlickerCoupeTCY ? ImageFlickerCoupeTCY->height() : 200;
    DroiteParDeuxPoints(3.3e-7, 8e-7, 45, wx, TCX_Xa, TCX_Xb);
    DroiteParDeuxPoints(3, 0, 10, hx - 45, TCX_Ya, TCX_Yb);
    DroiteParDeuxPoints(0, 300, 45, wy, TCY_Xa, TCY_Xb);
    DroiteParDeuxPoints(3, 0, 10, hy - 30, TCY_Ya, TCY_Yb);
}

void TTraceur_C3D_Coupe::CalculCoeefCoupe() {
    ICourbe3D* c = Courbe();
    int32_t nx = 0, ny = 0;
    if (c) {
        OleCheck(c->Get_NbX(&nx));
        OleCheck(c->Get_NbY(&ny));
    }
    // A surface needs two values on each axis for its scales.
    if (c && nx >= 2 && ny >= 2 && ImageFlickerCoupeTCX && ImageFlickerCoupeTCY) {
        const int wx = ImageFlickerCoupeTCX->width(), hx = ImageFlickerCoupeTCX->height();
        const int wy = ImageFlickerCoupeTCY->width(), hy = ImageFlickerCoupeTCY->height();
        // The sizes passed are those of the drawing area without its margins, and the offsets
        // added afterwards move the result into place. A TCX plot of 300 by 200 gives 254 by 145
        // pixels, shifted by 45 and 10, so the area ends at column 299 and row 155.
        OleCheck(c->CalculerEchelles3D(hx - 55, wx - 46, hy - 40, wy - 46, &TCX_Xa, &TCX_Xb, &TCX_Ya, &TCX_Yb,
                                       &TCY_Xa, &TCY_Xb, &TCY_Ya, &TCY_Yb));
        TCX_Xb += 45;
        TCY_Xb += 45;
        TCX_Yb += 10;
        TCY_Yb += 10;
    } else {
        EchellesCoupeParDefaut();
    }
    Fond_TCX();
    Fond_TCY();
}

// The scale is pixel = value * a + b, and b comes before a in the parameters. The step is a
// quarter of the visible range, rounded. It is negative on a vertical axis whose values grow
// upward, so the loop still advances from the first pixel to the last.
void TTraceur_C3D_Coupe::TraceGraduation(QImage& fond, const std::string& unite, int margeBas,
                                         int margeGauche, bool horizontal, double b, double a) {
    const int w = fond.width(), h = fond.height();
    const int debutPixel = horizontal ? margeGauche : 0;
    const int finPixel = horizontal ? w : h - margeBas;
    if (a == 0 || !std::isfinite(a) || !std::isfinite(b)) return;
    const double v0 = (debutPixel - b) / a, v1 = (finPixel - b) / a;
    const double pas = AuQuart3D((v1 - v0) / 4, 2);
    const double debut = AuQuart3D(v0, 1);
    if (!std::isfinite(pas) || pas == 0 || !std::isfinite(debut)) return;
    QPainter p(&fond);
    Preparer(p);
    const QFontMetrics fm(p.font());
    const QPen grille(QColor(128, 128, 128), 1, Qt::DotLine);
    int finDernier = -1000000;
    // Starts one step early because rounding v0 down can move the start past the top of a vertical
    // axis. With a = 0.85, b = 45 and a step of 75 from 0, k = -1 falls at -19 and is skipped, the
    // next lines are at 45 and 109, and the loop stops at 300 on a plot 300 wide.
    for (int k = -1; k <= kGraduationsMax; ++k) {
        const double v = debut + k * pas;
        const int pos = PixelBorne(v * a + b);
        const QString t = Q(TexteValeur3D(unite, 1, !horizontal, v));
        const int taille = horizontal ? fm.horizontalAdvance(t) : fm.height();
        const int bord = pos - taille / 2;
        if (bord >= debutPixel && bord + taille <= finPixel && bord > finDernier + 5) {
            p.setPen(Qt::white);
            if (horizontal)
                p.drawText(bord, h - fm.height() - 5 + fm.ascent(), t);
            else
                p.drawText(5, bord + fm.ascent(), t);
            finDernier = bord + taille;
        }
        if (pos >= debutPixel && pos <= finPixel) {
            p.setPen(grille);
            if (horizontal)
                p.drawLine(pos, 1, pos, h - margeBas);
            else
                p.drawLine(margeGauche, pos, w - 1, pos);
        }
        if (pos >= finPixel) break;
    }
}

void TTraceur_C3D_Coupe::Fond_TCX() {
    if (!ImageFlickerCoupeTCX) return;
    TImageFlicker& f = *ImageFlickerCoupeTCX;
    QImage& fond = f.CanvasFond();
    const int w = fond.width(), h = fond.height();
    TImageFlicker::Remplit(fond, 0);
    {
        // This painter has to end before TraceGraduation opens its own, since Qt allows one active
        // painter at a time on an image.
        QPainter p(&fond);
        Preparer(p);
        DessineFlecheVerticale(p, 44, h - 2, 1, 6);
        DessineFlecheHorizontale(p, 1, w - 2, h - 35, 6);
        p.setPen(CouleurQt(TTraceur_C3D::CouleurCoupeVerticale));
        p.drawRect(0, 0, w - 1, h - 1);
    }
    const std::string uy = fTraceur_C3D ? fTraceur_C3D->Unite_Y : std::string();
    const std::string uz = fTraceur_C3D ? fTraceur_C3D->Unite_Z : std::string();
    TraceGraduation(fond, uy, 35, 45, true, TCX_Xb, TCX_Xa);
    TraceGraduation(fond, uz, 35, 45, false, TCX_Yb, TCX_Ya);
    {
        QPainter p(&fond);
        // Colours each column by the value it stands for, found by inverting the horizontal scale.
        for (int x = 45; x <= w - 2; ++x) {
            p.setPen(CouleurQt(LongueurOndeVersCouleur((x - TCX_Xb) / TCX_Xa)));
            p.drawLine(x, h - 30, x, h - 20);
        }
    }
    f.Trace(true);
}

void TTraceur_C3D_Coupe::Fond_TCY() {
    if (!ImageFlickerCoupeTCY) return;
    TImageFlicker& f = *ImageFlickerCoupeTCY;
    QImage& fond = f.CanvasFond();
    const int w = fond.width(), h = fond.height();
    TImageFlicker::Remplit(fond, 0);
    {
        QPainter p(&fond);
        Preparer(p);
        DessineFlecheVerticale(p, 44, h - 2, 1, 6);
        // Row h - 20 matches the bottom margin of 20 given to TraceGraduation below; the two have
        // to change together.
        DessineFlecheHorizontale(p, 1, w - 2, h - 20, 6);
        p.setPen(CouleurQt(TTraceur_C3D::CouleurCoupeHorizontale));
        p.drawRect(0, 0, w - 1, h - 1);
    }
    const std::string ux = fTraceur_C3D ? fTraceur_C3D->Unite_X : std::string();
    const std::string uz = fTraceur_C3D ? fTraceur_C3D->Unite_Z : std::string();
    TraceGraduation(fond, ux, 20, 45, true, TCY_Xb, TCY_Xa);
    TraceGraduation(fond, uz, 20, 45, false, TCY_Yb, TCY_Ya);
    f.Trace(true);
}

// X and Y are map pixels, clamped to the map so that a drag outside it stays on the nearest edge.
// Without a curve only the default scales and empty backgrounds are drawn.
void TTraceur_C3D_Coupe::TraceLesCoupes(int X, int Y) {
    ICourbe3D* c = Courbe();
    if (!c) {
        CalculCoeefCoupe();
        return;
    }
    int w = 1, h = 1;
    if (TImageFlicker* carte = fTraceur_C3D->CarteFlicker()) {
        w = std::max(1, carte->width());
        h = std::max(1, carte->height());
    }
    X = std::clamp(X, 0, w - 1);
    Y = std::clamp(Y, 0, h - 1);
    OleCheck(c->XPourIndex(X, &fVCoupeX));
    OleCheck(c->YPourIndex(Y, &fVCoupeY));
    // The cuts work on copies passed by address, so fVCoupeX and fVCoupeY keep the requested point
    // for the marker lines, while the texts show the copies as they are after the calls.
    fVCoupeX_Juste = fVCoupeX;
    fVCoupeY_Juste = fVCoupeY;
    OleCheck(c->Coupe(WB_FALSE, &fVCoupeX_Juste, &fPtr_Mini_C2D_TCX));
    OleCheck(c->Coupe(WB_TRUE, &fVCoupeY_Juste, &fPtr_Mini_C2D_TCY));
    const std::string ux = fTraceur_C3D->Unite_X, uy = fTraceur_C3D->Unite_Y;
    if (ImageFlickerCoupeTCX && fPtr_Mini_C2D_TCX) {
        TImageFlicker& f = *ImageFlickerCoupeTCX;
        QImage& calque = f.Canvas();
        {
            QPainter p(&calque);
            Preparer(p);
            p.setPen(CouleurQt(TTraceur_C3D::CouleurCoupeVerticale));
            Polyligne(p, *fPtr_Mini_C2D_TCX, TCX_Xa, TCX_Xb, TCX_Ya, TCX_Yb);
            p.setPen(CouleurQt(TTraceur_C3D::CouleurCoupeHorizontale));
            // The horizontal axis of TCX is Y, so the marker stands at fVCoupeY and takes the
            // colour of the map's horizontal line. TCY does the same with fVCoupeX.
            const int x = PixelBorne(TCX_Xb + TCX_Xa * fVCoupeY);
            p.drawLine(x, 0, x, calque.height() - 1);
            const QString t = Remplit(i18n::_("T = %s"), TexteValeur3D(ux, 0, false, fVCoupeX_Juste));
            TexteTCX = t.toStdString();
            const QFontMetrics fm(p.font());
            const QRect r(calque.width() - fm.horizontalAdvance(t) - 15, 10, fm.horizontalAdvance(t),
                          fm.height());
            p.fillRect(r, Qt::black);
            p.setPen(Qt::white);
            p.drawText(r.left(), r.top() + fm.ascent(), t);
        }
        f.Trace(true);
    }
    if (ImageFlickerCoupeTCY && fPtr_Mini_C2D_TCY) {
        TImageFlicker& f = *ImageFlickerCoupeTCY;
        QImage& calque = f.Canvas();
        {
            QPainter p(&calque);
            Preparer(p);
            p.setPen(CouleurQt(TTraceur_C3D::CouleurCoupeHorizontale));
            Polyligne(p, *fPtr_Mini_C2D_TCY, TCY_Xa, TCY_Xb, TCY_Ya, TCY_Yb);
            p.setPen(CouleurQt(TTraceur_C3D::CouleurCoupeVerticale));
            const int x = PixelBorne(TCY_Xb + TCY_Xa * fVCoupeX);
            p.drawLine(x, 0, x, calque.height() - 1);
            const QString t = Remplit(i18n::_("Lo = %s"), TexteValeur3D(uy, 0, false, fVCoupeY_Juste));
            TexteTCY = t.toStdString();
            const QFontMetrics fm(p.font());
            const int wt = calque.width() - fm.horizontalAdvance(t);
            const QRect r(wt - 20, 10, fm.horizontalAdvance(t), fm.height());
            p.fillRect(r, Qt::black);
            p.setPen(Qt::white);
            p.drawText(r.left(), r.top() + fm.ascent(), t);
            // The colour square covers wt - 30 to wt - 23, just left of the text that starts at wt
            // - 20.
            p.fillRect(QRect(wt - 30, 13, 8, 8), CouleurQt(LongueurOndeVersCouleur(fVCoupeY)));
        }
        f.Trace(true);
    }
}

// X is a pixel of the TCY plot. On a default scale 300 wide, 130 gives (130 - 45) / 0.85 = 100.
// fVCoupeY keeps its last value, so the cut moves along one axis only.
void TTraceur_C3D_Coupe::DeplaceCoupeX(int X) {
    ICourbe3D* c = Courbe();
    if (!c || !ImageFlickerCoupeTCY) return;
    // The inner max keeps the upper bound at 45 or more on a very narrow plot, as std::clamp
    // requires ordered bounds.
    X = std::clamp(X, 45, std::max(45, ImageFlickerCoupeTCY->width() - 1));
    fVCoupeX = (X - TCY_Xb) / TCY_Xa;
    int32_t colonne = 0, ligne = 0;
    OleCheck(c->IndexX(fVCoupeX, &colonne));
    OleCheck(c->IndexY(fVCoupeY, &ligne));
    fTraceur_C3D->SourisDeplacee(colonne, ligne, true);
}

// Despite its name, X is a pixel along the horizontal axis of TCX, which carries Y values. On the
// default scale, 20 is raised to 45 and gives 3.3e-7, while fVCoupeX stays unchanged.
void TTraceur_C3D_Coupe::DeplaceCoupeY(int X) {
    ICourbe3D* c = Courbe();
    if (!c || !ImageFlickerCoupeTCX) return;
    X = std::clamp(X, 45, std::max(45, ImageFlickerCoupeTCX->width() - 1));
    fVCoupeY = (X - TCX_Xb) / TCX_Xa;
    int32_t colonne = 0, ligne = 0;
    OleCheck(c->IndexX(fVCoupeX, &colonne));
    OleCheck(c->IndexY(fVCoupeY, &ligne));
    fTraceur_C3D->SourisDeplacee(colonne, ligne, true);
}
