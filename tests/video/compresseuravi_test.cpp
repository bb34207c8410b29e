// The capture's AVI writing: frames written one by one read back in order at the rate given, a
// recording recompressed with progress per frame at its own rate, a cancelled or failing copy
// leaving an earlier copy untouched and nothing else, the preview geometry and the frame period.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "tests/core/demarrage_processus.h"
#include "tests/video/clipsynthetique.h"
#include "video/compresseuravi.h"
#include "video/playervideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

class CompresseurAVI : public ::testing::Test {
protected:
    // The counters read from every frame of a file, in order.
    std::vector<int> Compteurs(const std::string& nom, double& tempsParImage) {
        TPlayerVideo p;
        p.SetFileName(nom);
        std::vector<int> r;
        if (!p.Open()) return r;
        tempsParImage = p.TimePerFrame();
        r.push_back(LitCompteur(p.Frame()));
        while (p.NextFrame()) r.push_back(LitCompteur(p.Frame()));
        return r;
    }
    static std::vector<int> Suite(int n) {
        std::vector<int> v;
        for (int i = 0; i < n; ++i) v.push_back(i);
        return v;
    }
    static std::string Contenu(const std::string& nom) {
        std::ifstream f(nom, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Files of the folder but the one named.
    size_t AutresFichiers(const std::string& sauf) {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dossier.Chemin()))
            if (e.path().string() != sauf) ++n;
        return n;
    }
    TDossierTemporaire dossier;
};

TEST_F(CompresseurAVI, ImagesEcritesUneAUneRelues) {
    TOptionsClip clip;
    clip.Largeur = 200;
    clip.Hauteur = 150;
    for (const int ips : {15, 30}) {
        SCOPED_TRACE(ips);
        const std::string nom = dossier / ("capture" + std::to_string(ips) + ".avi");
        TAVIFileOptions o;
        o.Largeur = clip.Largeur;
        o.Hauteur = clip.Hauteur;
        o.ImagesParSeconde = ips;
        TAVICompressor c;
        ASSERT_EQ(c.Open(nom, o), 0);
        for (int i = 0; i < 20; ++i) ASSERT_EQ(c.WriteFrame(ImageClip(clip, i)), 0);
        EXPECT_EQ(c.StreamSize(), 20);
        // A frame of another size is refused and not counted.
        TImage24 autre;
        autre.Redimensionne(100, 100);
        EXPECT_NE(c.WriteFrame(autre), 0);
        EXPECT_EQ(c.StreamSize(), 20);
        ASSERT_EQ(c.Close(), 0);
        double t = 0;
        EXPECT_EQ(Compteurs(nom, t), Suite(20));
        EXPECT_NEAR(t, 1.0 / ips, 1e-9);
    }
    // A file that cannot be made gives an error code.
    TAVICompressor c;
    TAVIFileOptions o;
    o.Largeur = 64;
    o.Hauteur = 48;
    EXPECT_LT(c.Open(dossier / "absent/x.avi", o), 0);
    EXPECT_NE(c.WriteFrame(ImageClip(clip, 0)), 0);
}

// A camera's MJPEG frames copied packet by packet: the same frames, in order, at the rate given.
TEST_F(CompresseurAVI, PaquetsMJPEGCopies) {
    TOptionsClip clip;
    clip.NombreImages = 12;
    clip.Codec = "mjpeg";
    const std::string source = dossier / "camera.avi";
    ASSERT_TRUE(EcritClip(source, clip));
    const std::string nom = dossier / "copie.avi";
    TAVIFileOptions o;
    o.Largeur = clip.Largeur;
    o.Hauteur = clip.Hauteur;
    o.ImagesParSeconde = 30;
    TAVICompressor c;
    ASSERT_EQ(c.OpenCopie(nom, o), 0);
    // Frames to encode are refused by a file of copied packets.
    EXPECT_NE(c.WriteFrame(ImageClip(clip, 0)), 0);
    AVFormatContext* entree = nullptr;
    ASSERT_GE(avformat_open_input(&entree, source.c_str(), nullptr, nullptr), 0);
    AVPacket* paquet = av_packet_alloc();
    while (av_read_frame(entree, paquet) >= 0) {
        EXPECT_EQ(c.WritePaquet(paquet->data, paquet->size), 0);
        av_packet_unref(paquet);
    }
    av_packet_free(&paquet);
    avformat_close_input(&entree);
    EXPECT_EQ(c.StreamSize(), 12);
    ASSERT_EQ(c.Close(), 0);
    double t = 0;
    EXPECT_EQ(Compteurs(nom, t), Suite(12));
    EXPECT_NEAR(t, 1.0 / 30, 1e-9);
    // A codec FFmpeg does not know: refused, no file.
    o.Codec = "inconnu";
    EXPECT_LT(c.OpenCopie(dossier / "autre.avi", o), 0);
    EXPECT_FALSE(std::filesystem::exists(dossier / "autre.avi"));
}

TEST_F(CompresseurAVI, RecompressionAuRythmeDeLEnregistrement) {
    TOptionsClip clip;
    clip.NombreImages = 24;
    clip.ImagesParSeconde = 30;
    const std::string source = dossier / "enregistrement.avi";
    ASSERT_TRUE(EcritClip(source, clip));
    const std::string cible = dossier / "essai.pirox.avi";
    std::vector<std::pair<int64_t, int64_t>> progression;
    ASSERT_TRUE(RecompresseAVI(source, cible, [&](int64_t fait, int64_t total) {
        progression.emplace_back(fait, total);
        return true;
    }));
    ASSERT_EQ(progression.size(), 24u);
    for (size_t i = 0; i < progression.size(); ++i) {
        EXPECT_EQ(progression[i].first, static_cast<int64_t>(i) + 1);
        EXPECT_EQ(progression[i].second, 24);
    }
    double t = 0;
    TPlayerVideo p;
    p.SetFileName(cible);
    ASSERT_TRUE(p.Open());
    EXPECT_EQ(p.FrameCount(), 24);
    EXPECT_NEAR(p.TimePerFrame(), 1.0 / 30, 1e-9);
    EXPECT_EQ(Compteurs(cible, t), Suite(24));
    EXPECT_EQ(AutresFichiers(cible), 1u); // the source alone beside it
}

TEST_F(CompresseurAVI, AnnulationOuEchecGardeLaCopiePrecedente) {
    TOptionsClip clip;
    clip.NombreImages = 12;
    const std::string source = dossier / "enregistrement.avi";
    ASSERT_TRUE(EcritClip(source, clip));
    const std::string cible = dossier / "essai.pirox.avi";
    {
        std::ofstream ancien(cible, std::ios::binary);
        ancien << "copie precedente";
    }
    int appels = 0;
    EXPECT_FALSE(RecompresseAVI(source, cible, [&](int64_t fait, int64_t) {
        ++appels;
        return fait < 3;
    }));
    EXPECT_EQ(appels, 3);
    EXPECT_EQ(Contenu(cible), "copie precedente");
    EXPECT_EQ(AutresFichiers(cible), 1u);
    // A source that is no video, or missing, or a folder: the same.
    const std::string texte = dossier / "texte.avi";
    {
        std::ofstream f(texte);
        f << "pas une video";
    }
    for (const std::string& s : {texte, dossier / "absent.avi", dossier.Chemin()}) {
        EXPECT_FALSE(RecompresseAVI(s, cible)) << s;
        EXPECT_EQ(Contenu(cible), "copie precedente") << s;
    }
    EXPECT_EQ(AutresFichiers(cible), 2u);
}

// Every frame of a file as FFmpeg's own decoder gives it (in sequence, no seeking), in 24-bit colour.
std::vector<TImage24> ImagesFFmpeg(const std::string& nom) {
    std::vector<TImage24> r;
    AVFormatContext* f = nullptr;
    if (avformat_open_input(&f, nom.c_str(), nullptr, nullptr) < 0) return r;
    const AVCodec* codec = nullptr;
    int flux = -1;
    AVCodecContext* d = nullptr;
    if (avformat_find_stream_info(f, nullptr) >= 0 &&
        (flux = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0)) >= 0 && codec &&
        (d = avcodec_alloc_context3(codec)) && avcodec_parameters_to_context(d, f->streams[flux]->codecpar) >= 0 &&
        avcodec_open2(d, codec, nullptr) >= 0) {
        AVPacket* p = av_packet_alloc();
        AVFrame* image = av_frame_alloc();
        SwsContext* sws = nullptr;
        auto recoit = [&] {
            while (avcodec_receive_frame(d, image) == 0) {
                TImage24 i;
                i.Redimensionne(image->width, image->height);
                sws = sws_getCachedContext(sws, image->width, image->height, static_cast<AVPixelFormat>(image->format),
                                           image->width, image->height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr,
                                           nullptr, nullptr);
                uint8_t* dst[4] = {i.Pixels.data(), nullptr, nullptr, nullptr};
                const int pas[4] = {i.Pas, 0, 0, 0};
                sws_scale(sws, image->data, image->linesize, 0, image->height, dst, pas);
                r.push_back(std::move(i));
            }
        };
        while (av_read_frame(f, p) >= 0) {
            if (p->stream_index == flux) avcodec_send_packet(d, p);
            av_packet_unref(p);
            recoit();
        }
        avcodec_send_packet(d, nullptr);
        recoit();
        sws_freeContext(sws);
        av_frame_free(&image);
        av_packet_free(&p);
    }
    avcodec_free_context(&d);
    avformat_close_input(&f);
    return r;
}

// Frames and picture size of a file as FFmpeg decodes it.
int64_t ImagesDecodees(const std::string& nom, int& largeur, int& hauteur) {
    const std::vector<TImage24> images = ImagesFFmpeg(nom);
    if (!images.empty()) {
        largeur = images.back().Largeur;
        hauteur = images.back().Hauteur;
    }
    return static_cast<int64_t>(images.size());
}

// Every codec offered for the AVI file writes a file that FFmpeg reads back with its frames and size;
// the copy kept beside a document takes the codec chosen.
TEST_F(CompresseurAVI, ChaqueCodecOffertEcritUnFichierLisible) {
    TOptionsClip clip;
    clip.Largeur = 320;
    clip.Hauteur = 240;
    const std::vector<TCodecAVI> codecs = CodecsAVI(clip.Largeur, clip.Hauteur);
    ASSERT_FALSE(codecs.empty());
    bool mjpeg = false;
    for (const TCodecAVI& codec : codecs) {
        SCOPED_TRACE(codec.Nom);
        mjpeg = mjpeg || codec.Nom == "mjpeg";
        EXPECT_FALSE(codec.Description.empty());
        const std::string nom = dossier / (codec.Nom + ".avi");
        TAVIFileOptions o;
        o.Largeur = clip.Largeur;
        o.Hauteur = clip.Hauteur;
        o.Codec = codec.Nom;
        TAVICompressor c;
        ASSERT_EQ(c.Open(nom, o), 0);
        for (int i = 0; i < 12; ++i) ASSERT_EQ(c.WriteFrame(ImageClip(clip, i)), 0);
        ASSERT_EQ(c.Close(), 0);
        int largeur = 0, hauteur = 0;
        EXPECT_EQ(ImagesDecodees(nom, largeur, hauteur), 12);
        EXPECT_EQ(largeur, clip.Largeur);
        EXPECT_EQ(hauteur, clip.Hauteur);
    }
    EXPECT_TRUE(mjpeg);
    // The size a codec does not take is not offered for it.
    EXPECT_LE(CodecsAVI(321, 241).size(), codecs.size());
    EXPECT_TRUE(CodecsAVI(0, 240).empty());

    const std::string source = dossier / "source.avi";
    clip.NombreImages = 10;
    ASSERT_TRUE(EcritClip(source, clip));
    TAVIFileOptions choix;
    choix.Codec = codecs.back().Nom;
    const std::string cible = dossier / "copie.avi";
    ASSERT_TRUE(RecompresseAVI(source, cible, {}, &choix));
    AVFormatContext* f = nullptr;
    ASSERT_GE(avformat_open_input(&f, cible.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(f, nullptr), 0);
    EXPECT_STREQ(avcodec_get_name(f->streams[0]->codecpar->codec_id),
                 avcodec_get_name(avcodec_find_encoder_by_name(choix.Codec.c_str())->id));
    avformat_close_input(&f);
    int largeur = 0, hauteur = 0;
    EXPECT_EQ(ImagesDecodees(cible, largeur, hauteur), 10);
}

// Frames written at positions with gaps (frames a camera did not give) keep their times, as encoded
// frames and as copied packets, and so does the copy kept beside a document; a position at or
// before the last one written is refused.
TEST_F(CompresseurAVI, ChaqueImageGardeSaPosition) {
    TOptionsClip clip;
    clip.Codec = "mjpeg";
    const std::vector<int64_t> positions{0, 1, 3, 4, 7, 8, 9, 12};
    // The packets of a clip, to copy.
    const std::string mjpeg = dossier / "paquets.avi";
    clip.NombreImages = static_cast<int>(positions.size());
    ASSERT_TRUE(EcritClip(mjpeg, clip));
    std::vector<std::vector<uint8_t>> paquets;
    {
        AVFormatContext* f = nullptr;
        ASSERT_GE(avformat_open_input(&f, mjpeg.c_str(), nullptr, nullptr), 0);
        AVPacket* p = av_packet_alloc();
        while (av_read_frame(f, p) >= 0) {
            if (p->size > 0) paquets.emplace_back(p->data, p->data + p->size);
            av_packet_unref(p);
        }
        av_packet_free(&p);
        avformat_close_input(&f);
    }
    ASSERT_EQ(paquets.size(), positions.size());
    for (const bool copie : {false, true}) {
        SCOPED_TRACE(copie);
        const std::string nom = dossier / (copie ? "copie.avi" : "encode.avi");
        TAVIFileOptions o;
        o.Largeur = clip.Largeur;
        o.Hauteur = clip.Hauteur;
        TAVICompressor c;
        ASSERT_EQ(copie ? c.OpenCopie(nom, o) : c.Open(nom, o), 0);
        for (size_t i = 0; i < positions.size(); ++i) {
            const int e =
                copie ? c.WritePaquet(paquets[i].data(), static_cast<int>(paquets[i].size()), positions[i])
                      : c.WriteFrame(ImageClip(clip, static_cast<int>(i)), positions[i]);
            ASSERT_EQ(e, 0);
        }
        EXPECT_NE(copie ? c.WritePaquet(paquets[0].data(), static_cast<int>(paquets[0].size()), 12)
                        : c.WriteFrame(ImageClip(clip, 0), 11),
                  0);
        EXPECT_EQ(c.StreamSize(), static_cast<int64_t>(positions.size()));
        ASSERT_EQ(c.Close(), 0);
        const std::string gardee = dossier / (copie ? "copie.gardee.avi" : "encode.gardee.avi");
        ASSERT_TRUE(RecompresseAVI(nom, gardee));
        for (const std::string& fichier : {nom, gardee}) {
            SCOPED_TRACE(fichier);
            TPlayerVideo p;
            p.SetFileName(fichier);
            ASSERT_EQ(p.FrameCount(), static_cast<int64_t>(positions.size()));
            EXPECT_NEAR(p.TimePerFrame(), 1.0 / 15, 1e-9);
            for (size_t i = 0; i < positions.size(); ++i) {
                p.SetPosition(static_cast<int64_t>(i));
                EXPECT_NEAR(p.TempsImage(static_cast<int64_t>(i)), positions[i] / 15.0, 1e-6) << i;
                EXPECT_EQ(LitCompteur(p.Frame()), static_cast<int>(i));
            }
        }
    }
}

// A time stamp that leaps an hour ahead (a damaged file) does not fill the kept copy with an hour of
// empty frames: that frame follows the one before it.
TEST_F(CompresseurAVI, UnSautDHorodatageNeRemplitPasLaCopie) {
    TOptionsClip clip;
    clip.Conteneur = "matroska";
    clip.NombreImages = 3;
    clip.Instants = {0, 1, 90000};
    const std::string source = dossier / "saut.mkv";
    ASSERT_TRUE(EcritClip(source, clip));
    const std::string cible = dossier / "saut.avi";
    ASSERT_TRUE(RecompresseAVI(source, cible));
    EXPECT_LT(std::filesystem::file_size(cible), 1u << 20);
    TPlayerVideo p;
    p.SetFileName(cible);
    ASSERT_EQ(p.FrameCount(), 3);
    EXPECT_NEAR(p.TimePerFrame(), 0.04, 1e-9);
    EXPECT_NEAR(p.TempsImage(1), 0.04, 1e-6);
    EXPECT_NEAR(p.TempsImage(2), 0.08, 1e-6);
}

// 30 known frames written by the capture's writer with every encoder the codec choice offers, read
// back by FFmpeg's own decoder: each frame within 6/255 per byte on average, the red disc red. The
// frames: a red disc moving over a textured background under its counter, and plain red, green and
// blue frames among them (an encoder may write a colour through a path of its own).
TEST_F(CompresseurAVI, ChaqueCodecOffertRendLImageDonnee) {
    TOptionsClip clip;
    clip.Largeur = 160;
    clip.Hauteur = 120;
    clip.Rayon = 14;
    clip.Disque = [](int contenu, double& x, double& y) {
        x = 30 + 3 * contenu;
        y = 40 + 2 * contenu;
        return true;
    };
    std::vector<TImage24> images;
    for (int i = 0; i < 30; ++i) images.push_back(ImageClip(clip, i));
    // Plain frames, (blue, green, red).
    for (const auto& [i, b, g, r] : {std::tuple{10, 230, 0, 0}, std::tuple{11, 0, 230, 0}, std::tuple{20, 0, 0, 230}})
        for (int y = 0; y < clip.Hauteur; ++y)
            for (uint8_t* p = images[static_cast<size_t>(i)].Ligne(y); p < images[static_cast<size_t>(i)].Ligne(y) + 3 * clip.Largeur; p += 3)
                p[0] = static_cast<uint8_t>(b), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(r);
    const std::vector<TCodecAVI> codecs = CodecsAVI(clip.Largeur, clip.Hauteur);
    ASSERT_FALSE(codecs.empty());
    for (const TCodecAVI& codec : codecs) {
        SCOPED_TRACE(codec.Nom);
        const double erreur = ErreurAllerRetour(codec.Nom, clip.Largeur, clip.Hauteur);
        EXPECT_GE(erreur, 0);
        EXPECT_LE(erreur, kErreurAllerRetourMax);
        const std::string nom = dossier / (codec.Nom + ".avi");
        TAVIFileOptions o;
        o.Largeur = clip.Largeur;
        o.Hauteur = clip.Hauteur;
        o.Codec = codec.Nom;
        TAVICompressor c;
        ASSERT_EQ(c.Open(nom, o), 0);
        for (const TImage24& i : images) ASSERT_EQ(c.WriteFrame(i), 0);
        ASSERT_EQ(c.Close(), 0);
        const std::vector<TImage24> lues = ImagesFFmpeg(nom);
        ASSERT_EQ(lues.size(), images.size());
        double total = 0;
        for (size_t k = 0; k < lues.size(); ++k) {
            const TImage24 &lue = lues[k], &image = images[k];
            ASSERT_EQ(lue.Largeur, image.Largeur);
            ASSERT_EQ(lue.Hauteur, image.Hauteur);
            double ecart = 0;
            for (int y = 0; y < image.Hauteur; ++y)
                for (int x = 0; x < 3 * image.Largeur; ++x)
                    ecart += std::abs(lue.Ligne(y)[x] - image.Ligne(y)[x]);
            ecart /= 3.0 * image.Largeur * image.Hauteur;
            total += ecart / static_cast<double>(lues.size());
            EXPECT_LT(ecart, 6) << "frame " << k;
        }
        EXPECT_LT(total, 6);
        // The disc's middle on frame 5, channel by channel (blue, green, red).
        double x = 0, y = 0;
        clip.Disque(5, x, y);
        double moyenne[3] = {};
        for (int v = static_cast<int>(y) - 4; v < static_cast<int>(y) + 4; ++v)
            for (int u = static_cast<int>(x) - 4; u < static_cast<int>(x) + 4; ++u)
                for (int k = 0; k < 3; ++k) moyenne[k] += lues[5].Ligne(v)[3 * u + k] / 64.0;
        EXPECT_LT(moyenne[0], 48);
        EXPECT_LT(moyenne[1], 48);
        EXPECT_GT(moyenne[2], 207);
    }
    // The check sees pictures that come back wrong: FFmpeg's BMP frames in an AVI read back upside
    // down, and its rpza encoder writes a plain red as blue. An encoder that fails it is not offered,
    // whichever it is on this FFmpeg.
    for (const char* nom : {"bmp", "rpza"}) {
        const double erreur = ErreurAllerRetour(nom, clip.Largeur, clip.Hauteur);
        EXPECT_TRUE(erreur < 0 || erreur > kErreurAllerRetourMax) << nom << ' ' << erreur;
    }
    for (const char* nom : {"rpza", "bmp", "cinepak", "msvideo1"}) {
        const double erreur = ErreurAllerRetour(nom, clip.Largeur, clip.Hauteur);
        const bool offert =
            std::any_of(codecs.begin(), codecs.end(), [&](const TCodecAVI& c) { return c.Nom == nom; });
        if (erreur < 0 || erreur > kErreurAllerRetourMax) {
            EXPECT_FALSE(offert) << nom;
        }
    }
}

TEST(CaptureVideo, GeometrieDeLApercuEtPeriode) {
    struct Cas {
        double rapport;
        int largeur, hauteur;
        TRectangleApercu attendu;
    } cas[] = {
        {480.0 / 640, 400, 400, {0, 50, 400, 300}},
        {480.0 / 640, 800, 300, {200, 0, 400, 300}},
        {480.0 / 640, 640, 480, {0, 0, 640, 480}},
        {720.0 / 1280, 333, 500, {0, 156, 333, 187}},
    };
    for (const Cas& c : cas) {
        const TRectangleApercu r = Calcul_LTWH(c.rapport, c.largeur, c.hauteur);
        EXPECT_EQ(r.Gauche, c.attendu.Gauche) << c.largeur << 'x' << c.hauteur;
        EXPECT_EQ(r.Haut, c.attendu.Haut) << c.largeur << 'x' << c.hauteur;
        EXPECT_EQ(r.Largeur, c.attendu.Largeur) << c.largeur << 'x' << c.hauteur;
        EXPECT_EQ(r.Hauteur, c.attendu.Hauteur) << c.largeur << 'x' << c.hauteur;
    }
    struct Periode {
        int fps;
        int64_t us;
    } periodes[] = {{5, 200000}, {10, 100000}, {15, 66666}, {25, 40000}, {30, 33333}, {0, 0}};
    for (const Periode& p : periodes) EXPECT_EQ(MicrosecondesParImage(p.fps), p.us) << p.fps;
}

} // namespace
