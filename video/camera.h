// The camera as the capture sees it: opened at a rate, a size and a format, it hands out its frames
// one by one, each with its picture (24-bit) and, when the camera compresses them, the frame as it
// came (an MJPEG packet), stamped on the capture's clock. The device (V4L2 through FFmpeg) and the
// simulated camera (sim/) are the two kinds.
#pragma once

#include "video/horlogecapture.h"
#include "video/image24.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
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

struct TParametresCamera {
    int32_t FPS = 15;
    int32_t Largeur = 640;
    int32_t Hauteur = 480;
    // The pixel format asked of the camera ("mjpeg": the frames come compressed); a camera that
    // does not offer it is opened in its own.
    std::string Format = "mjpeg";
};

struct TImageCamera {
    // The picture (empty when the frame could not be decoded).
    TImage24 Image;
    // The frame as the camera compressed it (MJPEG), empty when it gives its pictures whole.
    std::vector<uint8_t> Paquet;
    // The camera's time stamp of the frame, in units of BaseNum / BaseDen seconds.
    int64_t Pts = 0;
    int32_t BaseNum = 1, BaseDen = 1;
    // When the frame was taken, on the capture's clock.
    THorlogeCapture::TInstant Instant{};
};

enum class TLectureCamera { Image, Fin };

class ICameraCapture {
public:
    virtual ~ICameraCapture() = default;
    // There is a camera to open.
    virtual bool Present() const = 0;
    // Opens it; false when it cannot be. The clock stamps (and for a camera that does not run by
    // itself, paces) the frames.
    virtual bool Ouvre(const TParametresCamera& aParametres, std::shared_ptr<THorlogeCapture> aHorloge) = 0;
    virtual void Ferme() = 0;
    virtual std::string Nom() const = 0;
    virtual int Largeur() const = 0;
    virtual int Hauteur() const = 0;
    // The rate the frames come at (num / den frames per second).
    virtual std::pair<int32_t, int32_t> Cadence() const = 0;
    // The frames come compressed as MJPEG (TImageCamera::Paquet).
    virtual bool CompresseMJPEG() const = 0;
    // A reading (preview or recording) starts.
    virtual void Demarre() = 0;
    // The next frame, waiting for it; once aArret is set a camera that is waiting gives what it has
    // at once (its time stamp then says whether it was taken before the stop). Fin when the camera
    // gives no more frames.
    virtual TLectureCamera Lit(TImageCamera& aImage, const std::atomic<bool>& aArret) = 0;
    // The settings of a kind of settings dialog, and one changed (false when refused).
    virtual std::vector<TControleCamera> Controles(TBoiteDeDialogue aType) const = 0;
    virtual bool SetControle(uint32_t aId, int32_t aValeur) = 0;
};

// Makes the camera of a device index.
using TFabriqueCamera = std::function<std::unique_ptr<ICameraCapture>(int32_t aDeviceIndex)>;
