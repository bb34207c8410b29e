/*
 * Lays controls out in rows, starting a new row when the next control no longer fits, and provides
 * a button that falls back to a short caption when squeezed. Dispose does both the measuring and
 * the placing, so the height announced by heightForWidth matches what setGeometry then uses. The
 * button's two size hints give the layout its range: the preferred width holds either caption, the
 * minimum only the short one.
 */
#include "app/widgets/rangeescontroles.h"

#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {
bool Grandit(const QLayoutItem* e) {
    return (e->expandingDirections() & Qt::Horizontal) != 0;
}
} // namespace

TRangeesControles::TRangeesControles(QWidget* parent) : QLayout(parent) {}

TRangeesControles::~TRangeesControles() {
    // The layout owns its items; the widgets they refer to belong to their parent widget and are
    // not deleted here.
    while (QLayoutItem* e = takeAt(0))
        delete e;
}

void TRangeesControles::addItem(QLayoutItem* item) {
    FElements.append(item);
}

int TRangeesControles::count() const {
    return static_cast<int>(FElements.size());
}

// Qt walks a layout by raising the index until it gets null, so an index past the end must return
// null.
QLayoutItem* TRangeesControles::itemAt(int index) const {
    return index >= 0 && index < FElements.size() ? FElements.at(index) : nullptr;
}

QLayoutItem* TRangeesControles::takeAt(int index) {
    return index >= 0 && index < FElements.size() ? FElements.takeAt(index) : nullptr;
}

Qt::Orientations TRangeesControles::expandingDirections() const {
    for (const QLayoutItem* e : FElements)
        if (!e->isEmpty() && Grandit(e)) return Qt::Horizontal;
    return {};
}

int TRangeesControles::Ecart() const {
    const int e = spacing();
    // A negative spacing means that no single value is defined, so 4 pixels are used.
    return e >= 0 ? e : 4;
}

int TRangeesControles::heightForWidth(int largeur) const {
    return Dispose(QRect(0, 0, largeur, 0), true);
}

QSize TRangeesControles::minimumSize() const {
    // The widest control alone on its row, at the least it takes.
    QSize s;
    for (const QLayoutItem* e : FElements)
        if (!e->isEmpty()) s = s.expandedTo(e->minimumSize());
    const QMargins m = contentsMargins();
    return s.grownBy(m);
}

QSize TRangeesControles::sizeHint() const {
    // Everything on one row.
    const int ecart = Ecart();
    int l = 0, h = 0, n = 0;
    for (const QLayoutItem* e : FElements) {
        if (e->isEmpty()) continue;
        const QSize s = e->sizeHint();
        // The gap is counted before each visible item except the first.
        l += s.width() + (n++ ? ecart : 0);
        h = std::max(h, s.height());
    }
    return QSize(l, h).grownBy(contentsMargins());
}

void TRangeesControles::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
    Dispose(r, false);
}

// Splits the visible items into rows, shares out each row's spare width, then stacks the rows.
// Returns the total height with margins; when mesure is true no item is moved.
int TRangeesControles::Dispose(const QRect& r, bool mesure) const {
    const QRect zone = r.marginsRemoved(contentsMargins());
    const int ecart = Ecart();
    const int place = std::max(zone.width(), 0);
    struct TPlace {
        QLayoutItem* Element;
        int Largeur;
    };
    std::vector<std::vector<TPlace>> rangees;
    int x = 0;
    for (QLayoutItem* e : FElements) {
        if (e->isEmpty()) continue;
        // The preferred width, cut to the row but never below the minimum: with place = 200 and a
        // hint of 300, a minimum of 120 gives 200, while a minimum of 250 gives 250 and overflows.
        const int l = std::max(std::min(e->sizeHint().width(), place), e->minimumSize().width());
        // With place = 200, a gap of 4 and widths 90, 90 and 60, the first two take 184; the third
        // would reach 248 and starts a new row.
        if (rangees.empty() || (x > 0 && x + ecart + l > place)) {
            rangees.emplace_back();
            x = 0;
        } else if (x > 0) {
            x += ecart;
        }
        rangees.back().push_back({e, l});
        x += l;
    }
    int y = zone.y();
    for (size_t k = 0; k < rangees.size(); ++k) {
        std::vector<TPlace>& rangee = rangees[k];
        // What the row leaves goes to the controls that grow.
        int reste = place - ecart * static_cast<int>(rangee.size() - 1);
        int grandissants = 0;
        for (const TPlace& p : rangee) {
            reste -= p.Largeur;
            if (Grandit(p.Element)) ++grandissants;
        }
        for (TPlace& p : rangee) {
            if (!Grandit(p.Element) || reste <= 0) continue;
            // Dividing by the growing controls still to come loses no pixel to rounding: 17
            // between two gives 8, then 9. What a control refuses because of its maximum width
            // goes to those after it.
            const int part = reste / grandissants--;
            const int l = std::min(p.Largeur + part, p.Element->maximumSize().width());
            reste -= l - p.Largeur;
            p.Largeur = l;
        }
        // Computed once the widths are final, since an item's height may depend on its width.
        int h = 0;
        for (const TPlace& p : rangee)
            h = std::max(h, p.Element->hasHeightForWidth() ? p.Element->heightForWidth(p.Largeur)
                                                           : p.Element->sizeHint().height());
        if (k > 0) y += ecart;
        if (!mesure) {
            int xp = zone.x();
            for (const TPlace& p : rangee) {
                const int he = std::min(h, p.Element->hasHeightForWidth() ? p.Element->heightForWidth(p.Largeur)
                                                                          : p.Element->sizeHint().height());
                // Lower items are centred vertically in their row.
                const QRect logique(xp, y + (h - he) / 2, p.Largeur, he);
                const QWidget* parent = parentWidget();
                // Positions are worked out from left to right; visualRect mirrors them within r
                // for a right-to-left parent.
                p.Element->setGeometry(parent ? QStyle::visualRect(parent->layoutDirection(), r, logique) : logique);
                xp += p.Largeur + ecart;
            }
        }
        y += h;
    }
    const QMargins m = contentsMargins();
    return y - zone.y() + m.top() + m.bottom();
}

TBoutonAbrege::TBoutonAbrege(const QString& texte, const QString& court, QWidget* parent)
    : QPushButton(texte, parent), FTexte(texte), FCourt(court) {
    // Narrower than its whole text when its row leaves less.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Measures the button as if it carried the caption t, using the current style, font and icon,
// without touching the caption shown.
QSize TBoutonAbrege::Taille(const QString& t) const {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text = t;
    QSize s = fontMetrics().size(Qt::TextShowMnemonic, t);
    if (!icon().isNull()) {
        s.rwidth() += iconSize().width() + 4;
        s.setHeight(std::max(s.height(), iconSize().height()));
    }
    return style()->sizeFromContents(QStyle::CT_PushButton, &opt, s, this);
}

// Does not depend on the caption shown. If it did, a shortened button would ask for less room and
// might not get back the width its full text needs.
QSize TBoutonAbrege::sizeHint() const {
    return Taille(FTexte).expandedTo(Taille(FCourt));
}

QSize TBoutonAbrege::minimumSizeHint() const {
    return Taille(FCourt);
}

void TBoutonAbrege::resizeEvent(QResizeEvent* e) {
    QPushButton::resizeEvent(e);
    // Compares the width just received with what the full text needs, so the caption switches back
    // once there is room. The tooltip carries the full text only while the short one is shown.
    const bool entier = e->size().width() >= Taille(FTexte).width();
    const QString& t = entier ? FTexte : FCourt;
    if (text() != t) setText(t);
    setToolTip(entier ? QString() : FTexte);
}
