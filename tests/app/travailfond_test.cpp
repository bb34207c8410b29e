// Work run behind the progress window: what the user does to the windows under it meanwhile. Escape
// asks it to stop; closing the main window asks it to stop and closes the window once it has ended;
// any other key, click or close reaches nothing and neither stops the work nor closes a window.
#include "app/main/travailfond.h"
#include "tests/app/application_test.h"
#include "tests/attente_evenements.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

void Touche(QObject* cible, int touche, Qt::KeyboardModifiers modificateurs = Qt::NoModifier) {
    QKeyEvent avant(QEvent::ShortcutOverride, touche, modificateurs);
    QCoreApplication::sendEvent(cible, &avant);
    QKeyEvent appui(QEvent::KeyPress, touche, modificateurs);
    QCoreApplication::sendEvent(cible, &appui);
    QKeyEvent relache(QEvent::KeyRelease, touche, modificateurs);
    QCoreApplication::sendEvent(cible, &relache);
}

void Ferme(QObject* cible) {
    QCloseEvent e;
    QCoreApplication::sendEvent(cible, &e);
}

TEST(TravailEnFond, SeuleLaFermetureDeLaFenetrePrincipaleLaFerme) {
    AssureApplication();
    QMainWindow principale;
    principale.setWindowTitle("principale");
    principale.resize(300, 200);
    principale.show();
    QWidget autre;
    autre.setWindowTitle("autre");
    autre.resize(200, 100);
    autre.show();
    ASSERT_TRUE(ServirJusqua([&] { return principale.windowHandle() && autre.windowHandle(); }));

    const struct {
        const char* nom;
        std::function<void()> geste;
        bool arret, principaleFermee;
    } cas[] = {
        {"Échap sur la fenêtre principale", [&] { Touche(&principale, Qt::Key_Escape); }, true, false},
        {"Échap sur une autre fenêtre", [&] { Touche(&autre, Qt::Key_Escape); }, true, false},
        {"une lettre", [&] { Touche(&principale, Qt::Key_A); }, false, false},
        {"un raccourci", [&] { Touche(&principale, Qt::Key_Q, Qt::ControlModifier); }, false, false},
        {"Entrée", [&] { Touche(principale.windowHandle(), Qt::Key_Return); }, false, false},
        {"un clic",
         [&] {
             const QPointF p(10, 10);
             QMouseEvent appui(QEvent::MouseButtonPress, p, principale.mapToGlobal(p), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(&principale, &appui);
             QMouseEvent relache(QEvent::MouseButtonRelease, p, principale.mapToGlobal(p), Qt::LeftButton,
                                 Qt::NoButton, Qt::NoModifier);
             QCoreApplication::sendEvent(&principale, &relache);
         },
         false, false},
        {"fermeture d'une autre fenêtre", [&] { Ferme(&autre); }, false, false},
        {"fermeture d'une autre fenêtre par le serveur", [&] { Ferme(autre.windowHandle()); }, false, false},
        {"fermeture de la fenêtre principale", [&] { Ferme(&principale); }, true, true},
        {"fermeture de la fenêtre principale par le serveur", [&] { Ferme(principale.windowHandle()); }, true,
         true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        principale.show();
        autre.show();
        std::mutex m;
        std::condition_variable cv;
        bool lache = false;
        bool arretVu = false;
        std::atomic<bool> arret{false};
        // The gesture, made once the work runs under the progress window's filter; then the work ends.
        QTimer::singleShot(0, [&] {
            c.geste();
            {
                std::lock_guard<std::mutex> l(m);
                lache = true;
            }
            cv.notify_all();
        });
        TravailEnFond("Travail", "Un travail", "TravailEssai", arret, {}, [&] {
            std::unique_lock<std::mutex> l(m);
            cv.wait_for(l, std::chrono::minutes(1), [&] { return lache; });
            arretVu = arret;
        });
        EXPECT_TRUE(lache);
        EXPECT_EQ(arretVu, c.arret);
        // What the end of the work queued has run once this, queued after it, runs.
        bool suite = false;
        QTimer::singleShot(0, [&] { suite = true; });
        ASSERT_TRUE(ServirJusqua([&] { return suite; }));
        EXPECT_EQ(principale.isVisible(), !c.principaleFermee);
        EXPECT_TRUE(autre.isVisible());
    }
}

} // namespace
