/*
 * Paints a round lamp as a radial gradient with its text below, and takes clicks through
 * QAbstractButton. The setters store the state and ask for a repaint; paintEvent alone turns it
 * into pixels. The height of the caption band is worked out alike in sizeHint and paintEvent, so
 * both must change together.
 */
#include "app/widgets/vrled.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

TVrLed::TVrLed(const QString& legende, QWidget* parent) : QAbstractButton(parent) {
    setText(legende);
    setCursor(Qt::PointingHandCursor);
}

void TVrLed::SetActive(bool v) {
    if (v == FActive) return;
    FActive = v;
    update();
}

void TVrLed::SetCouleur(const QColor& c) {
    FCouleur = c;
    update();
}

QSize TVrLed::sizeHint() const {
    const int h = text().isEmpty() ? 0 : fontMetrics().height() + 2;
    return QSize(std::max(24, fontMetrics().horizontalAdvance(text()) + 4), 24 + h);
}

void TVrLed::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int texte = text().isEmpty() ? 0 : fontMetrics().height() + 2;
    // The disc keeps 2 pixels of margin and is never under 6 across: 60 by 44 with an 18-pixel
    // caption gives min(60, 26) - 4 = 22.
    const int d = std::max(6, std::min(width(), height() - texte) - 4);
    const QRectF r((width() - d) / 2.0, 2, d, d);
    const QColor allumee = FCouleur;
    const QColor eteinte = FCouleur.darker(350);
    QRadialGradient g(r.center() - QPointF(d / 6.0, d / 6.0), d / 1.5);
    g.setColorAt(0, FActive ? allumee.lighter(160) : eteinte.lighter(130));
    g.setColorAt(1, FActive ? allumee : eteinte);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(g);
    p.drawEllipse(r);
    if (texte) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(QRect(0, height() - texte, width(), texte), Qt::AlignCenter, text());
    }
}
