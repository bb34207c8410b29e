// FFmpeg is loaded by the first video operation, not with the program: a fresh process of this test
// program has none of its four libraries until a clip is opened, and then plays it as usual; a capture
// loads them when its camera connects. When a library cannot be loaded, opening a clip, listing the
// codecs and recording a capture each fail with a clear message instead of ending the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <dlfcn.h>

#include "sim/camerasimulee.h"
#include "tests/core/demarrage_processus.h"
#include "tests/core/processus_neuf.h"
#include "tests/video/clipsynthetique.h"
#include "video/capturevideo.h"
#include "video/compresseuravi.h"
#include "video/ffmpegalademande.h"
#include "video/playervideo.h"

namespace {


constexpr const char* kMessage = "Les bibliothèques vidéo (FFmpeg) n'ont pas pu être chargées :";

bool Chargee(const char* bibliotheque) {
    void* p = dlopen(bibliotheque, RTLD_NOW | RTLD_NOLOAD);
    if (p) dlclose(p);
    return p != nullptr;
}

// The clip is written by the test's own process, with FFmpeg, and named to the new process through
// the environment (which also carries the library path a test sets), so that the new one loads nothing
// before its body.
class FFmpegALaDemande : public ::testing::Test {
protected:
    static constexpr const char* kVariable = "PIROX_ESSAI_CLIP_FFMPEG";
    void SetUp() override {
        if (const char* c = std::getenv(kVariable)) {
            clip = c;
            return;
        }
        dossier.emplace();
        clip = *dossier / "clip.avi";
        TOptionsClip o;
        o.NombreImages = 12;
        ASSERT_TRUE(EcritClip(clip, o));
        setenv(kVariable, clip.c_str(), 1);
    }
    void TearDown() override {
        if (!dossier) return;
        unsetenv(kVariable);
        if (cheminBibliotheques) {
            if (cheminBibliotheques->empty())
                unsetenv("LD_LIBRARY_PATH");
            else
                setenv("LD_LIBRARY_PATH", cheminBibliotheques->c_str(), 1);
        }
    }
    // The new process finds, before the system's, a file by the format library's name that is no
    // library.
    void FormatIntrouvable() {
        if (!dossier) return;
        const std::filesystem::path lib = *dossier / "lib";
        std::filesystem::create_directories(lib);
        std::ofstream(lib / BibliothequesFFmpeg[3]) << "pas une bibliotheque\n";
        const char* avant = std::getenv("LD_LIBRARY_PATH");
        cheminBibliotheques = avant ? avant : "";
        setenv("LD_LIBRARY_PATH", lib.c_str(), 1);
    }
    std::optional<TDossierTemporaire> dossier;
    std::optional<std::string> cheminBibliotheques;
    std::string clip;
};

// In the new process: nothing loaded before the clip is opened, then the clip plays as usual.
void ChargeeAuPremierClip(const std::string& clip) {
    for (const char* b : BibliothequesFFmpeg)
        EXPECT_FALSE(Chargee(b)) << b;
    // A player made (it sets the libraries' log level) loads nothing.
    TPlayerVideo p;
    for (const char* b : BibliothequesFFmpeg)
        EXPECT_FALSE(Chargee(b)) << b;
    p.SetFileName(clip);
    EXPECT_TRUE(p.Open());
    EXPECT_EQ(p.FrameCount(), 12);
    EXPECT_EQ(LitCompteur(p.Frame()), 0);
    p.SetPosition(7);
    EXPECT_EQ(LitCompteur(p.Frame()), 7);
    for (const char* b : BibliothequesFFmpeg)
        EXPECT_TRUE(Chargee(b)) << b;
}

// In the new process: a capture loads them when its camera connects, before its first recording.
void ChargeesALaConnexion() {
    TCaptureVideo c;
    c.SetFabrique([](int32_t) { return std::make_unique<TCameraSimulee>("simulee"); });
    for (const char* b : BibliothequesFFmpeg)
        EXPECT_FALSE(Chargee(b)) << b;
    EXPECT_TRUE(c.Connect());
    for (const char* b : BibliothequesFFmpeg)
        EXPECT_TRUE(Chargee(b)) << b;
}

std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(aucune erreur)";
}

// In the new process, whose format library cannot be loaded: each operation tells it.
void EchecDitParChaqueOperation(const std::string& clip) {
    TPlayerVideo p;
    const std::string ouverture = Message([&] { p.SetFileName(clip); });
    EXPECT_EQ(ouverture.rfind(kMessage, 0), 0u) << ouverture;
    EXPECT_NE(ouverture.find(BibliothequesFFmpeg[3]), std::string::npos) << ouverture;
    EXPECT_FALSE(p.Open());
    // Tried again on the next operation, with the same answer.
    const std::string codecs = Message([] { CodecsAVI(160, 120); });
    EXPECT_EQ(codecs.rfind(kMessage, 0), 0u) << codecs;

    TCaptureVideo c;
    c.SetFabrique([](int32_t) { return std::make_unique<TCameraSimulee>("simulee"); });
    c.NomFichier_CaptureVideo = std::filesystem::path(clip).parent_path() / "capture.avi";
    ASSERT_TRUE(c.Connect());
    c.PrepareCapture();
    ASSERT_TRUE(c.StartCapture());
    c.StopCapture();
    EXPECT_EQ(c.ErreurEcriture().rfind(std::string("Capture impossible : ") + kMessage, 0), 0u)
        << c.ErreurEcriture();
    EXPECT_FALSE(std::filesystem::exists(c.NomFichier_CaptureVideo));
}

TEST_F(FFmpegALaDemande, LoadedByTheFirstClipOpened) {
    EN_PROCESSUS_NEUF(ChargeeAuPremierClip(clip));
}

TEST_F(FFmpegALaDemande, LoadedWhenACaptureConnects) {
    EN_PROCESSUS_NEUF(ChargeesALaConnexion());
}

TEST_F(FFmpegALaDemande, LibraryThatCannotBeLoadedIsToldByEachOperation) {
    FormatIntrouvable();
    EN_PROCESSUS_NEUF(EchecDitParChaqueOperation(clip));
}

} // namespace
