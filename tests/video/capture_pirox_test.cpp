// The real program under Xvfb with the simulated camera and the simulated Q7 box, driven by its test
// script hook: "Fenêtres → Capture vidéo synchronisée" opens the capture in the work plan, its
// camera settings dialog opens from the preview's menu, a 2 s timed run of one input records the
// video, reading mode follows with the marker at the chosen frame; the document saved, closed and
// opened again reads the kept recording without the camera. The recordings live only in the
// document's folder and the private folder.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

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
    const std::map<std::string, std::string> env{{"PIROX_CAMERA_SIMULEE", "lavfi"},
                                                 {"TMPDIR", tmp / "tmpdir"}};
    const std::string avant =
        Lance("menu Fenêtres|Capture vidéo synchronisée\ncapture\ncapture menu\n"
              "capture reglages camera\nvaleur Reglage0\ncontrole Reglage0 200\n"
              "valeur Reglage0\ncontrole BoutonFermer\n"
              "menu Exécuter|Capture vidéo\ncapture\n"
              "entrees 0\nte 10 ms\npoints 200\nacquisition\ncapture attends lecture 30\n"
              "rapport\ncapture\ncapture position 20\ncapture\n"
              "enregistre " +
                  doc + "\nquitte\n",
              std::chrono::seconds(180), env);
    EXPECT_EQ(avant.find(": absent"), std::string::npos) << avant;
    EXPECT_EQ(avant.find(": désactivé"), std::string::npos) << avant;
    EXPECT_EQ(avant.find("capture absent"), std::string::npos) << avant;
    EXPECT_EQ(avant.find("Erreur lors de la copie du fichier video"), std::string::npos) << avant;
    EXPECT_NE(avant.find("courbe 0 200 "), std::string::npos) << avant;
    const std::vector<std::string> lignes = LignesDebutant(avant, "capture visible");
    ASSERT_EQ(lignes.size(), 4u) << avant;
    const TEtatCapture apercu = LitEtat(lignes[0]);
    EXPECT_EQ(apercu.Mode, "capture");
    EXPECT_EQ(apercu.Camera, 1);
    EXPECT_NE(
        avant.find("capture menu | Configure affichage 0 | Configure caméra 1 | Configure flux Video 0"),
        std::string::npos)
        << avant;
    EXPECT_NE(avant.find("valeur Reglage0 128"), std::string::npos) << avant;
    EXPECT_NE(avant.find("valeur Reglage0 200"), std::string::npos) << avant;
    // "Capture vidéo" lets the camera go for the other program (which is not installed here).
    const TEtatCapture liberee = LitEtat(lignes[1]);
    EXPECT_EQ(liberee.Mode, "capture");
    EXPECT_EQ(liberee.Camera, 0);
    EXPECT_NE(avant.find("message Impossible de trouver "), std::string::npos) << avant;
    // 2 s at 15 frames per second, read back after the run, camera released.
    const TEtatCapture lecture = LitEtat(lignes[2]);
    EXPECT_EQ(lecture.Mode, "lecture");
    EXPECT_EQ(lecture.Camera, 0);
    // From the run's start to its end (a loaded machine may take longer than its 2 s).
    EXPECT_GE(lecture.Images, 20) << lignes[2];
    EXPECT_LE(lecture.Images, 60) << lignes[2];
    EXPECT_EQ(lecture.Piste, 1);
    EXPECT_NEAR(lecture.Periode, 1.0 / 15, 1e-9);
    EXPECT_LT(lecture.DeltaT, 1000);
    const TEtatCapture vingt = LitEtat(lignes[3]);
    EXPECT_EQ(vingt.Position, 20);
    EXPECT_NEAR(vingt.Marqueur, 20.0 / 15 + vingt.DeltaT / 1000, 1e-9) << lignes[3];
    ASSERT_TRUE(std::filesystem::exists(doc + ".avi"));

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
        EXPECT_TRUE(chemin == doc + ".avi" || chemin.rfind(tmp / "run/pirox/video/", 0) == 0) << chemin;
    }
    EXPECT_TRUE(std::filesystem::is_empty(tmp / "tmpdir"));
}

} // namespace
