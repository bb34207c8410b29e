// The webcam capture on the simulated camera: a recording of a known duration read back with the
// frame count of its rate, the status events in order, the first frame's delay, a camera that stops
// during the recording, and no camera at all.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "sim/camerasimulee.h"
#include "sim/horlogecapturemanuelle.h"
#include "tests/core/demarrage_processus.h"
#include "video/cameraperipherique.h"
#include "video/capturevideo.h"
#include "video/playervideo.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

using THorlogeManuelle = THorlogeCaptureManuelle;

class CaptureSimulee : public ::testing::Test {
protected:
    // The capture reads the simulated camera in that mode.
    static void Simulee(TCaptureVideo& c, const std::string& mode = "simulee") {
        c.SetFabrique([mode](int32_t) { return std::make_unique<TCameraSimulee>(mode); });
    }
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
    // The capture of the simulated camera in that mode, fps frames a second of w x h into the file,
    // its statuses heard; connected and started.
    void Demarre(TCaptureVideo& c, const std::string& mode, int fps, int w, int h, const std::string& fichier,
                 std::shared_ptr<THorlogeCaptureManuelle> horloge = nullptr) {
        Simulee(c, mode);
        if (horloge) c.SetHorloge(std::move(horloge));
        c.FPS = fps;
        c.LargeurDemandee = w;
        c.HauteurDemandee = h;
        c.NomFichier_CaptureVideo = dossier / fichier;
        Ecoute(c);
        ASSERT_TRUE(c.Connect());
        c.PrepareCapture();
        ASSERT_TRUE(c.StartCapture());
    }
    // Waits (a minute at the most) for n statuses.
    void AttendsStatuts(size_t n) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Statuts().size() < n && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    TDossierTemporaire dossier;
    std::mutex verrou;
    std::vector<int32_t> statuts;
};

TEST_F(CaptureSimulee, EnregistrementAuRythmeDemande) {
    for (const int fps : {15, 30}) {
        SCOPED_TRACE(fps);
        statuts.clear();
        TCaptureVideo c;
        Simulee(c);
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

// On the capture's own clock, one second of recording holds exactly one second of frames at the
// rate asked, and the first frame comes with no delay.
TEST_F(CaptureSimulee, UneSecondeSurLHorlogeDeLaCapture) {
    for (const int fps : {15, 30}) {
        SCOPED_TRACE(fps);
        statuts.clear();
        auto horloge = std::make_shared<THorlogeManuelle>();
        TCaptureVideo c;
        Demarre(c, "simulee", fps, 320, 240, "horloge" + std::to_string(fps) + ".avi", horloge);
        // The first frame is recorded before the clock moves.
        AttendsStatuts(2);
        ASSERT_EQ(Statuts(), (std::vector<int32_t>{300, 411}));
        horloge->Avance(1s);
        c.StopCapture();
        EXPECT_EQ(Statuts(), (std::vector<int32_t>{300, 411, 301}));
        EXPECT_EQ(c.DeltaT(), 0);
        EXPECT_EQ(c.ImagesEcrites(), fps);
        EXPECT_EQ(Images(c.NomFichier_CaptureVideo), fps);
        c.Disconnect();
    }
}

// A camera that gives its frames at half the rate asked (dim light): on the capture's clock, one
// second of recording lasts one second in the file, each frame at its capture time (two periods
// apart, the frames between left empty), the file's rate the rate asked.
TEST_F(CaptureSimulee, CameraRalentieGardeLesInstantsDeCapture) {
    for (const int fps : {15, 30}) {
        SCOPED_TRACE(fps);
        auto horloge = std::make_shared<THorlogeManuelle>();
        TCaptureVideo c;
        Simulee(c, "lente");
        c.SetHorloge(horloge);
        c.FPS = fps;
        c.LargeurDemandee = 160;
        c.HauteurDemandee = 120;
        c.NomFichier_CaptureVideo = dossier / ("lente" + std::to_string(fps) + ".avi");
        ASSERT_TRUE(c.Connect());
        c.PrepareCapture();
        ASSERT_TRUE(c.StartCapture());
        const auto limite = std::chrono::steady_clock::now() + 60s;
        while (c.ImagesEcrites() < 1 && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(10ms);
        horloge->Avance(1s);
        c.StopCapture();
        c.Disconnect();
        EXPECT_EQ(c.ImagesEcrites(), fps / 2 + fps % 2);
        TPlayerVideo p;
        p.SetFileName(c.NomFichier_CaptureVideo);
        ASSERT_EQ(p.FrameCount(), c.ImagesEcrites());
        EXPECT_NEAR(p.TimePerFrame(), 1.0 / fps, 1e-9);
        for (int64_t k = 0; k < p.FrameCount(); ++k)
            EXPECT_NEAR(p.TempsImage(k), 2.0 * k / fps, 0.5 / fps) << k;
        // The last frame's time and its interval end the second.
        EXPECT_NEAR(p.TempsImage(p.StopFrame()) + 2.0 / fps, 1.0, 0.5 / fps + 1.0 / fps);
        double mini = 0, maxi = 0;
        p.TempsIrreguliers(mini, maxi);
        EXPECT_NEAR(mini, 2.0 / fps, 1e-6);
    }
}

// A single frame saved while the preview runs is the picture the stream shows at that moment; read
// back it has the same pixels. Before any frame nothing is written.
TEST_F(CaptureSimulee, ImageUniqueCommeLeFlux) {
    auto horloge = std::make_shared<THorlogeManuelle>();
    TCaptureVideo c;
    Simulee(c);
    c.SetHorloge(horloge);
    c.LargeurDemandee = 320;
    c.HauteurDemandee = 240;
    c.NomFichier_CaptureBitmap = dossier / "image.bmp";
    EXPECT_FALSE(c.Capture_Frame());
    EXPECT_FALSE(std::filesystem::exists(c.NomFichier_CaptureBitmap));
    ASSERT_TRUE(c.Connect());
    c.StartPreview();
    // The clock stands still: the preview keeps its first frame.
    TImage24 flux;
    int64_t numero = 0;
    const auto limite = std::chrono::steady_clock::now() + 60s;
    while (!c.DerniereImage(flux, numero) && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(flux.Vide());
    ASSERT_TRUE(c.Capture_Frame());
    c.Disconnect();
    // Without the camera there is no frame to save.
    TImage24 apres;
    int64_t n = 0;
    EXPECT_FALSE(c.DerniereImage(apres, n));
    TPlayerVideo p;
    p.SetFileName(c.NomFichier_CaptureBitmap);
    ASSERT_TRUE(p.Open());
    p.SetPosition(0);
    p.LoadFrameActu();
    const TImage24& relue = p.Frame();
    ASSERT_EQ(relue.Largeur, 320);
    ASSERT_EQ(relue.Hauteur, 240);
    for (int y = 0; y < 240; ++y)
        ASSERT_EQ(std::memcmp(relue.Ligne(y), flux.Ligne(y), 3 * 320), 0) << y;
}

// The camera stops after 0.4 s: the recording ends with what was written, readable, and says why.
TEST_F(CaptureSimulee, CameraArreteePendantLEnregistrement) {
    TCaptureVideo c;
    Demarre(c, "simulee:0.4", 25, 160, 120, "coupee.avi");
    AttendsStatuts(4);
    EXPECT_EQ(Statuts(), (std::vector<int32_t>{300, 411, 302, 301}));
    EXPECT_FALSE(c.CaptureOn());
    EXPECT_EQ(c.ErreurEcriture(), "Capture arrêtée : la caméra ne donne plus d'images. 10 images conservées.");
    EXPECT_EQ(Images(c.NomFichier_CaptureVideo), 10);
    c.StopCapture();
}

// The same camera, stopping while the capture's thread is held up: the stop is asked after the
// camera has gone silent but before the thread has read its end. Said all the same.
TEST_F(CaptureSimulee, CameraArreteeAvantUnArretVuEnRetard) {
    auto horloge = std::make_shared<THorlogeManuelle>();
    TCaptureVideo c;
    Demarre(c, "simulee:0.4", 25, 160, 120, "coupee-en-retard.avi", horloge);
    AttendsStatuts(2);
    ASSERT_EQ(Statuts(), (std::vector<int32_t>{300, 411}));
    horloge->Avance(1s);
    c.StopCapture();
    EXPECT_EQ(Statuts(), (std::vector<int32_t>{300, 411, 302, 301}));
    EXPECT_EQ(c.ErreurEcriture(), "Capture arrêtée : la caméra ne donne plus d'images. 10 images conservées.");
    EXPECT_EQ(Images(c.NomFichier_CaptureVideo), 10);
    c.Disconnect();
}

namespace {
// A folder on a 300 KiB file system of its own for this process: a tmpfs mounted in new user and
// mount namespaces (no privilege needed). Where the system allows no such namespace, the process's
// file size limit stands for the full disk ("le fichier est trop volumineux"). Call in a child
// process only.
std::string PetitSystemeDeFichiers(const std::string& dossier, bool& tmpfs) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    tmpfs = ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
    if (tmpfs) {
        auto ecrit = [](const char* chemin, const std::string& texte) {
            const int fd = ::open(chemin, O_WRONLY);
            const bool ok =
                fd >= 0 && ::write(fd, texte.data(), texte.size()) == static_cast<ssize_t>(texte.size());
            if (fd >= 0) ::close(fd);
            return ok;
        };
        ecrit("/proc/self/setgroups", "deny");
        tmpfs = ecrit("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
                ecrit("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") &&
                ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                ::mount("pirox", dossier.c_str(), "tmpfs", 0, "size=300k") == 0;
    }
    if (!tmpfs) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limite{300 * 1024, 300 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limite);
    }
    return dossier;
}
} // namespace

// A recording into a folder whose file system fills during the run: it stops on the failed write
// with the cause and the number of frames kept, and those frames are in the file.
TEST_F(CaptureSimulee, DisquePleinPendantLEnregistrement) {
    const std::string petit = dossier / "petit";
    std::filesystem::create_directory(petit);
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(tube[0]);
        bool tmpfs = false;
        PetitSystemeDeFichiers(petit, tmpfs);
        std::string rapport;
        {
            TCaptureVideo c;
            Simulee(c);
            c.FPS = 25;
            c.LargeurDemandee = 320;
            c.HauteurDemandee = 240;
            c.NomFichier_CaptureVideo = petit + "/capture.avi";
            std::vector<int32_t> statuts;
            std::string message;
            std::mutex v;
            c.OnStatus = [&](int32_t id, const std::string& texte) {
                std::lock_guard<std::mutex> l(v);
                statuts.push_back(id);
                if (id == 302) message = texte;
            };
            if (c.Connect()) {
                c.PrepareCapture();
                c.StartCapture();
                const auto limite = std::chrono::steady_clock::now() + 60s;
                for (;;) {
                    {
                        std::lock_guard<std::mutex> l(v);
                        if (!statuts.empty() && statuts.back() == 301) break;
                    }
                    if (std::chrono::steady_clock::now() > limite) break;
                    std::this_thread::sleep_for(10ms);
                }
                c.StopCapture();
                TPlayerVideo p;
                std::string lues;
                try {
                    p.SetFileName(c.NomFichier_CaptureVideo);
                    lues = std::to_string(p.FrameCount());
                } catch (const std::exception& e) {
                    lues = e.what();
                    for (char& ch : lues)
                        if (ch == '\n' || ch == '\r') ch = ' ';
                }
                std::lock_guard<std::mutex> l(v);
                for (int32_t s : statuts)
                    rapport += std::to_string(s) + ",";
                rapport += "\n" + message + "\n" + c.ErreurEcriture() + "\n" +
                           std::to_string(c.ImagesEcrites()) + "\n" + lues + "\n" +
                           (tmpfs ? "tmpfs" : "limite") + "\n";
            }
        }
        if (::write(tube[1], rapport.data(), rapport.size()) < 0) _exit(2);
        _exit(0);
    }
    ::close(tube[1]);
    std::string rapport;
    char bloc[512];
    for (ssize_t n; (n = ::read(tube[0], bloc, sizeof bloc)) > 0;)
        rapport.append(bloc, static_cast<size_t>(n));
    ::close(tube[0]);
    int etat = 0;
    ::waitpid(pid, &etat, 0);
    ASSERT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0);
    std::vector<std::string> l;
    std::istringstream in(rapport);
    for (std::string ligne; std::getline(in, ligne);)
        l.push_back(ligne);
    ASSERT_EQ(l.size(), 6u) << rapport;
    EXPECT_EQ(l[0], "300,411,302,301,");
    const int64_t ecrites = std::stoll(l[3]);
    EXPECT_GT(ecrites, 0);
    const std::string cause = l[5] == "tmpfs" ? "le disque est plein" : "le fichier est trop volumineux";
    EXPECT_EQ(l[1], "Capture arrêtée : " + cause + ". " + std::to_string(ecrites) + " images conservées.");
    EXPECT_EQ(l[2], l[1]);
    // The frames counted are the frames the file holds.
    EXPECT_EQ(l[4], std::to_string(ecrites));
}

TEST_F(CaptureSimulee, SansCamera) {
    TCaptureVideo c;
    Simulee(c, "absente");
    EXPECT_FALSE(c.PeripheriquePresent());
    c.NomFichier_CaptureVideo = dossier / "rien.avi";
    EXPECT_FALSE(c.Connect());
    EXPECT_FALSE(c.Connecte());
    EXPECT_DOUBLE_EQ(c.RapportLargeurHauteur(), 0.75);
    EXPECT_FALSE(c.StartCapture());
    EXPECT_EQ(c.VideoDriverName(), "No Driver");
    // A device that does not exist: no connection either.
    c.SetFabrique([](int32_t i) { return std::make_unique<TCameraPeripherique>(i); });
    c.DeviceIndex = 63;
    EXPECT_FALSE(c.PeripheriquePresent());
    EXPECT_FALSE(c.Connect());
}

} // namespace
