/*
 * Turns 24-bit pictures or ready-made compressed packets into AVI files through FFmpeg, and can
 * decode a whole recording and encode it again. A writer is opened in one of two modes, takes the
 * frames of that mode at increasing positions, and is ended by Close, which flushes the encoder
 * before the trailer. The FFmpeg objects of a writer live in one private structure, whose header
 * flag and codec pointer decide which calls are accepted. The list of usable encoders comes from
 * sending known pictures through this same writer and a decoder; its results are kept for the
 * process behind a mutex.
 */
#include "video/compresseuravi.h"
#include "video/playervideo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

// The pixels an encoder is given: YUV 4:2:0 when it takes it (full range for MJPEG), else the
// nearest to 24-bit colour it takes.
AVPixelFormat FormatPixels(const AVCodec* codec) {
    if (codec->id == AV_CODEC_ID_MJPEG) return AV_PIX_FMT_YUVJ420P;
    // A codec may announce no list at all; 4:2:0 is then tried, and avcodec_open2 has the last
    // word.
    if (!codec->pix_fmts) return AV_PIX_FMT_YUV420P;
    for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == AV_PIX_FMT_YUV420P) return *f;
    // The 0 says the source has no alpha, so losing alpha does not weigh in the choice.
    return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_BGR24, 0, nullptr);
}

} // namespace

// The FFmpeg state of one writer. Codec, Sws and Image stay null in copy mode, and that null Codec
// is how WriteFrame and WritePaquet tell the modes apart.
struct TAVICompressor::TDonnees {
    AVFormatContext* Sortie = nullptr;
    AVCodecContext* Codec = nullptr;
    // Belongs to Sortie and is freed with it, so Libere only clears the pointer.
    AVStream* Flux = nullptr;
    SwsContext* Sws = nullptr;
    AVPacket* Paquet = nullptr;
    AVFrame* Image = nullptr;
    // True between a successful header and Libere. Close writes a trailer only when it is set, and
    // both writing methods refuse to run without it.
    bool EnteteEcrite = false;
    // Time base of copied packets (one per frame).
    AVRational BaseCopie{1, 15};

    // Moves every packet the encoder has ready into the file. It must run after each frame sent
    // and once more after the final flush, otherwise packets stay inside the encoder.
    int Vide() {
        int r = 0;
        while ((r = avcodec_receive_packet(Codec, Paquet)) == 0) {
            // The encoder stamps in its own time base, but avformat_write_header may have given
            // the stream another one, so the times are converted for each packet.
            av_packet_rescale_ts(Paquet, Codec->time_base, Flux->time_base);
            Paquet->stream_index = Flux->index;
            // The muxer takes over the packet's data and leaves Paquet blank, even on error, so
            // the next receive can reuse it with no unref here.
            if (const int e = av_interleaved_write_frame(Sortie, Paquet); e < 0) return e;
        }
        // EAGAIN (the encoder wants another frame) and EOF (it has been flushed) are the two
        // normal ends of the loop.
        return r == AVERROR(EAGAIN) || r == AVERROR_EOF ? 0 : r;
    }
    // Works on a half-opened writer as well as a closed one, since the FFmpeg free calls accept
    // null; that lets each failure path of the opening methods use it.
    void Libere() {
        av_frame_free(&Image);
        av_packet_free(&Paquet);
        sws_freeContext(Sws);
        // sws_freeContext does not clear the pointer, and sws_getCachedContext would take a stale
        // one for a live context.
        Sws = nullptr;
        avcodec_free_context(&Codec);
        if (Sortie) {
            // avformat_free_context does not close the file, so this has to come first.
            if (Sortie->pb) avio_closep(&Sortie->pb);
            avformat_free_context(Sortie);
            Sortie = nullptr;
        }
        Flux = nullptr;
        EnteteEcrite = false;
    }
};

TAVICompressor::TAVICompressor() : d(std::make_unique<TDonnees>()) {}

// The result of Close is lost here; a caller that must know whether the end of the file was
// written calls Close itself first.
TAVICompressor::~TAVICompressor() {
    Close();
}

int TAVICompressor::Open(const std::string& aNom, const TAVIFileOptions& o) {
    // Ends a file still open from an earlier call, so one object can write several files in turn.
    // The counters restart only after that.
    Close();
    FStreamSize = 0;
    FDernierePosition = -1;
    // Checked before the removal below, so bad options leave an existing file in place.
    if (o.Largeur <= 0 || o.Hauteur <= 0 || o.ImagesParSeconde <= 0 || o.DiviseurImagesParSeconde <= 0)
        return AVERROR(EINVAL);
    std::error_code ec;
    std::filesystem::remove(aNom, ec);
    // Releases everything, which also clears EnteteEcrite: after a failed opening the writer
    // refuses frames and Close has nothing to finish. A code that is not negative becomes
    // AVERROR_UNKNOWN, so failure never looks like success.
    auto echec = [this](int e) {
        d->Libere();
        return e < 0 ? e : AVERROR_UNKNOWN;
    };
    // The format is named outright because the file name may end in .tmp (see NomTemporaire),
    // which says nothing of AVI.
    if (int e = avformat_alloc_output_context2(&d->Sortie, nullptr, "avi", aNom.c_str()); e < 0)
        return echec(e);
    const AVCodec* codec = avcodec_find_encoder_by_name(o.Codec.c_str());
    if (!codec) return echec(AVERROR_ENCODER_NOT_FOUND);
    d->Codec = avcodec_alloc_context3(codec);
    if (!d->Codec) return echec(AVERROR(ENOMEM));
    AVCodecContext* c = d->Codec;
    c->width = o.Largeur;
    c->height = o.Hauteur;
    // One tick is one frame: 30000/1001 images per second give a time base of 1001/30000.
    // WriteFrame can therefore use the position itself as the timestamp.
    c->time_base = {o.DiviseurImagesParSeconde, o.ImagesParSeconde};
    c->framerate = {o.ImagesParSeconde, o.DiviseurImagesParSeconde};
    c->gop_size = std::max(1, o.IntervalleImagesCles);
    // Without B-frames no frame waits for a later one, so packets leave in the order the pictures
    // came.
    c->max_b_frames = 0;
    c->pix_fmt = FormatPixels(codec);
    // Quality 10000 is the finest quantiser (2), 0 the coarsest (31).
    c->flags |= AV_CODEC_FLAG_QSCALE;
    // The division is on integers: quality 5000 gives 29 * 5000 / 10000 = 14, so quantiser 17;
    // 9000 gives 26, so 5. Values outside the range are clamped first, and FF_QP2LAMBDA converts
    // to the unit FFmpeg expects.
    c->global_quality = FF_QP2LAMBDA * (31 - 29 * std::clamp(o.Qualite, 0, 10000) / 10000);
    // Has to be set before avcodec_open2, where the encoder decides whether its headers go apart
    // or into the stream.
    if (d->Sortie->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int e = avcodec_open2(c, codec, nullptr); e < 0) return echec(e);
    d->Flux = avformat_new_stream(d->Sortie, nullptr);
    if (!d->Flux) return echec(AVERROR(ENOMEM));
    // Copied after the encoder is open, because opening may fill in extra data that the file
    // header needs.
    if (int e = avcodec_parameters_from_context(d->Flux->codecpar, c); e < 0) return echec(e);
    // Only a wish: the muxer may settle on another time base when it writes the header.
    d->Flux->time_base = c->time_base;
    d->Flux->avg_frame_rate = c->framerate;
    if (!o.NomStream.empty()) av_dict_set(&d->Flux->metadata, "title", o.NomStream.c_str(), 0);
    if (int e = avio_open(&d->Sortie->pb, aNom.c_str(), AVIO_FLAG_WRITE); e < 0) return echec(e);
    // Each frame goes to the file as it is written: a failed write (a full disk) is known at its
    // frame, and the frames counted before it are in the file.
    d->Sortie->flush_packets = 1;
    if (int e = avformat_write_header(d->Sortie, nullptr); e < 0) return echec(e);
    d->EnteteEcrite = true;
    d->Paquet = av_packet_alloc();
    d->Image = av_frame_alloc();
    if (!d->Paquet || !d->Image) return echec(AVERROR(ENOMEM));
    // av_frame_get_buffer works out the plane sizes from the format, width and height, so the
    // three must be set before it.
    d->Image->format = c->pix_fmt;
    d->Image->width = c->width;
    d->Image->height = c->height;
    if (int e = av_frame_get_buffer(d->Image, 0); e < 0) return echec(e);
    return 0;
}

int TAVICompressor::WriteFrame(const TImage24& aImage, int64_t aPosition) {
    // Refuses a closed writer and one opened for copying, which has no encoder.
    if (!d->EnteteEcrite || !d->Codec) return AVERROR(EINVAL);
    // After frames at 0 and 1, a position of -1 becomes 2; a caller may then give 5, which leaves
    // 2 to 4 empty, but not 5 a second time.
    if (aPosition < 0) aPosition = FDernierePosition + 1;
    if (aPosition <= FDernierePosition) return AVERROR(EINVAL);
    AVCodecContext* c = d->Codec;
    // Only the colour format is converted here, never the size, so the picture must match the one
    // given to Open.
    if (aImage.Largeur != c->width || aImage.Hauteur != c->height) return AVERROR(EINVAL);
    // The encoder may still hold the buffers of the previous frame. This gives Image fresh ones in
    // that case; writing without it could alter a picture not yet encoded.
    if (int e = av_frame_make_writable(d->Image); e < 0) return e;
    // The same converter comes back as long as the parameters do not change. The result must be
    // stored, since the call frees the old context when it makes a new one.
    d->Sws = sws_getCachedContext(d->Sws, aImage.Largeur, aImage.Hauteur, AV_PIX_FMT_BGR24, c->width,
                                  c->height, c->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d->Sws) return AVERROR(ENOMEM);
    const uint8_t* src[4] = {aImage.Pixels.data(), nullptr, nullptr, nullptr};
    const int pas[4] = {aImage.Pas, 0, 0, 0};
    sws_scale(d->Sws, src, pas, 0, aImage.Hauteur, d->Image->data, d->Image->linesize);
    d->Image->pts = aPosition;
    if (int e = avcodec_send_frame(c, d->Image); e < 0) return e;
    // Recorded once the encoder has accepted the frame, even if the write below fails: the encoder
    // has seen this timestamp and must not get it twice. FStreamSize goes up only when the write
    // succeeds too.
    FDernierePosition = aPosition;
    if (int e = d->Vide(); e < 0) return e;
    ++FStreamSize;
    return 0;
}

int TAVICompressor::OpenCopie(const std::string& aNom, const TAVIFileOptions& o) {
    Close();
    FStreamSize = 0;
    FDernierePosition = -1;
    // Looked up by codec name, not encoder name, since nothing is encoded; the installed FFmpeg
    // needs no encoder for it.
    const AVCodecDescriptor* descripteur = avcodec_descriptor_get_by_name(o.Codec.c_str());
    if (!descripteur || o.Largeur <= 0 || o.Hauteur <= 0 || o.ImagesParSeconde <= 0 ||
        o.DiviseurImagesParSeconde <= 0)
        return AVERROR(EINVAL);
    std::error_code ec;
    std::filesystem::remove(aNom, ec);
    auto echec = [this](int e) {
        d->Libere();
        return e < 0 ? e : AVERROR_UNKNOWN;
    };
    if (int e = avformat_alloc_output_context2(&d->Sortie, nullptr, "avi", aNom.c_str()); e < 0)
        return echec(e);
    d->Flux = avformat_new_stream(d->Sortie, nullptr);
    if (!d->Flux) return echec(AVERROR(ENOMEM));
    // With no encoder to copy from, the stream's parameters are filled in by hand and must
    // describe what the packets really hold.
    AVCodecParameters* p = d->Flux->codecpar;
    p->codec_type = AVMEDIA_TYPE_VIDEO;
    p->codec_id = descripteur->id;
    p->width = o.Largeur;
    p->height = o.Hauteur;
    // Kept apart from the stream's time base, which the muxer may change, so that WritePaquet can
    // still convert from frame numbers.
    d->BaseCopie = {o.DiviseurImagesParSeconde, o.ImagesParSeconde};
    d->Flux->time_base = d->BaseCopie;
    d->Flux->avg_frame_rate = {o.ImagesParSeconde, o.DiviseurImagesParSeconde};
    if (!o.NomStream.empty()) av_dict_set(&d->Flux->metadata, "title", o.NomStream.c_str(), 0);
    if (int e = avio_open(&d->Sortie->pb, aNom.c_str(), AVIO_FLAG_WRITE); e < 0) return echec(e);
    // Each frame goes to the file as it is written: a failed write (a full disk) is known at its
    // frame, and the frames counted before it are in the file.
    d->Sortie->flush_packets = 1;
    if (int e = avformat_write_header(d->Sortie, nullptr); e < 0) return echec(e);
    d->EnteteEcrite = true;
    d->Paquet = av_packet_alloc();
    if (!d->Paquet) return echec(AVERROR(ENOMEM));
    return 0;
}

// The bytes are copied, so the caller's buffer is free again on return. Positions follow the same
// rule as in WriteFrame, and a writer opened with an encoder is refused.
int TAVICompressor::WritePaquet(const uint8_t* aDonnees, int aTaille, int64_t aPosition) {
    if (!d->EnteteEcrite || d->Codec || !aDonnees || aTaille <= 0) return AVERROR(EINVAL);
    if (aPosition < 0) aPosition = FDernierePosition + 1;
    if (aPosition <= FDernierePosition) return AVERROR(EINVAL);
    AVPacket* paquet = d->Paquet;
    if (int e = av_new_packet(paquet, aTaille); e < 0) return e;
    std::memcpy(paquet->data, aDonnees, static_cast<size_t>(aTaille));
    // The muxer fills the positions skipped with empty frames.
    paquet->pts = paquet->dts = aPosition;
    // Taken before the write, so a failed packet uses up its position although it is not counted
    // in FStreamSize.
    FDernierePosition = aPosition;
    paquet->duration = 1;
    // Marks each packet as a point where reading can start, which holds for a codec such as MJPEG
    // whose frames do not depend on each other.
    paquet->flags |= AV_PKT_FLAG_KEY;
    // Converts pts, dts and duration together, so all three must be set by now.
    av_packet_rescale_ts(paquet, d->BaseCopie, d->Flux->time_base);
    paquet->stream_index = d->Flux->index;
    const int e = av_interleaved_write_frame(d->Sortie, paquet);
    av_packet_unref(paquet);
    if (e < 0) return e;
    ++FStreamSize;
    return 0;
}

int64_t TAVICompressor::OctetsEcrits() const {
    return d->Sortie && d->Sortie->pb ? avio_tell(d->Sortie->pb) : 0;
}

// Keeps the first error but still goes through every step, so the resources are released whatever
// fails. With nothing open it returns 0. The frame count and last position stay readable until the
// next opening.
int TAVICompressor::Close() {
    int r = 0;
    if (d->EnteteEcrite) {
        if (d->Codec) {
            // A null frame tells the encoder that no more will come; Vide then collects what it
            // held back. This must precede the trailer, after which no packet can be added.
            if (int e = avcodec_send_frame(d->Codec, nullptr); e < 0 && r == 0) r = e;
            if (int e = d->Vide(); e < 0 && r == 0) r = e;
        }
        if (int e = av_write_trailer(d->Sortie); e < 0 && r == 0) r = e;
    }
    d->Libere();
    return r;
}

namespace {

// A name beside the target that no other process uses.
std::string NomTemporaire(const std::string& cible) {
    // For "b.avi" the result looks like "b.avi.1234-0a1b2c3d.tmp". Staying in the target's folder
    // keeps both on one file system, which the final rename relies on. Only the name is made here,
    // not the file.
    std::random_device aleas;
    char suffixe[48];
    std::snprintf(suffixe, sizeof suffixe, ".%d-%08x.tmp", static_cast<int>(getpid()), aleas());
    return cible + suffixe;
}

} // namespace

namespace {

// The encoder takes pictures of this size, set up as the writer sets it up.
bool EncodeurPrend(const AVCodec* codec, int largeur, int hauteur) {
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) return false;
    c->width = largeur;
    c->height = hauteur;
    c->time_base = {1, 15};
    c->framerate = {15, 1};
    c->gop_size = 15;
    c->max_b_frames = 0;
    c->pix_fmt = FormatPixels(codec);
    c->flags |= AV_CODEC_FLAG_QSCALE;
    // Quantiser 5 is what Open computes for quality 9000.
    c->global_quality = FF_QP2LAMBDA * 5;
    // FormatPixels can find nothing suitable, so NONE is ruled out before opening. The context is
    // only a trial and is freed either way.
    const bool ouvert = c->pix_fmt != AV_PIX_FMT_NONE && avcodec_open2(c, codec, nullptr) >= 0;
    avcodec_free_context(&c);
    return ouvert;
}

// The check's pictures: red across, green down, blue against red (channels swapped or a picture
// turned over show); a red disc moving over a grey texture (frames predicted from others); plain
// red, green and blue (colours an encoder writes through its own paths). The texture is a camera's
// fine grain.
std::vector<TImage24> ImagesEssai(int largeur, int hauteur) {
    // Nine pictures in all: the gradient, four with the disc, three plain ones, then the gradient
    // again, which differs sharply from the plain one before it.
    std::vector<TImage24> images;
    auto image = [&](auto&& couleur) {
        TImage24 i;
        i.Redimensionne(largeur, hauteur);
        for (int y = 0; y < hauteur; ++y) {
            uint8_t* p = i.Ligne(y);
            for (int x = 0; x < largeur; ++x, p += 3) couleur(x, y, p);
        }
        images.push_back(std::move(i));
    };
    auto degrade = [&](int x, int y, uint8_t* p) {
        // Red runs from 32 at the left to 224 at the right while blue runs from 224 to 32, so no
        // byte overflows. The max avoids dividing by zero when the picture is one pixel wide.
        const int r = 32 + 192 * x / std::max(1, largeur - 1);
        p[2] = static_cast<uint8_t>(r);
        p[1] = static_cast<uint8_t>(32 + 192 * y / std::max(1, hauteur - 1));
        p[0] = static_cast<uint8_t>(256 - r);
    };
    image(degrade);
    const int rayon = std::max(2, std::min(largeur, hauteur) / 8);
    for (int k = 0; k < 4; ++k) {
        // At 160 x 120 the radius is 15 and the centre goes from (40, 40) to (60, 52), (80, 64)
        // and (100, 76).
        const int cx = largeur / 4 + k * largeur / 8, cy = hauteur / 3 + k * hauteur / 10;
        image([&](int x, int y, uint8_t* p) {
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= rayon * rayon) {
                p[0] = 0, p[1] = 0, p[2] = 230;
            } else {
                // Between 112 and 138, so the offsets of +4 and -8 below stay well inside a byte.
                const int t = 112 + ((x / 4 + y / 4) % 2) * 16 + (x * 7 + y * 3) % 11;
                p[0] = static_cast<uint8_t>(t), p[1] = static_cast<uint8_t>(t + 4), p[2] = static_cast<uint8_t>(t - 8);
            }
        });
    }
    for (const uint32_t bgr : {0xE60000u, 0x00E600u, 0x0000E6u})
        image([&](int, int, uint8_t* p) {
            // The highest byte of the constant goes to blue, the first byte of a pixel, so the
            // order is blue, green, red.
            p[0] = static_cast<uint8_t>(bgr >> 16), p[1] = static_cast<uint8_t>(bgr >> 8), p[2] = static_cast<uint8_t>(bgr);
        });
    image(degrade);
    return images;
}

// Mean difference per byte between two pictures of the same size.
double EcartMoyen(const TImage24& a, const TImage24& b) {
    // Only the 3 * Largeur bytes of pixels in a line are compared, not any padding after them. The
    // size of a is used for both, so the caller checks first that they match and are not empty.
    // One channel off by 3 everywhere gives a mean of 1.
    double somme = 0;
    for (int y = 0; y < a.Hauteur; ++y) {
        const uint8_t *p = a.Ligne(y), *q = b.Ligne(y);
        for (int i = 0; i < 3 * a.Largeur; ++i) somme += std::abs(int{p[i]} - int{q[i]});
    }
    return somme / (3.0 * a.Largeur * a.Hauteur);
}

// Every frame of a file, in order, as FFmpeg's decoder gives it, in 24-bit colour; false when the
// file or a frame does not decode.
bool ImagesDecodees(const std::string& nom, std::vector<TImage24>& images) {
    images.clear();
    AVFormatContext* f = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The prefix makes FFmpeg take the name as a path even when it contains a colon, and the
    // whitelist keeps a file from pulling in other protocols.
    const std::string chemin = "file:" + nom;
    const int ouvert = avformat_open_input(&f, chemin.c_str(), nullptr, &options);
    av_dict_free(&options);
    // avformat_open_input has already freed the context when it fails.
    if (ouvert < 0) return false;
    const AVCodec* codec = nullptr;
    AVCodecContext* d = nullptr;
    AVPacket* p = av_packet_alloc();
    AVFrame* image = av_frame_alloc();
    SwsContext* sws = nullptr;
    int flux = -1;
    // The chain stops at the first failure and leaves the later pointers null, which the release
    // calls at the end accept.
    bool ok = p && image && avformat_find_stream_info(f, nullptr) >= 0 &&
              (flux = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0)) >= 0 && codec &&
              (d = avcodec_alloc_context3(codec)) && avcodec_parameters_to_context(d, f->streams[flux]->codecpar) >= 0 &&
              avcodec_open2(d, codec, nullptr) >= 0;
    auto recoit = [&] {
        int r;
        while (ok && (r = avcodec_receive_frame(d, image)) == 0) {
            TImage24 i;
            i.Redimensionne(image->width, image->height);
            sws = sws_getCachedContext(sws, image->width, image->height, static_cast<AVPixelFormat>(image->format),
                                       image->width, image->height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr,
                                       nullptr);
            // A decoder can hand out a damaged picture and only flag it; for this check that
            // counts as a failure.
            if (!sws || image->decode_error_flags) {
                ok = false;
                break;
            }
            uint8_t* dst[4] = {i.Pixels.data(), nullptr, nullptr, nullptr};
            const int pas[4] = {i.Pas, 0, 0, 0};
            sws_scale(sws, image->data, image->linesize, 0, image->height, dst, pas);
            images.push_back(std::move(i));
        }
    };
    while (ok && av_read_frame(f, p) >= 0) {
        // An empty packet carries no picture, and a decoder could take it as the end of the
        // stream.
        if (p->stream_index == flux && p->size > 0 && avcodec_send_packet(d, p) < 0) ok = false;
        av_packet_unref(p);
        // Emptying the decoder after each packet keeps it ready to accept the next one.
        recoit();
    }
    if (ok) {
        // The null packet releases the frames the decoder was still holding back.
        avcodec_send_packet(d, nullptr);
        recoit();
    }
    sws_freeContext(sws);
    av_frame_free(&image);
    av_packet_free(&p);
    avcodec_free_context(&d);
    avformat_close_input(&f);
    return ok;
}

// The check's pictures written into an AVI file beside the others' temporary files, read back by
// FFmpeg's decoder: the largest mean error per byte of a frame (-1 when a frame is missing).
double ErreurAllerRetourFichier(const std::string& codec, int largeur, int hauteur) {
    std::error_code ec;
    const std::string nom =
        NomTemporaire((std::filesystem::temp_directory_path(ec) / "pirox-codec.avi").string());
    const std::vector<TImage24> essai = ImagesEssai(largeur, hauteur);
    double erreur = -1;
    {
        // The player quiets FFmpeg's messages before anything is written.
        TPlayerVideo silence;
        // Quality and rate keep their defaults, so the error is measured at quality 5000,
        // quantiser 17.
        TAVIFileOptions o;
        o.Largeur = largeur;
        o.Hauteur = hauteur;
        o.Codec = codec;
        TAVICompressor c;
        bool ecrit = c.Open(nom, o) == 0;
        for (const TImage24& i : essai) ecrit = ecrit && c.WriteFrame(i) == 0;
        // Close comes first in the expression so that it runs even after a failed write; its own
        // result counts because the last packets and the trailer are written there.
        ecrit = c.Close() == 0 && ecrit;
        std::vector<TImage24> lues;
        // The count must match as well: a frame lost on the way would otherwise pair the wrong
        // pictures.
        if (ecrit && ImagesDecodees(nom, lues) && lues.size() == essai.size()) {
            erreur = 0;
            for (size_t k = 0; k < lues.size(); ++k) {
                if (lues[k].Largeur != largeur || lues[k].Hauteur != hauteur) {
                    erreur = -1;
                    break;
                }
                erreur = std::max(erreur, EcartMoyen(essai[k], lues[k]));
            }
        }
    }
    // Done after the block, once the writer is closed, and on failure too.
    std::filesystem::remove(nom, ec);
    return erreur;
}

} // namespace

double ErreurAllerRetour(const std::string& aCodec, int aLargeur, int aHauteur) {
    if (!avcodec_find_encoder_by_name(aCodec.c_str()) || aLargeur <= 0 || aHauteur <= 0) return -1;
    return ErreurAllerRetourFichier(aCodec, aLargeur, aHauteur);
}

std::vector<TCodecAVI> CodecsAVI(int aLargeur, int aHauteur) {
    std::vector<TCodecAVI> r;
    const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
    if (!avi || aLargeur <= 0 || aHauteur <= 0) return r;
    void* i = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&i)) {
        // FFmpeg's own encoders only: those of outside libraries and of the hardware can take long
        // or wait on a device.
        if (codec->type != AVMEDIA_TYPE_VIDEO || !av_codec_is_encoder(codec) ||
            (codec->capabilities & (AV_CODEC_CAP_EXPERIMENTAL | AV_CODEC_CAP_HARDWARE)) || codec->wrapper_name ||
            std::string_view(codec->name).substr(0, 3) == "lib" ||
            avformat_query_codec(avi, codec->id, FF_COMPLIANCE_NORMAL) != 1)
            continue;
        // Only the encoders that take this size, as the writer sets them up, and give back the
        // picture they are given (checked once on a small picture, or at this size when they do not
        // take the small one).
        if (std::any_of(r.begin(), r.end(), [&](const TCodecAVI& x) { return x.Nom == codec->name; })) continue;
        // Tried on each call, as the answer depends on the size asked for, unlike the round trip
        // below, done once per encoder name.
        if (!EncodeurPrend(codec, aLargeur, aHauteur)) continue;
        double erreur = -1;
        {
            static std::mutex verrou;
            static std::map<std::string, double> verifies;
            // Held during the whole check, so a second thread waits for the result instead of
            // running the same check again.
            std::lock_guard<std::mutex> v(verrou);
            const auto it = verifies.find(codec->name);
            if (it != verifies.end()) {
                erreur = it->second;
            } else {
                erreur = EncodeurPrend(codec, 160, 120)
                             ? ErreurAllerRetourFichier(codec->name, 160, 120)
                             : ErreurAllerRetourFichier(codec->name, aLargeur, aHauteur);
                // A failure (-1) is remembered too, so a broken encoder is not tried again in this
                // process.
                verifies[codec->name] = erreur;
            }
        }
        if (erreur < 0 || erreur > kErreurAllerRetourMax) continue;
        r.push_back({codec->name, codec->long_name ? codec->long_name : codec->name});
    }
    return r;
}

bool RecompresseAVI(const std::string& aSource, const std::string& aCible,
                    const std::function<bool(int64_t, int64_t)>& aProgression,
                    const TAVIFileOptions* aCompression) {
    std::error_code ec;
    // A missing file, a folder or a device stops here, before FFmpeg is called.
    if (!std::filesystem::is_regular_file(aSource, ec)) return false;
    AVFormatContext* entree = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string chemin = "file:" + aSource;
    const int ouvert = avformat_open_input(&entree, chemin.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (ouvert < 0) return false;
    AVCodecContext* decodeur = nullptr;
    AVPacket* paquet = av_packet_alloc();
    AVFrame* image = av_frame_alloc();
    SwsContext* sws = nullptr;
    const std::string temporaire = NomTemporaire(aCible);
    TAVICompressor sortie;
    bool ok = false, ouverte = false;
    int flux = -1;
    // Runs once; each break leads to the shared cleanup below, with ok still false.
    do {
        if (avformat_find_stream_info(entree, nullptr) < 0) break;
        flux = av_find_best_stream(entree, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (flux < 0) break;
        const AVStream* s = entree->streams[flux];
        const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
        if (!codec || !(decodeur = avcodec_alloc_context3(codec))) break;
        if (avcodec_parameters_to_context(decodeur, s->codecpar) < 0 ||
            avcodec_open2(decodeur, codec, nullptr) < 0)
            break;
        // The rate that holds every frame's time (the average one of a file whose frames come
        // irregularly would move them).
        AVRational ips = s->r_frame_rate.num > 0 && s->r_frame_rate.den > 0 && av_q2d(s->r_frame_rate) <= 240
                             ? s->r_frame_rate
                             : s->avg_frame_rate;
        if (ips.num <= 0 || ips.den <= 0) ips = {15, 1};
        TAVIFileOptions o;
        o.Largeur = decodeur->width;
        o.Hauteur = decodeur->height;
        o.ImagesParSeconde = ips.num;
        o.DiviseurImagesParSeconde = ips.den;
        // Finer than the default 5000, giving quantiser 5 instead of 17, unless the caller brings
        // a quality of its own.
        o.Qualite = 9000;
        // The size and rate in aCompression are ignored; those always come from the source.
        if (aCompression) {
            o.Codec = aCompression->Codec;
            o.Qualite = aCompression->Qualite;
            o.IntervalleImagesCles = aCompression->IntervalleImagesCles;
        }
        if (sortie.Open(temporaire, o) != 0) break;
        // Tells the cleanup that the writer must still be closed before its file is removed.
        ouverte = true;
        const int64_t total = std::max<int64_t>(s->nb_frames, 0);
        // Each frame at its own time, in periods of the file's rate from the first frame.
        const double periode = av_q2d(av_inv_q(ips));
        const double base = av_q2d(s->time_base);
        int64_t premierTemps = AV_NOPTS_VALUE;
        // Turns a frame's time into a position. With a time base of 1/30 at 15 images per second,
        // a frame 4 ticks after the first gets 4 / 30 * 15 = 2. Without a time it returns -1,
        // which WriteFrame reads as the next position.
        auto positionDe = [&](const AVFrame* f) -> int64_t {
            const int64_t t = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
            if (t == AV_NOPTS_VALUE) return -1;
            if (premierTemps == AV_NOPTS_VALUE) premierTemps = t;
            const double position = static_cast<double>(t - premierTemps) * base / periode;
            // A time that leaps more than 10 s ahead is the file's fault, not 10 s of empty frames.
            const int64_t suivante = sortie.DernierePosition() + 1;
            // At 15 images per second the limit is 150 positions: if 10 is next, 160 is kept but
            // 161 becomes 10.
            if (!std::isfinite(position) || position > static_cast<double>(suivante) + 10 / periode)
                return suivante;
            // Two times can round to the same position, or go back; the later frame then takes the
            // next free one, as WriteFrame would refuse it otherwise.
            return std::max(static_cast<int64_t>(std::llround(position)), suivante);
        };
        TImage24 bgr;
        bgr.Redimensionne(o.Largeur, o.Hauteur);
        bool annule = false, erreur = false;
        auto recoit = [&] {
            while (!annule && !erreur && avcodec_receive_frame(decodeur, image) == 0) {
                // The output size is fixed at opening, so a source whose picture size changes
                // midway is scaled back to it.
                sws = sws_getCachedContext(sws, image->width, image->height,
                                           static_cast<AVPixelFormat>(image->format), o.Largeur, o.Hauteur,
                                           AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
                if (!sws) {
                    erreur = true;
                    break;
                }
                uint8_t* dst[4] = {bgr.Pixels.data(), nullptr, nullptr, nullptr};
                const int pas[4] = {bgr.Pas, 0, 0, 0};
                sws_scale(sws, image->data, image->linesize, 0, image->height, dst, pas);
                // The position is worked out before the write, while DernierePosition still gives
                // the previous frame. Progress is reported only once the frame is counted.
                if (sortie.WriteFrame(bgr, positionDe(image)) != 0)
                    erreur = true;
                else if (aProgression && !aProgression(sortie.StreamSize(), total))
                    annule = true;
            }
        };
        while (!annule && !erreur && av_read_frame(entree, paquet) >= 0) {
            if (paquet->stream_index == flux && avcodec_send_packet(decodeur, paquet) < 0) erreur = true;
            av_packet_unref(paquet);
            recoit();
        }
        if (!annule && !erreur) {
            avcodec_send_packet(decodeur, nullptr);
            recoit();
        }
        if (annule || erreur) break;
        // Cleared first, because Close releases the writer even when it reports an error.
        ouverte = false;
        // The last frames and the trailer are written here, so the earlier target is replaced only
        // if this succeeds.
        if (sortie.Close() != 0) break;
        std::filesystem::rename(temporaire, aCible, ec);
        ok = !ec;
    } while (false);
    // After an error or a cancel the file is closed first, then deleted.
    if (ouverte) sortie.Close();
    if (!ok) std::filesystem::remove(temporaire, ec);
    sws_freeContext(sws);
    av_frame_free(&image);
    av_packet_free(&paquet);
    avcodec_free_context(&decodeur);
    avformat_close_input(&entree);
    return ok;
}

TRectangleApercu Calcul_LTWH(double aRapport, int aLargeur, int aHauteur) {
    TRectangleApercu r;
    // Written as a negation so that a ratio that is not a number is refused too; the rectangle
    // then stays all zero.
    if (!(aRapport > 0) || aLargeur <= 0 || aHauteur <= 0) return r;
    r.Largeur = aLargeur;
    r.Hauteur = static_cast<int>(std::lround(aLargeur * aRapport));
    // The full width is tried first. For ratio 0.75 in 400 x 200 the height would be 300, so it
    // becomes 200 and the width 267, with 66 to the left and 0 above.
    if (r.Hauteur > aHauteur) {
        r.Hauteur = aHauteur;
        r.Largeur = static_cast<int>(std::lround(aHauteur / aRapport));
    }
    r.Gauche = (aLargeur - r.Largeur) / 2;
    r.Haut = (aHauteur - r.Hauteur) / 2;
    return r;
}

int64_t MicrosecondesParImage(int32_t aFPS) {
    // Rounded down: 15 images per second give 66666. A rate of zero or less gives 0 instead of a
    // division by zero.
    return aFPS > 0 ? 1000000 / aFPS : 0;
}
