/*
 * Reads a video stream through FFmpeg and hands out each frame with its picture converted to
 * 24-bit BGR. Ouvre finds the demuxer, the video stream and its decoder and stores them in
 * TDonnees; Lit then takes one packet at a time through stamping, copying, decoding and
 * conversion. The settings go through a second descriptor on the same device, so Controles and
 * SetControle leave the demuxer alone. Nothing here takes a lock: the caller must keep Ouvre and
 * Ferme from running during Lit.
 */
#include "video/cameraperipherique.h"

#include <cerrno>
#include <cstring>
#include <thread>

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

// The capture devices (video4linux2) are registered from FFmpeg's device library, loaded on the
// first opening only: with its own dependencies it is a third of the libraries the program would
// load at start. False when it cannot be loaded (no device can be opened then).
bool EnregistrePeripheriques() {
    // The lambda runs at the first call only, and its result is kept, so a failed load is not
    // tried again while the program runs.
    static const bool enregistres = [] {
        // The file name carries the major version of the headers (60 would give
        // libavdevice.so.60), so that library and headers match. The handle is not closed, since
        // the registered demuxers live in that library.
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

// A signal can interrupt an ioctl before it has done its work; only that case is tried again.
// Other errors come back negative with errno set.
int Ioctl(int fd, unsigned long requete, void* arg) {
    int r;
    do {
        r = ioctl(fd, requete, arg);
    } while (r < 0 && errno == EINTR);
    return r;
}

// Sorts a control by its V4L2 class. A class not named here belongs to no dialog, and compression
// has no device control.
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

} // namespace

// What lives between Ouvre and Ferme, owned by this struct. A null Entree or Decodeur, or a
// negative Reglages, is how the methods know that the part they need is not open.
struct TCameraPeripherique::TDonnees {
    AVFormatContext* Entree = nullptr;
    AVCodecContext* Decodeur = nullptr;
    SwsContext* Sws = nullptr;
    // What Sws converts from (a cached context is made anew for every full-range frame).
    int SwsLargeur = 0, SwsHauteur = 0, SwsFormat = -1;
    AVPacket* Paquet = nullptr;
    AVFrame* Image = nullptr;
    int Flux = -1;
    // Frames per second as a fraction (30000/1001 for 29.97); 0/1 until a first opening succeeds.
    AVRational Livre{0, 1};
    // Packets of the video stream read since the opening; stands in for a missing time stamp.
    int64_t Compteur = 0;
    // The device opened again for its settings (-1: none).
    int Reglages = -1;

    // Can be called twice, or on a half-filled state: the FFmpeg calls that take a pointer's
    // address accept null and reset it. sws_freeContext takes the pointer itself, so Sws is reset
    // by hand.
    void Ferme() {
        av_frame_free(&Image);
        av_packet_free(&Paquet);
        sws_freeContext(Sws);
        Sws = nullptr;
        SwsFormat = -1;
        avcodec_free_context(&Decodeur);
        avformat_close_input(&Entree);
        Flux = -1;
        Compteur = 0;
        if (Reglages >= 0) close(Reglages);
        Reglages = -1;
    }
};

TCameraPeripherique::TCameraPeripherique(int32_t aDeviceIndex)
    : TCameraPeripherique("video4linux2", "/dev/video" + std::to_string(aDeviceIndex)) {}

TCameraPeripherique::TCameraPeripherique(std::string aFormat, std::string aChemin)
    : d(std::make_unique<TDonnees>()), FFormat(std::move(aFormat)), FChemin(std::move(aChemin)) {}

// TDonnees has no destructor, so its FFmpeg objects and descriptor are released here.
TCameraPeripherique::~TCameraPeripherique() {
    Ferme();
}

// Looks at the path without opening it, so a camera that is present can still fail in Ouvre. A
// device must be a character device; for another demuxer any existing path will do.
bool TCameraPeripherique::Present() const {
    struct stat st {};
    if (stat(FChemin.c_str(), &st) != 0) return false;
    return FFormat != "video4linux2" || S_ISCHR(st.st_mode);
}

bool TCameraPeripherique::Ouvre(const TParametresCamera& p, std::shared_ptr<THorlogeCapture> aHorloge) {
    Ferme();
    // A null clock is replaced by the real one, so Lit can use FHorloge without a test.
    FHorloge = aHorloge ? std::move(aHorloge) : THorlogeCapture::Reelle();
    const bool peripherique = FFormat == "video4linux2";
    // A device format needs the device library; a recorded stream does not.
    if (!EnregistrePeripheriques() && peripherique) return false;
    const AVInputFormat* format = av_find_input_format(FFormat.c_str());
    if (!format) return false;
    const std::string& chemin = FChemin;
    const std::string taille = std::to_string(p.Largeur) + "x" + std::to_string(p.Hauteur);
    std::vector<std::string> formats;
    if (!p.Format.empty()) formats.push_back(p.Format);
    // A camera that does not offer the format asked is opened in its own.
    formats.emplace_back();
    AVFormatContext* entree = nullptr;
    // With "mjpeg" asked, the first try sets input_format and the second leaves it out; with an
    // empty format there is one try.
    for (const std::string& pixels : formats) {
        std::map<std::string, std::string> o{{"framerate", std::to_string(p.FPS > 0 ? p.FPS : 15)},
                                             {"video_size", taille}};
        if (!pixels.empty()) o["input_format"] = pixels;
        AVDictionary* options = nullptr;
        for (const auto& [cle, valeur] : o)
            av_dict_set(&options, cle.c_str(), valeur.c_str(), 0);
        // The call takes the options it knows out of the dictionary and leaves the others, so the
        // dictionary is freed whatever the result.
        const int r = avformat_open_input(&entree, chemin.c_str(), format, &options);
        av_dict_free(&options);
        if (r >= 0) {
            // Only the try that succeeded is kept: input_format is missing from FOptions when the
            // camera was opened in its own format.
            o["peripherique"] = chemin;
            FOptions = std::move(o);
            break;
        }
        entree = nullptr;
    }
    if (!entree) return false;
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
    // A missing video stream, an unknown codec and a decoder that would not open all end here with
    // a null decoder.
    if (!decodeur || decodeur->width <= 0 || decodeur->height <= 0) {
        avcodec_free_context(&decodeur);
        avformat_close_input(&entree);
        return false;
    }
    const AVStream* s = entree->streams[flux];
    // The average rate comes first, then the stream's base rate, then the rate asked (15 when that
    // is not positive). Both terms end up above zero, so Cadence can be divided.
    AVRational livre =
        s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0 ? s->avg_frame_rate : s->r_frame_rate;
    if (livre.num <= 0 || livre.den <= 0) livre = {p.FPS > 0 ? p.FPS : 15, 1};
    // The members are filled only after the checks, so the failures above have just the local
    // pointers to free.
    d->Entree = entree;
    d->Decodeur = decodeur;
    d->Flux = flux;
    d->Livre = livre;
    d->Paquet = av_packet_alloc();
    d->Image = av_frame_alloc();
    // If this second opening fails the camera still gives frames; it just lists no settings.
    d->Reglages = peripherique ? open(chemin.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC) : -1;
    FNom = chemin;
    return d->Paquet && d->Image;
}

void TCameraPeripherique::Ferme() {
    d->Ferme();
    FOptions.clear();
    FNom.clear();
}

int TCameraPeripherique::Largeur() const {
    return d->Decodeur ? d->Decodeur->width : 0;
}

int TCameraPeripherique::Hauteur() const {
    return d->Decodeur ? d->Decodeur->height : 0;
}

std::pair<int32_t, int32_t> TCameraPeripherique::Cadence() const {
    return {d->Livre.num, d->Livre.den};
}

// Judged by the codec the stream really has, not by the format asked.
bool TCameraPeripherique::CompresseMJPEG() const {
    return d->Decodeur && d->Decodeur->codec_id == AV_CODEC_ID_MJPEG;
}

// Gives Image even when decoding fails: the picture is then empty, but the stamps and any MJPEG
// packet are still good. aArret is looked at only when no frame is ready, so a frame already
// waiting is returned after the stop and the caller compares its Instant.
TLectureCamera TCameraPeripherique::Lit(TImageCamera& aImage, const std::atomic<bool>& aArret) {
    if (!d->Entree) return TLectureCamera::Fin;
    AVPacket* paquet = d->Paquet;
    for (;;) {
        const int r = av_read_frame(d->Entree, paquet);
        if (r == AVERROR(EAGAIN)) {
            if (aArret) return TLectureCamera::Fin;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        if (r < 0) return TLectureCamera::Fin;
        if (paquet->stream_index == d->Flux) break;
        // A packet of another stream is released before the next read reuses the same AVPacket.
        av_packet_unref(paquet);
    }
    // Taken before decoding, so the time spent on the picture does not shift the stamp.
    aImage.Instant = FHorloge->Maintenant();
    const AVRational base = d->Entree->streams[d->Flux]->time_base;
    aImage.BaseNum = base.num;
    aImage.BaseDen = base.den;
    // The presentation stamp, else the decoding stamp, else the packet's rank since the opening
    // (0, 1, 2...).
    aImage.Pts = paquet->pts != AV_NOPTS_VALUE ? paquet->pts
                 : paquet->dts != AV_NOPTS_VALUE ? paquet->dts
                                                 : d->Compteur;
    ++d->Compteur;
    // Copied because the packet's bytes are released further down.
    if (CompresseMJPEG())
        aImage.Paquet.assign(paquet->data, paquet->data + paquet->size);
    else
        aImage.Paquet.clear();
    bool decodee = false;
    if (avcodec_send_packet(d->Decodeur, paquet) >= 0) {
        AVFrame* image = d->Image;
        // One packet can give no picture or several; the last one converted stays in aImage.
        while (avcodec_receive_frame(d->Decodeur, image) == 0) {
            if (aImage.Image.Largeur != image->width || aImage.Image.Hauteur != image->height)
                aImage.Image.Redimensionne(image->width, image->height);
            // The converter is tied to one size and pixel format, so it is rebuilt when either
            // changes, or when the last attempt to make it failed.
            if (!d->Sws || d->SwsLargeur != image->width || d->SwsHauteur != image->height ||
                d->SwsFormat != image->format) {
                sws_freeContext(d->Sws);
                d->Sws = sws_getContext(image->width, image->height, static_cast<AVPixelFormat>(image->format),
                                        image->width, image->height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr,
                                        nullptr, nullptr);
                d->SwsLargeur = image->width;
                d->SwsHauteur = image->height;
                d->SwsFormat = image->format;
            }
            if (d->Sws) {
                // BGR24 is packed in a single plane, so only the first pointer and row stride are
                // used.
                uint8_t* dst[4] = {aImage.Image.Pixels.data(), nullptr, nullptr, nullptr};
                const int pas[4] = {aImage.Image.Pas, 0, 0, 0};
                sws_scale(d->Sws, image->data, image->linesize, 0, image->height, dst, pas);
                decodee = true;
            }
            av_frame_unref(image);
        }
    }
    av_packet_unref(paquet);
    // The caller may pass the same aImage each time; without this it would show the previous
    // picture again.
    if (!decodee) aImage.Image = TImage24();
    return TLectureCamera::Image;
}

std::vector<TControleCamera> TCameraPeripherique::Controles(TBoiteDeDialogue aType) const {
    std::vector<TControleCamera> r;
    if (d->Reglages < 0) return r;
    v4l2_queryctrl q{};
    // With this flag the driver answers with the first control whose id is above the one given, so
    // starting from 0 walks them all until the call fails.
    q.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    // A device lists a bounded number of controls.
    for (int n = 0; n < 1024 && Ioctl(d->Reglages, VIDIOC_QUERYCTRL, &q) == 0; ++n) {
        const uint32_t id = q.id;
        // Set before the continue lines below; without it the next query would return the same
        // control again.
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
            // A menu may have holes: with a range of 0 to 3 and item 2 refused, the list holds 0,
            // 1 and 3. Each item keeps its index as its value, since that is what SetControle must
            // send.
            for (int32_t i = q.minimum; i <= q.maximum && i - q.minimum < 256; ++i) {
                v4l2_querymenu m{};
                m.id = id;
                m.index = static_cast<uint32_t>(i);
                if (Ioctl(d->Reglages, VIDIOC_QUERYMENU, &m) != 0) continue;
                // The name and the number share the same storage, and the control's type tells
                // which one is filled.
                if (q.type == V4L2_CTRL_TYPE_MENU)
                    c.Choix.emplace_back(
                        i, std::string(reinterpret_cast<const char*>(m.name),
                                       strnlen(reinterpret_cast<const char*>(m.name), sizeof m.name)));
                else
                    c.Choix.emplace_back(i, std::to_string(m.value));
            }
            if (c.Choix.empty()) continue;
        } else {
            // Buttons, strings and other types do not fit the three kinds of TControleCamera.
            continue;
        }
        v4l2_control valeur{};
        valeur.id = id;
        // A control whose value cannot be read is shown at its default.
        c.Valeur = Ioctl(d->Reglages, VIDIOC_G_CTRL, &valeur) == 0 ? valeur.value : c.Defaut;
        r.push_back(std::move(c));
    }
    return r;
}

// The value is not checked against the control's range here; the driver decides, and its refusal
// gives false.
bool TCameraPeripherique::SetControle(uint32_t aId, int32_t aValeur) {
    if (d->Reglages < 0) return false;
    v4l2_control c{};
    c.id = aId;
    c.value = aValeur;
    return Ioctl(d->Reglages, VIDIOC_S_CTRL, &c) == 0;
}
