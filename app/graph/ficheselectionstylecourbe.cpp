/*
 * Offers the drawing styles of a curve as a scrolling list and returns the one clicked. Each row
 * pairs a sample image with a named button, and both emit the same signal, which stores the style
 * and accepts the dialog. The samples are drawn once and shared with the curve properties window
 * through ImageStyleAffichage. The style number is the link throughout: it indexes the names, the
 * images and the rows, so these must stay in step.
 */
#include "app/graph/ficheselectionstylecourbe.h"

#include "app/graph/marqueurstyle.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// An unknown style gives an empty name, not an error.
std::string NomStyleCourbe(int32_t aStyle) {
    switch (aStyle) {
    case 0: return MsgTrait();
    case 1: return MsgTraitAvecRond();
    case 2: return MsgTraitAvecCroix();
    case 3: return MsgRond();
    case 4: return MsgCroix();
    case 5: return MsgPoint();
    case 6: return MsgHistogramme();
    case 7: return MsgPalier();
    case 8: return MsgSpectre();
    case 9: return MsgPalierRelie();
    default: return {};
    }
}

namespace {

// A small sample curve drawn in the style, black on white.
QImage DessineStyle(int32_t style) {
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    // An out-of-range style gives a plain white image, which ImageStyleAffichage uses as its
    // fallback.
    if (style < 0 || style >= NombreStylesCourbe) return image;
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    const std::array<QPoint, 4> points = {QPoint(4, 11), QPoint(12, 5), QPoint(20, 9), QPoint(28, 3)};
    const int bas = 14;
    switch (style) {
    case 0:
    case 1:
    case 2:
        for (size_t i = 1; i < points.size(); ++i) p.drawLine(points[i - 1], points[i]);
        break;
    case 6:
        // Each bar reaches 3 pixels either side of its point and goes down to the base line: the
        // point (12, 5) gives the corners (9, 5) and (15, 14).
        for (const QPoint& q : points) p.drawRect(QRect(QPoint(q.x() - 3, q.y()), QPoint(q.x() + 3, bas)));
        break;
    case 7:
    case 9:
        for (size_t i = 0; i < points.size(); ++i) {
            // Each step runs level to the next point's x, and the last one to the right edge, 31.
            // From (4, 11) the line goes to x = 12; style 9 then joins it to the next step with a
            // vertical from y = 11 to y = 5.
            const int x2 = i + 1 < points.size() ? points[i + 1].x() : 31;
            p.drawLine(points[i].x(), points[i].y(), x2, points[i].y());
            if (style == 9 && i + 1 < points.size()) p.drawLine(x2, points[i].y(), x2, points[i + 1].y());
        }
        break;
    case 8:
        for (const QPoint& q : points) p.drawLine(q.x(), bas, q.x(), q.y());
        break;
    // Styles 3, 4 and 5 have no line, so their sample depends on the marker call below.
    default: break;
    }
    for (const QPoint& q : points) TraceMarqueurStyle(p, style, q.x(), q.y(), 3, 1, 3, 4);
    return image;
}

} // namespace

const QImage& ImageStyleAffichage(int32_t aStyle) {
    // Built on the first call only. The extra last slot is drawn with an out-of-range style and is
    // therefore blank.
    static const std::array<QImage, NombreStylesCourbe + 1> images = [] {
        std::array<QImage, NombreStylesCourbe + 1> r;
        for (int i = 0; i <= NombreStylesCourbe; ++i) r[static_cast<size_t>(i)] = DessineStyle(i);
        return r;
    }();
    // Any number outside the range is sent to the blank slot, so the index stays within the array
    // and the returned reference lasts as long as the program.
    const bool dedans = aStyle >= 0 && aStyle < NombreStylesCourbe;
    return images[static_cast<size_t>(dedans ? aStyle : NombreStylesCourbe)];
}

TFrameChoixStyleAffichage::TFrameChoixStyleAffichage(int32_t aStyle, QWidget* parent)
    : QWidget(parent), Style(aStyle) {
    setObjectName(QString("FrameChoixStyle%1").arg(aStyle));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(2, 2, 2, 2);
    Image = new QLabel;
    Image->setPixmap(QPixmap::fromImage(ImageStyleAffichage(aStyle)));
    Image->setCursor(Qt::PointingHandCursor);
    Image->installEventFilter(this);
    Bouton = new QPushButton(QString::fromStdString(NomStyleCourbe(aStyle)));
    h->addWidget(Image);
    h->addWidget(Bouton, 1);
    connect(Bouton, &QPushButton::clicked, this, [this] { emit Choisi(Style); });
}

// A click on the image counts as a click on the button.
bool TFrameChoixStyleAffichage::eventFilter(QObject* o, QEvent* e) {
    if (o == Image && e->type() == QEvent::MouseButtonRelease) {
        emit Choisi(Style);
        return true;
    }
    return QWidget::eventFilter(o, e);
}

TFicheSelectionStyleCourbe::TFicheSelectionStyleCourbe() {
    setObjectName("FicheSelectionStyleCourbe");
    setWindowTitle(QString::fromStdString(i18n::_("Style...")));
    SkinOutils = true;
    CacherALaFermeture = true;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* defilement = new QScrollArea;
    defilement->setWidgetResizable(true);
    auto* contenu = new QWidget;
    auto* pile = new QVBoxLayout(contenu);
    pile->setContentsMargins(2, 2, 2, 2);
    pile->setSpacing(1);
    for (int i = 0; i < NombreStylesCourbe; ++i) {
        // The rows belong to contenu, which setWidget later hands to the scroll area; Frames only
        // points to them.
        auto* f = new TFrameChoixStyleAffichage(i, contenu);
        Frames[static_cast<size_t>(i)] = f;
        pile->addWidget(f);
        connect(f, &TFrameChoixStyleAffichage::Choisi, this, [this](int32_t s) {
            StyleChoix = s;
            accept();
        });
    }
    pile->addStretch(1);
    defilement->setWidget(contenu);
    v->addWidget(defilement);
    resize(210, 370);
}

// aStyle is written only when a style was clicked; on cancel the caller's value is unchanged.
bool TFicheSelectionStyleCourbe::ChoisirUnStyle(int32_t& aStyle) {
    TFicheSelectionStyleCourbe f;
    f.StyleChoix = aStyle;
    if (f.exec() != QDialog::Accepted) return false;
    aStyle = f.StyleChoix;
    return true;
}
