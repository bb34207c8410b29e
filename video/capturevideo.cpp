#include "video/capturevideo.h"

#include <algorithm>
#include <cmath>

#include "video/cameraperipherique.h"
#include "video/compresseuravi.h"
#include "video/ffmpegalademande.h"

#include "core/base/langue/i18n.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>

extern "C" {
#include <libavutil/error.h>
}

namespace {

// The cause of a failed write, in the user's words.
std::string CauseEcriture(int code) {
    switch (AVUNERROR(code)) {
    case ENOSPC:
        return i18n::_("le disque est plein");
    case EDQUOT:
        return i18n::_("le quota du disque est dépassé");
    case EFBIG:
        return i18n::_("le fichier est trop volumineux");
    case EROFS:
        return i18n::_("le disque est en lecture seule");
    case EIO:
        return i18n::_("erreur d'entrée-sortie du disque");
    default:
        break;
    }
    char texte[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, texte, sizeof texte);
    return i18n::_("erreur d'écriture") + " (" + texte + ")";
}

} // namespace

TCaptureVideo::TCaptureVideo()
    : FFabrique([](int32_t index) { return std::make_unique<TCameraPeripherique>(index); }) {}

TCaptureVideo::~TCaptureVideo() {
    Disconnect();
}

std::string TCaptureVideo::VideoDriverName() const {
    std::lock_guard<std::mutex> v(FVerrou);
    return FVideoDriverName;
}

bool TCaptureVideo::Connecte() const {
    std::lock_guard<std::mutex> v(FVerrou);
    return FCamera != nullptr;
}

bool TCaptureVideo::PeripheriquePresent() const {
    const std::unique_ptr<ICameraCapture> c = FFabrique ? FFabrique(DeviceIndex) : nullptr;
    return c && c->Present();
}

bool TCaptureVideo::Connect() {
    if (Connecte()) return true;
    std::unique_ptr<ICameraCapture> camera = FFabrique ? FFabrique(DeviceIndex) : nullptr;
    TParametresCamera p;
    p.FPS = FPS;
    p.Largeur = LargeurDemandee;
    p.Hauteur = HauteurDemandee;
    if (!camera || !camera->Ouvre(p, FHorloge)) return false;
    if (camera->Largeur() <= 0 || camera->Hauteur() <= 0 || camera->Cadence().first <= 0 ||
        camera->Cadence().second <= 0)
        return false;
    // The video libraries are loaded with the camera, so that the first recording starts as soon as
    // the next ones; one that cannot be loaded is told by the recording.
    try {
        ChargeFFmpeg();
    } catch (const std::exception&) {
    }
    std::lock_guard<std::mutex> v(FVerrou);
    FVideoDriverName = camera->Nom();
    FCamera = std::move(camera);
    return true;
}

void TCaptureVideo::Disconnect() {
    StopCapture();
    StopPreview();
    {
        std::lock_guard<std::mutex> v(FVerrou);
        if (FCamera) FCamera->Ferme();
        FCamera.reset();
        FVideoDriverName = "No Driver";
    }
    // No frame is shown without a camera.
    std::lock_guard<std::mutex> v(FVerrouImage);
    FDerniere = TImage24();
}

double TCaptureVideo::RapportLargeurHauteur() const {
    std::lock_guard<std::mutex> v(FVerrou);
    if (!FCamera || FCamera->Largeur() <= 0) return 0.75;
    return static_cast<double>(FCamera->Hauteur()) / FCamera->Largeur();
}

double TCaptureVideo::ImagesParSecondeLivrees() const {
    std::lock_guard<std::mutex> v(FVerrou);
    if (!FCamera) return FPS;
    const auto [num, den] = FCamera->Cadence();
    return static_cast<double>(num) / den;
}

void TCaptureVideo::PrepareCapture() {
    if (!Connecte()) return;
    FMesureStart = true;
    std::error_code ec;
    if (!NomFichier_CaptureVideo.empty()) std::filesystem::remove(NomFichier_CaptureVideo, ec);
}

bool TCaptureVideo::StartCapture() {
    if (!Connecte() || NomFichier_CaptureVideo.empty()) return false;
    if (FThread.joinable()) {
        // A recording that ended by itself (the camera stopped) is waited for; a running one stays.
        if (!FFini) return false;
        FThread.join();
    }
    FStartAcq = FHorloge->Maintenant();
    // One reader of the camera at a time.
    StopPreview();
    FDeltaT = 0;
    FArret = false;
    FFini = false;
    FImagesEcrites = 0;
    {
        std::lock_guard<std::mutex> v(FVerrou);
        FErreurEcriture.clear();
    }
    FThread = std::thread([this] { Enregistre(); });
    return true;
}

void TCaptureVideo::StopCapture() {
    if (!FArret) FInstantArret = FHorloge->Maintenant();
    FArret = true;
    FHorloge->Reveille();
    if (FThread.joinable()) FThread.join();
}

double TCaptureVideo::DeltaT() const {
    return FDeltaT;
}

void TCaptureVideo::StartPreview() {
    if (!Connecte() || (FThread.joinable() && !FFini)) return;
    if (FPreview.joinable()) {
        if (!FPreviewFini) return;
        FPreview.join();
    }
    FArretPreview = false;
    FPreviewFini = false;
    FPreview = std::thread([this] { Apercu(); });
}

void TCaptureVideo::StopPreview() {
    FArretPreview = true;
    FHorloge->Reveille();
    if (FPreview.joinable()) FPreview.join();
}

bool TCaptureVideo::DerniereImage(TImage24& aImage, int64_t& aNumero) const {
    std::lock_guard<std::mutex> v(FVerrouImage);
    if (FNumeroDerniere == aNumero || FDerniere.Vide()) return false;
    aImage = FDerniere;
    aNumero = FNumeroDerniere;
    return true;
}

bool TCaptureVideo::Capture_Frame() const {
    TImage24 image;
    {
        std::lock_guard<std::mutex> v(FVerrouImage);
        if (FDerniere.Vide()) return false;
        image = FDerniere;
    }
    const uint32_t ligne = (3u * static_cast<uint32_t>(image.Largeur) + 3u) & ~3u;
    const uint32_t taille = ligne * static_cast<uint32_t>(image.Hauteur);
    uint8_t entete[54] = {'B', 'M'};
    auto ecrit32 = [&](int position, uint32_t valeur) {
        for (int i = 0; i < 4; ++i) entete[position + i] = static_cast<uint8_t>(valeur >> (8 * i));
    };
    ecrit32(2, 54 + taille);
    ecrit32(10, 54);
    ecrit32(14, 40);
    ecrit32(18, static_cast<uint32_t>(image.Largeur));
    ecrit32(22, static_cast<uint32_t>(image.Hauteur));
    entete[26] = 1;
    entete[28] = 24;
    ecrit32(34, taille);
    std::ofstream f(NomFichier_CaptureBitmap, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(entete), sizeof entete);
    // Rows from the bottom up, each padded to 4 bytes.
    std::vector<char> rang(ligne, 0);
    for (int y = image.Hauteur - 1; y >= 0; --y) {
        std::memcpy(rang.data(), image.Ligne(y), 3u * static_cast<size_t>(image.Largeur));
        f.write(rang.data(), static_cast<std::streamsize>(ligne));
    }
    f.close();
    return static_cast<bool>(f);
}

void TCaptureVideo::Publie(const TImage24& aImage) {
    std::lock_guard<std::mutex> v(FVerrouImage);
    if (FDerniere.Largeur != aImage.Largeur || FDerniere.Hauteur != aImage.Hauteur)
        FDerniere.Redimensionne(aImage.Largeur, aImage.Hauteur);
    FDerniere.Pixels = aImage.Pixels;
    ++FNumeroDerniere;
}

void TCaptureVideo::Apercu() {
    ICameraCapture& camera = *FCamera;
    camera.Demarre();
    TImageCamera image;
    while (!FArretPreview && camera.Lit(image, FArretPreview) == TLectureCamera::Image) {
        if (FArretPreview) break;
        if (!image.Image.Vide()) Publie(image.Image);
    }
    FPreviewFini = true;
}

void TCaptureVideo::Enregistre() {
    auto statut = [this](int32_t id, const char* texte) {
        if (OnStatus) OnStatus(id, texte);
    };
    ICameraCapture& camera = *FCamera;
    TAVIFileOptions o;
    o.Largeur = camera.Largeur();
    o.Hauteur = camera.Hauteur();
    // The file carries the rate the camera announces; a frame that comes late keeps its time.
    o.ImagesParSeconde = camera.Cadence().first;
    o.DiviseurImagesParSeconde = camera.Cadence().second;
    o.Codec = Compression.Codec;
    o.Qualite = Compression.Qualite;
    o.IntervalleImagesCles = Compression.IntervalleImagesCles;
    // A camera that compresses its frames as MJPEG has them copied as they come.
    const bool copie = camera.CompresseMJPEG();
    if (copie) o.Codec = "mjpeg";
    TAVICompressor sortie;
    // Video libraries that cannot be loaded are told as the cause.
    int ouverture = 0;
    std::string causeOuverture;
    try {
        ouverture = copie ? sortie.OpenCopie(NomFichier_CaptureVideo, o) : sortie.Open(NomFichier_CaptureVideo, o);
        if (ouverture != 0) causeOuverture = CauseEcriture(ouverture < 0 ? ouverture : AVERROR_UNKNOWN);
    } catch (const std::exception& x) {
        ouverture = AVERROR_UNKNOWN;
        causeOuverture = x.what();
    }
    if (ouverture != 0) {
        const std::string texte = i18n::_("Capture impossible :") + " " + causeOuverture + ".";
        {
            std::lock_guard<std::mutex> v(FVerrou);
            FErreurEcriture = texte;
        }
        statut(302, texte.c_str());
        FFini = true;
        statut(301, "Fin de la capture");
        return;
    }
    FCaptureOn = true;
    camera.Demarre();
    statut(300, "Début de la capture");
    // The first failed write ends the recording and is told; the file keeps the whole frames
    // written before it. A camera that gives no more frames before the stop ends it too.
    int erreur = 0;
    bool cameraArretee = false;
    int64_t tailleEntiere = sortie.OctetsEcrits();
    // Each frame sits at its capture time (the camera's time stamp from the first frame written),
    // in periods of the file's rate; frames the camera did not give stay empty in the file.
    const double periode = static_cast<double>(o.DiviseurImagesParSeconde) / o.ImagesParSeconde;
    bool premiere = true;
    int64_t ptsPremiere = 0;
    auto position = [&](const TImageCamera& i) -> int64_t {
        if (premiere || i.BaseDen <= 0) return -1;
        const double t = static_cast<double>(i.Pts - ptsPremiere) * i.BaseNum / i.BaseDen;
        // A stamp that leaps more than 10 s ahead is the camera's fault, not 10 s of empty frames.
        const int64_t suivante = sortie.DernierePosition() + 1;
        const int64_t ecartMax = std::max<int64_t>(1, std::llround(10 / periode));
        if (!std::isfinite(t) || t / periode > static_cast<double>(suivante + ecartMax)) return suivante;
        return std::max<int64_t>(std::llround(t / periode), suivante);
    };
    TImageCamera image;
    bool uneImage = false;
    THorlogeCapture::TInstant derniereImage{};
    // Longer than any pause between a slow camera's frames.
    const auto silenceCamera =
        std::max<std::chrono::duration<double>>(std::chrono::duration<double>(5 * periode), std::chrono::milliseconds(300));
    for (;;) {
        if (camera.Lit(image, FArret) != TLectureCamera::Image) {
            // A camera that went silent well before the stop stopped by itself, even when this
            // thread, held up, only finds it out after the stop.
            cameraArretee = !FArret || (uneImage && FInstantArret - derniereImage > silenceCamera);
            break;
        }
        uneImage = true;
        derniereImage = image.Instant;
        // Taken at or after the stop: the recording ends there.
        if (FArret && image.Instant >= FInstantArret) break;
        if (!image.Image.Vide()) Publie(image.Image);
        int e = 0;
        if (copie) {
            if (image.Paquet.empty()) continue;
            e = sortie.WritePaquet(image.Paquet.data(), static_cast<int>(image.Paquet.size()),
                                   position(image));
        } else {
            if (image.Image.Vide()) continue;
            if (image.Image.Largeur != o.Largeur || image.Image.Hauteur != o.Hauteur) continue;
            e = sortie.WriteFrame(image.Image, position(image));
        }
        if (e == 0 && premiere) {
            premiere = false;
            ptsPremiere = image.Pts;
        }
        if (e != 0) {
            erreur = e < 0 ? e : AVERROR_UNKNOWN;
            break;
        }
        tailleEntiere = sortie.OctetsEcrits();
        // The first frame's delay is from the start command to when it was taken.
        if (++FImagesEcrites == 1 && FMesureStart) {
            FDeltaT = std::chrono::duration<double, std::milli>(image.Instant - FStartAcq).count();
            FMesureStart = false;
            statut(411, "Première image enregistrée");
        }
    }
    // The frames written before a failure are kept: the file is closed all the same.
    const int fermeture = sortie.Close();
    if (erreur < 0) {
        // A frame cut short by the failed write is taken off the end of the file.
        std::error_code ec;
        if (std::filesystem::file_size(NomFichier_CaptureVideo, ec) > static_cast<uintmax_t>(tailleEntiere) &&
            !ec)
            std::filesystem::resize_file(NomFichier_CaptureVideo, static_cast<uintmax_t>(tailleEntiere), ec);
    }
    if (erreur == 0 && fermeture < 0) erreur = fermeture;
    FCaptureOn = false;
    if (erreur < 0 || cameraArretee) {
        const int64_t n = FImagesEcrites;
        const std::string cause =
            erreur < 0 ? CauseEcriture(erreur) : i18n::_("la caméra ne donne plus d'images");
        const std::string texte = i18n::_("Capture arrêtée :") + " " + cause + ". " + std::to_string(n) + " " +
                                  (n > 1 ? i18n::_("images conservées.") : i18n::_("image conservée."));
        {
            std::lock_guard<std::mutex> v(FVerrou);
            FErreurEcriture = texte;
        }
        statut(302, texte.c_str());
    }
    FFini = true;
    statut(301, "Fin de la capture");
}

std::string TCaptureVideo::ErreurEcriture() const {
    std::lock_guard<std::mutex> v(FVerrou);
    return FErreurEcriture;
}

std::vector<TControleCamera> TCaptureVideo::Controles(TBoiteDeDialogue aType) const {
    std::lock_guard<std::mutex> v(FVerrou);
    if (!FCamera) return {};
    return FCamera->Controles(aType);
}

bool TCaptureVideo::BoiteDeDialogue_Presente(TBoiteDeDialogue aType) const {
    if (aType == TBoiteDeDialogue::BD_CompressionVideo) return true;
    return !Controles(aType).empty();
}

bool TCaptureVideo::SetControle(uint32_t aId, int32_t aValeur) {
    std::lock_guard<std::mutex> v(FVerrou);
    return FCamera && FCamera->SetControle(aId, aValeur);
}
