// The synchronised capture window offscreen on the simulated camera: the preview and its settings,
// a recording prepared, started and stopped by the advanced window's run events, reading mode one
// second after the stop with the track bar and the graphs' video time, the recording kept beside a
// document (once, cancelled, failing), the window's blocks read back without the camera, and the
// missing or refusing camera.
#include "app/graph/servicesgraphe.h"
#include "app/main/questionneur.h"
#include "app/main/dialoguefichier.h"
#include "app/video/choixcamera.h"
#include "app/video/dialoguecompression.h"
#include "app/video/dialoguereglagescamera.h"
#include "app/video/ficheavance.h"
#include "tests/app/application_test.h"
#include "tests/attente_evenements.h"
#include "tests/core/demarrage_processus.h"
#include "sim/camerasimulee.h"
#include "sim/horlogecapturemanuelle.h"
#include "video/compresseuravi.h"
#include "video/playervideo.h"
#include "tests/video/fichiers_video.h"
#include "tests/video/image_capturee.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QThread>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

class FicheCaptureVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        AssureApplication();
        TFicheCaptureVideo::RepertoireTravail = dossier / "prive/video/";
        SetCameraSimulee("simulee");
        TQuestionneur::InstalleRepondeur([this](TTypeDialogue, const std::string& texte, uint32_t) {
            Messages.push_back(texte);
            return reponse::OK;
        });
        SetTempsVideoGraphe(NAN);
    }
    void TearDown() override {
        fiche.reset();
        TQuestionneur::InstalleRepondeur({});
        SetCameraSimulee({});
        TFicheCaptureVideo::RepertoireTravail.clear();
    }
    TFicheAvance& Avance() {
        if (!fiche) {
            fiche = std::make_unique<TFicheAvance>();
            fiche->resize(480, 420);
            fiche->show();
            fiche->SetVisible(true);
        }
        return *fiche;
    }
    TFicheCaptureVideo& Capture() { return *Avance().FicheCaptureVideo(); }
    // Serves events until the condition holds (false after the delay).
    static bool Attends(const std::function<bool()>& condition, int ms = kAttenteEvenement) {
        return ServirJusqua(condition, ms);
    }
    // A run of about that long, as the main window drives it: prepared, started, stopped, then
    // reading mode.
    // Records for about the given time, and at least the given number of frames.
    void Enregistre(double secondes, int64_t auMoins = 1) {
        TFicheAvance& a = Avance();
        a.PrepareCaptureVideo(true, secondes);
        a.ActionCaptureVideo(true);
        ASSERT_TRUE(Attends([&] { return Capture().Capture().ImagesEcrites() >= auMoins; }));
        QThread::msleep(static_cast<unsigned long>(secondes * 1000));
        a.ActionCaptureVideo(false);
        ASSERT_TRUE(Attends([&] { return Capture().Mode() == MT_Lecture; }));
    }
    TDossierTemporaire dossier;
    std::unique_ptr<TFicheAvance> fiche;
    std::vector<std::string> Messages;
};

TEST_F(FicheCaptureVideoTest, EnregistrementPuisLectureSynchronisee) {
    TFicheAvance& a = Avance();
    a.Chg_Traitement(TT_CaptureVideo);
    TFicheCaptureVideo& f = Capture();
    ASSERT_EQ(f.Mode(), MT_Capture);
    EXPECT_TRUE(a.CaptureVideoActive());
    EXPECT_TRUE(f.Capture().Connecte());
    EXPECT_TRUE(Messages.empty());
    // The simulated camera offers picture settings only.
    EXPECT_TRUE(f.ConfigureCamera->isEnabled());
    EXPECT_FALSE(f.ConfigureAffichage->isEnabled());
    EXPECT_FALSE(f.ConfigureFlux->isEnabled());
    EXPECT_TRUE(f.VideoArea->isVisibleTo(&f));
    EXPECT_FALSE(f.PlayerVideo_Win->isVisibleTo(&f));
    TImage24 apercu;
    int64_t numero = 0;
    ASSERT_TRUE(Attends([&] { return f.Capture().DerniereImage(apercu, numero); }));
    EXPECT_EQ(apercu.Largeur, 640);
    // The frame-rate items give the rate and the period per frame asked of the camera.
    const struct {
        int fps;
        int64_t us;
    } cadences[] = {{5, 200000}, {10, 100000}, {15, 66666}, {20, 50000}, {25, 40000}, {30, 33333}};
    for (int i = 0; i < 6; ++i) {
        f.Cadences[i]->trigger();
        EXPECT_EQ(f.FPS(), cadences[i].fps);
        EXPECT_EQ(MicrosecondesParImage(f.FPS()), cadences[i].us);
    }
    EXPECT_TRUE(f.Capture().Connecte());
    f.Set_NBFrameMax(10);
    EXPECT_EQ(f.Capture().NombreFrameMaximum, 150u);

    a.PrepareCaptureVideo(true, 1);
    a.ActionCaptureVideo(true);
    ASSERT_TRUE(Attends([&] { return f.PanelRouge->palette().color(QPalette::Window) == QColor(Qt::red); }));
    // A second of frames by the recording's own count (a busy machine takes longer to write them).
    ASSERT_TRUE(Attends([&] { return f.Capture().ImagesEcrites() >= 30; }));
    a.ActionCaptureVideo(false);
    EXPECT_FALSE(f.Capture().CaptureOn());
    QElapsedTimer depuisArret;
    depuisArret.start();
    ASSERT_TRUE(Attends([&] { return f.Timermodelecture.isActive(); }));
    EXPECT_NE(f.PanelRouge->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(f.Mode(), MT_Capture);
    ASSERT_TRUE(Attends([&] { return f.Mode() == MT_Lecture; }));
    // Reading mode one second after the end of the recording.
    EXPECT_GE(depuisArret.elapsed(), 900);
    EXPECT_FALSE(f.Capture().Connecte());
    EXPECT_EQ(f.bsSkinPageControl->currentIndex(), 1);
    EXPECT_TRUE(f.Data().VideoCaptureOK);
    EXPECT_LT(f.Data().DeltaT, 1000u);
    const TPlayerVideo& p = f.Player()->Player();
    ASSERT_TRUE(p.Open());
    // At least that second of frames (the library's own tests hold the count to the rate); every
    // frame written is read.
    EXPECT_EQ(p.FrameCount(), f.Capture().ImagesEcrites());
    EXPECT_GE(p.FrameCount(), 30);
    EXPECT_NEAR(p.TimePerFrame(), 1.0 / 30, 1e-9);
    EXPECT_TRUE(f.VideoTBar->isEnabled());
    EXPECT_TRUE(f.VideoTBar->isVisibleTo(&f));
    EXPECT_EQ(f.VideoTBar->maximum(), p.FrameCount() - 1);
    // The recording is the instance's own file in the private folder.
    const std::string travail = f.Data().fNomFichierLecture;
    EXPECT_EQ(travail.rfind(dossier / "prive/video/capture-" + std::to_string(getpid()) + "-", 0), 0u)
        << travail;
    EXPECT_EQ(std::filesystem::status(dossier / "prive/video").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // Frame 0 at the first frame's delay; the track bar moves the player, the position and the marker.
    EXPECT_DOUBLE_EQ(TempsVideoGraphe(), f.Data().DeltaT / 1000.0);
    f.VideoTBar->setValue(15);
    EXPECT_EQ(f.Data().Position, 15);
    EXPECT_EQ(p.Position(), 15);
    EXPECT_DOUBLE_EQ(TempsVideoGraphe(), 15.0 / 30 + f.Data().DeltaT / 1000.0);
    // The tabs switch the modes: capture takes the camera back and removes the marker.
    f.bsSkinPageControl->setCurrentIndex(0);
    EXPECT_EQ(f.Mode(), MT_Capture);
    EXPECT_TRUE(f.Capture().Connecte());
    EXPECT_TRUE(std::isnan(TempsVideoGraphe()));
    f.bsSkinPageControl->setCurrentIndex(1);
    EXPECT_FALSE(f.Capture().Connecte());
    EXPECT_EQ(p.Position(), 15);
    EXPECT_DOUBLE_EQ(TempsVideoGraphe(), 15.0 / 30 + f.Data().DeltaT / 1000.0);
    // Closing the window removes the marker.
    a.SetVisible(false);
    EXPECT_TRUE(std::isnan(TempsVideoGraphe()));
    EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// A camera that slows to half the rate asked: in reading mode, and in the copy kept beside the
// document, frame k's marker is at its capture time (2k periods) after the first frame's delay.
TEST_F(FicheCaptureVideoTest, CameraRalentieMarqueurAuTempsDeCapture) {
    SetCameraSimulee("lente");
    TFicheAvance& a = Avance();
    a.Chg_Traitement(TT_CaptureVideo);
    TFicheCaptureVideo& f = Capture();
    f.Cadences[5]->trigger(); // 30 frames per second asked, 15 given
    Enregistre(0.8, 8);
    const std::string doc = dossier / "lente.pirox";
    for (const bool gardee : {false, true}) {
        SCOPED_TRACE(gardee);
        if (gardee) {
            ASSERT_TRUE(a.EnregistrementFichier(doc));
            ASSERT_EQ(f.Data().fNomFichierLecture, doc + ".avi");
        }
        const TPlayerVideo& p = f.Player()->Player();
        ASSERT_TRUE(p.Open());
        EXPECT_EQ(p.FileName(), f.Data().fNomFichierLecture);
        ASSERT_GE(p.FrameCount(), 8);
        EXPECT_NEAR(p.TimePerFrame(), 1.0 / 30, 1e-9);
        for (const int k : {0, 3, 7}) {
            f.VideoTBar->setValue(k);
            EXPECT_NEAR(TempsVideoGraphe(), 2.0 * k / 30 + f.Data().DeltaT / 1000.0, 0.5 / 30) << k;
            EXPECT_DOUBLE_EQ(TempsVideoGraphe(), p.TempsImage(k) + f.Data().DeltaT / 1000.0) << k;
        }
    }
}

// Only a prepared timed run records: a run of another kind, or the window showing another
// processing, records nothing.
TEST_F(FicheCaptureVideoTest, SeulesLesAcquisitionsTemporellesPrepareesEnregistrent) {
    TFicheAvance& a = Avance();
    a.Chg_Traitement(TT_CaptureVideo);
    TFicheCaptureVideo& f = Capture();
    a.PrepareCaptureVideo(false, 2);
    a.ActionCaptureVideo(true);
    EXPECT_FALSE(f.Capture().CaptureOn());
    QThread::msleep(200);
    EXPECT_EQ(f.Capture().ImagesEcrites(), 0);
    a.ActionCaptureVideo(false);
    // A preparation is for one run only.
    a.PrepareCaptureVideo(true, 2);
    a.ActionCaptureVideo(false);
    a.ActionCaptureVideo(true);
    QThread::msleep(200);
    EXPECT_EQ(f.Capture().ImagesEcrites(), 0);
    a.Chg_Traitement(TT_FFT3D);
    EXPECT_FALSE(a.CaptureVideoActive());
    EXPECT_FALSE(f.Capture().Connecte());
    a.PrepareCaptureVideo(true, 2);
    a.ActionCaptureVideo(true);
    QThread::msleep(200);
    EXPECT_EQ(f.Capture().ImagesEcrites(), 0);
    EXPECT_FALSE(f.Data().VideoCaptureOK);
}

TEST_F(FicheCaptureVideoTest, EnregistrementAvecLeDocument) {
    TFicheAvance& a = Avance();
    a.Chg_Traitement(TT_CaptureVideo);
    TFicheCaptureVideo& f = Capture();
    // No recording: nothing to copy, nothing written.
    const std::string doc = dossier / "essai.pirox";
    EXPECT_TRUE(a.EnregistrementFichier(doc));
    EXPECT_FALSE(std::filesystem::exists(doc + ".avi"));
    Enregistre(0.6);
    const std::string travail = f.Data().fNomFichierLecture;
    const int64_t n = Images(travail);
    ASSERT_GT(n, 4);
    int progressions = 0;
    f.OnProgression = [&](int64_t, int64_t) { ++progressions; };
    ASSERT_TRUE(a.EnregistrementFichier(doc));
    EXPECT_EQ(progressions, n);
    EXPECT_EQ(Images(doc + ".avi"), n);
    EXPECT_EQ(f.Data().fNomFichierLecture, doc + ".avi");
    EXPECT_EQ(f.Player()->Player().FileName(), doc + ".avi");
    // Saved again: nothing copied.
    progressions = 0;
    EXPECT_TRUE(a.EnregistrementFichier(doc));
    EXPECT_EQ(progressions, 0);
    // A new recording whose copy is cancelled at its third frame: the earlier copy stays, failure. The
    // simulated camera gives the same frames to every recording: this one is longer, so that its copy
    // differs from the earlier one.
    f.bsSkinPageControl->setCurrentIndex(0);
    Enregistre(0.6, n + 3);
    const std::string avant = Contenu(doc + ".avi");
    f.OnProgression = [&](int64_t fait, int64_t) {
        if (fait == 3 && f.bsSkinProgressDialog) f.bsSkinProgressDialog->cancel();
    };
    EXPECT_FALSE(a.EnregistrementFichier(doc));
    EXPECT_EQ(Contenu(doc + ".avi"), avant);
    size_t fichiers = 0;
    for (const auto& e : std::filesystem::directory_iterator(dossier.Chemin()))
        fichiers += e.is_regular_file();
    EXPECT_EQ(fichiers, 1u);
    // The next save copies it.
    f.OnProgression = {};
    const int64_t n2 = Images(f.Data().fNomFichierLecture);
    ASSERT_GT(n2, n);
    EXPECT_TRUE(a.EnregistrementFichier(doc));
    EXPECT_EQ(Images(doc + ".avi"), n2);
    EXPECT_NE(Contenu(doc + ".avi"), avant);
    // A copy that cannot be written (no such folder) fails.
    f.bsSkinPageControl->setCurrentIndex(0);
    Enregistre(0.3);
    EXPECT_FALSE(a.EnregistrementFichier(dossier / "absent/essai.pirox"));
}

// A recording that stopped on a failed write (its status as the recording thread gives it): said at
// once, then at each save of the document, which keeps the frames written, and when the document is
// reopened; a new whole recording says nothing more.
TEST_F(FicheCaptureVideoTest, EnregistrementIncompletDitALaSauvegarde) {
    TFicheAvance& a = Avance();
    a.Chg_Traitement(TT_CaptureVideo);
    TFicheCaptureVideo& f = Capture();
    const std::string arret = "Capture arrêtée : le disque est plein. 11 images conservées.";
    a.PrepareCaptureVideo(true, 2);
    a.ActionCaptureVideo(true);
    ASSERT_TRUE(Attends([&] { return f.Capture().ImagesEcrites() >= 3; }));
    f.Capture().OnStatus(302, arret);
    a.ActionCaptureVideo(false);
    ASSERT_TRUE(Attends([&] { return f.Mode() == MT_Lecture; }));
    EXPECT_EQ(Messages, std::vector<std::string>{arret});
    EXPECT_EQ(f.Data().Incomplete, arret);
    const int64_t n = Images(f.Data().fNomFichierLecture);
    ASSERT_GT(n, 2);
    const std::string doc = dossier / "essai.pirox";
    const std::string dit = "La vidéo enregistrée avec le document est incomplète.\r\n" + arret;
    Messages.clear();
    ASSERT_TRUE(a.EnregistrementFichier(doc));
    EXPECT_EQ(Messages, std::vector<std::string>{dit});
    EXPECT_EQ(Images(doc + ".avi"), n);
    Messages.clear();
    ASSERT_TRUE(a.EnregistrementFichier(doc));
    EXPECT_EQ(Messages, std::vector<std::string>{dit});
    const std::string coupe = a.GetDataXML();
    f.bsSkinPageControl->setCurrentIndex(0);
    Enregistre(0.3);
    Messages.clear();
    ASSERT_TRUE(a.EnregistrementFichier(doc));
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    const std::string entiere = a.GetDataXML();

    // The document keeps the cut: reopened, it says so again; the whole one says nothing.
    for (const auto& [xml, attendu] : {std::pair{coupe, std::vector<std::string>{dit}},
                                       std::pair{entiere, std::vector<std::string>{}}}) {
        fiche.reset();
        Messages.clear();
        TFicheAvance& b = Avance();
        b.SetDataXML(xml);
        b.LireFichier(doc);
        EXPECT_EQ(Capture().Data().Incomplete, attendu.empty() ? std::string() : arret);
        EXPECT_EQ(Messages, attendu);
    }
}

// The blocks "FicheAvancee" and "FicheCaptureVideo" read back open reading mode on the kept
// recording at its position, never the camera; a kept recording that is gone gives no frames.
TEST_F(FicheCaptureVideoTest, BlocsRelusSansCamera) {
    TFicheAvance& a = Avance();
    a.Chg_Traitement(TT_CaptureVideo);
    TFicheCaptureVideo& f = Capture();
    f.Cadences[5]->trigger(); // 30 frames per second
    Enregistre(0.8);
    const std::string doc = dossier / "essai.pirox";
    ASSERT_TRUE(a.EnregistrementFichier(doc));
    f.VideoTBar->setValue(7);
    const uint32_t deltaT = f.Data().DeltaT;
    const double periode = f.Player()->Player().TimePerFrame();
    EXPECT_NEAR(periode, 1.0 / 30, 1e-9);
    const std::string xml = a.GetDataXML();
    EXPECT_NE(xml.find("<DATA_TYPETRAITEMENT>TT_CaptureVideo</DATA_TYPETRAITEMENT>"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("FicheCaptureVideo"), std::string::npos) << xml;
    fiche.reset();

    for (const bool present : {true, false}) {
        SCOPED_TRACE(present);
        if (!present) std::filesystem::remove(doc + ".avi");
        TFicheAvance& b = Avance();
        b.SetDataXML(xml);
        TFicheCaptureVideo& g = Capture();
        EXPECT_EQ(b.TypeTraitement(), TT_CaptureVideo);
        EXPECT_EQ(g.Mode(), MT_Lecture);
        EXPECT_FALSE(g.Capture().Connecte());
        EXPECT_TRUE(g.Data().VideoCaptureOK);
        EXPECT_EQ(g.Data().DeltaT, deltaT);
        EXPECT_EQ(g.Data().Position, 7);
        b.LireFichier(doc);
        EXPECT_FALSE(g.Capture().Connecte());
        EXPECT_EQ(g.Data().fNomFichierLecture, doc + ".avi");
        if (present) {
            EXPECT_TRUE(g.VideoTBar->isEnabled());
            EXPECT_EQ(g.VideoTBar->value(), 7);
            EXPECT_DOUBLE_EQ(TempsVideoGraphe(), 7 * periode + deltaT / 1000.0);
            EXPECT_EQ(b.GetDataXML(), xml);
        } else {
            EXPECT_FALSE(g.VideoTBar->isEnabled());
            EXPECT_FALSE(g.VideoTBar->isVisibleTo(&g));
            EXPECT_TRUE(std::isnan(TempsVideoGraphe()));
        }
        // A new document clears the capture data.
        b.Clear();
        EXPECT_FALSE(g.Data().VideoCaptureOK);
        EXPECT_EQ(g.Data().Position, 0);
        EXPECT_FALSE(g.Player()->Player().Open());
        fiche.reset();
    }
    EXPECT_TRUE(Messages.empty()) << Messages.front();
}

TEST_F(FicheCaptureVideoTest, CameraAbsenteOuRefusee) {
    const struct {
        const char* camera;
        const char* message;
    } cas[] = {{"absente", "Pas de périphérique disponible"},
               {"occupee", "Connexion au périphérique impossible"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.camera);
        Messages.clear();
        SetCameraSimulee(c.camera);
        TFicheAvance& a = Avance();
        a.Chg_Traitement(TT_CaptureVideo);
        EXPECT_EQ(Capture().Mode(), MT_Lecture);
        EXPECT_EQ(Capture().bsSkinPageControl->currentIndex(), 1);
        EXPECT_EQ(Messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(Capture().VideoTBar->isEnabled());
        // Nothing prepared, nothing recorded.
        a.PrepareCaptureVideo(true, 1);
        a.ActionCaptureVideo(true);
        EXPECT_FALSE(Capture().Capture().CaptureOn());
        fiche.reset();
    }
}

// A camera that stops during the recording: the recording ends with what was written and is read.
TEST_F(FicheCaptureVideoTest, CameraQuiSArrete) {
    SetCameraSimulee("simulee:0.5");
    TFicheAvance& a = Avance();
    a.Chg_Traitement(TT_CaptureVideo);
    TFicheCaptureVideo& f = Capture();
    f.Cadences[3]->trigger(); // 20 frames per second
    a.PrepareCaptureVideo(true, 5);
    a.ActionCaptureVideo(true);
    ASSERT_TRUE(Attends([&] { return f.Mode() == MT_Lecture; }));
    EXPECT_EQ(f.Player()->Player().FrameCount(), 10);
    EXPECT_EQ(f.VideoTBar->maximum(), 9);
    a.ActionCaptureVideo(false);
}

// "Capturer une image" saves the frame the preview shows in the file asked for; "Configure
// compréssion" chooses the codec of the recordings and of the copy kept beside the document.
TEST_F(FicheCaptureVideoTest, ImageUniqueEtChoixDuCodec) {
    TFicheAvance& a = Avance();
    a.Chg_Traitement(TT_CaptureVideo);
    TFicheCaptureVideo& f = Capture();
    ASSERT_TRUE(f.CaptureImage->isEnabled());
    ASSERT_TRUE(f.ConfigureCompression->isVisible());
    // On a clock that stands still the preview keeps the camera's first frame.
    f.LibereCamera();
    EXPECT_FALSE(f.CaptureImage->isEnabled());
    f.Capture().SetHorloge(std::make_shared<THorlogeCaptureManuelle>());
    f.SetMode(MT_Capture);
    TImage24 apercu;
    int64_t numero = 0;
    ASSERT_TRUE(Attends([&] { return f.Capture().DerniereImage(apercu, numero); }));
    std::vector<std::string> reponses{"", dossier / "image"};
    std::vector<std::string> titres;
    TDialogueFichier::InstalleRepondeur([&](const TDemandeFichier& d) {
        titres.push_back(d.Titre);
        const std::string r = reponses.front();
        reponses.erase(reponses.begin());
        return r;
    });
    f.CaptureImage->trigger();
    // Cancelled: nothing written, nothing said.
    EXPECT_FALSE(std::filesystem::exists(dossier / "image.bmp"));
    f.CaptureImage->trigger();
    TDialogueFichier::InstalleRepondeur({});
    EXPECT_EQ(titres, (std::vector<std::string>{"Capturer une image", "Capturer une image"}));
    ASSERT_NO_FATAL_FAILURE(AttendPremiereImageCamera(dossier / "image.bmp"));

    // The codec chosen in the dialog (Annuler first leaves the choice).
    const std::vector<TCodecAVI> codecs = CodecsAVI(640, 480);
    ASSERT_GE(codecs.size(), 2u);
    const std::string voulu = codecs.back().Nom == "mjpeg" ? codecs.front().Nom : codecs.back().Nom;
    for (const char* bouton : {"BoutonAnnuler", "BoutonOK"}) {
        QTimer::singleShot(0, [&, bouton] {
            auto* d = qobject_cast<TDialogueCompression*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle().toStdString(), "Configure compréssion");
            EXPECT_EQ(d->Codec->currentData().toString().toStdString(), "mjpeg");
            d->Codec->setCurrentIndex(d->Codec->findData(QString::fromStdString(voulu)));
            d->Qualite->setValue(6000);
            d->findChild<QPushButton*>(bouton)->click();
        });
        f.Action(TA_CFG_Compression);
    }
    EXPECT_EQ(f.Capture().Compression.Codec, voulu);
    EXPECT_EQ(f.Capture().Compression.Qualite, 6000);
    f.LibereCamera();
    f.Capture().SetHorloge(THorlogeCapture::Reelle());
    f.SetMode(MT_Capture);
    Enregistre(0.3, 3);
    const std::string doc = dossier / "essai.pirox";
    ASSERT_TRUE(f.EnregistrementFichier(doc));
    AVFormatContext* e = nullptr;
    ASSERT_GE(avformat_open_input(&e, (doc + ".avi").c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(e, nullptr), 0);
    EXPECT_EQ(e->streams[0]->codecpar->codec_id, avcodec_find_encoder_by_name(voulu.c_str())->id);
    avformat_close_input(&e);
    EXPECT_GE(Images(doc + ".avi"), 3);
    EXPECT_TRUE(Messages.empty()) << Messages.front();
}

TEST_F(FicheCaptureVideoTest, ReglagesDeLaCamera) {
    TCaptureVideo c;
    c.SetFabrique(CameraDuProgramme);
    ASSERT_TRUE(c.Connect());
    EXPECT_TRUE(c.BoiteDeDialogue_Presente(TBoiteDeDialogue::BD_SourceVideo));
    EXPECT_FALSE(c.BoiteDeDialogue_Presente(TBoiteDeDialogue::BD_FormatVideo));
    EXPECT_FALSE(c.BoiteDeDialogue_Presente(TBoiteDeDialogue::BD_Affichage));
    EXPECT_TRUE(c.BoiteDeDialogue_Presente(TBoiteDeDialogue::BD_CompressionVideo));
    TDialogueReglagesCamera d(c, TBoiteDeDialogue::BD_SourceVideo);
    EXPECT_EQ(d.windowTitle().toStdString(), "Configure caméra");
    ASSERT_EQ(d.Editeurs().size(), 3u);
    auto* luminosite = qobject_cast<QSpinBox*>(d.Editeurs()[0]);
    auto* secteur = qobject_cast<QComboBox*>(d.Editeurs()[2]);
    ASSERT_TRUE(luminosite && secteur);
    luminosite->setValue(200);
    secteur->setCurrentIndex(2);
    // Out of the camera's range: refused, the value kept.
    EXPECT_FALSE(c.SetControle(c.Controles(TBoiteDeDialogue::BD_SourceVideo)[0].Id, 999));
    std::vector<TControleCamera> v = c.Controles(TBoiteDeDialogue::BD_SourceVideo);
    EXPECT_EQ(v[0].Valeur, 200);
    EXPECT_EQ(v[2].Valeur, 2);
    d.findChild<QPushButton*>("BoutonParDefaut")->click();
    v = c.Controles(TBoiteDeDialogue::BD_SourceVideo);
    EXPECT_EQ(v[0].Valeur, 128);
    EXPECT_EQ(v[2].Valeur, 1);
    EXPECT_EQ(luminosite->value(), 128);
    c.Disconnect();
    EXPECT_TRUE(c.Controles(TBoiteDeDialogue::BD_SourceVideo).empty());
}

} // namespace
