// The real program under Xvfb with the simulated camera and the simulated Q7 box, driven by its test
// script hook: "Fenêtres → Capture vidéo synchronisée" opens the capture in the work plan, its
// camera settings dialog opens from the preview's menu, a 1 s timed run of one input records the
// video at 30 frames per second on the capture's test clock (exactly 30 frames), reading mode follows
// with the marker at the chosen frame; the document saved, closed and
// opened again reads the kept recording without the camera. The recordings live only in the
// document's folder and the private folder.
#include "sim/camerasimulee.h"
#include "tests/app/programme_scripte.h"
#include "tests/video/image_capturee.h"
#include "video/compresseuravi.h"
#include "video/playervideo.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

class CapturePirox : public TProgrammeScripte {};

struct TEtatCapture {
    std::string Mode;
    int Camera = -1;
    int64_t Images = -1;
    int Piste = -1;
    int Position = -1;
    double DeltaT = NAN, Periode = NAN, Marqueur = NAN;
    std::string Fichier;
};

TEtatCapture LitEtat(const std::string& ligne) {
    TEtatCapture e;
    std::istringstream in(ligne);
    for (std::string mot; in >> mot;) {
        if (mot == "mode") in >> e.Mode;
        if (mot == "camera") in >> e.Camera;
        if (mot == "images") in >> e.Images;
        if (mot == "piste") in >> e.Piste;
        if (mot == "position") in >> e.Position;
        if (mot == "deltat") in >> e.DeltaT;
        if (mot == "periode") in >> e.Periode;
        if (mot == "marqueur") {
            std::string t;
            in >> t;
            e.Marqueur = t == "nan" ? NAN : std::stod(t);
        }
        if (mot == "fichier") in >> e.Fichier;
    }
    return e;
}

TEST_F(CapturePirox, EnregistreeAvecLAcquisitionEtRelue) {
    const std::string docs = tmp / "docs";
    std::filesystem::create_directories(docs);
    std::filesystem::create_directories(tmp / "tmpdir");
    const std::string doc = docs + "/essai.pirox";
    const std::map<std::string, std::string> env{{"PIROX_CAMERA_SIMULEE", "simulee"},
                                                 {"TMPDIR", tmp / "tmpdir"}};
    // A codec other than the default one, chosen in the compression dialog.
    const std::vector<TCodecAVI> codecs = CodecsAVI(640, 480);
    auto choisi = std::find_if(codecs.begin(), codecs.end(), [](const TCodecAVI& c) { return c.Nom == "ffv1"; });
    if (choisi == codecs.end())
        choisi = std::find_if(codecs.begin(), codecs.end(), [](const TCodecAVI& c) { return c.Nom != "mjpeg"; });
    ASSERT_NE(choisi, codecs.end());
    const std::string image = tmp / "image.bmp";
    const std::string avant =
        Lance("menu Fenêtres|Capture vidéo synchronisée\ncapture\ncapture menu\n"
              "capture images 30\ncapture horloge 1\ncapture attends image 60\n"
              "reponse texte " +
                  image +
                  "\ncapture action image\n"
                  "capture action compression\ncontrole Codec " +
                  std::to_string(choisi - codecs.begin()) +
                  "\ncontrole BoutonOK\n"
                  "capture reglages camera\nvaleur Reglage0\ncontrole Reglage0 200\n"
                  "valeur Reglage0\ncontrole BoutonFermer\n"
                  "menu Exécuter|Capture vidéo\ncapture\n"
                  "entrees 0\nte 10 ms\npoints 100\nacquisition\ncapture attends lecture 60\n"
                  "rapport\ncapture\ncapture position 20\ncapture\n"
                  "enregistre " +
                  doc + "\nquitte\n",
              std::chrono::seconds(180), env);
    EXPECT_EQ(avant.find(": absent"), std::string::npos) << avant;
    EXPECT_EQ(avant.find(": désactivé"), std::string::npos) << avant;
    EXPECT_EQ(avant.find("capture absent"), std::string::npos) << avant;
    EXPECT_EQ(avant.find("Erreur lors de la copie du fichier video"), std::string::npos) << avant;
    EXPECT_NE(avant.find("courbe 0 100 "), std::string::npos) << avant;
    const std::vector<std::string> lignes = LignesDebutant(avant, "capture visible");
    ASSERT_EQ(lignes.size(), 4u) << avant;
    const TEtatCapture apercu = LitEtat(lignes[0]);
    EXPECT_EQ(apercu.Mode, "capture");
    EXPECT_EQ(apercu.Camera, 1);
    EXPECT_NE(avant.find("capture menu | Configure affichage 0 | Configure caméra 1 | Configure flux Video 0 | "
                         "Configure compréssion 1 | Capturer une image 1"),
              std::string::npos)
        << avant;
    // The single frame saved is the frame the camera gave (its first one: the test clock stands still).
    EXPECT_NE(avant.find("dialogue Capturer une image"), std::string::npos) << avant;
    ASSERT_NO_FATAL_FAILURE(AttendPremiereImageCamera(image));
    EXPECT_NE(avant.find(" | codec " + choisi->Nom), std::string::npos) << avant;
    EXPECT_NE(avant.find("valeur Reglage0 128"), std::string::npos) << avant;
    EXPECT_NE(avant.find("valeur Reglage0 200"), std::string::npos) << avant;
    // "Capture vidéo" lets the camera go for the other program (which is not installed here).
    const TEtatCapture liberee = LitEtat(lignes[1]);
    EXPECT_EQ(liberee.Mode, "capture");
    EXPECT_EQ(liberee.Camera, 0);
    EXPECT_NE(avant.find("message Impossible de trouver "), std::string::npos) << avant;
    // 1 s on the capture's clock at 30 frames per second, read back after the run, camera released.
    const TEtatCapture lecture = LitEtat(lignes[2]);
    EXPECT_EQ(lecture.Mode, "lecture");
    EXPECT_EQ(lecture.Camera, 0);
    EXPECT_EQ(lecture.Images, 30) << lignes[2];
    EXPECT_EQ(lecture.Piste, 1);
    EXPECT_NEAR(lecture.Periode, 1.0 / 30, 1e-9);
    EXPECT_EQ(lecture.DeltaT, 0);
    const TEtatCapture vingt = LitEtat(lignes[3]);
    EXPECT_EQ(vingt.Position, 20);
    EXPECT_NEAR(vingt.Marqueur, 20.0 / 30, 1e-9) << lignes[3];
    ASSERT_TRUE(std::filesystem::exists(doc + ".avi"));
    // Kept with the codec chosen.
    {
        AVFormatContext* f = nullptr;
        ASSERT_GE(avformat_open_input(&f, (doc + ".avi").c_str(), nullptr, nullptr), 0);
        ASSERT_GE(avformat_find_stream_info(f, nullptr), 0);
        EXPECT_EQ(f->streams[0]->codecpar->codec_id, avcodec_find_encoder_by_name(choisi->Nom.c_str())->id);
        avformat_close_input(&f);
    }

    const std::string apres = Lance("ouvre " + doc + "\ncapture\ncapture position 20\ncapture\nquitte\n",
                                    std::chrono::seconds(120), env);
    const std::vector<std::string> relues = LignesDebutant(apres, "capture visible");
    ASSERT_EQ(relues.size(), 2u) << apres;
    const TEtatCapture relue = LitEtat(relues[0]);
    EXPECT_EQ(relue.Mode, "lecture");
    EXPECT_EQ(relue.Camera, 0);
    EXPECT_EQ(relue.Images, lecture.Images);
    EXPECT_EQ(relue.Fichier, doc + ".avi");
    EXPECT_EQ(relue.Position, 20);
    EXPECT_EQ(relue.DeltaT, vingt.DeltaT);
    EXPECT_NEAR(relue.Marqueur, vingt.Marqueur, 1e-9) << relues[0];
    EXPECT_NEAR(LitEtat(relues[1]).Marqueur, vingt.Marqueur, 1e-9);

    // Videos only beside the document and in the private folder; nothing in the temporary folder.
    for (const auto& e : std::filesystem::recursive_directory_iterator(tmp.Chemin())) {
        if (!e.is_regular_file()) continue;
        const std::string chemin = e.path().string(), ext = e.path().extension().string();
        if (ext != ".avi" && ext != ".bmp" && ext != ".tmp") continue;
        EXPECT_TRUE(chemin == doc + ".avi" || chemin == image || chemin.rfind(tmp / "run/pirox/video/", 0) == 0) << chemin;
    }
    EXPECT_TRUE(std::filesystem::is_empty(tmp / "tmpdir"));
}

// A recording cut short (the camera stops giving frames halfway, as a full disk stops the writing):
// said when it stops and when the document is saved; the document keeps it, and says it again when
// it is opened, in another run of the program.
TEST_F(CapturePirox, EnregistrementCoupeDitALaRelecture) {
    const std::string doc = tmp / "coupee.pirox";
    std::filesystem::create_directories(tmp / "tmpdir");
    const std::map<std::string, std::string> env{{"PIROX_CAMERA_SIMULEE", "simulee:0.5"},
                                                 {"TMPDIR", tmp / "tmpdir"}};
    const std::string incomplete = "message La vidéo enregistrée avec le document est incomplète.";
    const std::string avant =
        Lance("menu Fenêtres|Capture vidéo synchronisée\ncapture images 30\ncapture horloge 1\n"
              "entrees 0\nte 10 ms\npoints 100\nacquisition\ncapture attends lecture 60\n"
              "capture\nenregistre " +
                  doc + "\nquitte\n",
              std::chrono::seconds(180), env);
    EXPECT_EQ(avant.find(": absent"), std::string::npos) << avant;
    EXPECT_EQ(avant.find("Erreur lors de la copie du fichier video"), std::string::npos) << avant;
    const size_t arret = avant.find("message Capture arrêtée : ");
    ASSERT_NE(arret, std::string::npos) << avant;
    const size_t ditAvant = avant.find(incomplete);
    ASSERT_NE(ditAvant, std::string::npos) << avant;
    EXPECT_GT(ditAvant, arret) << avant;
    ASSERT_TRUE(std::filesystem::exists(doc + ".avi"));

    const std::string apres = Lance("ouvre " + doc + "\ncapture\nquitte\n", std::chrono::seconds(120), env);
    const size_t dit = apres.find(incomplete);
    ASSERT_NE(dit, std::string::npos) << apres;
    // With the cause given when it stopped.
    const std::string cause = avant.substr(arret + 8, avant.find('\n', arret) - arret - 8);
    EXPECT_NE(apres.find(cause, dit), std::string::npos) << cause << "\n" << apres;
    const std::vector<std::string> relues = LignesDebutant(apres, "capture visible");
    ASSERT_EQ(relues.size(), 1u) << apres;
    EXPECT_EQ(LitEtat(relues[0]).Mode, "lecture");
    EXPECT_GT(LitEtat(relues[0]).Images, 0) << relues[0];
}

} // namespace
