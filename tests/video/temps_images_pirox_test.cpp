// The real program under Xvfb, driven by its test script hook, in one start: generated free falls
// (g = 9.81 m/s²) as a constant-rate AVI, an MP4 and a Matroska file whose every fourth interval is
// doubled, and an AVI of 25 pictures/s stored at 50 frames/s, each studied by hand pointing and by the
// detection: every point at its frame's own time stamp (1 ms) and g within 1 %. Two damaged AVIs
// (the index announcing 40 frames for 27, frames 6-19 zeroed, in MJPEG, FFV1 and MPEG-4) say their
// unreadable frames and take points only on the readable ones. A missing file, a loop of links, a
// folder and a file that is no video are refused with their message, the study left empty. The file
// dialog's filter, the frame label (1 to 100) and the caption's rate (constant, irregular intervals),
// then in English with the refusals, in a second start.
#include "tests/app/programme_scripte.h"
#include "tests/video/clipsynthetique.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <sstream>

#include <unistd.h>

namespace {

constexpr double kG = 9.81;
constexpr double kPeriode = 0.04; // seconds of one content number

// Disc centre of a content number: 1 cm a pixel, falling from rest, 1 m/s to the right.
bool Chute(int contenu, double& x, double& y) {
    const double t = contenu * kPeriode;
    x = 60 + 100 * t;
    y = 15 + 0.5 * kG * t * t * 100;
    return true;
}

struct TPoint {
    int Index;
    double T, X, Y;
};

// The points of the report's block that starts at the line holding `debut` (up to the next "video ").
std::vector<TPoint> Points(const std::string& rapport, const std::string& debut) {
    std::vector<TPoint> r;
    const auto p = rapport.find(debut);
    if (p == std::string::npos) return r;
    std::istringstream in(rapport.substr(p));
    std::string ligne;
    std::getline(in, ligne);
    while (std::getline(in, ligne) && ligne.rfind("mouvement ", 0) == 0) {
        std::istringstream l(ligne.substr(10));
        std::string i, t, x, y;
        l >> i >> t >> x >> y;
        const TPoint pt{std::atoi(i.c_str()), std::strtod(t.c_str(), nullptr),
                        std::strtod(x.c_str(), nullptr), std::strtod(y.c_str(), nullptr)};
        if (!std::isnan(pt.T) && !std::isnan(pt.X) && !std::isnan(pt.Y)) r.push_back(pt);
    }
    return r;
}

// Where the study's reports on that file start, in order.
std::vector<size_t> Rapports(const std::string& rapport, const std::string& chemin) {
    std::vector<size_t> r;
    const std::string debut = "video " + chemin + " image ";
    for (size_t p = rapport.find(debut); p != std::string::npos; p = rapport.find(debut, p + 1))
        if (p == 0 || rapport[p - 1] == '\n') r.push_back(p);
    return r;
}

// g from the least-squares parabola y = a t² + b t + c of the points.
double G(const std::vector<TPoint>& points) {
    double s[5] = {}, sy[3] = {};
    for (const TPoint& p : points) {
        double tk = 1;
        for (int k = 0; k < 5; ++k, tk *= p.T)
            s[k] += tk;
        sy[0] += p.Y;
        sy[1] += p.Y * p.T;
        sy[2] += p.Y * p.T * p.T;
    }
    // Normal equations solved by Cramer's rule.
    auto det3 = [](double a, double b, double c, double d, double e, double f, double g, double h, double i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const double d = det3(s[4], s[3], s[2], s[3], s[2], s[1], s[2], s[1], s[0]);
    const double da = det3(sy[2], s[3], s[2], sy[1], s[2], s[1], sy[0], s[1], s[0]);
    return -2 * da / d;
}

class TempsImagesPirox : public TProgrammeScripte {};

TEST_F(TempsImagesPirox, ChaquePointAuTempsDeSonImage) {
    struct TClip {
        std::string Nom, Conteneur, Codec;
        int Ips;
        std::vector<int> Contenus;     // content number of each frame
        std::vector<int64_t> Instants; // stamp of each frame in periods of Ips
    };
    std::vector<TClip> clips;
    {
        TClip c{"constant.avi", "avi", "ffv1", 25, {}, {}};
        for (int i = 0; i < 16; ++i)
            c.Contenus.push_back(i), c.Instants.push_back(i);
        clips.push_back(c);
        std::vector<int64_t> sautes{0};
        for (int i = 1; i < 13; ++i)
            sautes.push_back(sautes.back() + (i % 4 == 0 ? 2 : 1));
        for (const auto& [nom, conteneur, codec] :
             {std::tuple{"saute.mp4", "mp4", "mpeg4"}, std::tuple{"saute.mkv", "matroska", "ffv1"}}) {
            TClip s{nom, conteneur, codec, 25, {}, sautes};
            for (int64_t t : sautes)
                s.Contenus.push_back(static_cast<int>(t));
            clips.push_back(s);
        }
        TClip d{"double.avi", "avi", "ffv1", 50, {}, {}};
        for (int i = 0; i < 32; ++i)
            d.Contenus.push_back(i / 2), d.Instants.push_back(i);
        clips.push_back(d);
    }
    std::string script = "menu Edition|Analyse de séquences vidéos\n";
    const std::string etapes =
        "controle ButtonOrigine\nvideo clic 20 230\n"
        "controle bsSkinButtonEtalon\nvideo clic 20 235\nreponse texte 1\nvideo clic 120 235\n";
    // The file opened again and studied by the detection, the object's disc clicked on frame 3.
    auto Detection = [&etapes](const std::string& chemin, double x3, double y3) {
        return "video ouvre " + chemin + "\n" + etapes +
               "controle ButtonPointAuto\ncontrole bsSkinButtonZone\nvideo clic 30 10\nvideo clic 315 235\n"
               "controle bsSkinButtonObjet\nvideo image 3\nvideo clic " +
               std::to_string(std::lround(x3)) + " " + std::to_string(std::lround(y3)) +
               "\nvideo image 0\nvideo detection\nvideo rapport\n";
    };
    for (const TClip& c : clips) {
        TOptionsClip o;
        o.Largeur = 320;
        o.Hauteur = 240;
        o.NombreImages = static_cast<int>(c.Contenus.size());
        o.ImagesParSeconde = c.Ips;
        o.Conteneur = c.Conteneur;
        o.Codec = c.Codec;
        o.Contenus = c.Contenus;
        o.Instants = c.Instants;
        o.Rayon = 6;
        o.Disque = Chute;
        const std::string chemin = tmp / c.Nom;
        ASSERT_TRUE(EcritClip(chemin, o)) << c.Nom;
        // By hand: each picture on its first frame.
        script += "video ouvre " + chemin + "\n" + etapes + "controle ButtonPoint\n";
        for (size_t i = 0; i < c.Contenus.size(); ++i) {
            if (i > 0 && c.Contenus[i] == c.Contenus[i - 1]) continue;
            double x = 0, y = 0;
            Chute(c.Contenus[i], x, y);
            script += "video image " + std::to_string(i) + "\nvideo clic " + std::to_string(std::lround(x)) +
                      " " + std::to_string(std::lround(y)) + "\n";
        }
        script += "video rapport\n";
        // By the detection, on the same file opened again.
        double x3 = 0, y3 = 0;
        Chute(c.Contenus[3], x3, y3);
        script += Detection(chemin, x3, y3);
    }
    // Damaged AVIs: pointed by hand on every frame (a click on an unreadable frame goes on), then by
    // the detection; the label of an unreadable frame.
    // FFV1's decoder patches a zeroed frame up with the one before; the frames after a zeroed one up
    // to the next key frame (24) are garbage, in FFV1 as in MPEG-4: none of them is a picture.
    struct TAbime {
        std::string Nom, Codec;
        int Premiere, Derniere, FinIllisible;
    };
    const std::vector<TAbime> abimes{{"fin.avi", "mjpeg", 27, 39, 39},
                                     {"milieu.avi", "mjpeg", 6, 19, 19},
                                     {"milieu_ffv1.avi", "ffv1", 6, 19, 23},
                                     {"milieu_mpeg4.avi", "mpeg4", 6, 19, 23}};
    for (const TAbime& a : abimes) {
        TOptionsClip o;
        o.Largeur = 320;
        o.Hauteur = 240;
        o.NombreImages = 40;
        o.Codec = a.Codec;
        o.Rayon = 6;
        o.Disque = [](int contenu, double& x, double& y) {
            x = 60 + 5 * contenu;
            y = 20 + 4 * contenu;
            return true;
        };
        const std::string chemin = tmp / a.Nom;
        ASSERT_TRUE(EcritClip(chemin, o));
        ASSERT_TRUE(EffaceImagesAVI(chemin, a.Premiere, a.Derniere));
        script += "video ouvre " + chemin + "\nvideo image " + std::to_string(a.Premiere + 1) +
                  "\nvideo etiquette\nvideo rapport\nvideo image 0\n" + etapes + "controle ButtonPoint\n";
        for (int i = 0; i < 40; ++i) {
            double x = 0, y = 0;
            o.Disque(i, x, y);
            script +=
                "video clic " + std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y)) + "\n";
        }
        script += "video rapport\n";
        double x3 = 0, y3 = 0;
        o.Disque(3, x3, y3);
        script += Detection(chemin, x3, y3);
    }
    // Files the study refuses.
    const std::string boucle = tmp / "boucle.avi";
    ASSERT_EQ(::symlink("boucle.avi", boucle.c_str()), 0);
    const std::string dossierVideo = tmp / "dossier.avi";
    std::filesystem::create_directory(dossierVideo);
    const std::string texte = tmp / "texte.avi";
    std::ofstream(texte) << "pas une vidéo\n";
    const std::string absent = tmp / "absent.avi";
    const std::vector<std::pair<std::string, std::string>> refus{
        {absent, "Le fichier " + absent + " n'existe pas"},
        {boucle, "lien symbolique qui boucle"},
        {dossierVideo, "est un dossier"},
        {texte, "Impossible de lire: " + texte + "\r\nle fichier n'est pas une vidéo, ou ses données sont abîmées"}};
    for (const auto& [nom, message] : refus)
        script += "video ouvre " + std::string(tmp / clips[0].Nom) + "\nvideo ouvre " + nom +
                  "\nvideo etiquette\nvideo rapport\n";
    // The file dialog's filter; frames counted from 1 to 100; a constant rate, irregular intervals.
    TOptionsClip cent;
    cent.NombreImages = 100;
    const std::string chemin100 = tmp / "cent.avi";
    ASSERT_TRUE(EcritClip(chemin100, cent));
    const std::string comptes = "video fichiers\nvideo ouvre " + chemin100 +
                                "\nvideo etiquette\nvideo image 99\nvideo etiquette\nvideo ouvre " +
                                std::string(tmp / "saute.mkv") + "\nvideo etiquette\n";
    script += comptes + "quitte\n";

    const std::string rapport = Lance(script, std::chrono::seconds(900));
    EXPECT_EQ(rapport.find("absent\n"), std::string::npos) << rapport;

    // Every clip, by hand then by the detection.
    for (const TClip& c : clips) {
        const std::string chemin = tmp / c.Nom;
        const std::vector<size_t> rapports = Rapports(rapport, chemin);
        ASSERT_EQ(rapports.size(), 2u) << c.Nom << '\n' << rapport;
        std::vector<std::vector<TPoint>> etudes;
        for (size_t p : rapports)
            etudes.push_back(Points(rapport.substr(p), "video " + chemin));
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(c.Nom + (k == 0 ? " by hand" : " by detection"));
            const std::vector<TPoint>& points = etudes[static_cast<size_t>(k)];
            // One point for each picture, none for a repeated frame.
            int images = 0;
            for (size_t i = 0; i < c.Contenus.size(); ++i)
                images += i == 0 || c.Contenus[i] != c.Contenus[i - 1];
            EXPECT_EQ(static_cast<int>(points.size()), images);
            for (const TPoint& p : points) {
                ASSERT_GE(p.Index, 0);
                ASSERT_LT(static_cast<size_t>(p.Index), c.Instants.size());
                EXPECT_NEAR(p.T, static_cast<double>(c.Instants[static_cast<size_t>(p.Index)]) / c.Ips, 1e-3)
                    << p.Index;
            }
            ASSERT_GE(points.size(), 8u);
            EXPECT_NEAR(G(points), kG, 0.01 * kG);
        }
    }
    // Damaged clips: the unreadable frame said; points only on readable frames, at their times.
    for (const TAbime& a : abimes) {
        SCOPED_TRACE(a.Nom);
        const std::string chemin = tmp / a.Nom;
        EXPECT_NE(rapport.find("video " + chemin + " image " + std::to_string(a.Premiere + 1) +
                               "/39 origine 0 echelle 0 mode 0 illisible 1\n"),
                  std::string::npos)
            << rapport;
        const auto etiquette = LignesDebutant(
            rapport, "video etiquette Image " + std::to_string(a.Premiere + 2) + "/40 illisible (t = ");
        // One for each clip damaged from that frame.
        EXPECT_EQ(etiquette.size(), static_cast<size_t>(std::count_if(abimes.begin(), abimes.end(), [&](const TAbime& b) {
                      return b.Premiere == a.Premiere;
                  })))
            << rapport;
        const std::vector<size_t> rapports = Rapports(rapport, chemin);
        ASSERT_EQ(rapports.size(), 3u) << rapport;
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(k == 0 ? "by hand" : "by detection");
            const std::vector<TPoint> points =
                Points(rapport.substr(rapports[static_cast<size_t>(k) + 1]), "video " + chemin);
            std::vector<int> indices;
            for (const TPoint& pt : points) {
                indices.push_back(pt.Index);
                EXPECT_NEAR(pt.T, pt.Index * 0.04, 1e-3);
            }
            std::vector<int> attendus;
            for (int i = 0; i < 40; ++i)
                if (i < a.Premiere || i > a.FinIllisible) attendus.push_back(i);
            EXPECT_EQ(indices, attendus);
        }
    }
    // Refusals: each message, then an empty study with nothing to play.
    for (const auto& [nom, message] : refus)
        EXPECT_NE(rapport.find(message), std::string::npos) << nom << '\n' << rapport;
    // The irregular clips say so once at each opening.
    EXPECT_EQ(LignesDebutant(rapport, "message Images à intervalles irréguliers (de 40").size(), 5u)
        << rapport;
    EXPECT_EQ(rapport.find("File not found"), std::string::npos) << rapport;
    EXPECT_EQ(rapport.find("Invalid data"), std::string::npos) << rapport;
    const auto etiquettes =
        LignesDebutant(rapport, "video etiquette Image 0/0 | Séquence vidéo | lecture 0");
    EXPECT_EQ(etiquettes.size(), refus.size()) << rapport;
    EXPECT_EQ(LignesDebutant(rapport, "video  image 0/-1 origine 0 echelle 0 mode 0 illisible 0").size(),
              refus.size())
        << rapport;
    const std::string motifs = "*.avi;*.mp4;*.m4v;*.mov;*.3gp;*.mkv;*.webm;*.wmv;*.asf;*.mpeg;*.mpg;*.ts;*.mts;*.m2ts;"
                               "*.flv;*.ogv;*.dv";
    struct TTextes {
        std::string fichiers, image1, image100, variable;
    };
    auto verifie = [&](const std::string& r, const TTextes& t) {
        EXPECT_NE(r.find("video fichiers " + t.fichiers + "\n"), std::string::npos) << r;
        EXPECT_NE(r.find("video etiquette " + t.image1 + "\n"), std::string::npos) << r;
        EXPECT_NE(r.find("video etiquette " + t.image100 + "\n"), std::string::npos) << r;
        EXPECT_NE(r.find("video etiquette " + t.variable + "\n"), std::string::npos) << r;
    };
    verifie(rapport, {"Ouvrir un fichier | Fichiers vidéo|" + motifs + "|Fichier Images|*.jpg;*.jpeg;*.bmp",
                      "Image 1/100 | Séquence vidéo - cent.avi - 25 images/s | lecture 1",
                      "Image 100/100 | Séquence vidéo - cent.avi - 25 images/s | lecture 1",
                      "Image 1/13 | Séquence vidéo - saute.mkv - intervalles de 40.0 à 80.0 ms | lecture 1"});

    // The same in English, with the refusals.
    std::filesystem::create_directories(tmp / "config/pirox");
    std::ofstream(tmp / "config/pirox/pirox.lng") << "[Enregistrement]\r\nValeur=1033\r\n";
    const std::string anglais = Lance("menu Edit|Video sequence analysis\n" + comptes + "video ouvre " + absent +
                                          "\nvideo ouvre " + texte + "\nvideo etiquette\nquitte\n",
                                      std::chrono::seconds(300));
    verifie(anglais, {"Open a file | Video files|" + motifs + "|Picture files|*.jpg;*.jpeg;*.bmp",
                      "Frame 1/100 | Video sequence - cent.avi - 25 frames/s | lecture 1",
                      "Frame 100/100 | Video sequence - cent.avi - 25 frames/s | lecture 1",
                      "Frame 1/13 | Video sequence - saute.mkv - intervals of 40.0 to 80.0 ms | lecture 1"});
    EXPECT_NE(anglais.find("message The file " + absent + " does not exist\n"), std::string::npos) << anglais;
    EXPECT_NE(anglais.find("message Unable to read: " + texte + "\r\nthe file is not a video, or its data is damaged\n"),
              std::string::npos)
        << anglais;
    EXPECT_EQ(anglais.find("Invalid data"), std::string::npos) << anglais;
    EXPECT_NE(anglais.find("video etiquette Frame 0/0 | Video sequence | lecture 0\n"), std::string::npos) << anglais;
}

} // namespace
