/*
 * Gives access to the stepper-motor board through the current card, and paints two pictures into a
 * rectangle chosen by the caller. One access function returns an empty pointer when the board is
 * missing, and the other builds on it and raises an error instead. The two drawings take their
 * sizes from the rectangle and put the painter's state back when they finish.
 */
#include "app/acquisition/platinehomr.h"

#include "core/base/langue/i18n.h"
#include "core/program/cartes.h"
#include "shared/carte.h"
#include "shared/safecall.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

ComPtr<ICarte_HOMR> PlatineHOMRSiPresente() {
    ICarte* carte = GetInstanceCarte();
    // Without a card there is nothing to query, so the null test comes before As.
    return carte ? ComPtr<ICarte>(carte).As<ICarte_HOMR>() : ComPtr<ICarte_HOMR>();
}

ComPtr<ICarte_HOMR> PlatineHOMR() {
    ComPtr<ICarte_HOMR> p = PlatineHOMRSiPresente();
    if (!p) throw EOleSysError(i18n::_("Interface non supportée"), E_NOINTERFACE);
    return p;
}

void DessineMoteur(QPainter& p, const QRectF& zone, int etat) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(zone, Qt::white);
    // The smaller side sets the scale, so the motor stays round and centred in an oblong zone.
    const double cote = std::min(zone.width(), zone.height());
    const QPointF c = zone.center();
    const double r = cote * 0.42;
    // The stator.
    p.setPen(QPen(Qt::darkGray, std::max(1.0, cote / 100)));
    p.setBrush(QColor(220, 220, 220));
    p.drawEllipse(c, r, r);
    // The four coils, top, right, bottom, left; coil n + 1 lit by bit n.
    const double angles[4] = {-90, 0, 90, 180};
    int lits = 0;
    double ax = 0, ay = 0;
    for (int n = 0; n < 4; ++n) {
        // The shift binds tighter than &, so this reads bit n. Bits above 3 have no effect on the
        // picture.
        const bool lit = etat >> n & 1;
        const double a = angles[n] * M_PI / 180;
        const QPointF centre(c.x() + std::cos(a) * r * 0.72, c.y() + std::sin(a) * r * 0.72);
        p.setBrush(lit ? QColor(230, 40, 30) : QColor(120, 70, 40));
        p.setPen(QPen(Qt::black, std::max(1.0, cote / 150)));
        p.drawRoundedRect(QRectF(centre.x() - r * 0.2, centre.y() - r * 0.2, r * 0.4, r * 0.4), r * 0.05, r * 0.05);
        p.setPen(lit ? Qt::white : QColor(230, 230, 230));
        QFont f = p.font();
        f.setPixelSize(std::max(6, static_cast<int>(r * 0.16)));
        p.setFont(f);
        p.drawText(QRectF(centre.x() - r * 0.2, centre.y() - r * 0.2, r * 0.4, r * 0.4), Qt::AlignCenter,
                   QString::number(n + 1));
        if (lit) {
            ++lits;
            // The directions of the lit coils are added up: state 3 lights top (0, -1) and right
            // (1, 0), and the sum (1, -1) points up and to the right, between them.
            ax += std::cos(a);
            ay += std::sin(a);
        }
    }
    // The rotor points to the coils that pull it.
    const double ra = r * 0.4;
    p.setBrush(QColor(60, 60, 160));
    p.setPen(QPen(Qt::black, std::max(1.0, cote / 150)));
    p.drawEllipse(c, ra * 0.5, ra * 0.5);
    // Opposite coils cancel out, as in states 5, 10 and 15, and no direction is drawn then. The
    // threshold absorbs the rounding of cos and sin, which leaves about 1e-16 instead of 0.
    if (lits && (std::abs(ax) > 1e-9 || std::abs(ay) > 1e-9)) {
        // Dividing by the length gives the rotor the same size for one coil or two.
        const double n = std::hypot(ax, ay);
        p.setPen(QPen(QColor(60, 60, 160), std::max(2.0, cote / 40), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c, QPointF(c.x() + ax / n * ra, c.y() + ay / n * ra));
    }
    p.restore();
}

void DessinePorteNAND(QPainter& p, const QRectF& zone) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(zone, Qt::white);
    const double w = zone.width(), h = zone.height();
    // Maps fractions of the zone to painter coordinates, (0, 0) being its top left corner and (1,
    // 1) its bottom right one.
    auto P = [&](double x, double y) { return QPointF(zone.left() + x * w, zone.top() + y * h); };
    p.setPen(QPen(Qt::black, std::max(1.0, std::min(w, h) / 120)));
    p.setBrush(Qt::NoBrush);
    // The gate: a D shape and its inverting bubble.
    QPainterPath porte;
    porte.moveTo(P(0.45, 0.2));
    porte.lineTo(P(0.6, 0.2));
    // Starts at the top of the ellipse, (0.6, 0.2), where the line before ends, and sweeps
    // clockwise to (0.6, 0.8). A positive sweep would bulge to the left.
    porte.arcTo(QRectF(P(0.45, 0.2), P(0.75, 0.8)), 90, -180);
    porte.lineTo(P(0.45, 0.8));
    porte.closeSubpath();
    p.drawPath(porte);
    const double bulle = std::min(w, h) * 0.03;
    // The centre is one radius to the right of the gate's tip, so the bubble touches it; the
    // output wire starts two radii away, at the bubble's far side.
    p.drawEllipse(QPointF(P(0.75, 0.5).x() + bulle, P(0.75, 0.5).y()), bulle, bulle);
    p.drawLine(QPointF(P(0.75, 0.5).x() + 2 * bulle, P(0.75, 0.5).y()), P(0.92, 0.5));
    p.drawText(QRectF(P(0.86, 0.38), P(1.0, 0.48)), Qt::AlignCenter, "S");
    // The two inputs, each through its switch.
    for (int i = 0; i < 2; ++i) {
        const double y = i == 0 ? 0.35 : 0.65;
        p.drawLine(P(0.05, y), P(0.15, y));
        // The arm ends above the right-hand contact, so the switch is drawn open.
        p.drawLine(P(0.15, y), P(0.27, y - 0.07));
        p.drawLine(P(0.28, y), P(0.45, y));
        p.drawEllipse(P(0.15, y), 2, 2);
        p.drawEllipse(P(0.28, y), 2, 2);
        p.drawText(QRectF(P(0.12, y - 0.2), P(0.32, y - 0.08)), Qt::AlignCenter, i == 0 ? "S1" : "S2");
    }
    p.drawText(QRectF(P(0.47, 0.4), P(0.7, 0.6)), Qt::AlignCenter, "&");
    p.restore();
}
