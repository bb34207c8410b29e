/*
 * Moves windows in and out of the stay-on-top layer by changing the flags of both the QWidget and
 * its QWindow. A window that steps down gets an event filter, which restores it once and then
 * deletes itself.
 */
#include "app/main/premierplan.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

// Puts the window back in front when it is activated again after having lost the focus.
class TRetourDevant : public QObject {
public:
    explicit TRetourDevant(QWidget* w) : QObject(w) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::WindowDeactivate) {
            // An activation restores the window only after this, so one arriving before the focus
            // has left is ignored.
            FQuittee = true;
        } else if ((e->type() == QEvent::WindowActivate && FQuittee) || e->type() == QEvent::Hide) {
            PremierPlan(*static_cast<QWidget*>(o), true);
            deleteLater();
        }
        return QObject::eventFilter(o, e);
    }

private:
    bool FQuittee = false;
};

} // namespace

void PremierPlan(QWidget& w, bool devant) {
    const Qt::WindowFlags f = w.windowFlags();
    // This changes only the widget's own record; the QWindow flags below reach the window system.
    w.overrideWindowFlags(devant ? f | Qt::WindowStaysOnTopHint : f & ~Qt::WindowStaysOnTopHint);
    if (QWindow* h = w.windowHandle())
        h->setFlags(devant ? h->flags() | Qt::WindowStaysOnTopHint : h->flags() & ~Qt::WindowStaysOnTopHint);
}

void LaissePasserDevant(QWidget* fenetre) {
    if (!fenetre || !fenetre->isVisible() || !(fenetre->windowFlags() & Qt::WindowStaysOnTopHint)) return;
    PremierPlan(*fenetre, false);
    new TRetourDevant(fenetre);
}
