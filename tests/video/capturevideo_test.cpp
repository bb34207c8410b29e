// The webcam capture on the simulated camera (FFmpeg's "lavfi" test pattern): a recording of a
// known duration read back with the frame count of its rate, the status events in order, the
// first frame's delay, a camera that stops during the recording, and no camera at all.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/core/demarrage_processus.h"
#include "video/capturevideo.h"
#include "video/playervideo.h"

namespace {

using namespace std::chrono_literals;

class CaptureSimulee : public ::testing::Test {
protected:
    void TearDown() override { TCaptureVideo::SetCameraSimulee({}); }
    int64_t Images(const std::string& nom) {
        TPlayerVideo p;
        p.SetFileName(nom);
        return p.Open() ? p.FrameCount() : -1;
    }
    std::vector<int32_t> Statuts() {
        std::lock_guard<std::mutex> v(verrou);
        return statuts;
    }
    void Ecoute(TCaptureVideo& c) {
        c.OnStatus = [this](int32_t id, const std::string&) {
            std::lock_guard<std::mutex> v(verrou);
            statuts.push_back(id);
        };
    }
    TDossierTemporaire dossier;
    std::mutex verrou;
    std::vector<int32_t> statuts;
};

TEST_F(CaptureSimulee, EnregistrementAuRythmeDemande) {
    TCaptureVideo::SetCameraSimulee("lavfi");
    for (const int fps : {15, 30}) {
        SCOPED_TRACE(fps);
        statuts.clear();
        TCaptureVideo c;
        c.FPS = fps;
        c.LargeurDemandee = 320;
        c.HauteurDemandee = 240;
        c.NomFichier_CaptureVideo = dossier / ("capture" + std::to_string(fps) + ".avi");
        Ecoute(c);
        ASSERT_TRUE(c.Connect());
        EXPECT_DOUBLE_EQ(c.RapportLargeurHauteur(), 0.75);
        c.PrepareCapture();
        const auto debut = std::chrono::steady_clock::now();
        ASSERT_TRUE(c.StartCapture());
        EXPECT_FALSE(c.StartCapture());
        std::this_thread::sleep_until(debut + 1s);
        const double duree = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
        c.StopCapture();
        EXPECT_FALSE(c.CaptureOn());
        EXPECT_EQ(Statuts(), (std::vector<int32_t>{300, 411, 301}));
        EXPECT_GE(c.DeltaT(), 0);
        EXPECT_LT(c.DeltaT(), 500);
        // From the first frame to the stop at the rate asked (one frame, and one more for a loaded
        // machine).
        const int64_t n = Images(c.NomFichier_CaptureVideo);
        EXPECT_NEAR(static_cast<double>(n), fps * (duree - c.DeltaT() / 1000) + 1, 2.5) << n << ' ' << c.DeltaT();
        EXPECT_EQ(n, c.ImagesEcrites());
        TPlayerVideo p;
        p.SetFileName(c.NomFichier_CaptureVideo);
        ASSERT_TRUE(p.Open());
        EXPECT_NEAR(p.TimePerFrame(), 1.0 / fps, 1e-9);
        EXPECT_EQ(p.WidthVideo(), 320);
        c.Disconnect();
        EXPECT_EQ(c.VideoDriverName(), "No Driver");
    }
}

// The camera stops after 0.4 s: the recording ends with what was written, readable; a new one can
// start.
TEST_F(CaptureSimulee, CameraArreteePendantLEnregistrement) {
    TCaptureVideo::SetCameraSimulee("lavfi:0.4");
    TCaptureVideo c;
    c.FPS = 25;
    c.LargeurDemandee = 160;
    c.HauteurDemandee = 120;
    c.NomFichier_CaptureVideo = dossier / "coupee.avi";
    Ecoute(c);
    ASSERT_TRUE(c.Connect());
    c.PrepareCapture();
    ASSERT_TRUE(c.StartCapture());
    const auto limite = std::chrono::steady_clock::now() + 10s;
    while (Statuts().size() < 3 && std::chrono::steady_clock::now() < limite) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(Statuts(), (std::vector<int32_t>{300, 411, 301}));
    EXPECT_FALSE(c.CaptureOn());
    EXPECT_EQ(Images(c.NomFichier_CaptureVideo), 10);
    c.StopCapture();
}

TEST_F(CaptureSimulee, SansCamera) {
    TCaptureVideo::SetCameraSimulee("absente");
    TCaptureVideo c;
    c.NomFichier_CaptureVideo = dossier / "rien.avi";
    EXPECT_FALSE(c.Connect());
    EXPECT_FALSE(c.Connecte());
    EXPECT_DOUBLE_EQ(c.RapportLargeurHauteur(), 0.75);
    EXPECT_FALSE(c.StartCapture());
    EXPECT_EQ(c.VideoDriverName(), "No Driver");
    // A device that does not exist: no connection either.
    TCaptureVideo::SetCameraSimulee({});
    c.DeviceIndex = 63;
    EXPECT_FALSE(c.Connect());
}

} // namespace
