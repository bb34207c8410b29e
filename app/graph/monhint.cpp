#include "app/graph/monhint.h"

#include "app/graph/servicesgraphe.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>

TMonHint::TMonHint(QWidget* parent) : QFrame(parent) {
    static int compteur = 0;
    setObjectName(QString("MonHint%1").arg(++compteur));
    resize(153, 17);
    setFrameShape(QFrame::Box);
    Label1 = new QLabel(this);
    Label1->move(8, 2);
    Label1->setFont(PoliceGraphe("Arial", 8));
    LesCouleurs(QColor(0xB3, 0xD9, 0xFF), QColor(0, 0, 128));
    hide();
}

int TMonHint::LargeurValeurMax() const {
    // The widest shape of a value: "-ddd.ddddd-Eddd", measured with a wide capital for every digit.
    const QString chiffres3(3, QLatin1Char('X')), chiffres5(5, QLatin1Char('X'));
    const QString gabarit = QLatin1Char('-') + chiffres3 + QLatin1Char('.') + chiffres5 + QLatin1String("-E") + chiffres3;
    return QFontMetrics(Label1->font()).horizontalAdvance(gabarit) + 2 * Label1->x();
}

void TMonHint::LesCouleurs(const QColor& Inter, const QColor& Exter) {
    // The label sets its background too: the skin's window background never shows through.
    FFeuille = QString("TMonHint { background-color: %1; border: 1px solid %2; } QLabel { color: %2; "
                       "background-color: %1; }")
                   .arg(Inter.name(), Exter.name());
    // A style sheet costs a restyling of the label: a hint put aside (most are never shown) takes
    // its colours when it shows.
    if (!isHidden()) AppliqueCouleurs();
}

void TMonHint::AppliqueCouleurs() {
    if (styleSheet() != FFeuille) setStyleSheet(FFeuille);
}

void TMonHint::setVisible(bool visible) {
    if (visible) AppliqueCouleurs();
    QFrame::setVisible(visible);
}

void TMonHint::SetTexte(const QString& t) {
    Label1->setText(t);
    Label1->adjustSize();
    resize(2 * Label1->x() + Label1->width(), height());
}

QString TMonHint::Texte() const {
    return Label1->text();
}

void TMonHint::SetPosition(int ax, int aY, const QRect& c) {
    move(ax, aY);
    const int w = width(), d = w / 2;
    const bool dedans = c.left() - d <= ax && ax <= c.left() + c.width() - d && c.top() - w <= aY &&
                        aY <= c.top() + c.height() - d;
    setVisible(Tag > 0 && dedans);
}

void TMonHint::mousePressEvent(QMouseEvent* e) {
    if (!Deplacable) return QFrame::mousePressEvent(e);
    FPrise = e->position().toPoint();
    FActiveMessageMove = true;
    e->accept();
}

void TMonHint::mouseMoveEvent(QMouseEvent* e) {
    if (!Deplacable || !FActiveMessageMove) return QFrame::mouseMoveEvent(e);
    move(mapToParent(e->position().toPoint()) - FPrise);
    if (OnDeplace) OnDeplace(this);
    e->accept();
}

void TMonHint::mouseReleaseEvent(QMouseEvent* e) {
    if (!Deplacable || !FActiveMessageMove) return QFrame::mouseReleaseEvent(e);
    FActiveMessageMove = false;
    if (OnRelache) OnRelache(this);
    e->accept();
}
