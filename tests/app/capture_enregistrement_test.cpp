// The main window saving a document while the synchronised capture holds a recording made during a
// timed run of the simulated Q7 box: the recording is kept beside the document; a copy that is
// cancelled or fails keeps the earlier copy, tells the user, and the document itself is saved with
// its run; the next save copies again. A run records nothing when the capture is not allowed or its
// window is closed.
#include "app/acquisition/outilscarte.h"
#include "app/main/menuprincipal.h"
#include "app/video/choixcamera.h"
#include "app/video/ficheavance.h"
#include "app/video/fichecapturevideo.h"
#include "core/base/langue/messages.h"
#include "core/program/configurationfonctionreseau.h"
#include "tests/app/panneau_environnement.h"
#include "video/capturevideo.h"
#include "video/playervideo.h"
#include "tests/video/fichiers_video.h"

#include <QAction>
#include <QProgressDialog>
#include <QTabWidget>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class CaptureEnregistrement : public PanneauFenetre {
protected:
    // The capture configured and its window registered, then the work plan built, as at the
    // program's start.
    void SetUp() override {
        EnregistreFicheAvance();
        PanneauFenetre::SetUp();
        TConfiguration_Fonction_Reseau* r = outilscarte::Config();
        ASSERT_NE(r, nullptr);
        avecCapture = r->GetValueBoolean(Fct_CaptureVideo);
        r->SetValue(Fct_CaptureVideo, TVariantConfig(true));
        r->MAJ();
        fiche->CreationPlanDeTravail();
        TFicheCaptureVideo::RepertoireTravail = Chemin("prive/video/");
        SetCameraSimulee("simulee");
        Vus.clear();
    }
    void TearDown() override {
        if (TConfiguration_Fonction_Reseau* r = outilscarte::Config()) {
            r->SetValue(Fct_CaptureVideo, TVariantConfig(avecCapture));
            r->MAJ();
        }
        PanneauFenetre::TearDown();
        SetCameraSimulee({});
        TFicheCaptureVideo::RepertoireTravail.clear();
    }
    // The advanced window showing the capture, opened from "Fenêtres → Capture vidéo synchronisée"
    // when it does not.
    TFicheAvance* OuvreCapture() {
        TManagerPlanDeTravail* plan = fiche->ManagerPlanDeTravail();
        auto* avance = plan ? dynamic_cast<TFicheAvance*>(plan->FournirFicheAvance()) : nullptr;
        if (avance && avance->CaptureVideoActive()) return avance;
        QAction* a = fiche->MenuPrincipal()->Action("CaptureVideo1");
        if (!a) return nullptr;
        a->setVisible(true);
        if (!a->isEnabled()) return nullptr;
        a->trigger();
        avance = plan ? dynamic_cast<TFicheAvance*>(plan->FournirFicheAvance()) : nullptr;
        return avance && avance->CaptureVideoActive() ? avance : nullptr;
    }
    // A timed run of input 0 through the panel; the capture records it and reads it back after.
    void Acquiert(TFicheCaptureVideo& c, const QString& points) {
        if (c.Mode() != MT_Capture) c.bsSkinPageControl->setCurrentIndex(0);
        ASSERT_TRUE(Attends([&] { return c.Mode() == MT_Capture && c.Capture().Connecte(); }));
        Entrees({0});
        PointsEtTe(points, "5 ms");
        fiche->Execute([&] { controle->ActionAcquisition(false); });
        ASSERT_TRUE(Attends([&] { return c.Mode() == MT_Lecture; })) << c.Capture().ImagesEcrites();
    }
    bool Vu(const std::string& texte) const {
        return std::any_of(Vus.begin(), Vus.end(),
                           [&](const std::string& v) { return v.find(texte) != std::string::npos; });
    }
    // The points of input 0's curve in the saved file, read through a fresh opening.
    int32_t PointsRelus(const std::string& doc) {
        fiche->Init(true, false);
        if (!fiche->Open(doc)) return -1;
        return NbPoints(IDFCourbe(0));
    }
    bool avecCapture = false;
};

TEST_F(CaptureEnregistrement, CopieAnnuleeOuEchoueeDocumentEnregistre) {
    TFicheAvance* avance = OuvreCapture();
    ASSERT_NE(avance, nullptr);
    TFicheCaptureVideo& c = *avance->FicheCaptureVideo();
    const std::string doc = Chemin("essai" + SuffixeDocument()), copie = doc + ".avi";
    const std::string echec = MsgErreurLorsCopieFichierVideo(), succes = MsgFichierEnregistreAvecSucces();

    // Kept beside the document with all its frames. Three seconds of run: even a loaded machine records
    // more frames than the copy needs.
    Acquiert(c, "600");
    const int64_t n = Images(c.Data().fNomFichierLecture);
    ASSERT_GT(n, 3);
    ASSERT_TRUE(fiche->Save(doc, true));
    EXPECT_FALSE(Vu(echec));
    EXPECT_TRUE(Vu(succes));
    EXPECT_EQ(Images(copie), n);
    const std::string premiere = Contenu(copie);

    // Each way the copy of a new recording can fail: the document is saved with the new run and the
    // user is told, the earlier copy stays as it was and nothing else is left beside it.
    struct TCas {
        const char* nom;
        QString points;
        std::function<void(TFicheCaptureVideo&)> gache;
    };
    const TCas cas[] = {
        {"annulée à la deuxième image", "300",
         [](TFicheCaptureVideo& f) {
             f.OnProgression = [&f](int64_t fait, int64_t) {
                 if (fait == 2 && f.bsSkinProgressDialog) f.bsSkinProgressDialog->cancel();
             };
         }},
        {"enregistrement disparu", "400",
         [](TFicheCaptureVideo& f) { std::filesystem::remove(f.Data().fNomFichierLecture); }},
    };
    for (const TCas& k : cas) {
        SCOPED_TRACE(k.nom);
        avance = OuvreCapture();
        ASSERT_NE(avance, nullptr);
        TFicheCaptureVideo& f = *avance->FicheCaptureVideo();
        Acquiert(f, k.points);
        const int32_t points = NbPoints(IDFCourbe(0));
        ASSERT_EQ(points, k.points.toInt());
        const std::string travail = f.Data().fNomFichierLecture;
        ASSERT_NE(travail, copie);
        k.gache(f);
        Vus.clear();
        EXPECT_TRUE(fiche->Save(doc, true));
        f.OnProgression = {};
        ASSERT_TRUE(Vu(echec)) << ::testing::PrintToString(Vus);
        EXPECT_TRUE(Vu(succes)) << ::testing::PrintToString(Vus);
        EXPECT_TRUE(fiche->fSauvegardeOk);
        EXPECT_EQ(Contenu(copie), premiere);
        // The recording is still read from its working file, not from the earlier copy.
        EXPECT_EQ(f.Data().fNomFichierLecture, travail);
        size_t fichiers = 0;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(doc).parent_path()))
            fichiers += e.is_regular_file() && e.path().string().rfind(doc, 0) == 0;
        EXPECT_EQ(fichiers, 2u); // the document and its earlier copy
        EXPECT_EQ(PointsRelus(doc), points);
    }
}

// A cancelled copy is made at the next save, which then reads the kept copy.
TEST_F(CaptureEnregistrement, CopieAnnuleeFaiteAuSuivant) {
    TFicheAvance* avance = OuvreCapture();
    ASSERT_NE(avance, nullptr);
    TFicheCaptureVideo& c = *avance->FicheCaptureVideo();
    const std::string doc = Chemin("suivant" + SuffixeDocument()), copie = doc + ".avi";
    Acquiert(c, "600");
    const int64_t n = Images(c.Data().fNomFichierLecture);
    ASSERT_GT(n, 3);
    c.OnProgression = [&c](int64_t fait, int64_t) {
        if (fait == 1 && c.bsSkinProgressDialog) c.bsSkinProgressDialog->cancel();
    };
    EXPECT_TRUE(fiche->Save(doc, true));
    c.OnProgression = {};
    EXPECT_TRUE(Vu(MsgErreurLorsCopieFichierVideo()));
    EXPECT_FALSE(std::filesystem::exists(copie));
    EXPECT_TRUE(std::filesystem::exists(doc));
    Vus.clear();
    EXPECT_TRUE(fiche->Save(doc, true));
    EXPECT_FALSE(Vu(MsgErreurLorsCopieFichierVideo())) << ::testing::PrintToString(Vus);
    EXPECT_EQ(Images(copie), n);
    EXPECT_EQ(c.Data().fNomFichierLecture, copie);
}

// A run of the panel records nothing when the configuration forbids the capture or the advanced window
// is closed; allowed and shown again, the same run records and reading mode follows.
TEST_F(CaptureEnregistrement, RienNEnregistreSansConfigurationNiFenetre) {
    TFicheAvance* avance = OuvreCapture();
    ASSERT_NE(avance, nullptr);
    TFicheCaptureVideo& c = *avance->FicheCaptureVideo();
    TConfiguration_Fonction_Reseau* r = outilscarte::Config();
    Entrees({0});
    PointsEtTe("100", "5 ms");
    const struct {
        const char* nom;
        bool permise, visible;
    } cas[] = {{"capture interdite", false, true}, {"fenêtre fermée", true, false}};
    for (const auto& k : cas) {
        SCOPED_TRACE(k.nom);
        r->SetValue(Fct_CaptureVideo, TVariantConfig(k.permise));
        r->MAJ();
        avance->SetVisible(k.visible);
        fiche->Execute([&] { controle->ActionAcquisition(false); });
        EXPECT_EQ(NbPoints(IDFCourbe(0)), 100);
        Attends([] { return false; }, 300);
        EXPECT_FALSE(c.Capture().CaptureOn());
        EXPECT_EQ(c.Capture().ImagesEcrites(), 0);
        EXPECT_FALSE(c.Data().VideoCaptureOK);
        EXPECT_NE(c.Mode(), MT_Lecture);
    }
    r->SetValue(Fct_CaptureVideo, TVariantConfig(true));
    r->MAJ();
    // Shown again from the menu; three seconds of recording, so that a loaded machine still writes frames.
    ASSERT_EQ(OuvreCapture(), avance);
    Acquiert(c, "600");
    EXPECT_TRUE(c.Data().VideoCaptureOK);
    EXPECT_GT(Images(c.Data().fNomFichierLecture), 0);
}

} // namespace
