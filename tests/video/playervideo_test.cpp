/*
 * Checks TPlayerVideo against clips that the tests synthesise themselves, where a counter drawn in
 * each picture tells which frame is really shown. The usual path writes a clip or a damaged file
 * into the fixture's temporary directory, opens it with SetFileName, moves the player, then
 * compares its position, its times and the counter read back from Frame(). Refusals are checked
 * through the text of the exception and through the closed state that the player must be left in.
 * The waiting hook for openings and the language belong to the whole process, so the tests that
 * change them put them back through a local object's destructor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/messages.h"
#include "tests/video/clipsynthetique.h"
#include "tests/core/demarrage_processus.h"
#include "core/base/langue/i18n.h"
#include "video/playervideo.h"

namespace {

// Returns an empty string when the action throws nothing, so comparing with "" asserts success. An
// exception that does not derive from std::exception passes through and fails the test.
std::string MessageDe(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// GoogleTest builds a new fixture for each test, but inside a test the same player opens one file
// after another, so each SetFileName also has to replace what the previous file left.
class PlayerVideo : public ::testing::Test {
protected:
    std::string Clip(const std::string& nom, const TOptionsClip& options) {
        const std::string chemin = dossier / nom;
        // EXPECT and not ASSERT, because an ASSERT needs a function returning void. A clip that
        // fails to be written is reported here, and the test goes on with its path.
        EXPECT_TRUE(EcritClip(chemin, options));
        return chemin;
    }
    // Declared before the player on purpose to keep: members are destroyed in reverse order, so
    // the player goes first, while the directory of the file it has open still exists.
    TDossierTemporaire dossier;
    TPlayerVideo player;
};

TEST_F(PlayerVideo, FrameCountTimeAndSeekingShowTheFrameAsked) {
    // The three codecs put different demands on seeking: an mjpeg picture decodes alone, while an
    // mpeg4 one may need the pictures before it, back to its key frame.
    for (const std::string& codec : {std::string("ffv1"), std::string("mjpeg"), std::string("mpeg4")}) {
        SCOPED_TRACE(codec);
        TOptionsClip o;
        o.Codec = codec;
        o.NombreImages = 40;
        // 20 pictures per second give the 0.05 s per frame expected below. With a group of 10, the
        // backward steps and the jumps cross several key frames in 40 frames.
        o.ImagesParSeconde = 20;
        o.Gop = 10;
        player.SetFileName(Clip("c_" + codec + ".avi", o));
        ASSERT_TRUE(player.Open());
        ASSERT_TRUE(player.Initialized());
        EXPECT_FALSE(player.ModeJPEG());
        EXPECT_EQ(player.FrameCount(), 40);
        EXPECT_EQ(player.StopFrame(), 39);
        EXPECT_NEAR(player.TimePerFrame(), 0.05, 1e-9);
        EXPECT_EQ(player.WidthVideo(), 160);
        EXPECT_EQ(player.HeightVideo(), 120);
        EXPECT_EQ(player.Position(), 0);
        // The position alone would not reveal a wrong picture, so the counter drawn in the frame
        // is compared too, here and after each move.
        EXPECT_EQ(LitCompteur(player.Frame()), 0);
        for (int i = 1; i < 40; ++i) {
            EXPECT_TRUE(player.NextFrame());
            ASSERT_EQ(LitCompteur(player.Frame()), i);
        }
        // On the last frame a step returns false and leaves the position at 39. A picture file
        // behaves differently at its end, see PicturesOpenAsAThousandFrames.
        EXPECT_FALSE(player.NextFrame());
        EXPECT_EQ(player.Position(), 39);
        for (int i = 38; i >= 0; --i) {
            player.PrecFrame();
            ASSERT_EQ(player.Position(), i);
            ASSERT_EQ(LitCompteur(player.Frame()), i);
        }
        // The fixed seed gives the same jumps on each run, so the jump number printed on a failure
        // is enough to reproduce it.
        std::mt19937 alea(7);
        for (int k = 0; k < 60; ++k) {
            const int n = static_cast<int>(alea() % 40);
            player.SetPosition(n);
            ASSERT_EQ(player.Position(), n);
            ASSERT_EQ(LitCompteur(player.Frame()), n) << "after jump " << k;
        }
        // Positions out of range are brought back to the nearest end instead of being refused: 500
        // becomes 39 and -3 becomes 0.
        player.SetPosition(500);
        EXPECT_EQ(player.Position(), 39);
        player.SetPosition(-3);
        EXPECT_EQ(player.Position(), 0);
        player.LastFrame();
        EXPECT_EQ(LitCompteur(player.Frame()), 39);
        player.FirstFrame();
        EXPECT_EQ(LitCompteur(player.Frame()), 0);
    }
}

// Frame times are the media's own stamps: a constant-rate AVI keeps n periods; AVI (dropped frames),
// MP4 and Matroska whose every fourth interval is doubled give each frame its stamp, and say that
// their intervals are irregular (40 to 80 ms).
TEST_F(PlayerVideo, EachFrameTakesItsOwnTimeStamp) {
    // Stamps counted in frame periods, with a double step at each multiple of 4: 0, 1, 2, 3, 5, 6,
    // 7, 8, 10, 11, 12, 13, 15.
    std::vector<int64_t> irreguliers{0};
    for (int i = 1; i < 13; ++i)
        irreguliers.push_back(irreguliers.back() + (i % 4 == 0 ? 2 : 1));
    std::vector<int64_t> reguliers;
    for (int i = 0; i < 13; ++i)
        reguliers.push_back(i);
    struct Cas {
        const char* nom;
        const char* conteneur;
        const char* codec;
        // Points to one of the two lists above. The address also serves further down to tell
        // whether the case is an irregular one, so the lists must not be copied into the cases.
        const std::vector<int64_t>* instants;
    };
    for (const Cas& c :
         {Cas{"constant.avi", "avi", "ffv1", &reguliers}, Cas{"saute.avi", "avi", "mjpeg", &irreguliers},
          Cas{"saute.mp4", "mp4", "mpeg4", &irreguliers},
          Cas{"saute.mkv", "matroska", "ffv1", &irreguliers}}) {
        SCOPED_TRACE(c.nom);
        TOptionsClip o;
        o.NombreImages = 13;
        o.ImagesParSeconde = 25;
        o.Conteneur = c.conteneur;
        o.Codec = c.codec;
        o.Instants = *c.instants;
        // The counter drawn is the stamp and not the frame's index. In the irregular clips frame 4
        // shows 5 and must be timed at 5 x 0.04 = 0.20 s, which an index multiplied by the period
        // (0.16 s) would miss.
        o.Contenus.assign(c.instants->begin(), c.instants->end());
        player.SetFileName(Clip(c.nom, o));
        ASSERT_EQ(player.FrameCount(), 13);
        for (int n = 0; n < 13; ++n) {
            player.SetPosition(n);
            ASSERT_EQ(player.Position(), n);
            EXPECT_FALSE(player.ImageIllisible());
            EXPECT_EQ(LitCompteur(player.Frame()), (*c.instants)[static_cast<size_t>(n)]) << n;
            EXPECT_NEAR(player.TempsImage(n), (*c.instants)[static_cast<size_t>(n)] * 0.04, 1e-3) << n;
        }
        // Receive the shortest and the longest interval in seconds. Both are filled for a regular
        // video as well, where they are equal.
        double mini = 0, maxi = 0;
        const bool irregulier = player.TempsIrreguliers(mini, maxi);
        EXPECT_EQ(irregulier, c.instants == &irreguliers);
        EXPECT_NEAR(mini, 0.04, 1e-3);
        EXPECT_NEAR(maxi, c.instants == &irreguliers ? 0.08 : 0.04, 1e-3);
    }
    // A frame the container leaves out (an MP4 whose last frame has no length) is not counted.
    TOptionsClip cache;
    cache.NombreImages = 13;
    cache.Conteneur = "mp4";
    cache.Codec = "mpeg4";
    cache.DureeDerniere = false;
    player.SetFileName(Clip("cache.mp4", cache));
    ASSERT_EQ(player.FrameCount(), 12);
    player.LastFrame();
    EXPECT_FALSE(player.ImageIllisible());
    EXPECT_EQ(LitCompteur(player.Frame()), 11);
    // A picture's frames are its time step apart.
    TOptionsClip image;
    const std::string jpg = dossier / "image.jpg";
    ASSERT_TRUE(EcritImageFichier(jpg, ImageClip(image, 1), "mjpeg"));
    player.SetFileName(jpg);
    player.SetTimePerFrame(0.04);
    // A still picture has no stamps, so the time is the index multiplied by the step just set: 7 x
    // 0.04 = 0.28 s.
    EXPECT_NEAR(player.TempsImage(7), 0.28, 1e-12);
    double mini = 0, maxi = 0;
    EXPECT_FALSE(player.TempsIrreguliers(mini, maxi));
}

// Frames whose data was zeroed (the end of an AVI whose index announces 40 frames for 27, and frames
// 6-19 in the middle) are unreadable: no picture (black), never the previous or the next frame, in
// either direction and by jumps; the readable frames around them show themselves. So with any
// encoder: FFV1's decoder patches a zeroed frame up with the one before, and the frames that follow
// a zeroed one up to the next key frame (24) hold garbage, FFV1's (its coder's state goes on from
// frame to frame) as MPEG-4's (predicted from it).
TEST_F(PlayerVideo, FramesThatDoNotDecodeAreUnreadableNotAnotherFrame) {
    struct Cas {
        const char *nom, *codec;
        // First and last frame whose data is zeroed, both included.
        int premiere, derniere;
        // Equals `derniere` for mjpeg, whose frames do not depend on each other. For the other
        // codecs it runs to the frame before the next key frame: with 6 to 19 zeroed, 20 to 23 are
        // lost too and 24 shows itself again.
        int finIllisible; // last frame unreadable
    };
    for (const Cas& c : {Cas{"fin.avi", "mjpeg", 27, 39, 39}, Cas{"milieu.avi", "mjpeg", 6, 19, 19},
                         Cas{"milieu_ffv1.avi", "ffv1", 6, 19, 23}, Cas{"milieu_mpeg4.avi", "mpeg4", 6, 19, 23},
                         Cas{"debut_gop_mpeg4.avi", "mpeg4", 12, 12, 23}}) {
        SCOPED_TRACE(c.nom);
        TOptionsClip o;
        o.NombreImages = 40;
        o.Codec = c.codec;
        const std::string nom = Clip(c.nom, o);
        // The damage is done before the player opens the file. The frame count must stay at 40,
        // since unreadable frames keep their place and their time.
        ASSERT_TRUE(EffaceImagesAVI(nom, c.premiere, c.derniere));
        player.SetFileName(nom);
        ASSERT_EQ(player.FrameCount(), 40);
        // An ASSERT that fails in this lambda leaves only the lambda, so the loops that call it
        // carry on with the next frame.
        auto verifie = [&](int n) {
            ASSERT_EQ(player.Position(), n);
            EXPECT_NEAR(player.TempsImage(n), n * 0.04, 1e-6);
            const bool illisible = n >= c.premiere && n <= c.finIllisible;
            EXPECT_EQ(player.ImageIllisible(), illisible) << n;
            if (illisible)
                EXPECT_TRUE(std::all_of(player.Frame().Pixels.begin(), player.Frame().Pixels.end(),
                                        [](uint8_t v) { return v == 0; }))
                    << n;
            else
                EXPECT_EQ(LitCompteur(player.Frame()), n);
        };
        // Starts at 1 because the player opens on frame 0. That frame is checked at the end of the
        // backward pass.
        for (int n = 1; n < 40; ++n) {
            player.NextFrame();
            verifie(n);
        }
        // Neighbouring unreadable frames are all the same black picture, yet a step must not skip
        // them as it does duplicates: the position has to move by exactly one.
        for (int n = 38; n >= 0; --n) {
            player.PrecFrame();
            verifie(n);
        }
        std::mt19937 alea(3);
        for (int k = 0; k < 30; ++k) {
            const int n = static_cast<int>(alea() % 40);
            player.SetPosition(n);
            verifie(n);
        }
    }
}

// 350 pixels of 3 bytes make lines of 1050 bytes, which is not a multiple of 4. If the padding at
// the end of a line were taken for pixels, each line would be shifted a little more than the one
// above.
TEST_F(PlayerVideo, OddWidthGrabsWithoutShear) {
    TOptionsClip o;
    o.Largeur = 350;
    o.Hauteur = 61;
    o.NombreImages = 5;
    player.SetFileName(Clip("impair.avi", o));
    ASSERT_EQ(player.WidthVideo(), 350);
    player.SetPosition(3);
    const TImage24 attendu = ImageClip(o, 3);
    const TImage24& lu = player.Frame();
    ASSERT_EQ(lu.Largeur, 350);
    ASSERT_EQ(lu.Hauteur, 61);
    // Counting the differing bytes gives a single failure with its extent instead of one message
    // per byte. Only the 1050 bytes of pixels in a line are compared, never its padding.
    int differences = 0;
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 3 * 350; ++x) differences += lu.Ligne(y)[x] != attendu.Ligne(y)[x];
    EXPECT_EQ(differences, 0);
}

// A step moves to the nearest frame whose picture differs from the one shown, while SetPosition
// goes exactly where it is told, even onto a duplicate.
TEST_F(PlayerVideo, DuplicateFramesAreSkippedInTheStepDirection) {
    TOptionsClip o;
    o.NombreImages = 10;
    // Frames 3-4 repeat 2, frame 9 repeats 8.
    o.Contenus = {0, 1, 2, 2, 2, 5, 6, 7, 8, 8};
    player.SetFileName(Clip("doublons.avi", o));
    ASSERT_EQ(player.FrameCount(), 10);
    player.SetPosition(2);
    EXPECT_TRUE(player.NextFrame());
    EXPECT_EQ(player.Position(), 5);
    EXPECT_EQ(LitCompteur(player.Frame()), 5);
    // From 5 the step back stops on 4, the first different picture met, which shows 2. It does not
    // go on to frame 2, where that run begins.
    player.PrecFrame();
    EXPECT_EQ(player.Position(), 4);
    EXPECT_EQ(LitCompteur(player.Frame()), 2);
    player.PrecFrame(); // 3 and 2 show the same picture as 4
    EXPECT_EQ(player.Position(), 1);
    EXPECT_EQ(LitCompteur(player.Frame()), 1);
    // At the end of the range the skipping stops on the duplicate.
    player.SetPosition(8);
    // Frame 9 repeats 8 and nothing follows it. The step still succeeds, because the position has
    // moved although the picture has not changed.
    EXPECT_TRUE(player.NextFrame());
    EXPECT_EQ(player.Position(), 9);
    EXPECT_EQ(LitCompteur(player.Frame()), 8);
    // Backwards from the start of a run of duplicates down to frame 0.
    TOptionsClip debut;
    debut.NombreImages = 4;
    debut.Contenus = {0, 0, 0, 3};
    player.SetFileName(Clip("debut.avi", debut));
    // Goes to 3, then back to 2, the last of the three equal frames. The second step back finds
    // nothing different at 1 or 0 and ends on 0.
    player.LastFrame();
    player.PrecFrame();
    player.PrecFrame();
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(LitCompteur(player.Frame()), 0);
}

TEST_F(PlayerVideo, SeekingToTheCurrentFrameNeitherReloadsNorRepaints) {
    TOptionsClip o;
    o.NombreImages = 6;
    player.SetFileName(Clip("six.avi", o));
    int repeints = 0;
    // Set once the clip is open, so the count starts with the first seek and leaves out whatever
    // the opening does.
    player.OnRepaint = [&] { ++repeints; };
    player.SetPosition(3);
    EXPECT_EQ(repeints, 1);
    // Loads are counted as well as repaints, because a needless decoding would not show in the
    // repaint count.
    const auto chargements = player.NombreChargements();
    player.SetPosition(3);
    EXPECT_EQ(player.NombreChargements(), chargements);
    EXPECT_EQ(repeints, 1);
}

TEST_F(PlayerVideo, PicturesOpenAsAThousandFrames) {
    TOptionsClip o;
    o.Largeur = 120;
    o.Hauteur = 90;
    const TImage24 image = ImageClip(o, 77);
    // The names cover an extension in capitals, quotes, a closing quote stuck to the extension and
    // blanks at both ends. Each one must be recognised as a picture and open under exactly that
    // name.
    const std::vector<std::pair<std::string, std::string>> cas = {
        {"photo.jpg", "mjpeg"}, {"image bmp.bmp", "bmp"}, {"cote'.JPEG", "mjpeg"},
        {"guillemets\".jpg\"", "mjpeg"}, {" blancs.jpg ", "mjpeg"}};
    // A picture after a video: the closed video no longer counts.
    TOptionsClip video;
    player.SetFileName(Clip("avant.avi", video));
    for (const auto& [nom, codec] : cas) {
        SCOPED_TRACE(nom);
        ASSERT_TRUE(EcritImageFichier(dossier / nom, image, codec));
        player.SetFileName(dossier / nom);
        ASSERT_TRUE(player.Open());
        EXPECT_TRUE(player.ModeJPEG());
        EXPECT_EQ(player.FrameCount(), 1000);
        EXPECT_EQ(player.WidthVideo(), 120);
        EXPECT_EQ(player.HeightVideo(), 90);
        EXPECT_EQ(LitCompteur(player.Frame()), 77);
        player.SetTimePerFrame(0.04);
        player.SetPosition(998);
        // From 998 the step reaches 999 and returns true. The next one returns false but still
        // moves to 1000, a position equal to FrameCount(), whereas a video stays on its last
        // frame.
        EXPECT_TRUE(player.NextFrame());
        EXPECT_EQ(player.Position(), 999);
        EXPECT_FALSE(player.NextFrame());
        EXPECT_EQ(player.Position(), 1000);
        player.SetPosition(5);
        EXPECT_EQ(player.Position(), 5);
    }
}

TEST_F(PlayerVideo, RefusedNamesLeaveThePlayerClosed) {
    const std::string absent = dossier / "absent.avi";
    EXPECT_EQ(MessageDe([&] { player.SetFileName(absent); }), "Le fichier " + absent + " n'existe pas");
    EXPECT_FALSE(player.Open());
    // FFmpeg would take these names for its concat and http protocols. The player must treat them
    // as plain file names and report that no such file exists.
    for (const std::string& nom :
         {std::string("concat:") + absent + "|" + absent, std::string("http://exemple.org/v.avi")}) {
        SCOPED_TRACE(nom);
        EXPECT_EQ(MessageDe([&] { player.SetFileName(nom); }), "Le fichier " + nom + " n'existe pas");
        EXPECT_FALSE(player.Open());
        EXPECT_EQ(player.FileName(), "");
    }
    // Anything but a regular file: refused with its reason.
    const std::string dossierNom = dossier.Chemin();
    EXPECT_EQ(MessageDe([&] { player.SetFileName(dossierNom); }), MsgImpossibleDeLire() + " " + dossierNom +
                                                                      "\r\n" + dossierNom +
                                                                      " est un dossier et non un fichier.");
    EXPECT_EQ(MessageDe([&] { player.SetFileName("/dev/null"); }),
              MsgImpossibleDeLire() + " /dev/null\r\n/dev/null est un périphérique et non un fichier.");
    EXPECT_FALSE(player.Open());
    // A picture or a video that cannot be read raises; the player stays closed.
    {
        std::FILE* f = std::fopen((dossier / "faux.jpg").c_str(), "wb");
        std::fputs("pas une image", f);
        std::fclose(f);
        f = std::fopen((dossier / "faux.avi").c_str(), "wb");
        std::fputs("pas une video", f);
        std::fclose(f);
    }
    EXPECT_NE(MessageDe([&] { player.SetFileName(dossier / "faux.jpg"); }), "");
    EXPECT_FALSE(player.Open());
    const std::string faux = dossier / "faux.avi";
    // rfind with position 0 can only match at the very start, so a result of 0 means that the
    // message begins with this text. The reason that follows it is left free here.
    EXPECT_EQ(
        MessageDe([&] { player.SetFileName(faux); }).rfind(MsgImpossibleDeLire() + " " + faux + "\r\n", 0),
        0u);
    EXPECT_FALSE(player.Open());
    EXPECT_FALSE(player.Initialized());
    // A closed player can still be questioned: it answers zero for the count and the position, and
    // refuses to step.
    EXPECT_EQ(player.FrameCount(), 0);
    EXPECT_EQ(player.Position(), 0);
    EXPECT_FALSE(player.NextFrame());
    // An empty name raises nothing, unlike a name that does not exist, and leaves the player
    // closed.
    player.SetFileName("");
    EXPECT_FALSE(player.Open());
}

namespace {
// Gives an empty string when the file does not open, with no error of its own.
std::string Octets(const std::string& nom) {
    std::ifstream f(nom, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
void Ecrit(const std::string& nom, const std::string& octets) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are written out
    // before the caller hands the file to the player.
    std::ofstream(nom, std::ios::binary | std::ios::trunc)
        .write(octets.data(), static_cast<std::streamsize>(octets.size()));
}
// The first 4 KiB of a video, then zeros up to `taille` (a sparse file).
void EnteteEtZeros(const std::string& source, const std::string& nom, off_t taille) {
    Ecrit(nom, Octets(source).substr(0, 4096));
    // truncate lengthens the file with zeros that take no disk space, which makes sizes of
    // gigabytes affordable. A failed ASSERT returns from this helper only, and the calling test
    // continues.
    ASSERT_EQ(::truncate(nom.c_str(), taille), 0);
}
} // namespace

// Damaged videos of every kind: each refused with its reason (the name, then why on the next line),
// none opened empty, each within its bounded probe.

// Every refusal says its cause in the program's language, never FFmpeg's English: a missing file, a
// file that is no video, an empty one, a picture that is none, an empty picture.
TEST_F(PlayerVideo, RefusalsSayTheirCauseInTheProgramsLanguage) {
    const std::string absent = dossier / "absent.avi", texte = dossier / "texte.avi", vide = dossier / "vide.mp4",
                      faux = dossier / "faux.jpg", videJpg = dossier / "vide.jpg";
    std::ofstream(texte) << "pas une vidéo\n";
    std::ofstream(faux) << "pas une image\n";
    // Creates an empty file. The braces matter: with parentheses the line would declare a variable
    // named `vide` instead.
    std::ofstream{vide};
    std::ofstream{videJpg};
    struct Langue {
        const char* code;
        std::string absent, pasVideo, pasImage, videImage;
        const char* impossible;
    };
    const Langue langues[] = {
        {"fr", "Le fichier " + absent + " n'existe pas", "le fichier n'est pas une vidéo, ou ses données sont abîmées",
         "le fichier n'est pas une image lisible", "le fichier est vide", "Impossible de lire: "},
        {"en", "The file " + absent + " does not exist", "the file is not a video, or its data is damaged",
         "the file is not a readable picture", "the file is empty", "Unable to read: "},
    };
    // The language is shared by the whole process and other tests compare French messages, so it
    // is set back to French on leaving, even when an ASSERT ends the test early.
    struct Retour {
        ~Retour() { i18n::UtiliseLangue("fr"); }
    } retour;
    for (const Langue& l : langues) {
        SCOPED_TRACE(l.code);
        i18n::UtiliseLangue(l.code);
        EXPECT_EQ(MessageDe([&] { player.SetFileName(absent); }), l.absent);
        EXPECT_EQ(MessageDe([&] { player.SetFileName(texte); }), l.impossible + texte + "\r\n" + l.pasVideo);
        EXPECT_EQ(MessageDe([&] { player.SetFileName(faux); }), l.impossible + faux + "\r\n" + l.pasImage);
        EXPECT_EQ(MessageDe([&] { player.SetFileName(videJpg); }), l.impossible + videJpg + "\r\n" + l.videImage);
        // An empty video: a cause of the catalogue, not FFmpeg's text.
        const std::string message = MessageDe([&] { player.SetFileName(vide); });
        // For an empty video only the first line is fixed. The cause itself is checked by what it
        // must not contain, two of FFmpeg's own error texts.
        ASSERT_EQ(message.rfind(l.impossible + vide + "\r\n", 0), 0u) << message;
        EXPECT_EQ(message.find("Invalid data"), std::string::npos) << message;
        EXPECT_EQ(message.find("End of file"), std::string::npos) << message;
        EXPECT_FALSE(player.Open());
    }
}
TEST_F(PlayerVideo, DamagedVideosAreRefusedWithTheirReason) {
    TOptionsClip avi;
    avi.NombreImages = 20;
    const std::string bon = Clip("bon.avi", avi);
    TOptionsClip mp4 = avi;
    mp4.Codec = "mpeg4";
    mp4.Conteneur = "mp4";
    const std::string bonMp4 = Clip("bon.mp4", mp4);
    const std::string octetsMp4 = Octets(bonMp4);
    // The index is searched for again below, to be renamed. Without this check an absent "moov"
    // would make that replace throw std::out_of_range.
    ASSERT_NE(octetsMp4.find("moov"), std::string::npos);

    const std::string coupe = dossier / "coupe.mp4";
    Ecrit(coupe, octetsMp4.substr(0, octetsMp4.size() / 2));
    const std::string enteteSeul = dossier / "entete.avi";
    Ecrit(enteteSeul, Octets(bon).substr(0, 4096));
    const std::string zeros = dossier / "zeros.avi";
    // 256 MiB of zeros, well past the 64 MiB that the expected reason names, so the probe has to
    // give up at its limit and not at the end of the file.
    EnteteEtZeros(bon, zeros, off_t{256} << 20);
    std::string sansIndex = octetsMp4;
    // MP4 readers skip a "free" box, so this hides the index. The new name also has four letters,
    // which leaves the offsets in the file unchanged.
    sansIndex.replace(sansIndex.find("moov"), 4, "free");
    const std::string mp4SansIndex = dossier / "sansindex.mp4";
    Ecrit(mp4SansIndex, sansIndex);
    std::mt19937 alea(69);
    std::string hasard(1 << 20, '\0');
    for (char& c : hasard)
        c = static_cast<char>(alea());
    const std::string aleatoire = dossier / "hasard.avi";
    Ecrit(aleatoire, hasard);
    const std::string liste = dossier / "liste.m3u8";
    // The playlist points to a clip that opens. If it were followed, the opening would succeed, so
    // the refusal shows that the player does not read through it.
    Ecrit(liste, "#EXTM3U\n#EXTINF:1,\n" + bon + "\n");
    const std::string listeAvi = dossier / "liste.avi";
    Ecrit(listeAvi, "#EXTM3U\n#EXTINF:1,\nfile:" + bon + "\n");
    const std::string boucle = dossier / "boucle.avi";
    // A link can be created before its target exists, which lets the two links point at each
    // other.
    std::filesystem::create_symlink(dossier / "boucle2.avi", boucle);
    std::filesystem::create_symlink(boucle, dossier / "boucle2.avi");
    const std::string tube = dossier / "tube.avi";
    // Opening a pipe for reading normally blocks until something writes to it, and nothing does
    // here. The refusal therefore has to come from the file's type, before any such opening.
    ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);

    struct Cas {
        const char* quoi;
        std::string nom;
        std::string raison;  // empty: FFmpeg's reason, whatever it is
        int64_t images = -1; // refused; else read through its raw stream with all its frames
    };
    const Cas cas[] = {
        {"MP4 cut in its middle", coupe, ""},
        {"AVI header alone", enteteSeul, ""},
        {"zeros after the header", zeros, "aucune image lisible dans les 64 premiers Mio"},
        // Its frames are still read, as the raw MPEG-4 stream the file holds.
        {"MP4 without its index", mp4SansIndex, "", 20},
        {"random bytes", aleatoire, ""},
        {"a playlist", liste, ""},
        {"a playlist named as a video", listeAvi, ""},
        {"a symbolic-link loop", boucle, boucle + " est un lien symbolique qui boucle."},
        {"a named pipe", tube, tube + " est un tube nommé et non un fichier."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // A good clip is opened before each case, so the closed state checked afterwards comes
        // from this refusal and not from the previous one.
        player.SetFileName(bon);
        ASSERT_TRUE(player.Open());
        const auto debut = std::chrono::steady_clock::now();
        const std::string message = MessageDe([&] { player.SetFileName(c.nom); });
        // "Does not hang": far above the bounded probe.
        EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(120));
        if (c.images >= 0) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(player.FrameCount(), c.images);
            EXPECT_EQ(LitCompteur(player.Frame()), 0);
            continue;
        }
        const std::string tete = MsgImpossibleDeLire() + " " + c.nom + "\r\n";
        ASSERT_EQ(message.rfind(tete, 0), 0u) << message;
        const std::string raison = message.substr(tete.size());
        if (c.raison.empty())
            EXPECT_FALSE(raison.empty());
        else
            EXPECT_EQ(raison, c.raison);
        EXPECT_FALSE(player.Open());
        EXPECT_FALSE(player.Initialized());
        EXPECT_EQ(player.FileName(), "");
        EXPECT_EQ(player.FrameCount(), 0);
    }
    // The good ones still open, their frames all there.
    player.SetFileName(bonMp4);
    EXPECT_EQ(player.FrameCount(), 20);
    player.SetFileName(bon);
    EXPECT_EQ(player.FrameCount(), 20);
    EXPECT_EQ(LitCompteur(player.Frame()), 0);
}

// The window's waiting: the opening runs where it says, and its cancel (Escape) stops the probe of a
// 2 GiB file at once, silently, leaving the player closed.
TEST_F(PlayerVideo, CancellingStopsTheProbe) {
    TOptionsClip avi;
    avi.NombreImages = 5;
    const std::string bon = Clip("bon.avi", avi);
    const std::string zeros = dossier / "zeros.avi";
    // The shift is done in off_t because 2 << 30 does not fit in a 32-bit int.
    EnteteEtZeros(bon, zeros, off_t{2} << 30);
    std::atomic<int> attentes{0};
    // The waiting in place before (a window's, when one was made earlier in this process).
    struct TRestaure {
        // Declared after the variables that the hook captures by reference, so it is destroyed
        // before them: the hook is taken away while they still exist, however the test ends.
        TPlayerVideo::TAttenteOuverture avant = TPlayerVideo::AttenteOuvertureDefinie();
        ~TRestaure() { TPlayerVideo::DefinirAttenteOuverture(avant); }
    } restaure;
    TPlayerVideo::DefinirAttenteOuverture(
        [&](const std::string& nom, const std::function<void()>& travail, std::atomic<bool>& annule) {
            ++attentes;
            if (nom != zeros) {
                travail();
                return;
            }
            // The opening runs on its own thread while this one plays the user: 100 ms for the
            // probe to get going, then the cancel. The join is required before returning, since
            // destroying a running std::thread ends the program.
            std::thread fil(travail);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            annule = true;
            fil.join();
        });
    // Starts as S_OK so that an opening that throws nothing fails the comparison with CODE_ARRET.
    HRESULT code = S_OK;
    std::string message;
    try {
        player.SetFileName(zeros);
    } catch (const EOleSysError& e) {
        code = e.ErrorCode;
        message = e.what();
    }
    EXPECT_EQ(code, CODE_ARRET) << message;
    EXPECT_EQ(attentes, 1);
    EXPECT_FALSE(player.Open());
    // A cancelled opening must leave no trace: the same player then opens a good clip.
    player.SetFileName(bon);
    EXPECT_TRUE(player.Open());
    EXPECT_EQ(player.FrameCount(), 5);
}

TEST_F(PlayerVideo, PictureKeepsItsRatioCentredAndCoordinatesRoundTrip) {
    TOptionsClip o;
    o.Largeur = 200;
    o.Hauteur = 100;
    o.NombreImages = 2;
    player.SetFileName(Clip("large.avi", o));
    struct Cas {
        int largeur, hauteur, apercuL, apercuH, decX, decY;
    };
    // The 200 x 100 video takes the largest size that fits, and half of what remains goes before
    // it. In 201 x 77 the height decides: scale 0.77, so 154 x 77, and (201 - 154) / 2 = 23.5 is
    // cut to 23.
    for (const Cas c : {Cas{400, 400, 400, 200, 0, 100}, Cas{300, 100, 200, 100, 50, 0}, Cas{201, 77, 154, 77, 23, 0}}) {
        player.TailleControle(c.largeur, c.hauteur);
        EXPECT_EQ(player.WidthApercuVideo(), c.apercuL);
        EXPECT_EQ(player.HeightApercuVideo(), c.apercuH);
        EXPECT_EQ(player.DecalageImageX(), c.decX);
        EXPECT_EQ(player.DecalageImageY(), c.decY);
        for (int x = 0; x <= 200; x += 13)
            for (int y = 0; y <= 100; y += 9) {
                int cx, cy, vx, vy;
                player.XYVideoTOXYPlayer(x, y, cx, cy);
                player.XYPlayerToXYVideo(cx, cy, vx, vy);
                // Video pixels covered by one pixel of the control, which is what rounding to
                // whole coordinates can lose. At 154 wide this is about 1.3, so 2 are allowed; at
                // 400 wide it is 0.5, and the minimum of 1 applies.
                const double pixelX = 200.0 / c.apercuL, pixelY = 100.0 / c.apercuH;
                EXPECT_LE(std::abs(vx - x), std::max(1.0, std::ceil(pixelX)));
                EXPECT_LE(std::abs(vy - y), std::max(1.0, std::ceil(pixelY)));
            }
    }
    // Clicks outside the picture go to its nearest edge.
    player.TailleControle(400, 400);
    double vx, vy;
    player.XYPlayerToXYVideo(-20.0, 10.0, vx, vy);
    EXPECT_EQ(vx, 0);
    EXPECT_EQ(vy, 0);
    player.XYPlayerToXYVideo(399.0, 390.0, vx, vy);
    // The version taking doubles keeps fractions: 399 x 200 / 400 = 199.5. The ordinate 390 lies
    // below the picture and gives its bottom edge, 100.
    EXPECT_NEAR(vx, 199.5, 1e-9);
    EXPECT_EQ(vy, 100);
}

} // namespace
