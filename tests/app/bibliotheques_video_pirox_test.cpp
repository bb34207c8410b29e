// The real program does not load FFmpeg with itself: none of its libraries is among those the built
// program needs, and a start on a virtual display up to the main window's first paint, then closed,
// loads none of them (the loader's own trace of every library it maps, dlopen included).
#include "../chemins_construction.h"
#include "tests/core/demarrage_processus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace {
using namespace std::chrono_literals;

const std::string kPirox = std::string(CheminConstruction()) + "/bin/pirox";

constexpr const char* kFFmpeg[] = {"libavformat.so", "libavcodec.so",  "libswscale.so",
                                   "libavutil.so",   "libavdevice.so", "libswresample.so"};

// The FFmpeg libraries a text names, one per line.
std::string FFmpegNommees(const std::string& texte) {
    std::istringstream in(texte);
    std::string r;
    for (std::string l; std::getline(in, l);)
        for (const char* b : kFFmpeg)
            if (l.find(b) != std::string::npos) {
                r += l + "\n";
                break;
            }
    return r;
}

TEST(BibliothequesVideoPirox, ProgramNeedsNoFFmpegLibrary) {
    ASSERT_EQ(access(kPirox.c_str(), X_OK), 0) << kPirox;
    // The libraries the loader would map with the program, those of its libraries included.
    TProcessusTest ldd("/usr/bin/ldd", {kPirox}, {});
    ASSERT_TRUE(ldd.Lance());
    ASSERT_EQ(ldd.Attend(60s), 0) << ldd.Sortie();
    ASSERT_NE(ldd.Sortie().find("libc.so"), std::string::npos) << ldd.Sortie();
    EXPECT_EQ(FFmpegNommees(ldd.Sortie()), "");
}

TEST(BibliothequesVideoPirox, StartToFirstPaintLoadsNoFFmpegLibrary) {
    if (!TAffichageVirtuel::Installe())
        GTEST_SKIP() << "Xvfb n'est pas installé : le démarrage sous affichage virtuel est sauté";
    TAffichageVirtuel affichage("1280x1024x24");
    ASSERT_FALSE(affichage.Display().empty()) << affichage.Sortie();
    TDossierTemporaire tmp;
    ASSERT_FALSE(tmp.Chemin().empty());
    ASSERT_EQ(mkdir((tmp / "run").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((tmp / "trace").c_str(), 0700), 0);
    const std::string png = tmp / "capture.png";
    std::map<std::string, std::string> env = {{"QT_QPA_PLATFORM", "xcb"},
                                              {"DISPLAY", affichage.Display()},
                                              {"XDG_RUNTIME_DIR", tmp / "run"},
                                              {"XDG_CONFIG_HOME", tmp / "config"},
                                              {"XDG_DATA_HOME", tmp / "data"},
                                              {"HOME", tmp.Chemin()},
                                              {"PIROX_CAPTURE", png},
                                              {"LD_DEBUG", "files"},
                                              {"LD_DEBUG_OUTPUT", tmp / "trace/ld"}};
    TProcessusTest pirox(kPirox, {}, env, tmp.Chemin());
    ASSERT_TRUE(pirox.Lance());
    EXPECT_EQ(pirox.Attend(120s), 0) << pirox.Sortie();
    ASSERT_TRUE(std::filesystem::exists(png)) << pirox.Sortie();

    // One trace per process ("ld.<pid>"): the program's names its own libraries and the drivers.
    std::string trace;
    for (const auto& e : std::filesystem::directory_iterator(tmp / "trace")) {
        std::ifstream f(e.path());
        std::stringstream s;
        s << f.rdbuf();
        trace += s.str();
    }
    ASSERT_NE(trace.find("libQt6Widgets.so"), std::string::npos) << "trace du chargeur vide";
    EXPECT_EQ(FFmpegNommees(trace), "");
}

} // namespace
