#include "video/capturevideo.h"

#include "video/compresseuravi.h"

#include <cstdlib>
#include <filesystem>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

std::string& Simulee() {
    static std::string s;
    return s;
}

} // namespace

struct TCaptureVideo::TDonnees {
    AVFormatContext* Entree = nullptr;
    AVCodecContext* Decodeur = nullptr;
    int Flux = -1;
    double DureeSimulee = 0;

    void Ferme() {
        avcodec_free_context(&Decodeur);
        avformat_close_input(&Entree);
        Flux = -1;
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

bool TCaptureVideo::Connecte() const {
    std::lock_guard<std::mutex> v(FVerrou);
    return d->Entree != nullptr;
}

bool TCaptureVideo::Connect() {
    if (Connecte()) return true;
    static const bool enregistre = [] {
        avdevice_register_all();
        return true;
    }();
    (void)enregistre;
    const std::string simulee = CameraSimulee();
    if (simulee == "absente") return false;
    AVDictionary* options = nullptr;
    std::string nom;
    const AVInputFormat* format = nullptr;
    const std::string taille = std::to_string(LargeurDemandee) + "x" + std::to_string(HauteurDemandee);
    if (simulee.rfind("lavfi", 0) == 0) {
        format = av_find_input_format("lavfi");
        nom = "testsrc2=size=" + taille + ":rate=" + std::to_string(FPS);
        if (simulee.size() > 6) nom += ":duration=" + simulee.substr(6);
        FVideoDriverName = "Caméra simulée";
    } else {
        format = av_find_input_format("video4linux2");
        nom = "/dev/video" + std::to_string(DeviceIndex);
        av_dict_set(&options, "framerate", std::to_string(FPS).c_str(), 0);
        av_dict_set(&options, "video_size", taille.c_str(), 0);
        FVideoDriverName = nom;
    }
    if (!format) {
        av_dict_free(&options);
        return false;
    }
    AVFormatContext* entree = nullptr;
    const int r = avformat_open_input(&entree, nom.c_str(), format, &options);
    av_dict_free(&options);
    if (r < 0) {
        FVideoDriverName = "No Driver";
        return false;
    }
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
        FVideoDriverName = "No Driver";
        return false;
    }
    std::lock_guard<std::mutex> v(FVerrou);
    d->Entree = entree;
    d->Decodeur = decodeur;
    d->Flux = flux;
    return true;
}

void TCaptureVideo::Disconnect() {
    StopCapture();
    std::lock_guard<std::mutex> v(FVerrou);
    d->Ferme();
    FVideoDriverName = "No Driver";
}

double TCaptureVideo::RapportLargeurHauteur() const {
    std::lock_guard<std::mutex> v(FVerrou);
    if (!d->Decodeur || d->Decodeur->width <= 0) return 0.75;
    return static_cast<double>(d->Decodeur->height) / d->Decodeur->width;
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
    FStartAcq = std::chrono::steady_clock::now();
    FDeltaT = 0;
    FArret = false;
    FFini = false;
    FImagesEcrites = 0;
    FThread = std::thread([this] { Enregistre(); });
    return true;
}

void TCaptureVideo::StopCapture() {
    FArret = true;
    if (FThread.joinable()) FThread.join();
}

double TCaptureVideo::DeltaT() const {
    return FDeltaT;
}

void TCaptureVideo::Enregistre() {
    auto statut = [this](int32_t id, const char* texte) {
        if (OnStatus) OnStatus(id, texte);
    };
    AVFormatContext* entree = d->Entree;
    AVCodecContext* decodeur = d->Decodeur;
    TAVIFileOptions o;
    o.Largeur = decodeur->width;
    o.Hauteur = decodeur->height;
    o.ImagesParSeconde = FPS;
    o.Qualite = 8000;
    TAVICompressor sortie;
    if (sortie.Open(NomFichier_CaptureVideo, o) != 0) {
        FFini = true;
        statut(301, "Fin de la capture");
        return;
    }
    FCaptureOn = true;
    statut(300, "Début de la capture");
    AVPacket* paquet = av_packet_alloc();
    AVFrame* image = av_frame_alloc();
    SwsContext* sws = nullptr;
    TImage24 bgr;
    bgr.Redimensionne(o.Largeur, o.Hauteur);
    const AVRational base = entree->streams[d->Flux]->time_base;
    int64_t premierPts = AV_NOPTS_VALUE;
    const auto debut = std::chrono::steady_clock::now();
    while (!FArret && av_read_frame(entree, paquet) >= 0) {
        if (paquet->stream_index != d->Flux || avcodec_send_packet(decodeur, paquet) < 0) {
            av_packet_unref(paquet);
            continue;
        }
        av_packet_unref(paquet);
        while (!FArret && avcodec_receive_frame(decodeur, image) == 0) {
            // A generated pattern comes as fast as it is read: it is paced as a camera delivers.
            if (image->pts != AV_NOPTS_VALUE) {
                if (premierPts == AV_NOPTS_VALUE) premierPts = image->pts;
                const double t = (image->pts - premierPts) * av_q2d(base);
                std::this_thread::sleep_until(debut + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                          std::chrono::duration<double>(t)));
            }
            if (FArret) break;
            // The first frame's time is when it came, before its encoding.
            const double arrivee =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - FStartAcq).count();
            sws = sws_getCachedContext(sws, image->width, image->height, static_cast<AVPixelFormat>(image->format),
                                       o.Largeur, o.Hauteur, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!sws) break;
            uint8_t* dst[4] = {bgr.Pixels.data(), nullptr, nullptr, nullptr};
            const int pas[4] = {bgr.Pas, 0, 0, 0};
            sws_scale(sws, image->data, image->linesize, 0, image->height, dst, pas);
            if (sortie.WriteFrame(bgr) != 0) break;
            if (++FImagesEcrites == 1 && FMesureStart) {
                FDeltaT = arrivee;
                FMesureStart = false;
                statut(411, "Première image enregistrée");
            }
        }
    }
    sws_freeContext(sws);
    av_frame_free(&image);
    av_packet_free(&paquet);
    sortie.Close();
    FCaptureOn = false;
    FFini = true;
    statut(301, "Fin de la capture");
}
