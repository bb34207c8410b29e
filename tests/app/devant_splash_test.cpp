// While the splash screen shows, a modal window (a message box of the start, a question) keeps in front
// of it, and no more once hidden; a window without modality, or shown once the splash screen is hidden
// or freed, is left as it is.
#include "app/main/demarrage.h"
#include "app/main/questionneur.h"
#include "tests/app/application_test.h"

#include <QDialog>
#include <QMessageBox>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

bool Devant(const QWidget& w) {
    return (w.windowFlags() & Qt::WindowStaysOnTopHint) && w.windowHandle() &&
           (w.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

// Whether the message box was in front while shown modally, then whether it still is once closed.
std::pair<bool, bool> BoiteDevant(QMessageBox& boite) {
    bool pendant = false;
    EXPECT_TRUE(PendantFenetreModale<QMessageBox>([&] { boite.exec(); },
                                                  [&](QMessageBox& b) { pendant = Devant(b); }));
    return {pendant, Devant(boite)};
}

TEST(DevantSplash, ModalWindowsKeepInFrontWhileTheSplashShows) {
    AssureApplication();
    TFicheSplachScreenPirox* splash = FicheSplachScreen();
    splash->show();
    // Each box of the start, whatever raised it, twice: in front both times, and no more after.
    for (int fois = 0; fois < 2; ++fois) {
        std::unique_ptr<QMessageBox> boite =
            TQuestionneur::CreeBoite(TTypeDialogue::Erreur, "Erreur DLL libKaltoHOMR.so inexistante", boutons::OK);
        EXPECT_EQ(BoiteDevant(*boite), std::make_pair(true, false)) << fois;
    }
    QDialog question;
    question.setModal(true);
    question.show();
    EXPECT_TRUE(Devant(question));
    question.hide();
    EXPECT_FALSE(Devant(question));
    // A window without modality is left behind the splash screen.
    QDialog outil;
    outil.show();
    EXPECT_FALSE(Devant(outil));
    outil.hide();
    // Once the splash screen is hidden, then freed: nothing changes.
    splash->hide();
    QMessageBox apres(QMessageBox::Warning, "pirox", "texte");
    EXPECT_EQ(BoiteDevant(apres), std::make_pair(false, false));
    FicheSplachScreen(true);
    QMessageBox libere(QMessageBox::Warning, "pirox", "texte");
    EXPECT_EQ(BoiteDevant(libere), std::make_pair(false, false));
}

} // namespace
