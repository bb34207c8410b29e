// A large video opened from the window's thread: the opening runs on a thread of its own while the
// window shows "Ouverture de la vidéo", whose Escape stops the probe of a damaged 2 GiB file at once;
// a large video that reads opens through the same window.
#include "app/video/playervideowin.h"
#include "core/base/erreurs/erreurs.h"
#include "tests/app/application_test.h"
#include "tests/core/demarrage_processus.h"
#include "tests/video/clipsynthetique.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <iterator>

#include <unistd.h>

namespace {

class OuvertureVideo : public ::testing::Test {
protected:
    void SetUp() override { AssureApplication(); }
    // The progress window of the opening, once shown.
    static QProgressDialog* Progression() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w);
                p && p->objectName() == "OuvertureVideo" && p->isVisible())
                return p;
        return nullptr;
    }
    // The first 4 KiB of a clip, then zeros up to `taille` (a sparse file).
    std::string EnteteEtZeros(off_t taille) {
        TOptionsClip o;
        o.NombreImages = 5;
        const std::string bon = dossier / "bon.avi";
        EXPECT_TRUE(EcritClip(bon, o));
        std::ifstream f(bon, std::ios::binary);
        std::string octets(4096, '\0');
        f.read(octets.data(), static_cast<std::streamsize>(octets.size()));
        const std::string nom = dossier / "zeros.avi";
        std::ofstream(nom, std::ios::binary)
            .write(octets.data(), static_cast<std::streamsize>(octets.size()));
        EXPECT_EQ(::truncate(nom.c_str(), taille), 0);
        return nom;
    }
    TDossierTemporaire dossier;
};

TEST_F(OuvertureVideo, EchapArreteLOuvertureDUneGrandeVideo) {
    TPlayerVideo_Win fenetre;
    fenetre.resize(320, 240);
    fenetre.show();
    const std::string zeros = EnteteEtZeros(off_t{2} << 30);
    // Escape on the progress window as soon as it shows.
    std::atomic<bool> vue{false}, echap{false};
    // The opening starts once Escape was pressed on the window, so that a fast machine cannot finish the
    // probe before the window shows (the window's waiting itself is unchanged).
    const TPlayerVideo::TAttenteOuverture attenteFenetre = TPlayerVideo::AttenteOuvertureDefinie();
    ASSERT_TRUE(attenteFenetre);
    TPlayerVideo::DefinirAttenteOuverture(
        [&](const std::string& nom, const std::function<void()>& travail, std::atomic<bool>& annule) {
            attenteFenetre(
                nom,
                [&] {
                    for (int i = 0; i < 60000 && !echap; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    travail();
                },
                annule);
        });
    struct TRemet {
        TPlayerVideo::TAttenteOuverture a;
        ~TRemet() { TPlayerVideo::DefinirAttenteOuverture(a); }
    } remet{attenteFenetre};
    QTimer guetteur;
    QObject::connect(&guetteur, &QTimer::timeout, [&] {
        if (QProgressDialog* p = Progression()) {
            vue = true;
            QKeyEvent touche(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(p, &touche);
            echap = true;
        }
    });
    guetteur.start(10);
    HRESULT code = S_OK;
    std::string message;
    try {
        fenetre.Player().SetFileName(zeros);
    } catch (const EOleSysError& e) {
        code = e.ErrorCode;
        message = e.what();
    }
    guetteur.stop();
    EXPECT_TRUE(vue);
    EXPECT_EQ(code, CODE_ARRET) << message;
    EXPECT_FALSE(fenetre.Player().Open());
    EXPECT_EQ(Progression(), nullptr);
}

} // namespace
