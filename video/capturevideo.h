// Webcam capture through FFmpeg's device layer: the camera ("video4linux2" on /dev/video<n>, or
// the simulated camera, a "lavfi" test pattern) is opened at the requested rate and size, and a
// recording runs on its own thread into an AVI file at the rate the frames come. Status events
// (300: recording started, 411: first frame recorded, 301: recording ended) are called on that
// thread: a window passes them on to its own thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class TCaptureVideo {
public:
    TCaptureVideo();
    ~TCaptureVideo();
    TCaptureVideo(const TCaptureVideo&) = delete;
    TCaptureVideo& operator=(const TCaptureVideo&) = delete;

    // The camera in use: the setting or the environment's PIROX_CAMERA_SIMULEE when set ("lavfi":
    // a test pattern; "absente": no camera; "lavfi:<seconds>": a pattern that stops after that
    // time), otherwise /dev/video<DeviceIndex>.
    static std::string CameraSimulee();
    static void SetCameraSimulee(const std::string& c);

    std::string NomFichier_CaptureVideo;
    int32_t FPS = 15;
    int32_t DeviceIndex = 0;
    int32_t LargeurDemandee = 640;
    int32_t HauteurDemandee = 480;
    std::string VideoDriverName() const { return FVideoDriverName; }

    // Opens the camera; false when it cannot be opened.
    bool Connect();
    void Disconnect();
    bool Connecte() const;
    // Ratio height / width of the camera's pictures (0.75 when not connected).
    double RapportLargeurHauteur() const;

    void PrepareCapture();
    // Starts the recording thread; false when not connected or already recording.
    bool StartCapture();
    // Asks the recording to end and waits for it.
    void StopCapture();
    bool CaptureOn() const { return FCaptureOn; }
    // Frames written by the last recording.
    int64_t ImagesEcrites() const { return FImagesEcrites; }
    // From the start command to the first frame recorded, in milliseconds.
    double DeltaT() const;

    std::function<void(int32_t aIdentifiant, const std::string& aTexte)> OnStatus;

private:
    void Enregistre();
    struct TDonnees;
    std::unique_ptr<TDonnees> d;
    std::string FVideoDriverName = "No Driver";
    std::thread FThread;
    std::atomic<bool> FArret{false};
    std::atomic<bool> FCaptureOn{false};
    std::atomic<int64_t> FImagesEcrites{0};
    std::atomic<bool> FFini{true};
    bool FMesureStart = false;
    std::chrono::steady_clock::time_point FStartAcq;
    std::atomic<double> FDeltaT{0};
    mutable std::mutex FVerrou;
};
