// Webcam capture: the camera (ICameraCapture: the device, or another kind such as the simulated
// camera, made by the capture's camera maker) is opened at the requested rate and size; a preview
// thread keeps its last frame for the window, and a recording runs on its own thread into an AVI file
// at the rate the frames really come, compressed frames copied as they come. Time in the capture (the
// start, the stop, the frames) is its clock's. Status events (300: recording started, 411: first
// frame recorded, 301: recording ended, 302 before it: the recording stopped early, on a failed write
// or because the camera gave no more frames, with the French message naming the cause and the frames
// kept) are called on that thread: a window passes them on to its own.
// The camera's own settings are listed and changed by kind of settings dialog.
#pragma once

#include "video/camera.h"
#include "video/compresseuravi.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TCaptureVideo {
public:
    TCaptureVideo();
    ~TCaptureVideo();
    TCaptureVideo(const TCaptureVideo&) = delete;
    TCaptureVideo& operator=(const TCaptureVideo&) = delete;

    // The cameras are made by aFabrique (the device /dev/video<DeviceIndex> by default); given
    // before Connect.
    void SetFabrique(TFabriqueCamera aFabrique) { FFabrique = std::move(aFabrique); }

    std::string NomFichier_CaptureVideo;
    // File of Capture_Frame.
    std::string NomFichier_CaptureBitmap = "Image.bmp";
    int32_t FPS = 15;
    int32_t DeviceIndex = 0;
    int32_t LargeurDemandee = 640;
    int32_t HauteurDemandee = 480;
    // The codec, quality and key frame interval of a recording from a camera that gives its pictures
    // whole (compressed frames are copied as they come).
    TAVIFileOptions Compression = [] {
        TAVIFileOptions o;
        o.Qualite = 8000;
        return o;
    }();
    // Stored before each recording; nothing limits a recording with it.
    uint32_t NombreFrameMaximum = 0;
    std::string VideoDriverName() const;

    // A camera is there to connect to.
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
    // NomFichier_CaptureBitmap; false when there is no frame since the connection or the file cannot
    // be written.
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
    // Why the last recording stopped early ("Capture arrêtée : le disque est plein. 11 images
    // conservées."); empty when it ended at the stop. The frames before it stay in the file.
    std::string ErreurEcriture() const;
    // From the start command to the first frame recorded, in milliseconds.
    double DeltaT() const;

    // Settings dialogs: present when the camera offers settings of that kind (always for
    // compression); the settings of that kind, and one changed (false when refused).
    bool BoiteDeDialogue_Presente(TBoiteDeDialogue aType) const;
    std::vector<TControleCamera> Controles(TBoiteDeDialogue aType) const;
    bool SetControle(uint32_t aId, int32_t aValeur);

    std::function<void(int32_t aIdentifiant, const std::string& aTexte)> OnStatus;
    // The capture's clock (the steady clock by default); given before Connect.
    void SetHorloge(std::shared_ptr<THorlogeCapture> aHorloge) { FHorloge = std::move(aHorloge); }

private:
    void Enregistre();
    void Apercu();
    void Publie(const TImage24& aImage);
    TFabriqueCamera FFabrique;
    std::unique_ptr<ICameraCapture> FCamera;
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
