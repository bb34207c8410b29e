/*
 * Draws a half-circle needle meter from the values its setters store. Each setter brings its value
 * into range and schedules a repaint, and paintEvent recomputes the whole geometry from the
 * widget's size. Zones, graduations and needle all place themselves by a fraction of the scale,
 * from 0 at the left end to 1 at the right end.
 */
#include "app/widgets/afficheuraiguille.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

TAfficheurAiguille::TAfficheurAiguille(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    resize(200, 150);
}

// A NaN or infinite bound is ignored, so the scale keeps its last finite one.
void TAfficheurAiguille::SetMinimum(double v) {
    if (std::isfinite(v)) FMin = v;
    update();
}
void TAfficheurAiguille::SetMaximum(double v) {
    if (std::isfinite(v)) FMax = v;
    update();
}
void TAfficheurAiguille::SetPosition(double v) {
    // Unlike the bounds, a position that is not finite goes back to 0.
    FPosition = std::isfinite(v) ? v : 0;
    update();
}
void TAfficheurAiguille::SetCaption(const std::string& c) {
    FCaption = c;
    update();
}
void TAfficheurAiguille::SetCouleur(int zone, TCouleur c) {
    // Out-of-range zones go to the nearest one: 0 sets zone 1, and 7 sets zone 3.
    FCouleurs[static_cast<size_t>(std::clamp(zone, 1, 3) - 1)] = c;
    update();
}
void TAfficheurAiguille::SetPercent1(int v) {
    FPercent1 = std::clamp(v, 0, 100);
    update();
}
void TAfficheurAiguille::SetPercent2(int v) {
    FPercent2 = std::clamp(v, 0, 100);
    update();
}
void TAfficheurAiguille::SetCouleurAiguille(TCouleur c) {
    FCouleurAiguille = c;
    update();
}

void TAfficheurAiguille::mouseDoubleClickEvent(QMouseEvent* e) {
    QWidget::mouseDoubleClickEvent(e);
    emit DoubleClic();
}

void TAfficheurAiguille::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At the default 200 x 150, min(90, 102.5) gives a radius of 90 and a centre at (100, 100).
    // The floor of 10 keeps the radius positive in a tiny widget.
    const double rayon = std::max(10.0, std::min(width() / 2.0 - 10, height() * 0.75 - 10));
    const QPointF centre(width() / 2.0, 10 + rayon);
    // A half circle, so that the caption fits below.
    const double debut = 180, etendue = 180;
    // Fraction 0 is 180 degrees, 0.5 is 90 and 1 is 0; the clamp stops the needle at the ends of
    // the scale.
    auto angle = [&](double fraction) {
        return (debut - etendue * std::clamp(fraction, 0.0, 1.0)) * std::numbers::pi / 180;
    };
    auto point = [&](double fraction, double r) {
        const double a = angle(fraction);
        // Screen y grows downwards, hence the minus on the sine.
        return QPointF(centre.x() + r * std::cos(a), centre.y() - r * std::sin(a));
    };
    // The defaults 60 and 25 give bounds 0, 0.6, 0.85 and 1. With 80 and 50 the second bound stops
    // at 1, and zone 3, now empty, is skipped.
    const double p1 = FPercent1 / 100.0, p2 = std::min(1.0, p1 + FPercent2 / 100.0);
    const double bornes[4] = {0, p1, p2, 1};
    const QRectF arc(centre.x() - rayon, centre.y() - rayon, 2 * rayon, 2 * rayon);
    for (int z = 0; z < 3; ++z) {
        if (bornes[z + 1] <= bornes[z]) continue;
        p.setPen(QPen(VersQColor(FCouleurs[static_cast<size_t>(z)]), std::max(3.0, rayon / 10), Qt::SolidLine,
                      Qt::FlatCap));
        const double a0 = debut - etendue * bornes[z], a1 = debut - etendue * bornes[z + 1];
        // Qt counts arcs in sixteenths of a degree, anticlockwise when positive. A zone from 0 to
        // 0.6 starts at 2880 and spans -1728.
        p.drawArc(arc.adjusted(rayon / 20, rayon / 20, -rayon / 20, -rayon / 20), static_cast<int>(a0 * 16),
                  static_cast<int>((a1 - a0) * 16));
    }
    // Its scale and caption as drawn when enabled: a run disables the work area, the meter still shows.
    const QColor texte = palette().color(QPalette::Active, QPalette::WindowText);
    p.setPen(QPen(texte, 1));
    const int n = std::max(NombreGraduations, 1);
    for (int i = 0; i <= n; ++i) {
        // Testing for a positive step first avoids a modulo by zero; zero or less draws short
        // marks only.
        const bool grande = GrandeGraduation > 0 && i % GrandeGraduation == 0;
        p.drawLine(point(static_cast<double>(i) / n, rayon * (grande ? 0.8 : 0.87)),
                   point(static_cast<double>(i) / n, rayon * 0.93));
    }
    const double etendueValeurs = FMax - FMin;
    // From -10 to 10, position 5 gives 0.75. Equal bounds would divide by zero, so the needle then
    // rests at the left.
    const double fraction = etendueValeurs != 0 ? (FPosition - FMin) / etendueValeurs : 0;
    // The bounds read left to right in every language: a minus stays left of its digits.
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(QRectF(point(0, rayon).x() - 30, centre.y() + 2, 60, 16), Qt::AlignCenter,
               QString::number(FMin, 'f', Decimales));
    p.drawText(QRectF(point(1, rayon).x() - 30, centre.y() + 2, 60, 16), Qt::AlignCenter,
               QString::number(FMax, 'f', Decimales));
    p.setPen(QPen(VersQColor(FCouleurAiguille), 2));
    p.drawLine(centre, point(fraction, rayon * 0.9));
    p.setPen(QPen(texte, 1));
    // The caption goes back to the widget's own direction after the bounds.
    p.setLayoutDirection(layoutDirection());
    QString legende = QString::fromStdString(FCaption);
    legende.replace('|', '\n');
    p.drawText(QRectF(0, centre.y() + 18, width(), height() - centre.y() - 18),
               Qt::AlignHCenter | Qt::AlignTop, legende.trimmed());
}
