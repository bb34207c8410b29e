/*
 * Opens a video or a still picture for a player and shows it by frame number. SetFileName checks
 * the file, then decodes a picture straight into fBitmap or has a TDecodeur built, which reads the
 * packets once to index the frames by presentation time. A move in a video then goes through
 * SetPosition, LoadFrameActu and Grab, which seeks to a key frame or decodes on from the held
 * frame. The opening may run on another thread, so its results reach the player's fields only once
 * it has ended. The last methods fit the picture into the control and convert coordinates both
 * ways.
 */
#include "video/playervideo.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <span>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "core/base/erreurs/erreurs.h"
#include "core/base/fichiers/fichierentree.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/base64crc.h"

namespace {

// Ordinary video containers; playlists and concatenating demuxers (which would open other files)
// are left out.
constexpr const char* kFormatsAutorises =
    "avi,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,mpeg,mpegts,mpegvideo,asf,flv,ogg,m4v,h264,hevc,"
    "mjpeg,dv,gif,yuv4mpegpipe,nut,rawvideo";
// Largest picture file read into memory.
constexpr uintmax_t kTailleMaxImage = 256u * 1024 * 1024;
// Largest frame accepted from a file.
constexpr int kCoteMax = 16384;

// Replaces the first "%s" as plain text, so a '%' inside the value has no effect; a model without
// "%s" comes back unchanged.
std::string Formate(const std::string& modele, const std::string& valeur) {
    std::string t = modele;
    if (const auto p = t.find("%s"); p != std::string::npos) t.replace(p, 2, valeur);
    return t;
}

// "concat:", "http://" and the like: a name that FFmpeg would read through a protocol.
bool AProtocole(const std::string& nom) {
    // A colon at index 0 or 1 is not taken for a protocol, so "C:film.avi" is an ordinary name. So
    // is "clip 12:30.avi", since the loop below refuses the space before the colon.
    const auto deuxPoints = nom.find(':');
    if (deuxPoints == std::string::npos || deuxPoints < 2 || !std::isalpha(static_cast<unsigned char>(nom[0])))
        return false;
    for (size_t i = 1; i < deuxPoints; ++i) {
        const char c = nom[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '.' && c != '-') return false;
    }
    return true;
}

// Only existing regular files are read; the refusal names its reason.
void VerifieFichier(const std::string& nom) {
    std::error_code erreur;
    // symlink_status does not follow links: a link whose target is gone still counts as present
    // here and is left to the opening below.
    const auto etat = std::filesystem::symlink_status(nom, erreur);
    const std::string absent = Formate(MsgLeFichierExistePas(), nom);
    if (etat.type() == std::filesystem::file_type::not_found && AProtocole(nom)) LeveErreurNiveau1(absent);
    const fichierentree::TFichierEntree f(nom);
    if (f.Refus() == fichierentree::TRefus::Absent) LeveErreurNiveau1(absent);
    if (!f.Ouvert()) LeveErreurNiveau1(MsgImpossibleDeLire() + " " + nom + "\r\n" + f.Message());
}

// Does not return, so callers need no return after it, but whatever they hold by raw pointer must
// be released before the call.
[[noreturn]] void LeveIllisible(const std::string& nom, const std::string& raison) {
    LeveErreurNiveau1(MsgImpossibleDeLire() + " " + nom + "\r\n" + raison);
}

// The cause of an FFmpeg failure, in the program's language.
std::string Raison(int code) {
    // Codes without a sentence of their own keep their number in the message, so that the failure
    // can still be identified.
    switch (code) {
    case AVERROR_INVALIDDATA:
        return i18n::_("le fichier n'est pas une vidéo, ou ses données sont abîmées");
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_PROTOCOL_NOT_FOUND:
        return i18n::_("format de fichier vidéo non pris en charge");
    case AVERROR_STREAM_NOT_FOUND:
        return i18n::_("le fichier ne contient pas de vidéo");
    case AVERROR_DECODER_NOT_FOUND:
        return i18n::_("aucun décodeur pour le codage de cette vidéo");
    case AVERROR_PATCHWELCOME:
    case AVERROR(ENOSYS):
        return i18n::_("codage vidéo non pris en charge");
    case AVERROR(ENOMEM):
        return i18n::_("mémoire insuffisante");
    case AVERROR(EIO):
        return i18n::_("erreur d'entrée-sortie du disque");
    case AVERROR(EACCES):
    case AVERROR(EPERM):
        return i18n::_("accès au fichier refusé");
    case AVERROR_EOF:
        return i18n::_("fin de fichier inattendue");
    default:
        return Formate(i18n::_("erreur de lecture (code %s)"), std::to_string(code));
    }
}

// From this size on, a video is opened through the window's waiting.
constexpr uintmax_t kTailleAttente = 16u << 20;
// Bytes read with no frame of the video found: beyond this the file holds none worth waiting for.
constexpr int64_t kOctetsSansImageMax = 64 << 20;

// Guards the function returned by AttenteOuverture. Both are local statics, built on first use, so
// they can be called during the start of the program whatever the order of the other globals.
std::mutex& VerrouAttente() {
    static std::mutex m;
    return m;
}
TPlayerVideo::TAttenteOuverture& AttenteOuverture() {
    static TPlayerVideo::TAttenteOuverture a;
    return a;
}

// Gives the extension in capitals with its dot, after trimming blanks and control characters at
// both ends and dropping quotes: "'a/b.jpg' " gives ".JPG". The result is empty when there is no
// dot.
std::string ExtensionNormalisee(const std::string& nom) {
    size_t debut = 0, fin = nom.size();
    while (debut < fin && static_cast<unsigned char>(nom[debut]) <= 32) ++debut;
    while (fin > debut && static_cast<unsigned char>(nom[fin - 1]) <= 32) --fin;
    std::string propre;
    for (size_t i = debut; i < fin; ++i)
        if (nom[i] != '"' && nom[i] != '\'') propre += nom[i];
    const auto point = propre.find_last_of('.');
    const auto barre = propre.find_last_of('/');
    // A dot before the last slash belongs to a folder: in "dir.d/film" the dot is at 3 and the
    // slash at 5, so there is no extension.
    if (point == std::string::npos || (barre != std::string::npos && barre > point)) return {};
    std::string ext = propre.substr(point);
    for (auto& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// Converts a decoded frame to BGR at the same size; only the pixel format changes. The caller owns
// sws and passes it back at the next call, so that the context is reused while size and format
// stay the same.
void ConvertitFrame(const AVFrame* frame, SwsContext*& sws, TImage24& image) {
    if (image.Largeur != frame->width || image.Hauteur != frame->height)
        image.Redimensionne(frame->width, frame->height);
    sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                               frame->width, frame->height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr,
                               nullptr);
    // Without a context the image keeps its new size but not the frame's pixels; OuvrirImage
    // detects this by testing sws afterwards.
    if (!sws) return;
    uint8_t* dst[4] = {image.Pixels.data(), nullptr, nullptr, nullptr};
    int pas[4] = {image.Pas, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, pas);
}

// Takes in 3 · Largeur bytes per row and leaves out the padding up to Pas. The value serves to
// compare two frames with each other, which is why it gets no final inversion.
uint32_t CrcImage(const TImage24& image) {
    uint32_t crc = 0xFFFFFFFFu;
    for (int y = 0; y < image.Hauteur; ++y) crc = Crc32MiseAJour(crc, image.Ligne(y), 3 * static_cast<size_t>(image.Largeur));
    return crc;
}

} // namespace

// What FFmpeg holds for one open video, with the index built by OuvreDecodeur. Two numberings live
// side by side: ranks in decoding order (DtsDecodage, ImageDecodage, CleDecodage) and frame
// numbers in presentation order (Pts, SautCle, IndexCle, Abimee); ImageDecodage leads from the
// first to the second. The object must stay at one address, because FFmpeg keeps a pointer to
// Interruption.
struct TPlayerVideo::TDecodeur {
    // What stops FFmpeg's reading while the file is opened: the user's cancel, or too many bytes
    // read with no frame found.
    struct TInterruption {
        // Null once the file is open: Rappel then lets every read go on, and the byte limit no
        // longer applies either.
        const std::atomic<bool>* Annule = nullptr;
        AVFormatContext* Format = nullptr;
        int64_t LusDerniereImage = 0; // bytes read when the last frame was found
        // Tells the byte limit apart from a cancel or a disk error, since FFmpeg reports an
        // interrupted read as a mere failure.
        bool SansImage = false;
        static int Rappel(void* opaque) {
            auto* i = static_cast<TInterruption*>(opaque);
            if (i->Annule && i->Annule->load()) return 1;
            // pb is null until the input is open, so it is tested before bytes_read. The count
            // starts from the last frame found, not from the start of the file: a long video is
            // read to its end as long as its frames keep coming.
            if (i->Annule && i->Format && i->Format->pb &&
                i->Format->pb->bytes_read - i->LusDerniereImage > kOctetsSansImageMax) {
                i->SansImage = true;
                return 1;
            }
            return 0;
        }
    };
    TInterruption Interruption;
    AVFormatContext* Format = nullptr;
    AVCodecContext* Codec = nullptr;
    SwsContext* Sws = nullptr;
    AVFrame* Frame = nullptr;
    AVPacket* Paquet = nullptr;
    int Flux = -1;
    // Presentation times of the frames in order, the time to seek to for each frame's key frame.
    std::vector<int64_t> Pts;
    std::vector<int64_t> SautCle;
    // The number, in presentation order, of the key frame each frame decodes from; Grab compares
    // it with IndexDecode to choose between seeking and reading on.
    std::vector<int64_t> IndexCle;
    int64_t IndexDecode = -1; // frame held by Frame
    // The empty packet that asks the decoder for its last frames has been sent; it accepts no more
    // packets until Cherche flushes it.
    bool FinEnvoyee = false;
    // Frames that cannot be shown as they are: their data is damaged, or they are predicted from a
    // damaged frame (up to the next key frame); a decoder would show another frame's picture there.
    std::vector<char> Abimee;
    // The packets in decoding order: their time stamp, the frame each one shows (-1: none shown),
    // whether it is a key frame.
    std::vector<int64_t> DtsDecodage, ImageDecodage;
    std::vector<char> CleDecodage;
    // Every packet decodes on its own: a damaged one spoils no other.
    bool IntraSeul = false;

    // The packet at that rank of the decoding order is damaged: its frame and those that depend on it.
    void MarqueAbimee(size_t rang) {
        for (size_t i = rang; i < ImageDecodage.size(); ++i) {
            // The test skips the damaged packet itself, so a damaged key frame spoils the frames
            // after it too. With key frames at ranks 0 and 4, damage at rank 1 marks the frames of
            // ranks 1, 2 and 3.
            if (i > rang && (CleDecodage[i] || IntraSeul)) break;
            // A packet that shows no frame (-1) has nothing to mark, but the frames after it are
            // still marked.
            if (ImageDecodage[i] >= 0) Abimee[static_cast<size_t>(ImageDecodage[i])] = 1;
        }
    }
    // The same from the packet's time stamp.
    void MarqueAbimeeDts(int64_t dts) {
        // The binary search relies on time stamps that rise in decoding order. A stamp that is not
        // found exactly marks nothing, rather than a neighbouring frame.
        const auto it = std::lower_bound(DtsDecodage.begin(), DtsDecodage.end(), dts);
        if (it != DtsDecodage.end() && *it == dts) MarqueAbimee(static_cast<size_t>(it - DtsDecodage.begin()));
    }

    // Each of these calls accepts a null pointer, so a decoder whose opening stopped halfway is
    // released the same way as a complete one.
    ~TDecodeur() {
        sws_freeContext(Sws);
        av_frame_free(&Frame);
        av_packet_free(&Paquet);
        avcodec_free_context(&Codec);
        avformat_close_input(&Format);
    }

    // The first frame at or after that time, or the last frame when the time is past them all.
    // With Pts 0, 40, 80: 40 gives 1, 50 gives 2 and 100 gives 2.
    int64_t IndexDe(int64_t pts) const {
        const auto it = std::lower_bound(Pts.begin(), Pts.end(), pts);
        if (it == Pts.end()) return static_cast<int64_t>(Pts.size()) - 1;
        return it - Pts.begin();
    }

    // Goes back to the key frame that frame n needs; n must be a valid frame number. The frame
    // itself is not decoded here: DecodeJusqua reads on from there.
    void Cherche(int64_t n) {
        av_seek_frame(Format, Flux, SautCle[n], AVSEEK_FLAG_BACKWARD);
        // The decoder still holds frames and references from the old place. The flush drops them
        // and also lets it accept packets again after the end of the file.
        avcodec_flush_buffers(Codec);
        IndexDecode = -1;
        FinEnvoyee = false;
    }

    // Decodes forward until frame n (or the first frame after it).
    bool DecodeJusqua(int64_t n) {
        for (;;) {
            // Frames already waiting in the decoder are taken first; a packet is read only when it
            // asks for one with EAGAIN. One packet may give no frame yet, or several later,
            // because of the reordering.
            const int r = avcodec_receive_frame(Codec, Frame);
            if (r == 0) {
                int64_t t = Frame->best_effort_timestamp;
                if (t == AV_NOPTS_VALUE) t = Frame->pts;
                // A frame without any time stamp is counted as the one after the previous frame.
                IndexDecode = t == AV_NOPTS_VALUE ? IndexDecode + 1 : IndexDe(t);
                // A frame the decoder patched up (hidden errors) is not the frame itself; the decoder
                // flags those drawn from it in turn.
                if ((Frame->decode_error_flags || (Frame->flags & AV_FRAME_FLAG_CORRUPT)) && IndexDecode >= 0 &&
                    IndexDecode < static_cast<int64_t>(Abimee.size()) && t != AV_NOPTS_VALUE)
                    Abimee[static_cast<size_t>(IndexDecode)] = 1;
                // The test is >= and not ==: if frame n gives no picture, the decoding stops at
                // the next one instead of running to the end of the file, and Grab sees the
                // difference.
                if (IndexDecode >= n) return true;
                continue;
            }
            if (r == AVERROR_EOF) return false;
            if (r != AVERROR(EAGAIN)) return false;
            if (FinEnvoyee) return false;
            bool envoye = false;
            while (!envoye) {
                const int lu = av_read_frame(Format, Paquet);
                if (lu < 0) {
                    // The end of the file and a read error are handled alike: the decoder is asked
                    // for the frames it still holds back, which may include frame n.
                    avcodec_send_packet(Codec, nullptr);
                    FinEnvoyee = true;
                    break;
                }
                if (Paquet->stream_index == Flux && Paquet->size > 0) {
                    const int e = avcodec_send_packet(Codec, Paquet);
                    // A packet the decoder refuses marks its frame and those that depend on it.
                    // The loop still goes on, so that an intact frame further along can be
                    // reached.
                    if (e < 0 && e != AVERROR(EAGAIN))
                        MarqueAbimeeDts(Paquet->dts != AV_NOPTS_VALUE ? Paquet->dts : Paquet->pts);
                    envoye = true;
                }
                av_packet_unref(Paquet);
            }
        }
    }

    // Frame n itself, decoded; false when it does not decode (a damaged packet gives the next
    // frame, or none before the end).
    bool Grab(int64_t n, TImage24& image) {
        if (n < 0 || n >= static_cast<int64_t>(Pts.size()) || Abimee[static_cast<size_t>(n)]) return false;
        // Reading on is possible only forwards, and worthwhile only when no key frame nearer to n
        // lies ahead. With frame 10 held, frame 12 that depends on key frame 0 is read on; frame
        // 60 with its key frame at 50 is sought, and so is frame 9.
        const bool suite = IndexDecode >= 0 && n >= IndexDecode && IndexCle[n] <= IndexDecode;
        // avcodec_receive_frame empties Frame before it reports a failure, so IndexDecode can name
        // a frame that is no longer there; a width of 0 reveals it and forces a new seek.
        if (!(suite && (n > IndexDecode || Frame->width > 0))) Cherche(n);
        if (n != IndexDecode || Frame->width <= 0) {
            if (!DecodeJusqua(n)) return false;
        }
        // The decoding may have gone past n, or found damage in it on the way. The image is then
        // left untouched and the frame reached stays in Frame, ready if it is asked for next.
        if (IndexDecode != n || Frame->width <= 0 || Abimee[static_cast<size_t>(n)]) return false;
        ConvertitFrame(Frame, Sws, image);
        return true;
    }
};

// The log level is FFmpeg's own global setting: it applies to the whole process, not just to this
// player.
TPlayerVideo::TPlayerVideo() { av_log_set_level(AV_LOG_QUIET); }

// Defined here, where TDecodeur is a complete type, since destroying the player destroys its
// decoder.
TPlayerVideo::~TPlayerVideo() = default;

// True for a video only: a still picture is open without any decoder being kept.
bool TPlayerVideo::Initialized() const { return fDecodeur != nullptr; }

// Stop comes first, while the decoder still exists. The sizes, frame times and fBitmap are not
// cleared here; SetFileName does that before it opens the next file.
void TPlayerVideo::CloseMedia() {
    Stop();
    fDecodeur.reset();
    fFileName.clear();
    fOpen = false;
    fModeJPEG = false;
}

// Closes the old file and clears its state before trying the new one, so a failed opening leaves
// the player empty and not on the previous video. An empty name just closes.
void TPlayerVideo::SetFileName(const std::string& nom) {
    CloseMedia();
    fVideoWidth = fVideoHeight = 0;
    fNombreFrame = 0;
    fTimePerFrame = 0;
    fTemps.clear();
    fIllisible = false;
    fPosition = 0;
    // The last checksum belongs to the previous file; were it kept, a frame of the new file could
    // be skipped as a duplicate.
    fCrcConnu = false;
    fBitmap = TImage24();
    fFileName = nom;
    if (nom.empty()) {
        AjusteTaille();
        return;
    }
    try {
        VerifieFichier(nom);
        const std::string ext = ExtensionNormalisee(nom);
        fModeJPEG = ext == ".JPG" || ext == ".JPEG" || ext == ".BMP";
        if (fModeJPEG) {
            OuvrirImage(nom);
            fPositionModeJPEG = 0;
        } else {
            OuvrirVideo(nom);
        }
    } catch (...) {
        // fOpen is still false at this point. The preview size is computed again for a player
        // without a picture, then the error goes on to the caller.
        fFileName.clear();
        fModeJPEG = false;
        AjusteTaille();
        throw;
    }
    fOpen = true;
    // The preview size must be right before OnRepaint, whose receiver may read it to draw.
    AjusteTaille();
    if (OnRepaint) OnRepaint();
}

// Decodes the whole file as a single packet and keeps only the converted picture; the decoder is
// released before returning. The size limit is checked before the memory is taken.
void TPlayerVideo::OuvrirImage(const std::string& nom) {
    const std::string ext = ExtensionNormalisee(nom);
    std::error_code erreur;
    const uintmax_t taille = std::filesystem::file_size(nom, erreur);
    if (erreur) LeveIllisible(nom, Raison(AVERROR(EIO)));
    if (taille == 0) LeveIllisible(nom, i18n::_("le fichier est vide"));
    if (taille > kTailleMaxImage) LeveIllisible(nom, i18n::_("image trop volumineuse (plus de 256 Mio)"));
    // FFmpeg's decoders may read a little past the end of a packet, so the buffer ends with the
    // zeroed padding they require.
    std::vector<uint8_t> octets(static_cast<size_t>(taille) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    {
        std::ifstream f(nom, std::ios::binary);
        if (!f.read(reinterpret_cast<char*>(octets.data()), static_cast<std::streamsize>(taille)))
            LeveIllisible(nom, Raison(AVERROR(EIO)));
    }
    const AVCodec* codec = avcodec_find_decoder(ext == ".BMP" ? AV_CODEC_ID_BMP : AV_CODEC_ID_MJPEG);
    AVCodecContext* contexte = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* paquet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    bool ok = contexte && paquet && frame && avcodec_open2(contexte, codec, nullptr) == 0;
    if (ok) {
        paquet->data = octets.data();
        // The conversion to int cannot overflow: the size is at most 256 MiB here.
        paquet->size = static_cast<int>(taille);
        ok = avcodec_send_packet(contexte, paquet) == 0;
        // A decoder may hold its frame back until it knows that nothing follows; the empty packet
        // tells it so, and the frame is asked for once more.
        if (ok && avcodec_receive_frame(contexte, frame) != 0) {
            avcodec_send_packet(contexte, nullptr);
            ok = avcodec_receive_frame(contexte, frame) == 0;
        }
        // The dimensions are checked before the conversion, which allocates a bitmap of that size.
        ok = ok && frame->width > 0 && frame->height > 0 && frame->width <= kCoteMax && frame->height <= kCoteMax;
        if (ok) {
            ConvertitFrame(frame, sws, fBitmap);
            ok = sws != nullptr;
        }
        // The bytes belong to octets, so the packet lets go of them before it is freed.
        paquet->data = nullptr;
        paquet->size = 0;
    }
    // Success and failure both pass through this release; the refusal is raised only afterwards,
    // because it leaves the function.
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&paquet);
    avcodec_free_context(&contexte);
    if (!ok) {
        fBitmap = TImage24();
        LeveIllisible(nom, i18n::_("le fichier n'est pas une image lisible"));
    }
    fVideoWidth = fBitmap.Largeur;
    fVideoHeight = fBitmap.Hauteur;
}

// One function serves all the players, hence the lock; it is used from the next opening on, as an
// opening under way works on its own copy.
void TPlayerVideo::DefinirAttenteOuverture(TAttenteOuverture attente) {
    std::lock_guard<std::mutex> v(VerrouAttente());
    AttenteOuverture() = std::move(attente);
}

TPlayerVideo::TAttenteOuverture TPlayerVideo::AttenteOuvertureDefinie() {
    std::lock_guard<std::mutex> v(VerrouAttente());
    // Returned as a copy, made while the lock is still held.
    return AttenteOuverture();
}

// The file opened, probed within FFmpeg's limits, its frames indexed and its first frame decoded,
// on whatever thread the waiting runs it; a file with no readable frame is refused with the reason.
// Nothing of the player is touched here.
std::unique_ptr<TPlayerVideo::TDecodeur>
TPlayerVideo::OuvreDecodeur(const std::string& nom, const std::atomic<bool>& annule, TOuverture& r) {
    // From here on d owns what FFmpeg allocates, so an error raised at any later step releases it
    // through ~TDecodeur.
    auto d = std::make_unique<TDecodeur>();
    // Read through the descriptor that was checked to be a regular file.
    const fichierentree::TFichierEntree fichier(nom);
    if (!fichier.Ouvert()) LeveIllisible(nom, fichier.Message());
    // FFmpeg gets this path and not the user's name, so nothing in that name can be read as a
    // protocol. The path has no extension either: the format is recognised from the content.
    // fichier must stay open until avformat_open_input has used the descriptor.
    const std::string chemin = "file:/proc/self/fd/" + std::to_string(fichier.fd());
    // Allocated ahead of the opening so that the interruption callback and the flags already apply
    // to the first reads.
    d->Format = avformat_alloc_context();
    if (!d->Format) LeveIllisible(nom, Raison(AVERROR(ENOMEM)));
    d->Interruption.Annule = &annule;
    d->Interruption.Format = d->Format;
    d->Format->interrupt_callback = {&TDecodeur::TInterruption::Rappel, &d->Interruption};
    // Packets without a presentation time (an MPEG program stream gives few) get the one FFmpeg
    // infers, not their decoding time, which would put two frames at one instant.
    d->Format->flags |= AVFMT_FLAG_GENPTS;
    auto verifie = [&](int code) {
        if (code >= 0) return;
        // The order matters: an interrupted read also comes back as an error code. The cancel is
        // looked at first, then the byte limit, and only then is the code itself translated.
        if (annule) LeveArret();
        if (d->Interruption.SansImage)
            LeveIllisible(nom, i18n::_("aucune image lisible dans les 64 premiers Mio"));
        LeveIllisible(nom, Raison(code));
    };
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kFormatsAutorises, 0);
    // FFmpeg's own bounds of the probe: 32 MiB read, 10 s of the stream analysed.
    av_dict_set(&options, "probesize", "33554432", 0);
    av_dict_set(&options, "analyzeduration", "10000000", 0);
    const int ouvert = avformat_open_input(&d->Format, chemin.c_str(), nullptr, &options);
    // avformat_open_input leaves in the dictionary the options it did not recognise, so it is
    // freed on success and on failure alike.
    av_dict_free(&options);
    if (ouvert < 0) d->Format = nullptr; // freed by FFmpeg
    verifie(ouvert);
    verifie(avformat_find_stream_info(d->Format, nullptr));
    const AVCodec* codec = nullptr;
    // Returns the stream's number, or a negative error code that goes through verifie like the
    // others; codec receives the decoder found for the stream.
    d->Flux = av_find_best_stream(d->Format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    verifie(d->Flux);
    if (!codec) verifie(AVERROR_DECODER_NOT_FOUND);
    AVStream* flux = d->Format->streams[d->Flux];
    const int largeur = flux->codecpar->width, hauteur = flux->codecpar->height;
    // Refused before the decoder is created, so that an absurd declared size does not lead to
    // large allocations.
    if (largeur <= 0 || hauteur <= 0 || largeur > kCoteMax || hauteur > kCoteMax)
        LeveIllisible(nom, i18n::_("taille d'image incorrecte"));
    d->Codec = avcodec_alloc_context3(codec);
    if (!d->Codec) verifie(AVERROR(ENOMEM));
    verifie(avcodec_parameters_to_context(d->Codec, flux->codecpar));
    verifie(avcodec_open2(d->Codec, codec, nullptr));
    d->Frame = av_frame_alloc();
    d->Paquet = av_packet_alloc();
    if (!d->Frame || !d->Paquet) verifie(AVERROR(ENOMEM));
    // The demuxer may then skip the packets of sound and other streams; the loops that read
    // packets still test stream_index.
    for (AVStream* s : std::span(d->Format->streams, d->Format->nb_streams))
        if (s != flux) s->discard = AVDISCARD_ALL;

    // Index of the frames: one pass over the packets without decoding.
    struct TEntree {
        // Each replaces the other when the packet gives only one of the two, and a packet with
        // neither is refused: an entry in the table has both.
        int64_t Pts, Dts;
        bool Cle;
        // Decoded but not shown (outside the container's edit list).
        bool Cache;
        // Its data is nothing but zeros, as a damaged disk or an interrupted copy leaves it.
        bool Zero;
    };
    // Raw pictures may hold nothing but zeros (black); no compressed frame does.
    static constexpr AVCodecID kBruts[] = {AV_CODEC_ID_RAWVIDEO, AV_CODEC_ID_V210, AV_CODEC_ID_V210X,
                                          AV_CODEC_ID_V308,     AV_CODEC_ID_V408, AV_CODEC_ID_V410,
                                          AV_CODEC_ID_Y41P,     AV_CODEC_ID_YUV4, AV_CODEC_ID_AYUV,
                                          AV_CODEC_ID_BITPACKED, AV_CODEC_ID_R210, AV_CODEC_ID_R10K,
                                          AV_CODEC_ID_AVRP,     AV_CODEC_ID_AVUI};
    const bool brut = std::find(std::begin(kBruts), std::end(kBruts), flux->codecpar->codec_id) != std::end(kBruts);
    const AVCodecDescriptor* descripteur = avcodec_descriptor_get(flux->codecpar->codec_id);
    d->IntraSeul = descripteur && (descripteur->props & AV_CODEC_PROP_INTRA_ONLY);
    auto zero = [brut](const AVPacket* p) {
        return !brut && std::all_of(p->data, p->data + p->size, [](uint8_t o) { return o == 0; });
    };
    std::vector<TEntree> entrees;
    // What the probing has already read, which can reach 32 MiB, is not counted in the 64 MiB
    // allowed without a frame.
    d->Interruption.LusDerniereImage = d->Format->pb ? d->Format->pb->bytes_read : 0;
    int lu;
    while ((lu = av_read_frame(d->Format, d->Paquet)) >= 0) {
        if (d->Paquet->stream_index == d->Flux && d->Paquet->size > 0) {
            const int64_t dts = d->Paquet->dts != AV_NOPTS_VALUE ? d->Paquet->dts : d->Paquet->pts;
            const int64_t pts = d->Paquet->pts != AV_NOPTS_VALUE ? d->Paquet->pts : dts;
            if (pts == AV_NOPTS_VALUE) {
                av_packet_unref(d->Paquet);
                LeveIllisible(nom, i18n::_("images sans horodatage"));
            }
            // The data is looked at now, because the packet is released before the next one is
            // read. An empty packet does not get this far, so "nothing but zeros" concerns real
            // bytes.
            entrees.push_back({pts, dts, (d->Paquet->flags & AV_PKT_FLAG_KEY) != 0,
                               (d->Paquet->flags & AV_PKT_FLAG_DISCARD) != 0, zero(d->Paquet)});
            if (d->Format->pb) d->Interruption.LusDerniereImage = d->Format->pb->bytes_read;
        }
        av_packet_unref(d->Paquet);
    }
    // The loop ends in the same way on the end of the file, a cancel, the byte limit or a read
    // error. The first two refusals are sorted out here; after a read error, the frames already
    // indexed are kept and the video opens with them.
    if (annule) LeveArret();
    if (d->Interruption.SansImage)
        LeveIllisible(nom, i18n::_("aucune image lisible dans les 64 premiers Mio"));
    if (entrees.empty())
        LeveIllisible(nom, i18n::_("aucune image lisible") +
                               (lu == AVERROR_EOF ? std::string() : " (" + Raison(lu) + ")"));
    // Key frames in decoding order; a frame decodes from the last key frame read before it.
    std::vector<int64_t> dtsCleAvant(entrees.size());
    // Packets that come before any key frame get the first packet as their starting point, there
    // being nothing earlier to seek to.
    int64_t dtsCle = entrees.front().Dts;
    int64_t ptsCle = entrees.front().Pts;
    std::vector<int64_t> ptsCleAvant(entrees.size());
    for (size_t i = 0; i < entrees.size(); ++i) {
        if (entrees[i].Cle) {
            dtsCle = entrees[i].Dts;
            ptsCle = entrees[i].Pts;
        }
        // With packets of Dts 0, 40, 80, 120 and key frames at 0 and 120, the four values are 0,
        // 0, 0 and 120.
        dtsCleAvant[i] = dtsCle;
        ptsCleAvant[i] = ptsCle;
    }
    // The frames shown, in presentation order.
    std::vector<size_t> ordre;
    for (size_t i = 0; i < entrees.size(); ++i)
        if (!entrees[i].Cache) ordre.push_back(i);
    if (ordre.empty()) LeveIllisible(nom, i18n::_("aucune image lisible"));
    // Packets of Pts 0, 120, 40, 80 in decoding order give the order 0, 2, 3, 1. The sort is
    // stable, so frames with the same time keep their decoding order.
    std::stable_sort(ordre.begin(), ordre.end(), [&](size_t a, size_t b) { return entrees[a].Pts < entrees[b].Pts; });
    d->Pts.resize(ordre.size());
    d->SautCle.resize(ordre.size());
    for (size_t i = 0; i < ordre.size(); ++i) {
        d->Pts[i] = entrees[ordre[i]].Pts;
        d->SautCle[i] = dtsCleAvant[ordre[i]];
    }
    d->IndexCle.resize(ordre.size());
    // In a loop of its own because IndexDe searches Pts, which must be complete. For a key frame
    // that is not shown, it gives the first shown frame after it.
    for (size_t i = 0; i < ordre.size(); ++i) d->IndexCle[i] = d->IndexDe(ptsCleAvant[ordre[i]]);
    d->DtsDecodage.resize(entrees.size());
    d->ImageDecodage.assign(entrees.size(), -1);
    d->CleDecodage.resize(entrees.size());
    for (size_t i = 0; i < entrees.size(); ++i) {
        d->DtsDecodage[i] = entrees[i].Dts;
        d->CleDecodage[i] = entrees[i].Cle;
    }
    // The inverse of ordre: the order 0, 2, 3, 1 gives ImageDecodage 0, 3, 1, 2. Packets that are
    // not shown keep -1.
    for (size_t k = 0; k < ordre.size(); ++k) d->ImageDecodage[ordre[k]] = static_cast<int64_t>(k);
    d->Abimee.assign(ordre.size(), 0);
    // Comes after the tables above, which MarqueAbimee reads to find how far the damage reaches.
    for (size_t i = 0; i < entrees.size(); ++i)
        if (entrees[i].Zero) d->MarqueAbimee(i);

    const int64_t nombre = static_cast<int64_t>(d->Pts.size());
    // Each frame's time from the first one, in the stream's own time base.
    r.Temps.resize(d->Pts.size());
    // With a time base of 1/90000, a difference of 3600 units gives 0.04 s. The first frame is at
    // 0 whatever its own time stamp.
    for (size_t i = 0; i < d->Pts.size(); ++i)
        r.Temps[i] = static_cast<double>(d->Pts[i] - d->Pts.front()) * av_q2d(flux->time_base);
    // Seconds per frame: the inverse of the average rate, failing that of the stream's base rate,
    // failing that the mean gap between the frames. A rate of 25/1 gives 0.04. It stays 0 for a
    // single frame with no known rate.
    double tpf = 0;
    if (flux->avg_frame_rate.num > 0 && flux->avg_frame_rate.den > 0)
        tpf = av_q2d(av_inv_q(flux->avg_frame_rate));
    else if (flux->r_frame_rate.num > 0 && flux->r_frame_rate.den > 0)
        tpf = av_q2d(av_inv_q(flux->r_frame_rate));
    else if (nombre > 1)
        tpf = (d->Pts.back() - d->Pts.front()) * av_q2d(flux->time_base) / static_cast<double>(nombre - 1);
    // The first frame must decode.
    d->Cherche(0);
    d->Interruption.LusDerniereImage = d->Format->pb ? d->Format->pb->bytes_read : 0;
    if (!d->Grab(0, r.Image)) {
        if (annule) LeveArret();
        LeveIllisible(nom, i18n::_("aucune image lisible"));
    }
    // Opened: nothing stops the reading any more.
    d->Interruption.Annule = nullptr;
    r.Largeur = largeur;
    r.Hauteur = hauteur;
    r.Nombre = nombre;
    r.TempsParImage = tpf;
    return d;
}

// Runs the opening, in place or through the waiting function, and fills the player's fields only
// if it succeeded. An opening that fails or is cancelled changes none of them.
void TPlayerVideo::OuvrirVideo(const std::string& nom) {
    std::atomic<bool> annule{false};
    TOuverture r;
    std::unique_ptr<TDecodeur> d;
    std::exception_ptr erreur;
    auto travail = [&] {
        try {
            d = OuvreDecodeur(nom, annule, r);
        } catch (...) {
            // An exception cannot cross from one thread to another by itself: it is stored here
            // and raised again below, on the caller's thread.
            erreur = std::current_exception();
        }
    };
    TAttenteOuverture attente;
    {
        std::lock_guard<std::mutex> v(VerrouAttente());
        // Copied under the lock and called without it, so a long opening does not block the other
        // users of the setting.
        attente = AttenteOuverture();
    }
    // A small file opens at once, in place; a large one through the window's waiting.
    std::error_code ec;
    const uintmax_t taille = std::filesystem::file_size(nom, ec);
    // attente must return only once travail has ended, because travail writes to the local
    // variables of this function. A file whose size cannot be read is opened in place.
    if (attente && !ec && taille >= kTailleAttente)
        attente(nom, travail, annule);
    else
        travail();
    if (erreur) std::rethrow_exception(erreur);
    // No error and no decoder means that travail was not run: this is treated as a stop by the
    // user.
    if (!d) LeveArret();
    fVideoWidth = r.Largeur;
    fVideoHeight = r.Hauteur;
    fNombreFrame = r.Nombre;
    fTimePerFrame = r.TempsParImage;
    fTemps = std::move(r.Temps);
    fBitmap = std::move(r.Image);
    fDecodeur = std::move(d);
    ++fNombreChargements;
}

// A still picture counts as 1000 frames; SetPosition records the position there without loading
// anything.
int64_t TPlayerVideo::FrameCount() const { return fModeJPEG ? 1000 : fNombreFrame; }

int64_t TPlayerVideo::Position() const {
    if (fModeJPEG) return fPositionModeJPEG;
    if (!fDecodeur) return 0;
    return std::min(fPosition, fNombreFrame - 1);
}

// The decoder must exist. On failure fBitmap still holds the previous frame, which is why the
// caller calls MarqueIllisible.
bool TPlayerVideo::ChargeFrame(int64_t n) {
    if (!fDecodeur->Grab(n, fBitmap)) return false;
    ++fNombreChargements;
    return true;
}

double TPlayerVideo::TempsImage(int64_t n) const {
    if (fModeJPEG || fTemps.empty()) return static_cast<double>(n) * fTimePerFrame;
    const int64_t dernier = static_cast<int64_t>(fTemps.size()) - 1;
    // Past the ends, whole periods from the nearest frame.
    if (n < 0) return static_cast<double>(n) * fTimePerFrame;
    // With times 0, 0.04, 0.08 and a period of 0.04, frame 5 is at 0.08 + 3 · 0.04 = 0.20 s, and
    // frame -2 at -0.08 s.
    if (n > dernier) return fTemps.back() + static_cast<double>(n - dernier) * fTimePerFrame;
    return fTemps[static_cast<size_t>(n)];
}

bool TPlayerVideo::TempsIrreguliers(double& aMin, double& aMax) const {
    aMin = aMax = fTimePerFrame;
    // With fewer than three frames there are not two gaps to compare; both results stay at the
    // nominal period.
    if (fModeJPEG || fTemps.size() < 3) return false;
    std::vector<double> ecarts(fTemps.size() - 1);
    for (size_t i = 1; i < fTemps.size(); ++i)
        ecarts[i - 1] = fTemps[i] - fTemps[i - 1];
    const auto [mini, maxi] = std::minmax_element(ecarts.begin(), ecarts.end());
    // The two values are copied before nth_element, which moves the gaps that mini and maxi point
    // to.
    aMin = *mini;
    aMax = *maxi;
    std::nth_element(ecarts.begin(), ecarts.begin() + static_cast<std::ptrdiff_t>(ecarts.size() / 2),
                     ecarts.end());
    const double median = ecarts[ecarts.size() / 2];
    // Time stamps rounded to the millisecond (Matroska) are regular.
    return aMax - aMin > std::max(0.0015, 0.1 * median);
}

void TPlayerVideo::MarqueIllisible() {
    fIllisible = true;
    // No picture rather than another frame's.
    std::fill(fBitmap.Pixels.begin(), fBitmap.Pixels.end(), uint8_t{0});
    // The next readable frame is then accepted without comparison, even if it equals the one shown
    // before the damaged frame.
    fCrcConnu = false;
}

// Returns true when the caller has to repaint. For a duplicate it returns false, having called
// OnRepaint itself if it moved on. After frame 5, if 6 is identical and 7 differs, a step to 6
// ends on 7, painted once.
bool TPlayerVideo::LoadFrameActu() {
    if (fModeJPEG || !fDecodeur) return true;
    fIllisible = false;
    if (!ChargeFrame(fPosition)) {
        MarqueIllisible();
        return true;
    }
    fNewCRC = CrcImage(fBitmap);
    // A frame identical to the one shown before is passed over in the direction of the last step,
    // up to the end of the range.
    const bool doublon = fCrcConnu && fNewCRC == fLastCRC;
    bool deplace = false;
    while (fCrcConnu && fNewCRC == fLastCRC) {
        // The clamp keeps the search inside the range; when it no longer moves, the identical
        // frame at the end is kept.
        const int64_t suivant = std::clamp<int64_t>(fPosition + fSens, 0, StopFrame());
        if (suivant == fPosition) break;
        fPosition = suivant;
        deplace = true;
        if (!ChargeFrame(fPosition)) {
            MarqueIllisible();
            if (OnRepaint) OnRepaint();
            return !doublon;
        }
        fNewCRC = CrcImage(fBitmap);
    }
    fLastCRC = fNewCRC;
    fCrcConnu = true;
    if (deplace && OnRepaint) OnRepaint();
    return !doublon;
}

void TPlayerVideo::SetPosition(int64_t n) {
    // Choosing a position interrupts playing, even when the position turns out to be the current
    // one.
    if (fPlayState == TPlayerSate::PLAYED) fPlayState = TPlayerSate::PAUSED;
    if (fModeJPEG) {
        fPositionModeJPEG = n;
        return;
    }
    if (!fDecodeur) return;
    n = std::clamp<int64_t>(n, 0, StopFrame());
    if (n == Position()) return;
    fPosition = n;
    // fPosition may differ from n afterwards, if LoadFrameActu passed over identical frames.
    if (LoadFrameActu() && OnRepaint) OnRepaint();
}

bool TPlayerVideo::NextFrame() {
    if (!fOpen) return false;
    // Set before the move, since LoadFrameActu uses this direction to pass over duplicates.
    // FirstFrame and LastFrame leave it as the last step set it.
    fSens = 1;
    const int64_t avant = Position();
    SetPosition(avant + 1);
    // Compares the position before the step: false means that the player was already at the end,
    // so a loop can stop on it.
    return avant < StopFrame();
}

void TPlayerVideo::PrecFrame() {
    if (!fOpen) return;
    fSens = -1;
    SetPosition(Position() - 1);
}

void TPlayerVideo::FirstFrame() {
    if (fOpen) SetPosition(0);
}

void TPlayerVideo::LastFrame() {
    if (fOpen) SetPosition(StopFrame());
}

void TPlayerVideo::SetPlayState(TPlayerSate etat) {
    if (etat == fPlayState) return;
    // Stored before SetPosition, which would turn PLAYED into PAUSED; with STOPED already in
    // place, the state stays as asked.
    fPlayState = etat;
    if (etat == TPlayerSate::STOPED && fOpen) SetPosition(0);
}

void TPlayerVideo::SetStretch(bool s) {
    fStretch = s;
    AjusteTaille();
}

void TPlayerVideo::TailleControle(int largeur, int hauteur) {
    fLargeurControle = std::max(0, largeur);
    fHauteurControle = std::max(0, hauteur);
    AjusteTaille();
}

// Computes the size of the displayed picture. It must be run again whenever the video, the
// control's size or fStretch changes.
void TPlayerVideo::AjusteTaille() {
    const int wv = WidthVideo(), hv = HeightVideo();
    if (fStretch) {
        if (wv <= 0 || hv <= 0) {
            fLargeurApercu = fLargeurControle;
            fHauteurApercu = fHauteurControle;
            return;
        }
        const double r = static_cast<double>(hv) / wv;
        // The largest size that keeps the proportions: for a 1920 x 1080 video (r = 0.5625), a
        // control of 800 x 600 gives 800 x 450, and one of 800 x 300 gives 533 x 300.
        const int h = std::min(fHauteurControle, static_cast<int>(fLargeurControle * r));
        fHauteurApercu = h;
        fLargeurApercu = static_cast<int>(h / r);
    } else {
        fLargeurApercu = wv;
        fHauteurApercu = hv;
    }
}

TRectImage TPlayerVideo::RectImage() const {
    return {DecalageImageX(), DecalageImageY(), fLargeurApercu, fHauteurApercu};
}

void TPlayerVideo::XYPlayerToXYVideo(double x, double y, double& xVideo, double& yVideo) const {
    if (fLargeurApercu <= 0 || fHauteurApercu <= 0) {
        xVideo = yVideo = 0;
        return;
    }
    // Points outside the picture are brought back to its edge before scaling. With a preview 800
    // wide for a video of 1920, 400 from the left edge gives 960, and 900 is cut to 800 and gives
    // 1920, the full width.
    xVideo = std::clamp(x - DecalageImageX(), 0.0, static_cast<double>(fLargeurApercu)) * WidthVideo() / fLargeurApercu;
    yVideo = std::clamp(y - DecalageImageY(), 0.0, static_cast<double>(fHauteurApercu)) * HeightVideo() / fHauteurApercu;
}

void TPlayerVideo::XYPlayerToXYVideo(int x, int y, int& xVideo, int& yVideo) const {
    double xv, yv;
    XYPlayerToXYVideo(static_cast<double>(x), static_cast<double>(y), xv, yv);
    // The computation is done in floating point and rounded once, at the end, so the error does
    // not add up.
    xVideo = static_cast<int>(std::nearbyint(xv));
    yVideo = static_cast<int>(std::nearbyint(yv));
}

void TPlayerVideo::XYVideoTOXYPlayer(double x, double y, double& xControle, double& yControle) const {
    const int wv = WidthVideo(), hv = HeightVideo();
    // Without a picture the divisions below would be by zero, so the origin is returned.
    if (wv <= 0 || hv <= 0) {
        xControle = yControle = 0;
        return;
    }
    // The inverse of XYPlayerToXYVideo, but limited to the control and not to the picture: a point
    // outside the video may fall in the margin around it.
    xControle = std::clamp(DecalageImageX() + x * fLargeurApercu / wv, 0.0, static_cast<double>(fLargeurControle));
    yControle = std::clamp(DecalageImageY() + y * fHauteurApercu / hv, 0.0, static_cast<double>(fHauteurControle));
}

void TPlayerVideo::XYVideoTOXYPlayer(int x, int y, int& xControle, int& yControle) const {
    double xc, yc;
    XYVideoTOXYPlayer(static_cast<double>(x), static_cast<double>(y), xc, yc);
    xControle = static_cast<int>(std::nearbyint(xc));
    yControle = static_cast<int>(std::nearbyint(yc));
}
