#include "app/main/travailfond.h"

#include "core/base/langue/i18n.h"
#include "shared/runtime.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

namespace {
int gEnCours = 0;

// While the work runs, the user's input goes only to the progress window (before it shows too):
// nothing can start or close under the work. Escape anywhere asks it to stop; so does closing the main
// window (quitting), which closes once the work has stopped.
class TFiltreSaisie : public QObject {
public:
    TFiltreSaisie(QWidget& progression, std::atomic<bool>& arret) : progression_(progression), arret_(arret) {}
    QPointer<QMainWindow> AFermer;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Close:
            // Only a close of the main window is a quit; any other window under the work stays.
            if (QMainWindow* principale = FenetrePrincipale(objet)) {
                arret_ = true;
                AFermer = principale;
                return true;
            }
            break;
        case QEvent::ShortcutOverride:
            // Escape goes to the stop, never to a shortcut of the windows under the work.
            if (auto* k = static_cast<QKeyEvent*>(e); k->key() == Qt::Key_Escape) {
                // The repeats of a key held since before the work are no request.
                if (!k->isAutoRepeat()) arret_ = true;
                e->accept();
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (auto* k = static_cast<QKeyEvent*>(e); k->key() == Qt::Key_Escape && !k->isAutoRepeat()) arret_ = true;
            break;
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: break;
        default: return false;
        }
        // The input goes to the progress window only.
        auto* w = qobject_cast<QWidget*>(objet);
        return !(w && w->window() == &progression_);
    }

private:
    // The main window closed: the widget itself, or its window on the display server.
    static QMainWindow* FenetrePrincipale(QObject* objet) {
        if (auto* w = qobject_cast<QMainWindow*>(objet)) return w->isWindow() ? w : nullptr;
        if (auto* fenetre = qobject_cast<QWindow*>(objet))
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->windowHandle() == fenetre) return qobject_cast<QMainWindow*>(w);
        return nullptr;
    }
    QWidget& progression_;
    std::atomic<bool>& arret_;
};
} // namespace

bool TravailEnFondEnCours() { return gEnCours > 0; }

void TravailEnFond(const std::string& titre, const std::string& texte, const char* nomObjet,
                   std::atomic<bool>& arret, const std::function<int()>& pourmille,
                   const std::function<void()>& travail) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app) || QThread::currentThread() != app->thread()) {
        travail();
        return;
    }
    ++gEnCours;
    struct TFin {
        ~TFin() { --gEnCours; }
    } fin;
    std::atomic<bool> fini{false};
    std::exception_ptr erreur;
    std::thread fil([&] {
        try {
            travail();
        } catch (...) {
            erreur = std::current_exception();
        }
        fini = true;
    });
    QProgressDialog progression(QString::fromStdString(texte + "\n" + i18n::_("(Échap pour annuler)")),
                                QString::fromStdString(i18n::_("Annuler")), 0, pourmille ? 1000 : 0,
                                QApplication::activeWindow());
    progression.setObjectName(nomObjet);
    progression.setWindowTitle(QString::fromStdString(titre));
    progression.setWindowModality(Qt::ApplicationModal);
    progression.setMinimumDuration(0);
    progression.setAutoClose(false);
    progression.setAutoReset(false);
    progression.reset();
    QObject::connect(&progression, &QProgressDialog::canceled, [&] { arret = true; });
    QObject::connect(&progression, &QDialog::rejected, [&] { arret = true; });
    TFiltreSaisie filtre(progression, arret);
    app->installEventFilter(&filtre);
    struct TRetire {
        QCoreApplication* app;
        QObject* filtre;
        ~TRetire() { app->removeEventFilter(filtre); }
    } retire{app, &filtre};
    // A key pressed before the work began is not a stop of it.
    PiroxDebutTravail();
    QEventLoop boucle;
    QTimer tic;
    const auto debut = std::chrono::steady_clock::now();
    QObject::connect(&tic, &QTimer::timeout, [&] {
        if (fini) {
            boucle.quit();
            return;
        }
        if (PiroxEscapeEnfonce()) arret = true;
        // A modal progress window serves the events in setValue: only when the value moves.
        if (pourmille) {
            const int v = std::clamp(pourmille(), 0, 1000);
            if (v != progression.value()) progression.setValue(v);
        }
        // Shown only when the work lasts.
        if (!progression.isVisible() && std::chrono::steady_clock::now() - debut > std::chrono::milliseconds(200))
            progression.show();
    });
    tic.start(10);
    boucle.exec();
    fil.join();
    progression.hide();
    // Quitting asked during the work: the main window closes now that it is over.
    if (QPointer<QMainWindow> principale = filtre.AFermer)
        QTimer::singleShot(0, principale, [principale] {
            if (principale) principale->close();
        });
    if (erreur) std::rethrow_exception(erreur);
}
