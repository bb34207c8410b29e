// The FFmpeg functions the program calls, loaded on their first use rather than at start: the four
// libraries and their own dependencies are more than a hundred libraries the loader would otherwise
// map before the main window. Each function here forwards to the library's own, found once.
#include "video/ffmpegalademande.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"

#include <atomic>
#include <mutex>
#include <string>

#include <dlfcn.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kNombre = sizeof BibliothequesFFmpeg / sizeof BibliothequesFFmpeg[0];

// Null until opened. Written under Verrou and read without it once Chargees is true; nothing here
// closes them, so the function addresses kept by the forwarders stay valid.
void* Poignees[kNombre] = {};
// Turns true once, after the handles are open and any requested log level has been passed on. The
// forwarders for freeing functions read it to return without loading anything.
std::atomic<bool> Chargees{false};
// The log level asked before the libraries were loaded, given to them once they are.
std::atomic<int> NiveauJournal{AV_LOG_INFO};
// Tells a level that was asked for from the initial AV_LOG_INFO: without a request the libraries
// keep their own default.
std::atomic<bool> NiveauDemande{false};

std::mutex& Verrou() {
    static std::mutex v;
    return v;
}

// Adds the cause, such as a loader message or a symbol name, to a translated sentence. Callers
// have no return after it, so LeveErreurNiveau1 must not come back.
[[noreturn]] void Echec(const std::string& cause) {
    LeveErreurNiveau1(i18n::_("Les bibliothèques vidéo (FFmpeg) n'ont pas pu être chargées :") + " " + cause);
}

// The first handle that knows the name wins, and dlsym also looks through that library's
// dependencies. The handles must be open by then: with glibc a null one means RTLD_DEFAULT, a
// search of the global scope, where the forwarders may bear the same names. Null is returned when
// the name is not found, and the caller decides what that means.
void* Cherche(const char* nom) {
    for (void* p : Poignees)
        if (void* f = dlsym(p, nom)) return f;
    return nullptr;
}

// Gives the forwarders an address that is not null, or ends in Echec. They keep it in a local
// static, so a successful search runs once per function. If Echec leaves by an exception, that
// static stays uninitialised and the next call tries again.
void* Symbole(const char* nom) {
    ChargeFFmpeg();
    void* f = Cherche(nom);
    if (!f) Echec(nom);
    return f;
}

} // namespace

// Double-checked loading: the first test spares the lock once loaded, the second catches a thread
// that waited while another did the work. It may be called repeatedly and from several threads.
void ChargeFFmpeg() {
    // Acquire pairs with the release store at the end: a thread that reads true also sees the
    // handles written before it.
    if (Chargees.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> v(Verrou());
    if (Chargees.load(std::memory_order_relaxed)) return;
    for (int i = 0; i < kNombre; ++i) {
        // Handles opened by an attempt that failed further on are kept: if the third library was
        // missing, the next attempt starts again from the third.
        if (Poignees[i]) continue;
        // RTLD_NOW resolves the symbols here, so an incomplete library is reported by Echec
        // instead of failing at some later call. RTLD_LOCAL keeps its names out of the scope
        // offered to libraries loaded afterwards.
        Poignees[i] = dlopen(BibliothequesFFmpeg[i], RTLD_NOW | RTLD_LOCAL);
        if (!Poignees[i]) {
            // dlerror clears its message on reading, so it is called once and kept; the library's
            // entry in the list replaces a null.
            const char* e = dlerror();
            Echec(e ? e : BibliothequesFFmpeg[i]);
        }
    }
    // Done before Chargees turns true, so no forwarder can reach the libraries at the default
    // level when another was asked for.
    if (NiveauDemande.load()) {
        // Looked up directly: with Chargees still false, Symbole would take Verrou again, as
        // av_log_set_level would, and this thread already holds that mutex, which is not
        // recursive.
        const auto niveau = reinterpret_cast<void (*)(int)>(Cherche("av_log_set_level"));
        if (!niveau) Echec("av_log_set_level");
        niveau(NiveauJournal.load());
    }
    Chargees.store(true, std::memory_order_release);
}

// A function that may load the libraries.
#define PIROX_RELAIS(R, nom, parametres, arguments)                                                          \
    extern "C" R nom parametres {                                                                            \
        static const auto f = reinterpret_cast<decltype(&nom)>(Symbole(#nom));                               \
        return f arguments;                                                                                  \
    }
// A function that frees or resets: with the libraries not loaded there is nothing it could be given.
#define PIROX_RELAIS_LIBERE(R, nom, parametres, arguments, sinon)                                            \
    extern "C" R nom parametres {                                                                            \
        if (!Chargees.load(std::memory_order_acquire)) return sinon;                                         \
        static const auto f = reinterpret_cast<decltype(&nom)>(Symbole(#nom));                               \
        return f arguments;                                                                                  \
    }

// Written without the macro, because setting a level must not load the libraries. A level of 16
// asked at start is stored and passed on by ChargeFFmpeg; asked later, it goes straight to the
// library. Of several early requests the last one counts.
extern "C" void av_log_set_level(int level) {
    // The lock keeps a level from being lost in between: ChargeFFmpeg either has yet to read it,
    // or has finished and it is passed on below.
    std::lock_guard<std::mutex> v(Verrou());
    NiveauJournal.store(level);
    NiveauDemande.store(true);
    if (!Chargees.load()) return;
    // Reached with the handles open, as Cherche requires. Here a missing symbol is ignored, where
    // ChargeFFmpeg treats it as a failure.
    static const auto f = reinterpret_cast<decltype(&av_log_set_level)>(Cherche("av_log_set_level"));
    if (f) f(level);
}

// libavutil
PIROX_RELAIS(int, av_dict_set, (AVDictionary * *pm, const char* key, const char* value, int flags),
             (pm, key, value, flags))
PIROX_RELAIS_LIBERE(void, av_dict_free, (AVDictionary * *m), (m), )
PIROX_RELAIS(AVFrame*, av_frame_alloc, (void), ())
PIROX_RELAIS_LIBERE(void, av_frame_free, (AVFrame * *frame), (frame), )
PIROX_RELAIS(int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align))
PIROX_RELAIS(int, av_frame_make_writable, (AVFrame * frame), (frame))
PIROX_RELAIS_LIBERE(void, av_frame_unref, (AVFrame * frame), (frame), )
PIROX_RELAIS(int, av_strerror, (int errnum, char* errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size))

// libswscale
PIROX_RELAIS(SwsContext*, sws_getContext,
             (int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,
              enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter, SwsFilter* dstFilter,
              const double* param),
             (srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
PIROX_RELAIS(SwsContext*, sws_getCachedContext,
             (SwsContext * context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,
              enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter, SwsFilter* dstFilter,
              const double* param),
             (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
PIROX_RELAIS_LIBERE(void, sws_freeContext, (SwsContext * swsContext), (swsContext), )
PIROX_RELAIS(int, sws_scale,
             (SwsContext * c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY,
              int srcSliceH, uint8_t* const dst[], const int dstStride[]),
             (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))

// libavcodec
PIROX_RELAIS(const AVCodec*, av_codec_iterate, (void** opaque), (opaque))
PIROX_RELAIS(int, av_codec_is_encoder, (const AVCodec* codec), (codec))
PIROX_RELAIS(AVPacket*, av_packet_alloc, (void), ())
PIROX_RELAIS_LIBERE(void, av_packet_free, (AVPacket * *pkt), (pkt), )
PIROX_RELAIS_LIBERE(void, av_packet_unref, (AVPacket * pkt), (pkt), )
PIROX_RELAIS(int, av_new_packet, (AVPacket * pkt, int size), (pkt, size))
PIROX_RELAIS(void, av_packet_rescale_ts, (AVPacket * pkt, AVRational tb_src, AVRational tb_dst),
             (pkt, tb_src, tb_dst))
PIROX_RELAIS(AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))
PIROX_RELAIS_LIBERE(void, avcodec_free_context, (AVCodecContext * *avctx), (avctx), )
PIROX_RELAIS(const AVCodecDescriptor*, avcodec_descriptor_get, (enum AVCodecID id), (id))
PIROX_RELAIS(const AVCodecDescriptor*, avcodec_descriptor_get_by_name, (const char* name), (name))
PIROX_RELAIS(enum AVPixelFormat, avcodec_find_best_pix_fmt_of_list,
             (const enum AVPixelFormat* pix_fmt_list, enum AVPixelFormat src_pix_fmt, int has_alpha,
              int* loss_ptr),
             (pix_fmt_list, src_pix_fmt, has_alpha, loss_ptr))
PIROX_RELAIS(const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))
PIROX_RELAIS(const AVCodec*, avcodec_find_encoder_by_name, (const char* name), (name))
PIROX_RELAIS(const char*, avcodec_get_name, (enum AVCodecID id), (id))
PIROX_RELAIS(void, avcodec_flush_buffers, (AVCodecContext * avctx), (avctx))
PIROX_RELAIS(int, avcodec_open2, (AVCodecContext * avctx, const AVCodec* codec, AVDictionary** options),
             (avctx, codec, options))
PIROX_RELAIS(int, avcodec_parameters_from_context, (AVCodecParameters * par, const AVCodecContext* codec),
             (par, codec))
PIROX_RELAIS(int, avcodec_parameters_to_context, (AVCodecContext * codec, const AVCodecParameters* par),
             (codec, par))
PIROX_RELAIS(int, avcodec_send_packet, (AVCodecContext * avctx, const AVPacket* avpkt), (avctx, avpkt))
PIROX_RELAIS(int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame* frame), (avctx, frame))
PIROX_RELAIS(int, avcodec_send_frame, (AVCodecContext * avctx, const AVFrame* frame), (avctx, frame))
PIROX_RELAIS(int, avcodec_receive_packet, (AVCodecContext * avctx, AVPacket* avpkt), (avctx, avpkt))

// libavformat
PIROX_RELAIS(const AVInputFormat*, av_find_input_format, (const char* short_name), (short_name))
PIROX_RELAIS(const AVOutputFormat*, av_guess_format,
             (const char* short_name, const char* filename, const char* mime_type),
             (short_name, filename, mime_type))
PIROX_RELAIS(int, avformat_query_codec,
             (const AVOutputFormat* ofmt, enum AVCodecID codec_id, int std_compliance),
             (ofmt, codec_id, std_compliance))
PIROX_RELAIS(AVFormatContext*, avformat_alloc_context, (void), ())
PIROX_RELAIS(int, avformat_alloc_output_context2,
             (AVFormatContext * *ctx, const AVOutputFormat* oformat, const char* format_name,
              const char* filename),
             (ctx, oformat, format_name, filename))
PIROX_RELAIS_LIBERE(void, avformat_free_context, (AVFormatContext * s), (s), )
PIROX_RELAIS(int, avformat_open_input,
             (AVFormatContext * *ps, const char* url, const AVInputFormat* fmt, AVDictionary** options),
             (ps, url, fmt, options))
PIROX_RELAIS_LIBERE(void, avformat_close_input, (AVFormatContext * *s), (s), )
PIROX_RELAIS(int, avformat_find_stream_info, (AVFormatContext * ic, AVDictionary** options), (ic, options))
PIROX_RELAIS(int, av_find_best_stream,
             (AVFormatContext * ic, enum AVMediaType type, int wanted_stream_nb, int related_stream,
              const AVCodec** decoder_ret, int flags),
             (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
PIROX_RELAIS(int, av_read_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt))
PIROX_RELAIS(int, av_seek_frame, (AVFormatContext * s, int stream_index, int64_t timestamp, int flags),
             (s, stream_index, timestamp, flags))
PIROX_RELAIS(AVStream*, avformat_new_stream, (AVFormatContext * s, const AVCodec* c), (s, c))
PIROX_RELAIS(int, avformat_write_header, (AVFormatContext * s, AVDictionary** options), (s, options))
PIROX_RELAIS(int, av_interleaved_write_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt))
PIROX_RELAIS(int, av_write_trailer, (AVFormatContext * s), (s))
PIROX_RELAIS(int, avio_open, (AVIOContext * *s, const char* url, int flags), (s, url, flags))
PIROX_RELAIS_LIBERE(int, avio_closep, (AVIOContext * *s), (s), 0)
PIROX_RELAIS(int64_t, avio_seek, (AVIOContext * s, int64_t offset, int whence), (s, offset, whence))
