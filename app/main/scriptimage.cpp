/*
 * Measures what the display really shows rather than what the widgets believe. ExecuteLigneImage
 * tells three actions apart: one saves the screen, one waits for a window to be seen or covered,
 * one lists label and menu title rectangles. The last two find their widget through Cherche; the
 * wait compares pixels with PartVueALEcran, the list clips with PartEcran. The wait does not
 * block: it asks TScriptPanneau to run the line again and keeps its deadline in a static between
 * runs.
 */
#include "app/main/scriptimage.h"

#include "app/main/fichebaseskin.h"
#include "app/main/gestionfiche.h"
#include "app/main/scriptpanneau.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QDeadlineTimer>
#include <QImage>

#include <optional>
#include <sstream>

namespace {

// A name starting with "fenetre " is looked up in the registry only and gives null when the number
// is bad or the window hidden; it never falls back to object names.
QWidget* Cherche(QWidget& principale, const QString& nom) {
    if (nom.isEmpty()) {
        if (QWidget* m = QApplication::activeModalWidget()) return m;
        return &principale;
    }
    if (nom.startsWith("fenetre ")) {
        bool ok = false;
        // The 8 skips "fenetre ". Without ok, a word that is not a number would convert to 0 and
        // pass for window 0.
        const int n = nom.mid(8).toInt(&ok);
        TFicheBaseSkin* f = ok && n >= 0 && n < TGestionFiche::NombreFiches ? GestionFiche().Existante(n) : nullptr;
        return f && f->isVisible() ? f : nullptr;
    }
    for (QWidget* f : QApplication::topLevelWidgets()) {
        if (!f->isVisible()) continue;
        if (f->objectName() == nom) return f;
        for (QWidget* w : f->findChildren<QWidget*>(nom))
            if (w->isVisible()) return w;
    }
    return nullptr;
}

// The part of the widget's rectangle its parents leave visible, in screen coordinates.
QRect PartEcran(const QWidget* w, QRect r) {
    // Each ancestor's rectangle is brought into w's coordinates and intersected, up to the window.
    // A label 50 wide at x 80 in a parent 100 wide sees that parent from -80 to 19, so 20 pixels
    // of it remain.
    for (const QWidget* p = w->isWindow() ? nullptr : w->parentWidget(); p; p = p->parentWidget()) {
        r &= QRect(w->mapFrom(p, QPoint(0, 0)), p->size());
        if (p->isWindow()) break;
    }
    return r.isEmpty() ? QRect() : QRect(w->mapToGlobal(r.topLeft()), r.size());
}

void Rect(std::ostream& s, const QRect& r) {
    s << r.x() << ' ' << r.y() << ' ' << r.width() << ' ' << r.height();
}

} // namespace

int PartVueALEcran(QWidget& f) {
    QScreen* ecran = f.screen();
    if (!ecran || !f.isVisible() || f.width() <= 0 || f.height() <= 0) return 0;
    const QImage propre = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // grabWindow(0, ...) counts from the screen's own corner, while mapToGlobal counts from the
    // whole desktop's, hence the subtraction on a second screen.
    const QPoint coin = f.mapToGlobal(QPoint(0, 0)) - ecran->geometry().topLeft();
    const QImage vue =
        ecran->grabWindow(0, coin.x(), coin.y(), f.width(), f.height()).toImage().convertToFormat(QImage::Format_RGB32);
    // The loop reads both images with the size of the first, so differing sizes must stop here.
    if (propre.size() != vue.size() || propre.isNull()) return 0;
    qint64 egaux = 0;
    for (int y = 0; y < propre.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(propre.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(vue.constScanLine(y));
        for (int x = 0; x < propre.width(); ++x) egaux += a[x] == b[x];
    }
    // Kept in 64 bits: 7680 x 4320 pixels times 100 is 3317760000, beyond a 32-bit int. The
    // division rounds down, so 89.9 % counts as 89.
    return static_cast<int>(egaux * 100 / (static_cast<qint64>(propre.width()) * propre.height()));
}

bool ExecuteLigneImage(QWidget& principale, const std::string& action, const std::string& reste, std::ostream& sortie) {
    if (action == "image") {
        // Every window painted now, as the user would see it after the pending updates.
        QApplication::processEvents();
        for (QWidget* f : QApplication::topLevelWidgets())
            if (f->isVisible()) f->repaint();
        QApplication::processEvents();
        QScreen* ecran = QGuiApplication::primaryScreen();
        const QImage i = ecran ? ecran->grabWindow(0).toImage() : QImage();
        i.save(QString::fromStdString(reste), "PNG");
        sortie << "image " << i.width() << 'x' << i.height() << '\n';
        return true;
    }
    if (action == "vu") {
        std::istringstream in(reste);
        int voulu = 1, secondes = 10;
        std::string nom;
        in >> voulu >> secondes >> std::ws;
        std::getline(in, nom);
        // Outlives the call because the line is run many times: the first pass sets the deadline,
        // later passes keep it, and the reset below lets the next "vu" start its own.
        static std::optional<QDeadlineTimer> attente;
        if (!attente) attente = QDeadlineTimer(secondes * 1000LL);
        // Without a name only a modal window counts; Cherche would fall back to the main window.
        QWidget* w = nom.empty() ? QApplication::activeModalWidget() : Cherche(principale, QString::fromStdString(nom));
        const int part = w ? PartVueALEcran(*w) : 0;
        // A part of 50 satisfies neither wait. A missing widget satisfies neither as well, so
        // "absent" is reported only once the delay is over.
        const bool atteint = w && (voulu ? part >= 90 : part <= 10);
        if (!atteint && !attente->hasExpired()) {
            // Nothing is written on this pass; the event loop runs for 50 ms before the same line
            // comes back.
            TScriptPanneau::Rejoue(50);
            return true;
        }
        attente.reset();
        const std::string n = nom.empty() ? (w ? w->objectName().toStdString() : "-") : nom;
        if (w)
            sortie << "vu " << (n.empty() ? "-" : n) << ' ' << part << '\n';
        else
            sortie << "vu " << n << " : absent\n";
        return true;
    }
    if (action != "etiquettes") return false;
    QWidget* w = Cherche(principale, QString::fromStdString(reste));
    if (!w) {
        sortie << "etiquettes " << reste << " : absent\n";
        return true;
    }
    const std::string nom = reste.empty() ? w->objectName().toStdString() : reste;
    sortie << "etiquettes " << (nom.empty() ? "-" : nom) << ' ';
    Rect(sortie, QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    sortie << '\n';
    // findChildren leaves out the widget itself, so it is added in front when it is a label; the
    // same goes for the menu bar below.
    QList<QLabel*> etiquettes = w->findChildren<QLabel*>();
    if (auto* l = qobject_cast<QLabel*>(w)) etiquettes.prepend(l);
    for (QLabel* l : etiquettes) {
        if (!l->isVisible() || l->text().trimmed().isEmpty() || l->width() < 4 || l->height() < 4) continue;
        const QRect r = PartEcran(l, l->contentsRect());
        if (r.isEmpty()) continue;
        sortie << "etiquette ";
        Rect(sortie, r);
        // simplified() folds line breaks into spaces, which keeps each label on one line of the
        // report.
        sortie << ' ' << (l->isEnabled() ? 1 : 0) << ' ' << l->metaObject()->className() << ' '
               << (l->objectName().isEmpty() ? "-" : l->objectName().toStdString()) << " | "
               << l->text().simplified().toStdString() << '\n';
    }
    QList<QMenuBar*> barres = w->findChildren<QMenuBar*>();
    if (auto* b = qobject_cast<QMenuBar*>(w)) barres.prepend(b);
    for (QMenuBar* b : barres) {
        if (!b->isVisible()) continue;
        for (QAction* a : b->actions()) {
            if (!a->isVisible()) continue;
            const QRect r = PartEcran(b, b->actionGeometry(a));
            if (r.isEmpty()) continue;
            sortie << "etiquette ";
            Rect(sortie, r);
            sortie << ' ' << (a->isEnabled() ? 1 : 0) << " QMenuBar " << b->objectName().toStdString() << " | "
                   << a->text().toStdString() << '\n';
        }
    }
    return true;
}
