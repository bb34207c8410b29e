// Webcam capture through FFmpeg's device layer: the camera ("video4linux2" on /dev/video<n>, or
// the simulated camera, a "lavfi" test pattern) is opened at the requested rate and size; a preview
// thread keeps its last frame for the window, and a recording runs on its own thread into an AVI file
// at the rate the frames really come. Status events (300: recording started, 411: first frame
// recorded, 301: recording ended, 302 before it: the recording stopped on a failed write, with the
// French message naming the cause and the frames kept) are called on that thread: a window passes
// them on to its own.
// The device's own settings (V4L2 controls) are listed and changed by kind of settings dialog.
#pragma once

#include "video/horlogecapture.h"
#include "video/image24.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum class TBoiteDeDialogue { BD_FormatVideo, BD_SourceVideo, BD_Affichage, BD_CompressionVideo };

// One setting of the camera (a V4L2 control): a whole number, a box to tick, or a choice in a list.
struct TControleCamera {
    enum class TType { Entier, Booleen, Menu };
    uint32_t Id = 0;
    std::string Nom;
    TType Type = TType::Entier;
    int32_t Minimum = 0, Maximum = 0, Pas = 1, Defaut = 0, Valeur = 0;
    // The items of a list (value, text).
    std::vector<std::pair<int32_t, std::string>> Choix;
};

class TCaptureVideo {
public:
    TCaptureVideo();
    ~TCaptureVideo();
    TCaptureVideo(const TCaptureVideo&) = delete;
    TCaptureVideo& operator=(const TCaptureVideo&) = delete;

    // The camera in use: the setting or the environment's PIROX_CAMERA_SIMULEE when set ("lavfi":
    // a test pattern; "absente": no camera; "occupee": a camera that refuses the connection;
    // "lavfi:<seconds>": a pattern that stops that long into each recording), otherwise
    // /dev/video<DeviceIndex>.
    static std::string CameraSimulee();
    static void SetCameraSimulee(const std::string& c);

    std::string NomFichier_CaptureVideo;
    // File of Capture_Frame.
    std::string NomFichier_CaptureBitmap = "Image.bmp";
    int32_t FPS = 15;
    int32_t DeviceIndex = 0;
    int32_t LargeurDemandee = 640;
    int32_t HauteurDemandee = 480;
    // Stored before each recording; nothing limits a recording with it.
    uint32_t NombreFrameMaximum = 0;
    std::string VideoDriverName() const;

    // A camera is there to connect to (the simulated one, or the device file).
    bool PeripheriquePresent() const;
    // Opens the camera; false when it cannot be opened.
    bool Connect();
    void Disconnect();
    bool Connecte() const;
    // Ratio height / width of the camera's pictures (0.75 when not connected).
    double RapportLargeurHauteur() const;
    // The rate the camera delivers its frames at (the rate asked for when it does not say).
    double ImagesParSecondeLivrees() const;

    // The preview: the camera read while connected and not recording, its last frame kept.
    void StartPreview();
    void StopPreview();
    bool PreviewOn() const { return FPreview.joinable() && !FPreviewFini; }
    // Copies the last frame read (preview or recording) when it is newer than aNumero, which then
    // becomes its number; false when there is none newer.
    bool DerniereImage(TImage24& aImage, int64_t& aNumero) const;

    // Saves the last frame read (preview or recording) as a 24-bit bitmap file
    // NomFichier_CaptureBitmap; false when there is no frame yet or the file cannot be written.
    bool Capture_Frame() const;

    void PrepareCapture();
    // Starts the recording thread (the preview stops meanwhile); false when not connected or
    // already recording.
    bool StartCapture();
    // Asks the recording to end and waits for it.
    void StopCapture();
    bool CaptureOn() const { return FCaptureOn; }
    // Frames written by the last recording.
    int64_t ImagesEcrites() const { return FImagesEcrites; }
    // The message of the last recording's failed write ("Capture arrêtée : le disque est plein. 11
    // images conservées."); empty when it wrote every frame. The frames before it stay in the file.
    std::string ErreurEcriture() const;
    // From the start command to the first frame recorded, in milliseconds.
    double DeltaT() const;

    // Settings dialogs: present when the camera offers settings of that kind (always for
    // compression); the settings of that kind, and one changed (false when refused).
    bool BoiteDeDialogue_Presente(TBoiteDeDialogue aType) const;
    std::vector<TControleCamera> Controles(TBoiteDeDialogue aType) const;
    bool SetControle(uint32_t aId, int32_t aValeur);

    std::function<void(int32_t aIdentifiant, const std::string& aTexte)> OnStatus;
    // The clock of the pacing, the start time and the first frame's time (the steady clock by
    // default); given before Connect.
    void SetHorloge(std::shared_ptr<THorlogeCapture> aHorloge) { FHorloge = std::move(aHorloge); }

private:
    void Enregistre();
    void Apercu();
    // Reads, decodes and paces the camera's frames until aArret or the end of the stream; aPaquet
    // gets each packet as it comes and aTraite each frame, and either returns false to stop. With
    // aInstantArret, the simulated camera's frames due by that instant are still handed out after
    // aArret (a camera keeps what it took before the stop).
    void LitImages(const std::atomic<bool>& aArret, const std::function<bool(struct AVFrame*)>& aTraite,
                   const std::function<bool(struct AVPacket*)>& aPaquet = {},
                   const std::chrono::steady_clock::time_point* aInstantArret = nullptr);
    void Publie(const TImage24& aImage);
    struct TDonnees;
    std::unique_ptr<TDonnees> d;
    std::shared_ptr<THorlogeCapture> FHorloge = THorlogeCapture::Reelle();
    std::string FVideoDriverName = "No Driver";
    std::thread FThread;
    std::thread FPreview;
    std::atomic<bool> FArret{false};
    std::atomic<bool> FArretPreview{false};
    std::atomic<bool> FPreviewFini{true};
    std::atomic<bool> FCaptureOn{false};
    std::atomic<int64_t> FImagesEcrites{0};
    std::atomic<bool> FFini{true};
    bool FMesureStart = false;
    std::chrono::steady_clock::time_point FStartAcq;
    // When the recording was asked to stop (set before FArret).
    std::chrono::steady_clock::time_point FInstantArret;
    std::atomic<double> FDeltaT{0};
    mutable std::mutex FVerrou;
    mutable std::mutex FVerrouImage;
    TImage24 FDerniere;
    std::string FErreurEcriture;
    int64_t FNumeroDerniere = 0;
};
