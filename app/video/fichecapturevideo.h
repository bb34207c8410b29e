// The synchronised webcam capture shown inside the advanced window: the camera's live preview
// ("Capture"), recorded during a timed acquisition, then played back ("Lecture") with a track bar
// that moves the graphs' "Vidéo" marker to the frame's time. The recording is made in the user's
// private folder and kept beside the document as <document>.avi when it is saved.
#pragma once

#include "app/video/playervideowin.h"
#include "core/base/xml/classsauvegarde.h"
#include "video/capturevideo.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QFrame;
class QMenu;
class QProgressDialog;
class QPushButton;
class QSlider;
class QTabBar;

// The capture's part of the document, saved under "FicheCaptureVideo".
class TDataCaptureVideo : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    static constexpr const char* Tag = "FicheCaptureVideo";
    TDataCaptureVideo();
    // No recording, or a new one (aEnregistrement) read from the working recording.
    void Clear(bool aEnregistrement);
    void NouvelleCapture() { Clear(true); }

    bool VideoCaptureOK = false;
    uint32_t DeltaT = 0;
    int32_t Position = 0;
    // The video shown in reading mode (not saved).
    std::string fNomFichierLecture;
    // Why the recording stopped before its end (its frames before kept); empty when whole.
    std::string Incomplete;
};

enum TModeTravail { MT_Capture = 0, MT_Lecture = 1 };
enum TTYpeAction {
    TA_StartCapture,
    TA_StopCapture,
    TA_Close,
    TA_CFG_Source,
    TA_CFG_Display,
    TA_CFG_FORMAT,
    TA_CFG_Compression,
    TA_PrepareCapture
};

class TFicheCaptureVideo : public QWidget {
    Q_OBJECT
public:
    explicit TFicheCaptureVideo(QWidget* parent = nullptr);
    ~TFicheCaptureVideo() override;

    // The folder of the working recordings (the user's private folder by default; tests give theirs)
    // and this instance's working recording in it, one name per running program.
    static inline std::string RepertoireTravail;
    static std::string FichierTravail();

    void SetMode(TModeTravail aMode);
    TModeTravail Mode() const { return fMode; }
    void Action(TTYpeAction aType);
    // Frames at most for a recording of that duration (15 per second; nothing limits it).
    void Set_NBFrameMax(double aDuree);
    // The document's kept recording becomes the one read (reading mode) when it has one; a recording
    // cut short says so again.
    void LireFichier(const std::string& aNomDocument);
    // Keeps the recording beside the document (<document>.avi); false when the copy failed or was
    // cancelled (an earlier copy stays).
    bool EnregistrementFichier(const std::string& aNomDocument);
    std::string GetDataXML();
    void SetDataXML(const std::string& aTexte);
    void Clear();
    // The marker of the frame shown (NaN for none) and the graphs redrawn.
    void PlaceMarqueur(int64_t aImage);
    // Camera released (reading mode, or the window closed).
    void LibereCamera();

    TDataCaptureVideo& Data() { return *fDataCaptureVideo; }
    TCaptureVideo& Capture() { return Capture_Video; }
    TPlayerVideo_Win* Player() const { return PlayerVideo_Win; }
    // The frame rate chosen in the preview's menu.
    int32_t FPS() const { return Capture_Video.FPS; }

    QTabBar* bsSkinPageControl = nullptr;
    QFrame* PanelRouge = nullptr;
    QWidget* PanelNoir = nullptr;
    QWidget* VideoArea = nullptr;
    TPlayerVideo_Win* PlayerVideo_Win = nullptr;
    QSlider* VideoTBar = nullptr;
    QPushButton *Start = nullptr, *Stop = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction *ConfigureAffichage = nullptr, *ConfigureCamera = nullptr, *ConfigureFlux = nullptr,
            *ConfigureCompression = nullptr;
    // Saves the frame shown as a picture file (Capture_Frame), the file asked for.
    QAction* CaptureImage = nullptr;
    QAction* Cadences[6] = {};
    QTimer Timermodelecture;
    // The copy's progress dialog while a recording is kept beside a document.
    QProgressDialog* bsSkinProgressDialog = nullptr;
    // Called after each frame copied (tests cancel through it).
    std::function<void(int64_t aFait, int64_t aTotal)> OnProgression;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // The warning that the kept recording is cut short, when it is.
    void SignaleIncomplete();
    void ModeCapture();
    void ModeLecture();
    void Visibilites();
    void Statut(int32_t aIdentifiant, const std::string& aTexte = {});
    // Between the recording's start and end events.
    bool fEnregistrementCommence = false;
    void TrackBarChange(int aValeur);
    void OuvreReglages(TBoiteDeDialogue aType);
    void OuvreCompression();
    void CaptureUneImage();
    // The compression chosen applies to the copy kept beside the document too.
    bool fCompressionChoisie = false;
    void AjusteApercu();

    std::unique_ptr<TDataCaptureVideo> fDataCaptureVideo;
    TCaptureVideo Capture_Video;
    TModeTravail fMode = MT_Capture;
    QTimer fTimerApercu;
    TImage24 fApercu;
    int64_t fNumeroApercu = 0;
    bool fMiseAJour = false;
};
