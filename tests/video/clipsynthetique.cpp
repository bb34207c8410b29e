/*
 * Draws numbered test pictures, encodes them through FFmpeg and reads the numbers back. The clip
 * writer goes frame by frame from options to picture, converted frame, encoder, packets and
 * container; the single-picture writer shares its encoder setup and colour conversion, but writes
 * the packet itself as the file. The strip of squares is drawn and read with the same two
 * constants, so a test can tell which frame a decoder returned. The last function works on the
 * bytes of a finished AVI, without FFmpeg.
 */
#include "tests/video/clipsynthetique.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

// Twelve squares of 8 pixels make a strip 96 wide and 8 high, for numbers 0 to 4095; 4096 would
// read back as 0.
constexpr int kBits = 12;
constexpr int kCase = 8;

AVPixelFormat FormatDe(const std::string& codec) {
    if (codec == "ffv1") return AV_PIX_FMT_BGR0;
    if (codec == "mjpeg") return AV_PIX_FMT_YUVJ420P;
    if (codec == "bmp") return AV_PIX_FMT_BGR24;
    return AV_PIX_FMT_YUV420P;
}

// Returns null for an unknown encoder or a failed opening, since freeing the context also clears
// the pointer. The caller frees the context.
AVCodecContext* OuvreEncodeur(const std::string& nom, int largeur, int hauteur, int ips, int gop, bool entetesGlobales) {
    const AVCodec* codec = avcodec_find_encoder_by_name(nom.c_str());
    if (!codec) return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = largeur;
    c->height = hauteur;
    // One tick is one frame period, so time stamps are plain frame counts.
    c->time_base = {1, ips};
    c->framerate = {ips, 1};
    c->pix_fmt = FormatDe(nom);
    c->gop_size = gop;
    // Without B-frames, packets leave the encoder in display order.
    c->max_b_frames = 0;
    if (nom == "mjpeg" || nom == "mpeg4") {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * 3;
    }
    // Must be set before opening: formats such as MP4 keep the codec headers in the file header,
    // not in the packets.
    if (entetesGlobales) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, codec, nullptr) < 0) avcodec_free_context(&c);
    return c;
}

// The caller frees the frame, and also the scaler, which is passed back in to be reused from one
// picture to the next.
AVFrame* FrameDe(const TImage24& image, AVPixelFormat format, SwsContext*& sws) {
    AVFrame* f = av_frame_alloc();
    f->format = format;
    f->width = image.Largeur;
    f->height = image.Hauteur;
    av_frame_get_buffer(f, 0);
    sws = sws_getCachedContext(sws, image.Largeur, image.Hauteur, AV_PIX_FMT_BGR24, image.Largeur, image.Hauteur,
                               format, SWS_POINT, nullptr, nullptr, nullptr);
    const uint8_t* src[4] = {image.Pixels.data(), nullptr, nullptr, nullptr};
    const int pas[4] = {image.Pas, 0, 0, 0};
    sws_scale(sws, src, pas, 0, image.Hauteur, f->data, f->linesize);
    return f;
}

} // namespace

// The squares win over the disc and the disc over the texture, so a disc crossing the strip cannot
// spoil the number.
TImage24 ImageClip(const TOptionsClip& o, int contenu) {
    TImage24 image;
    image.Redimensionne(o.Largeur, o.Hauteur);
    double cx = 0, cy = 0;
    const bool disque = o.Disque && o.Disque(contenu, cx, cy);
    for (int y = 0; y < o.Hauteur; ++y) {
        uint8_t* p = image.Ligne(y);
        for (int x = 0; x < o.Largeur; ++x, p += 3) {
            uint8_t b, g, r;
            if (y < kCase && x < kBits * kCase) {
                // Lowest bit on the left: content 5 whitens squares 0 and 2, x from 0 to 7 and 16
                // to 23.
                const bool un = (contenu >> (x / kCase)) & 1;
                b = g = r = un ? 255 : 0;
            } else if (disque && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= o.Rayon * o.Rayon) {
                b = 0;
                g = 0;
                r = 255;
            } else {
                // Gentle texture, far from the disc's colour.
                const int t = 110 + ((x / 4 + y / 4) % 2) * 20 + (x * 7 + y * 3) % 11;
                // t stays within 110 to 140, so the three channels stay within 100 to 145 and
                // never wrap.
                b = static_cast<uint8_t>(t);
                g = static_cast<uint8_t>(t + 5);
                r = static_cast<uint8_t>(t - 10);
            }
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
    return image;
}

// Contenus and Instants, when not empty, need an entry for each of the NombreImages frames, as
// they are indexed unchecked.
bool EcritClip(const std::string& nom, const TOptionsClip& o) {
    AVFormatContext* sortie = nullptr;
    if (avformat_alloc_output_context2(&sortie, nullptr, o.Conteneur.c_str(), nom.c_str()) < 0) return false;
    AVCodecContext* c = OuvreEncodeur(o.Codec, o.Largeur, o.Hauteur, o.ImagesParSeconde, o.Gop,
                                      (sortie->oformat->flags & AVFMT_GLOBALHEADER) != 0);
    bool ok = c != nullptr;
    AVStream* flux = ok ? avformat_new_stream(sortie, nullptr) : nullptr;
    ok = ok && flux && avcodec_parameters_from_context(flux->codecpar, c) >= 0;
    if (ok) flux->time_base = c->time_base;
    ok = ok && avio_open(&sortie->pb, nom.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(sortie, nullptr) >= 0;
    SwsContext* sws = nullptr;
    AVPacket* paquet = av_packet_alloc();
    // A frame lasts until the next one (one period for the last), so that a container keeps the last.
    auto duree = [&](int64_t pts) -> int64_t {
        // With instants 0, 1, 90000, the frame at 1 lasts 89999 periods and the last one 1.
        for (size_t i = 0; i + 1 < o.Instants.size(); ++i)
            if (o.Instants[i] == pts) return o.Instants[i + 1] - pts;
        return 1;
    };
    auto vide = [&] {
        while (avcodec_receive_packet(c, paquet) == 0) {
            // Only a missing duration is filled in; without DureeDerniere the last frame's stays
            // as the encoder left it.
            if (paquet->duration <= 0 &&
                (o.DureeDerniere ||
                 paquet->pts < (o.Instants.empty() ? o.NombreImages - 1 : o.Instants.back())))
                paquet->duration = duree(paquet->pts);
            // Writing the header may change the stream's time base: in Matroska's milliseconds,
            // frame 2 at 25 per second becomes 80.
            av_packet_rescale_ts(paquet, c->time_base, flux->time_base);
            paquet->stream_index = flux->index;
            // This call takes over the packet's data and leaves it blank, ready for the next
            // receive.
            av_interleaved_write_frame(sortie, paquet);
        }
    };
    for (int i = 0; ok && i < o.NombreImages; ++i) {
        const int contenu = o.Contenus.empty() ? i : o.Contenus[i];
        AVFrame* f = FrameDe(ImageClip(o, contenu), c->pix_fmt, sws);
        f->pts = o.Instants.empty() ? i : o.Instants[static_cast<size_t>(i)];
        ok = avcodec_send_frame(c, f) >= 0;
        av_frame_free(&f);
        vide();
    }
    if (ok) {
        // A null frame makes the encoder release what it still holds, which must be written before
        // the trailer.
        avcodec_send_frame(c, nullptr);
        vide();
        av_write_trailer(sortie);
    }
    av_packet_free(&paquet);
    sws_freeContext(sws);
    avcodec_free_context(&c);
    if (sortie->pb) avio_closep(&sortie->pb);
    avformat_free_context(sortie);
    return ok;
}

bool EcritImageFichier(const std::string& nom, const TImage24& image, const std::string& codec) {
    AVCodecContext* c = OuvreEncodeur(codec, image.Largeur, image.Hauteur, 25, 1, false);
    if (!c) return false;
    SwsContext* sws = nullptr;
    AVFrame* f = FrameDe(image, c->pix_fmt, sws);
    f->pts = 0;
    AVPacket* paquet = av_packet_alloc();
    // Ending the stream at once gets the picture out even of an encoder that delays its output.
    bool ok = avcodec_send_frame(c, f) >= 0 && avcodec_send_frame(c, nullptr) >= 0 &&
              avcodec_receive_packet(c, paquet) == 0;
    if (ok) {
        FILE* fichier = std::fopen(nom.c_str(), "wb");
        ok = fichier && std::fwrite(paquet->data, 1, paquet->size, fichier) == static_cast<size_t>(paquet->size);
        if (fichier) std::fclose(fichier);
    }
    av_packet_free(&paquet);
    av_frame_free(&f);
    sws_freeContext(sws);
    avcodec_free_context(&c);
    return ok;
}

int LitCompteur(const TImage24& image) {
    if (image.Largeur < kBits * kCase || image.Hauteur < kCase) return -1;
    int valeur = 0;
    for (int b = 0; b < kBits; ++b) {
        // Samples the middle of each square, away from edges blurred by lossy compression: bit 2
        // is read at x 20, y 4.
        const uint8_t* p = image.Ligne(kCase / 2) + 3 * (b * kCase + kCase / 2);
        if (p[1] > 128) valeur |= 1 << b;
    }
    return valeur;
}

bool EffaceImagesAVI(const std::string& nom, int premiere, int derniere) {
    std::FILE* f = std::fopen(nom.c_str(), "r+b");
    if (!f) return false;
    std::vector<unsigned char> o;
    unsigned char tampon[65536];
    for (size_t n; (n = std::fread(tampon, 1, sizeof tampon, f)) > 0;)
        o.insert(o.end(), tampon, tampon + n);
    auto lit32 = [&](size_t p) {
        return static_cast<uint32_t>(o[p]) | static_cast<uint32_t>(o[p + 1]) << 8 |
               static_cast<uint32_t>(o[p + 2]) << 16 | static_cast<uint32_t>(o[p + 3]) << 24;
    };
    const std::string movi = "movi";
    const auto it = std::search(o.begin(), o.end(), movi.begin(), movi.end());
    bool ok = it != o.end();
    int image = 0;
    // Starts just after the "movi" tag; each chunk has a 4-byte name and a 4-byte little-endian
    // size before its data.
    for (size_t p = ok ? static_cast<size_t>(it - o.begin()) + 4 : o.size(); p + 8 <= o.size();) {
        const std::string id(o.begin() + static_cast<std::ptrdiff_t>(p),
                             o.begin() + static_cast<std::ptrdiff_t>(p) + 4);
        const uint32_t taille = lit32(p + 4);
        if (id == "idx1" || p + 8 + taille > o.size()) break;
        // The first two characters are the stream number; "dc" marks compressed and "db"
        // uncompressed pictures. Empty chunks count as images too.
        if (id.compare(2, 2, "dc") == 0 || id.compare(2, 2, "db") == 0) {
            if (image >= premiere && image <= derniere && taille > 0) {
                // C requires a reposition between reading and writing on the same file. The
                // chunk's name and size stay intact, so the file's structure holds.
                std::fseek(f, static_cast<long>(p + 8), SEEK_SET);
                const std::vector<unsigned char> zeros(taille, 0);
                ok = ok && std::fwrite(zeros.data(), 1, taille, f) == taille;
            }
            ++image;
        }
        // Chunks are padded to an even length: 5 bytes of data advance by 14.
        p += 8 + taille + (taille & 1);
    }
    std::fclose(f);
    // Numbers start at 0, so derniere 3 needs at least four picture chunks.
    return ok && image > derniere;
}
