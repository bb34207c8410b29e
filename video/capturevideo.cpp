#include "video/capturevideo.h"

#include "video/compresseuravi.h"

#include "core/base/langue/i18n.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/version_major.h>
#include <libavformat/avformat.h>
#include <libavutil/macros.h>
#include <libswscale/swscale.h>
}

namespace {

std::string& Simulee() {
    static std::string s;
    return s;
}

// The capture devices (video4linux2, lavfi) are registered from FFmpeg's device library, loaded on the
// first connection only: with its own dependencies it is a third of the libraries the program would
// load at start. False when it cannot be loaded (no device can be opened then).
bool EnregistrePeripheriques() {
    static const bool enregistres = [] {
        void* bibliotheque =
            dlopen("libavdevice.so." AV_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        if (!bibliotheque) return false;
        using TEnregistre = void (*)();
        const auto enregistre = reinterpret_cast<TEnregistre>(dlsym(bibliotheque, "avdevice_register_all"));
        if (!enregistre) return false;
        enregistre();
        return true;
    }();
    return enregistres;
}

std::string CheminPeripherique(int32_t index) {
    return "/dev/video" + std::to_string(index);
}

int Ioctl(int fd, unsigned long requete, void* arg) {
    int r;
    do {
        r = ioctl(fd, requete, arg);
    } while (r < 0 && errno == EINTR);
    return r;
}

bool DeLaBoite(uint32_t classe, TBoiteDeDialogue type) {
    switch (type) {
    case TBoiteDeDialogue::BD_SourceVideo:
        return classe == V4L2_CTRL_CLASS_USER;
    case TBoiteDeDialogue::BD_FormatVideo:
        return classe == V4L2_CTRL_CLASS_CAMERA;
    case TBoiteDeDialogue::BD_Affichage:
        return classe == V4L2_CTRL_CLASS_IMAGE_SOURCE || classe == V4L2_CTRL_CLASS_IMAGE_PROC;
    case TBoiteDeDialogue::BD_CompressionVideo:
        return false;
    }
    return false;
}

// The simulated camera's own settings (picture settings only).
std::vector<TControleCamera> ControlesSimules() {
    std::vector<TControleCamera> c(3);
    c[0].Id = V4L2_CID_BRIGHTNESS;
    c[0].Nom = "Luminosité";
    c[0].Maximum = 255;
    c[0].Defaut = c[0].Valeur = 128;
    c[1].Id = V4L2_CID_CONTRAST;
    c[1].Nom = "Contraste";
    c[1].Maximum = 255;
    c[1].Defaut = c[1].Valeur = 128;
    c[2].Id = V4L2_CID_POWER_LINE_FREQUENCY;
    c[2].Nom = "Fréquence du secteur";
    c[2].Type = TControleCamera::TType::Menu;
    c[2].Maximum = 2;
    c[2].Defaut = c[2].Valeur = 1;
    c[2].Choix = {{0, "Désactivée"}, {1, "50 Hz"}, {2, "60 Hz"}};
    return c;
}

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

struct TCaptureVideo::TDonnees {
    AVFormatContext* Entree = nullptr;
    AVCodecContext* Decodeur = nullptr;
    int Flux = -1;
    double DureeSimulee = 0;
    bool Simulee = false;
    AVRational Livre{0, 1};
    // The device opened again for its settings (-1: none, or the simulated camera).
    int Reglages = -1;
    std::vector<TControleCamera> ReglagesSimules;

    void Ferme() {
        avcodec_free_context(&Decodeur);
        avformat_close_input(&Entree);
        Flux = -1;
        if (Reglages >= 0) close(Reglages);
        Reglages = -1;
        ReglagesSimules.clear();
        Simulee = false;
    }
};

TCaptureVideo::TCaptureVideo() : d(std::make_unique<TDonnees>()) {}

TCaptureVideo::~TCaptureVideo() {
    Disconnect();
}

std::string TCaptureVideo::CameraSimulee() {
    if (!Simulee().empty()) return Simulee();
    const char* e = std::getenv("PIROX_CAMERA_SIMULEE");
    return e ? e : "";
}

void TCaptureVideo::SetCameraSimulee(const std::string& c) {
    Simulee() = c;
}

std::string TCaptureVideo::VideoDriverName() const {
    std::lock_guard<std::mutex> v(FVerrou);
    return FVideoDriverName;
}

bool TCaptureVideo::Connecte() const {
    std::lock_guard<std::mutex> v(FVerrou);
    return d->Entree != nullptr;
}

bool TCaptureVideo::PeripheriquePresent() const {
    const std::string simulee = CameraSimulee();
    if (simulee == "absente") return false;
    if (simulee == "occupee" || simulee.rfind("lavfi", 0) == 0) return true;
    struct stat st {};
    return stat(CheminPeripherique(DeviceIndex).c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

bool TCaptureVideo::Connect() {
    if (Connecte()) return true;
    const std::string simulee = CameraSimulee();
    if (simulee == "absente" || simulee == "occupee") return false;
    if (!EnregistrePeripheriques()) return false;
    AVDictionary* options = nullptr;
    std::string nom, pilote;
    const AVInputFormat* format = nullptr;
    const std::string taille = std::to_string(LargeurDemandee) + "x" + std::to_string(HauteurDemandee);
    const bool estSimulee = simulee.rfind("lavfi", 0) == 0;
    double dureeSimulee = 0;
    if (estSimulee) {
        format = av_find_input_format("lavfi");
        nom = "testsrc2=size=" + taille + ":rate=" + std::to_string(FPS);
        if (simulee.size() > 6) dureeSimulee = std::atof(simulee.c_str() + 6);
        pilote = "Caméra simulée";
    } else {
        format = av_find_input_format("video4linux2");
        nom = CheminPeripherique(DeviceIndex);
        av_dict_set(&options, "framerate", std::to_string(FPS).c_str(), 0);
        av_dict_set(&options, "video_size", taille.c_str(), 0);
        pilote = nom;
    }
    if (!format) {
        av_dict_free(&options);
        return false;
    }
    AVFormatContext* entree = nullptr;
    const int r = avformat_open_input(&entree, nom.c_str(), format, &options);
    av_dict_free(&options);
    if (r < 0) return false;
    int flux = -1;
    AVCodecContext* decodeur = nullptr;
    if (avformat_find_stream_info(entree, nullptr) >= 0 &&
        (flux = av_find_best_stream(entree, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)) >= 0) {
        const AVCodec* codec = avcodec_find_decoder(entree->streams[flux]->codecpar->codec_id);
        if (codec && (decodeur = avcodec_alloc_context3(codec)) &&
            (avcodec_parameters_to_context(decodeur, entree->streams[flux]->codecpar) < 0 ||
             avcodec_open2(decodeur, codec, nullptr) < 0))
            avcodec_free_context(&decodeur);
    }
    if (!decodeur) {
        avformat_close_input(&entree);
        return false;
    }
    const AVStream* s = entree->streams[flux];
    AVRational livre =
        s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0 ? s->avg_frame_rate : s->r_frame_rate;
    if (livre.num <= 0 || livre.den <= 0) livre = {FPS > 0 ? FPS : 15, 1};
    const int reglages = estSimulee ? -1 : open(nom.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    std::lock_guard<std::mutex> v(FVerrou);
    d->Entree = entree;
    d->Decodeur = decodeur;
    d->Flux = flux;
    d->Simulee = estSimulee;
    d->DureeSimulee = dureeSimulee;
    d->Livre = livre;
    d->Reglages = reglages;
    if (estSimulee) d->ReglagesSimules = ControlesSimules();
    FVideoDriverName = pilote;
    return true;
}

void TCaptureVideo::Disconnect() {
    StopCapture();
    StopPreview();
    std::lock_guard<std::mutex> v(FVerrou);
    d->Ferme();
    FVideoDriverName = "No Driver";
}

double TCaptureVideo::RapportLargeurHauteur() const {
    std::lock_guard<std::mutex> v(FVerrou);
    if (!d->Decodeur || d->Decodeur->width <= 0) return 0.75;
    return static_cast<double>(d->Decodeur->height) / d->Decodeur->width;
}

double TCaptureVideo::ImagesParSecondeLivrees() const {
    std::lock_guard<std::mutex> v(FVerrou);
    if (!d->Entree) return FPS;
    return av_q2d(d->Livre);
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

void TCaptureVideo::LitImages(const std::atomic<bool>& aArret, const std::function<bool(AVFrame*)>& aTraite,
                              const std::function<bool(AVPacket*)>& aPaquet,
                              const std::chrono::steady_clock::time_point* aInstantArret) {
    AVFormatContext* entree = d->Entree;
    AVCodecContext* decodeur = d->Decodeur;
    AVPacket* paquet = av_packet_alloc();
    AVFrame* image = av_frame_alloc();
    const AVRational base = entree->streams[d->Flux]->time_base;
    int64_t premierPts = AV_NOPTS_VALUE;
    auto debut = FHorloge->Maintenant();
    // Frames of the simulated camera still to be handed out after the stop.
    const bool garde = d->Simulee && aInstantArret;
    auto arrete = [&] { return aArret && !garde; };
    bool fin = false;
    while (!fin && !arrete() && av_read_frame(entree, paquet) >= 0) {
        if (paquet->stream_index == d->Flux && aPaquet && !aPaquet(paquet)) {
            av_packet_unref(paquet);
            break;
        }
        if (paquet->stream_index != d->Flux || avcodec_send_packet(decodeur, paquet) < 0) {
            av_packet_unref(paquet);
            continue;
        }
        av_packet_unref(paquet);
        while (!fin && !arrete() && avcodec_receive_frame(decodeur, image) == 0) {
            // A generated pattern comes as fast as it is read: it is paced as a camera delivers,
            // from its first frame on.
            const bool rythmee = d->Simulee && image->pts != AV_NOPTS_VALUE;
            if (rythmee) {
                if (premierPts == AV_NOPTS_VALUE) {
                    premierPts = image->pts;
                    debut = FHorloge->Maintenant();
                }
                const auto du = debut + std::chrono::nanoseconds(av_rescale_q(image->pts - premierPts, base,
                                                                                 AVRational{1, 1000000000}));
                if (!(garde && aArret && du >= *aInstantArret)) FHorloge->AttendJusqua(du, aArret);
                // Taken at or after the stop: the recording ends there.
                if (garde && aArret && du >= *aInstantArret) fin = true;
            }
            if (aArret && !(garde && rythmee)) fin = true;
            if (fin) break;
            fin = !aTraite(image);
        }
    }
    av_frame_free(&image);
    av_packet_free(&paquet);
}

void TCaptureVideo::Apercu() {
    SwsContext* sws = nullptr;
    TImage24 bgr;
    LitImages(FArretPreview, [&](AVFrame* image) {
        if (bgr.Largeur != image->width || bgr.Hauteur != image->height)
            bgr.Redimensionne(image->width, image->height);
        sws = sws_getCachedContext(sws, image->width, image->height,
                                   static_cast<AVPixelFormat>(image->format), bgr.Largeur, bgr.Hauteur,
                                   AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!sws) return false;
        uint8_t* dst[4] = {bgr.Pixels.data(), nullptr, nullptr, nullptr};
        const int pas[4] = {bgr.Pas, 0, 0, 0};
        sws_scale(sws, image->data, image->linesize, 0, image->height, dst, pas);
        Publie(bgr);
        return true;
    });
    sws_freeContext(sws);
    FPreviewFini = true;
}

void TCaptureVideo::Enregistre() {
    auto statut = [this](int32_t id, const char* texte) {
        if (OnStatus) OnStatus(id, texte);
    };
    AVCodecContext* decodeur = d->Decodeur;
    TAVIFileOptions o;
    o.Largeur = decodeur->width;
    o.Hauteur = decodeur->height;
    // The file carries the rate the frames really come at, so that frame n's time is n periods.
    o.ImagesParSeconde = d->Livre.num;
    o.DiviseurImagesParSeconde = d->Livre.den;
    o.Qualite = 8000;
    // A camera that compresses its frames as MJPEG has them copied as they come.
    const bool copie = decodeur->codec_id == AV_CODEC_ID_MJPEG;
    TAVICompressor sortie;
    if (const int e =
            copie ? sortie.OpenCopie(NomFichier_CaptureVideo, o) : sortie.Open(NomFichier_CaptureVideo, o);
        e != 0) {
        const std::string texte =
            i18n::_("Capture impossible :") + " " + CauseEcriture(e < 0 ? e : AVERROR_UNKNOWN) + ".";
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
    statut(300, "Début de la capture");
    SwsContext* sws = nullptr;
    TImage24 bgr;
    bgr.Redimensionne(o.Largeur, o.Hauteur);
    const double periode = av_q2d(av_inv_q(d->Livre));
    auto compte = [&](double arrivee) {
        if (++FImagesEcrites == 1 && FMesureStart) {
            FDeltaT = arrivee;
            FMesureStart = false;
            statut(411, "Première image enregistrée");
        }
    };
    // The first frame's time is when it came, before its encoding.
    auto maintenant = [&] {
        return std::chrono::duration<double, std::milli>(FHorloge->Maintenant() - FStartAcq)
            .count();
    };
    std::function<bool(AVPacket*)> parPaquet;
    // The first failed write ends the recording and is told; the file keeps the whole frames
    // written before it.
    int erreur = 0;
    int64_t tailleEntiere = sortie.OctetsEcrits();
    if (copie)
        parPaquet = [&](AVPacket* paquet) {
            const double arrivee = maintenant();
            if (const int e = sortie.WritePaquet(paquet->data, paquet->size); e != 0) {
                erreur = e < 0 ? e : AVERROR_UNKNOWN;
                return false;
            }
            tailleEntiere = sortie.OctetsEcrits();
            compte(arrivee);
            return true;
        };
    LitImages(
        FArret,
        [&](AVFrame* image) {
            // The simulated camera that stops: no frame after its time into the recording.
            if (!copie && d->DureeSimulee > 0 && FImagesEcrites * periode >= d->DureeSimulee - 1e-9)
                return false;
            const double arrivee = maintenant();
            sws = sws_getCachedContext(sws, image->width, image->height,
                                       static_cast<AVPixelFormat>(image->format), o.Largeur, o.Hauteur,
                                       AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!sws) return false;
            uint8_t* dst[4] = {bgr.Pixels.data(), nullptr, nullptr, nullptr};
            const int pas[4] = {bgr.Pas, 0, 0, 0};
            sws_scale(sws, image->data, image->linesize, 0, image->height, dst, pas);
            Publie(bgr);
            if (copie) return true;
            if (const int e = sortie.WriteFrame(bgr); e != 0) {
                erreur = e < 0 ? e : AVERROR_UNKNOWN;
                return false;
            }
            tailleEntiere = sortie.OctetsEcrits();
            compte(arrivee);
            return true;
        },
        parPaquet, &FInstantArret);
    sws_freeContext(sws);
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
    if (erreur < 0) {
        const int64_t n = FImagesEcrites;
        const std::string texte = i18n::_("Capture arrêtée :") + " " + CauseEcriture(erreur) + ". " +
                                  std::to_string(n) + " " +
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
    std::vector<TControleCamera> r;
    if (!d->Entree) return r;
    if (d->Simulee) {
        for (const TControleCamera& c : d->ReglagesSimules)
            if (DeLaBoite(V4L2_CTRL_ID2CLASS(c.Id), aType)) r.push_back(c);
        return r;
    }
    if (d->Reglages < 0) return r;
    v4l2_queryctrl q{};
    q.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    // A device lists a bounded number of controls.
    for (int n = 0; n < 1024 && Ioctl(d->Reglages, VIDIOC_QUERYCTRL, &q) == 0; ++n) {
        const uint32_t id = q.id;
        q.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
        if (q.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_INACTIVE))
            continue;
        if (!DeLaBoite(V4L2_CTRL_ID2CLASS(id), aType)) continue;
        TControleCamera c;
        c.Id = id;
        c.Nom.assign(reinterpret_cast<const char*>(q.name),
                     strnlen(reinterpret_cast<const char*>(q.name), sizeof q.name));
        c.Minimum = q.minimum;
        c.Maximum = q.maximum;
        c.Pas = q.step > 0 ? q.step : 1;
        c.Defaut = q.default_value;
        if (q.type == V4L2_CTRL_TYPE_INTEGER) {
            c.Type = TControleCamera::TType::Entier;
        } else if (q.type == V4L2_CTRL_TYPE_BOOLEAN) {
            c.Type = TControleCamera::TType::Booleen;
        } else if (q.type == V4L2_CTRL_TYPE_MENU || q.type == V4L2_CTRL_TYPE_INTEGER_MENU) {
            c.Type = TControleCamera::TType::Menu;
            for (int32_t i = q.minimum; i <= q.maximum && i - q.minimum < 256; ++i) {
                v4l2_querymenu m{};
                m.id = id;
                m.index = static_cast<uint32_t>(i);
                if (Ioctl(d->Reglages, VIDIOC_QUERYMENU, &m) != 0) continue;
                if (q.type == V4L2_CTRL_TYPE_MENU)
                    c.Choix.emplace_back(
                        i, std::string(reinterpret_cast<const char*>(m.name),
                                       strnlen(reinterpret_cast<const char*>(m.name), sizeof m.name)));
                else
                    c.Choix.emplace_back(i, std::to_string(m.value));
            }
            if (c.Choix.empty()) continue;
        } else {
            continue;
        }
        v4l2_control valeur{};
        valeur.id = id;
        c.Valeur = Ioctl(d->Reglages, VIDIOC_G_CTRL, &valeur) == 0 ? valeur.value : c.Defaut;
        r.push_back(std::move(c));
    }
    return r;
}

bool TCaptureVideo::BoiteDeDialogue_Presente(TBoiteDeDialogue aType) const {
    if (aType == TBoiteDeDialogue::BD_CompressionVideo) return true;
    return !Controles(aType).empty();
}

bool TCaptureVideo::SetControle(uint32_t aId, int32_t aValeur) {
    std::lock_guard<std::mutex> v(FVerrou);
    if (!d->Entree) return false;
    if (d->Simulee) {
        for (TControleCamera& c : d->ReglagesSimules)
            if (c.Id == aId) {
                if (aValeur < c.Minimum || aValeur > c.Maximum) return false;
                c.Valeur = aValeur;
                return true;
            }
        return false;
    }
    if (d->Reglages < 0) return false;
    v4l2_control c{};
    c.id = aId;
    c.value = aValeur;
    return Ioctl(d->Reglages, VIDIOC_S_CTRL, &c) == 0;
}
