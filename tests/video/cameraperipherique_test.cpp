// The camera device's own code on a recorded MJPEG stream, read through the demuxer calls it makes on
// /dev/video<n>: opened with the rate, size and format asked, its packets handed out as they were
// recorded (same bytes, same time stamps) with their pictures, and recorded by the capture without
// re-encoding; a stream that ends before the stop ends the recording with the capture's message.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/horlogecapturemanuelle.h"
#include "tests/core/demarrage_processus.h"
#include "tests/video/clipsynthetique.h"
#include "video/cameraperipherique.h"
#include "video/capturevideo.h"
#include "video/playervideo.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using namespace std::chrono_literals;

struct TPaquetLu {
    std::vector<uint8_t> Octets;
    int64_t Pts = 0;
    double Secondes = 0;
};

// The video packets of a file as FFmpeg reads them.
std::vector<TPaquetLu> Paquets(const std::string& nom) {
    std::vector<TPaquetLu> r;
    AVFormatContext* f = nullptr;
    if (avformat_open_input(&f, nom.c_str(), nullptr, nullptr) < 0) return r;
    if (avformat_find_stream_info(f, nullptr) >= 0) {
        const int flux = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        AVPacket* p = av_packet_alloc();
        while (flux >= 0 && av_read_frame(f, p) >= 0) {
            if (p->stream_index == flux) {
                TPaquetLu l;
                l.Octets.assign(p->data, p->data + p->size);
                l.Pts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
                l.Secondes = static_cast<double>(l.Pts) * av_q2d(f->streams[flux]->time_base);
                r.push_back(std::move(l));
            }
            av_packet_unref(p);
        }
        av_packet_free(&p);
    }
    avformat_close_input(&f);
    return r;
}

class CameraPeripherique : public ::testing::Test {
protected:
    void SetUp() override {
        clip.Largeur = 320;
        clip.Hauteur = 240;
        clip.NombreImages = 30;
        clip.ImagesParSeconde = 30;
        clip.Codec = "mjpeg";
        source = dossier / "camera.avi";
        ASSERT_TRUE(EcritClip(source, clip));
        attendus = Paquets(source);
        ASSERT_EQ(attendus.size(), 30u);
    }
    TDossierTemporaire dossier;
    TOptionsClip clip;
    std::string source;
    std::vector<TPaquetLu> attendus;
};

TEST_F(CameraPeripherique, OuvertureEtPaquetsCommeEnregistres) {
    TCameraPeripherique camera("avi", source);
    EXPECT_TRUE(camera.Present());
    TParametresCamera p;
    p.FPS = 30;
    p.Largeur = 320;
    p.Hauteur = 240;
    auto horloge = std::make_shared<THorlogeCaptureManuelle>();
    ASSERT_TRUE(camera.Ouvre(p, horloge));
    // Device, rate, size and format as asked of a camera.
    EXPECT_EQ(camera.OptionsOuverture(), (std::map<std::string, std::string>{{"framerate", "30"},
                                                                             {"input_format", "mjpeg"},
                                                                             {"peripherique", source},
                                                                             {"video_size", "320x240"}}));
    EXPECT_EQ(camera.Nom(), source);
    EXPECT_EQ(camera.Largeur(), 320);
    EXPECT_EQ(camera.Hauteur(), 240);
    EXPECT_EQ(camera.Cadence(), (std::pair<int32_t, int32_t>{30, 1}));
    EXPECT_TRUE(camera.CompresseMJPEG());
    std::atomic<bool> arret{false};
    camera.Demarre();
    for (size_t i = 0; i < attendus.size(); ++i) {
        SCOPED_TRACE(i);
        TImageCamera image;
        ASSERT_EQ(camera.Lit(image, arret), TLectureCamera::Image);
        EXPECT_TRUE(image.Paquet == attendus[i].Octets);
        EXPECT_EQ(image.Pts, attendus[i].Pts);
        EXPECT_DOUBLE_EQ(static_cast<double>(image.Pts) * image.BaseNum / image.BaseDen, attendus[i].Secondes);
        EXPECT_EQ(image.Instant, horloge->Maintenant());
        ASSERT_EQ(image.Image.Largeur, 320);
        ASSERT_EQ(image.Image.Hauteur, 240);
        EXPECT_EQ(LitCompteur(image.Image), static_cast<int>(i));
    }
    TImageCamera image;
    EXPECT_EQ(camera.Lit(image, arret), TLectureCamera::Fin);
    camera.Ferme();
    EXPECT_EQ(camera.Largeur(), 0);
    // A path that is not there: not present, not opened.
    TCameraPeripherique absente("avi", dossier / "rien.avi");
    EXPECT_FALSE(absente.Present());
    EXPECT_FALSE(absente.Ouvre(p, horloge));
}

// The recording copies the camera's packets: same bytes, same count, same times; the stream ends
// before the stop, so the capture says so and keeps every frame.
TEST_F(CameraPeripherique, EnregistrementSansRecompression) {
    TCaptureVideo c;
    const std::string s = source;
    c.SetFabrique([s](int32_t) { return std::make_unique<TCameraPeripherique>("avi", s); });
    c.SetHorloge(std::make_shared<THorlogeCaptureManuelle>());
    c.FPS = 30;
    c.LargeurDemandee = 320;
    c.HauteurDemandee = 240;
    c.NomFichier_CaptureVideo = dossier / "copie.avi";
    std::mutex verrou;
    std::vector<int32_t> statuts;
    c.OnStatus = [&](int32_t id, const std::string&) {
        std::lock_guard<std::mutex> v(verrou);
        statuts.push_back(id);
    };
    ASSERT_TRUE(c.Connect());
    c.PrepareCapture();
    ASSERT_TRUE(c.StartCapture());
    auto etats = [&] {
        std::lock_guard<std::mutex> v(verrou);
        return statuts;
    };
    const auto limite = std::chrono::steady_clock::now() + 60s;
    while ((etats().empty() || etats().back() != 301) && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(etats(), (std::vector<int32_t>{300, 411, 302, 301}));
    EXPECT_EQ(c.ErreurEcriture(), "Capture arrêtée : la caméra ne donne plus d'images. 30 images conservées.");
    EXPECT_EQ(c.DeltaT(), 0);
    c.StopCapture();
    c.Disconnect();
    const std::vector<TPaquetLu> copies = Paquets(c.NomFichier_CaptureVideo);
    ASSERT_EQ(copies.size(), attendus.size());
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(copies[i].Octets == attendus[i].Octets);
        EXPECT_DOUBLE_EQ(copies[i].Secondes, attendus[i].Secondes);
    }
}

// A camera whose stream comes at irregular intervals (every fourth interval doubled, then half its
// rate for a while): the recording keeps each frame at its capture time within half a period, as
// the same picture, and its time span is the stream's.
TEST_F(CameraPeripherique, FluxIrregulierGardeLesInstantsDeCapture) {
    TOptionsClip o = clip;
    o.NombreImages = 24;
    o.Instants = {0};
    for (int i = 1; i < o.NombreImages; ++i)
        o.Instants.push_back(o.Instants.back() + (i % 4 == 0 || (i > 10 && i < 18) ? 2 : 1));
    const std::string irregulier = dossier / "irregulier.avi";
    ASSERT_TRUE(EcritClip(irregulier, o));
    TCaptureVideo c;
    c.SetFabrique([irregulier](int32_t) { return std::make_unique<TCameraPeripherique>("avi", irregulier); });
    c.SetHorloge(std::make_shared<THorlogeCaptureManuelle>());
    c.FPS = 30;
    c.LargeurDemandee = 320;
    c.HauteurDemandee = 240;
    c.NomFichier_CaptureVideo = dossier / "capture.avi";
    std::atomic<bool> fini{false};
    c.OnStatus = [&](int32_t id, const std::string&) {
        if (id == 301) fini = true;
    };
    ASSERT_TRUE(c.Connect());
    c.PrepareCapture();
    ASSERT_TRUE(c.StartCapture());
    const auto limite = std::chrono::steady_clock::now() + 60s;
    while (!fini && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(10ms);
    c.StopCapture();
    c.Disconnect();
    EXPECT_EQ(c.ImagesEcrites(), 24);
    TPlayerVideo p;
    p.SetFileName(c.NomFichier_CaptureVideo);
    ASSERT_EQ(p.FrameCount(), 24);
    for (int i = 0; i < 24; ++i) {
        p.SetPosition(i);
        EXPECT_NEAR(p.TempsImage(i), o.Instants[static_cast<size_t>(i)] / 30.0, 0.5 / 30) << i;
        EXPECT_EQ(LitCompteur(p.Frame()), i);
    }
    EXPECT_NEAR(p.TempsImage(23), o.Instants.back() / 30.0, 1e-6);
}

} // namespace
