#include "app/main/canalinstanceqt.h"
#include "app/main/crochetsqt.h"
#include "app/main/receptiondocuments.h"
#include "app/processing/arretcalcul.h"
#include "core/base/erreurs/erreurs.h"
#include "shared/runtime.h"
#include "tests/core/demarrage_processus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

#include "tests/app/application_test.h"
#include "tests/attente_evenements.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QApplication* Application() { return AssureApplication(); }

void Touche(QWidget& w, QEvent::Type type) {
    QKeyEvent e(type, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

TEST(DemarrageCrochets, EchapSuiviParLeFiltre) {
    ASSERT_NE(Application(), nullptr);
    InstalleCrochetsQt();
    QWidget w;
    EXPECT_FALSE(PiroxEscapeEnfonce());

    // Held: seen at every poll until released.
    Touche(w, QEvent::KeyPress);
    EXPECT_TRUE(PiroxEscapeEnfonce());
    EXPECT_TRUE(PiroxEscapeEnfonce());
    Touche(w, QEvent::KeyRelease);
    EXPECT_FALSE(PiroxEscapeEnfonce());

    // A short tap between two polls is still seen, once.
    Touche(w, QEvent::KeyPress);
    Touche(w, QEvent::KeyRelease);
    EXPECT_THROW(TestArretUtilisateur(), EArretUtilisateur);
    EXPECT_FALSE(PiroxEscapeEnfonce());
    EXPECT_NO_THROW(TestArretUtilisateur());

    // Other keys do not count.
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &a);
    EXPECT_FALSE(PiroxEscapeEnfonce());

    RetireCrochetsQt();
    Touche(w, QEvent::KeyPress);
    EXPECT_FALSE(PiroxEscapeEnfonce());
}

// The marker key (F12) is followed the same way, apart from Escape.
TEST(DemarrageCrochets, ToucheMarqueurSuivieAPart) {
    ASSERT_NE(Application(), nullptr);
    InstalleCrochetsQt();
    QWidget w;
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    QKeyEvent relache(QEvent::KeyRelease, Qt::Key_F12, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &f12);
    EXPECT_FALSE(PiroxEscapeEnfonce());
    EXPECT_TRUE(PiroxMarqueurEnfonce());
    QCoreApplication::sendEvent(&w, &relache);
    EXPECT_FALSE(PiroxMarqueurEnfonce());
    Touche(w, QEvent::KeyPress);
    EXPECT_FALSE(PiroxMarqueurEnfonce());
    Touche(w, QEvent::KeyRelease);
    RetireCrochetsQt();
    QCoreApplication::sendEvent(&w, &f12);
    EXPECT_FALSE(PiroxMarqueurEnfonce());
}

// The key that lengthens a run (F10): held while down, a tap seen once, apart from Escape and F12, and
// forgotten when the application loses the focus (its release would not reach the filter).
TEST(DemarrageCrochets, ToucheAllongementSuivieAPart) {
    ASSERT_NE(Application(), nullptr);
    InstalleCrochetsQt();
    QWidget w;
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QKeyEvent relache(QEvent::KeyRelease, Qt::Key_F10, Qt::NoModifier);
    QKeyEvent repetition(QEvent::KeyRelease, Qt::Key_F10, Qt::NoModifier, QString(), true);
    EXPECT_FALSE(PiroxAllongementEnfonce());
    QCoreApplication::sendEvent(&w, &f10);
    EXPECT_TRUE(PiroxAllongementEnfonce());
    EXPECT_FALSE(PiroxEscapeEnfonce());
    EXPECT_FALSE(PiroxMarqueurEnfonce());
    // An auto-repeat release is no release.
    QCoreApplication::sendEvent(&w, &repetition);
    EXPECT_TRUE(PiroxAllongementEnfonce());
    QCoreApplication::sendEvent(&w, &relache);
    EXPECT_FALSE(PiroxAllongementEnfonce());

    QCoreApplication::sendEvent(&w, &f10);
    QCoreApplication::sendEvent(&w, &relache);
    EXPECT_TRUE(PiroxAllongementEnfonce());
    EXPECT_FALSE(PiroxAllongementEnfonce());

    QCoreApplication::sendEvent(&w, &f10);
    EXPECT_TRUE(PiroxAllongementEnfonce());
    QEvent desactive(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &desactive);
    EXPECT_FALSE(PiroxAllongementEnfonce());

    Touche(w, QEvent::KeyPress);
    EXPECT_FALSE(PiroxAllongementEnfonce());
    Touche(w, QEvent::KeyRelease);
    RetireCrochetsQt();
    QCoreApplication::sendEvent(&w, &f10);
    EXPECT_FALSE(PiroxAllongementEnfonce());
}

// Each tracked key, held (its release never seen), is forgotten when a pop-up menu or a dialog opens or
// closes, or the program loses the keyboard; the repeats of the forgotten key do not bring it back, a
// new press does. A window of another kind changes nothing.
TEST(DemarrageCrochets, ToucheTenueOublieeQuandLeClavierChangeDeMains) {
    ASSERT_NE(Application(), nullptr);
    InstalleCrochetsQt();
    QWidget w;
    QMenu menu;
    menu.addAction("a");
    QDialog dialogue;
    QWidget autre;
    struct Cas {
        const char* nom;
        std::function<void()> evenement;
        bool oublie;
    };
    const Cas cas[] = {
        {"menu ouvert", [&] { menu.popup(QPoint(10, 10)); }, true},
        {"menu fermé", [&] { menu.hide(); }, true},
        {"dialogue ouvert", [&] { dialogue.show(); }, true},
        {"dialogue fermé", [&] { dialogue.hide(); }, true},
        {"programme désactivé",
         [] {
             QEvent e(QEvent::ApplicationDeactivate);
             QCoreApplication::sendEvent(QCoreApplication::instance(), &e);
         },
         true},
        {"programme passé derrière",
         [] {
             QApplicationStateChangeEvent e(Qt::ApplicationInactive);
             QCoreApplication::sendEvent(QCoreApplication::instance(), &e);
         },
         true},
        {"autre fenêtre ouverte", [&] { autre.show(); }, false},
        {"autre fenêtre fermée", [&] { autre.hide(); }, false},
    };
    struct Touche {
        Qt::Key touche;
        bool (*lit)();
    };
    const Touche touches[] = {{Qt::Key_Escape, &PiroxEscapeEnfonce},
                              {Qt::Key_F10, &PiroxAllongementEnfonce},
                              {Qt::Key_F12, &PiroxMarqueurEnfonce}};
    for (const Touche& t : touches)
        for (const Cas& c : cas) {
            SCOPED_TRACE(testing::Message() << c.nom << " touche " << t.touche);
            QKeyEvent appui(QEvent::KeyPress, t.touche, Qt::NoModifier);
            QKeyEvent repetition(QEvent::KeyPress, t.touche, Qt::NoModifier, QString(), true);
            QKeyEvent relache(QEvent::KeyRelease, t.touche, Qt::NoModifier);
            QCoreApplication::sendEvent(&w, &appui);
            c.evenement();
            EXPECT_EQ(t.lit(), !c.oublie);
            EXPECT_EQ(t.lit(), !c.oublie);
            QCoreApplication::sendEvent(&w, &repetition);
            EXPECT_EQ(t.lit(), !c.oublie);
            QCoreApplication::sendEvent(&w, &relache);
            EXPECT_FALSE(t.lit());
            // The next press counts again.
            QCoreApplication::sendEvent(&w, &appui);
            QCoreApplication::sendEvent(&w, &relache);
            EXPECT_TRUE(t.lit());
            EXPECT_FALSE(t.lit());
        }
    RetireCrochetsQt();
}

// Where work starts: a key still down from the command that started it (its release never seen), a
// tap made before, or the program's own stop request made before, stop nothing, and the start is not
// held up for good; a press or a request made after the start stops it. The program's request
// outlives a menu.
TEST(DemarrageCrochets, SeulUnAppuiApresLeDebutArreteLeTravail) {
    ASSERT_NE(Application(), nullptr);
    InstalleCrochetsQt();
    QWidget w;
    QMenu menu;
    menu.addAction("a");
    struct Cas {
        const char* nom;
        std::function<void()> avant;
    };
    const Cas cas[] = {
        {"tenue", [&] { Touche(w, QEvent::KeyPress); }},
        {"tapée", [&] {
             Touche(w, QEvent::KeyPress);
             Touche(w, QEvent::KeyRelease);
         }},
        {"demande du programme", [] { DemandeArretProgramme(); }},
        {"tenue et demandée", [&] {
             Touche(w, QEvent::KeyPress);
             DemandeArretProgramme();
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        c.avant();
        PiroxDebutTravail();
        EXPECT_FALSE(PiroxEscapeEnfonce());
        EXPECT_NO_THROW(TestArretUtilisateur());
        QKeyEvent repetition(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(&w, &repetition);
        EXPECT_FALSE(PiroxEscapeEnfonce());
        // After the start: a press, then the program's request, each seen.
        Touche(w, QEvent::KeyPress);
        EXPECT_THROW(TestArretUtilisateur(), EArretUtilisateur);
        Touche(w, QEvent::KeyRelease);
        EXPECT_FALSE(PiroxEscapeEnfonce());
        DemandeArretProgramme();
        menu.popup(QPoint(10, 10));
        menu.hide();
        EXPECT_TRUE(PiroxEscapeEnfonce());
        EXPECT_FALSE(PiroxEscapeEnfonce());
    }
    RetireCrochetsQt();
}

// The guard of a computation on the window's thread: Escape pressed during it is a stop that the
// computation's poll takes; the guard then knows the computation was stopped, and only then.
TEST(DemarrageCrochets, ArretDUnCalculPrisParLeCalcul) {
    ASSERT_NE(Application(), nullptr);
    InstalleCrochetsQt();
    QWidget w;
    struct Cas {
        const char* nom;
        bool appui, sonde, arrete;
    };
    for (const Cas& c : {Cas{"appui pris", true, true, true}, Cas{"appui non lu", true, false, false},
                         Cas{"sans appui", false, true, false}}) {
        SCOPED_TRACE(c.nom);
        // A press before the computation is no stop of it.
        Touche(w, QEvent::KeyPress);
        Touche(w, QEvent::KeyRelease);
        TArretCalcul arret;
        EXPECT_FALSE(arret.Demande());
        if (c.appui) Touche(w, QEvent::KeyPress);
        if (c.sonde) EXPECT_EQ(PiroxEscapeEnfonce(), c.appui);
        EXPECT_EQ(arret.Arrete(), c.arrete);
        if (c.appui) Touche(w, QEvent::KeyRelease);
    }
    // The next computation starts with nothing asked.
    EXPECT_FALSE(PiroxEscapeEnfonce());
    RetireCrochetsQt();
}

TEST(DemarrageCrochets, PompeDEvenements) {
    ASSERT_NE(Application(), nullptr);
    InstalleCrochetsQt();
    bool fait = false;
    QTimer::singleShot(0, [&] { fait = true; });
    // Only the thread of the event loop pumps it.
    std::thread([] { PiroxTraiterMessages(); }).join();
    EXPECT_FALSE(fait);
    PiroxTraiterMessages();
    EXPECT_TRUE(fait);
    RetireCrochetsQt();
}

TEST(DemarrageCrochets, CanalServiParLaBoucleQt) {
    ASSERT_NE(Application(), nullptr);
    TDossierTemporaire tmp;
    const std::string chemin = tmp / "pirox.sock";
    TCanalInstance canal(chemin);
    TCanalInstanceQt qt(canal);
    QStringList textes;
    QList<QPair<int, QByteArray>> blocs;
    QObject::connect(&qt, &TCanalInstanceQt::texteRecu, [&](const QString& t) { textes << t; });
    QObject::connect(&qt, &TCanalInstanceQt::donneesRecues, [&](int type, const QByteArray& d) {
        blocs.append({type, d});
    });

    std::atomic<int> recus{0};
    std::thread expediteur([&] {
        int32_t r = -5;
        // The text stops at its first zero byte, as the text messages between instances do.
        const std::string texte("/tmp/\xC3\xA9t\xC3\xA9.rx\0reste", 18);
        if (TCanalInstance::Envoyer(chemin, TCanalInstance::TypeTexte, texte, &r) ==
                TCanalInstance::TEnvoi::Recu &&
            r == 0)
            ++recus;
        if (TCanalInstance::Envoyer(chemin, 1,
                                    std::string("\x05"
                                                "Autre",
                                                6),
                                    &r) == TCanalInstance::TEnvoi::Recu)
            ++recus;
    });
    ServirJusqua([&] { return recus >= 2; }, 10000);
    expediteur.join();
    EXPECT_EQ(recus.load(), 2);
    EXPECT_EQ(textes, QStringList{QString::fromUtf8("/tmp/\xC3\xA9t\xC3\xA9.rx")});
    ASSERT_EQ(blocs.size(), 1);
    EXPECT_EQ(blocs[0].first, 1);
    EXPECT_EQ(blocs[0].second, QByteArray("\x05"
                                          "Autre"));
}
TEST(DemarrageCrochets, DocumentRecuParLaFenetre) {
    ASSERT_NE(Application(), nullptr);
    TDossierTemporaire tmp;
    const std::string chemin = tmp / "pirox.sock";
    TCanalInstance canal(chemin);
    TCanalInstanceQt qt(canal);
    QMainWindow fenetre;
    RelieReceptionDocuments(qt, fenetre);
    fenetre.showMinimized();

    std::atomic<bool> fini{false};
    std::thread expediteur([&] {
        TCanalInstance::Envoyer(chemin, TCanalInstance::TypeTexte, "/home/eleve/TP 1/mesure.rx");
        fini = true;
    });
    ServirJusqua([&] { return fini.load(); }, 10000);
    expediteur.join();
    EXPECT_EQ(fenetre.property(ProprieteDocumentRecu).toString(), QString("/home/eleve/TP 1/mesure.rx"));
    EXPECT_EQ(fenetre.statusBar()->currentMessage(), QString("/home/eleve/TP 1/mesure.rx"));
    EXPECT_FALSE(fenetre.isMinimized());
}
} // namespace
