// The Q7 firmware update tool: the image joined to the executable, the run over the simulated box in
// the process (every outcome line compared), and the real tool as a process with its exit codes.
#include "../chemins_construction.h"
#include "drivers/usb/horlogeq7.h"
#include "drivers/usb/liaisonftdi.h"
#include "drivers/usb/q7.h"
#include "drivers/usb/versionfirmware.h"
#include "shared/runtime.h"
#include "sim/boitierq7simule.h"
#include "tools/update/miseajour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// A firmware image whose 512-byte blocks are filled from `graine`.
std::string Image(int graine) {
    // Each byte becomes two upper-case hex digits and each run of 32 bytes ends in CR LF, so a
    // text line takes 66 characters. The 94 * 512 = 48128 bytes give 1504 lines and 99264
    // characters. The bad-line case of the joined-file test relies on that line width.
    std::string s;
    char t[3];
    for (int i = 0; i < 94 * 512; ++i) {
        // The mask keeps the value within two digits, which with the terminator fill `t` exactly.
        // The pattern repeats every 256 bytes: with graine 3, bytes 0 and 256 are both 03, and
        // byte 1 is 0A.
        std::snprintf(t, sizeof t, "%02X", (i * 7 + graine) & 0xFF);
        s += t;
        if (i % 32 == 31) s += "\r\n";
    }
    return s;
}

// Decodes the text of Image back to raw bytes, so that it can be compared with the box's flash.
// Line ends may only fall between two pairs of digits, and a pair that does not start with a hex
// digit makes std::stoi throw.
std::vector<uint8_t> Octets(const std::string& image) {
    std::vector<uint8_t> r;
    for (size_t i = 0; i + 1 < image.size(); ++i) {
        if (image[i] == '\r' || image[i] == '\n') continue;
        r.push_back(static_cast<uint8_t>(std::stoi(image.substr(i, 2), nullptr, 16)));
        // Together with the loop's own step this moves past both digits of the pair; without it
        // the second digit would start a new pair.
        ++i;
    }
    return r;
}

// Splits at '\n' and drops it. A final newline adds no empty line and an empty text gives an empty
// vector, so whole outputs can be compared with a list of lines.
std::vector<std::string> Lignes(const std::string& texte) {
    std::vector<std::string> r;
    std::istringstream in(texte);
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
}

// Stands for the bare tool.
const std::string kNu = "\x7f" "ELF du programme";
// One mark for each 512-byte block of the image: 94 here as in Image, and both must change
// together.
const std::string kProgression = std::string(94, '.');
const std::string kEtoiles = std::string(94, '*');
const std::string kInvite = "Appuyer sur Entree pour quitter";
const std::string kEchec = "Erreur lors de la mise a jour !";
const std::string kIdentique =
    "Mise a jour impossible : La centrale possede une version de firmware identique ou plus recente";
const std::string kIncompatible = "Mise a jour impossible : La centrale n'est pas compatible avec ce firmware";
// The whole output of a successful run, in order. Tests compare it for equality, so an extra,
// missing or moved line fails them.
const std::vector<std::string> kReussite = {"KaltoQ7 detectee",
                                            "Debut de la mise a jour...",
                                            kProgression,
                                            kEtoiles,
                                            "Mise a jour effectuee !",
                                            "Veuillez debrancher puis reconnecter la centrale pour initialisation",
                                            kInvite};

class DossierTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name both enter the folder name, so tests running at the
        // same time in several processes do not share files.
        dossier = fs::temp_directory_path() /
                  ("pirox_update_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder of the same name may remain from a run that was cut short, since process ids
        // come back; its files must not reach this test.
        fs::remove_all(dossier);
        fs::create_directories(dossier);
    }
    void TearDown() override { fs::remove_all(dossier); }
    fs::path dossier;
};

// The simulated box below the link, on the simulated clock.
class MiseAJourQ7Test : public DossierTest {
protected:
    void SetUp() override {
        DossierTest::SetUp();
        // The default box carries 3.10, older than the 3.15 image most tests offer, so an unforced
        // update goes ahead unless a test changes something.
        Brancher(TModeleQ7Simule::Preset("Q7+2MHz", "3.10"));
    }
    void TearDown() override {
        // The factory set by Brancher captures this fixture and the driver's clock pointer aims at
        // one of its members. Both must be withdrawn before the fixture is destroyed, or the next
        // test would run on dangling pointers. The other settings also outlive a test and go back
        // to their defaults here.
        LibererFTDI();
        DefinirFabriqueFTDI(nullptr);
        DefinirHorlogeQ7(nullptr);
        DefinirBorneCommandes(0);
        DefinirBoitierMuet(false);
        DefinirLatenceQ7(Q7_LATENCE_MS);
        EtatLiaisonQ7().ModeQ7B = false;
        DossierTest::TearDown();
    }
    // Can be called again within a test to change boxes: the link to the former one is released
    // first. Box and driver share the same simulated clock, so waits and time-outs are measured on
    // one time base.
    void Brancher(const TModeleQ7Simule& modele) {
        LibererFTDI();
        boite = std::make_shared<TBoitierQ7Simule>(horloge, modele);
        DefinirHorlogeQ7(&horloge);
        // The factory reads `boite` when it is called, not when it is set. It hands out shared
        // ownership, which lets a test inspect the flash and the logs of the box after the tool
        // has finished with it.
        DefinirFabriqueFTDI([this] { return std::shared_ptr<IPeripheriqueFTDI>(boite); });
    }
    // Judges from the commands the box received, not from its contents: rewriting identical bytes
    // would leave the flash unchanged but still show here as a command starting with 'X'.
    bool FlashEcrite() const {
        for (const std::string& c : boite->Commandes())
            if (!c.empty() && c[0] == 'X') return true;
        return false;
    }
    int Lancer(const TFirmwareJoint& f, bool force) {
        // Tables of cases call this in a loop; the output of the previous run must go, or it would
        // be compared along with the new one.
        sortie.str("");
        // One empty line is ready as the answer to the closing prompt, so the run does not depend
        // on the real standard input.
        std::istringstream entree("\n");
        return MiseAJourQ7(f, force, sortie, entree);
    }
    THorlogeSimulee horloge;
    std::shared_ptr<TBoitierQ7Simule> boite;
    std::ostringstream sortie;
};
} // namespace

TEST_F(DossierTest, LeFirmwareJointSeRelitDerriereLOutil) {
    const fs::path outil = dossier / "outil";
    std::ofstream(outil, std::ios::binary) << kNu;
    const std::string image = Image(3);
    JoindreFirmware(outil.string(), image, "3.15", "Kalto-Q7", (dossier / "joint").string());
    // The joined file is the tool, then the image text, then 76 bytes of trailer: 17 + 99264 + 76
    // = 99357 bytes.
    EXPECT_EQ(fs::file_size(dossier / "joint"), kNu.size() + image.size() + 76);
    // The source was written through a plain stream, which gives no execute permission, so the
    // joining step has to set it itself.
    EXPECT_TRUE((fs::status(dossier / "joint").permissions() & fs::perms::owner_exec) != fs::perms::none);
    const TFirmwareJoint f = LireFirmwareJoint((dossier / "joint").string());
    EXPECT_EQ(f.Image, image);
    EXPECT_EQ(f.Version, "3.15");
    EXPECT_EQ(f.Identite, "Kalto-Q7");

    // No trailer, a length beyond the file, a bad image: each named before any box is touched.
    struct Cas {
        const char* nom;
        std::string contenu;
        std::string message;
    };
    std::string joint;
    {
        std::ifstream in(dossier / "joint", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        joint = ss.str();
    }
    std::string tropLong = joint;
    // Alters a byte near the end, inside the trailer, so that the recorded length no longer fits
    // in the file. The expected answer is the same as for a tool with no firmware at all.
    tropLong[tropLong.size() - 3] = 0x7f;
    std::string ligneFausse = joint;
    ligneFausse[kNu.size() + 66 * 5 + 3] = 'G';
    const Cas cas[] = {
        {"nu", kNu, "Aucun firmware joint a ce programme"},
        {"vide", "", "Aucun firmware joint a ce programme"},
        {"longueur", tropLong, "Aucun firmware joint a ce programme"},
        {"ligne", ligneFausse, "Fichier firmware incorrect à la ligne 6"},
    };
    for (const Cas& k : cas) {
        std::ofstream(dossier / k.nom, std::ios::binary) << k.contenu;
        try {
            LireFirmwareJoint((dossier / k.nom).string());
            // Reached only when the read raised nothing, which is a failure for all four contents.
            // An exception of another type is not caught here and fails the test too.
            ADD_FAILURE() << k.nom;
        } catch (const EErreurMiseAJour& e) {
            EXPECT_EQ(std::string(e.what()), k.message) << k.nom;
        }
    }
}

TEST(VersionMiseAJour, ChiffresEtPointsComparesPartieParPartie) {
    using V = std::vector<uint32_t>;
    EXPECT_EQ(VersionMiseAJour("3.15"), (V{3, 15}));
    // A comma separates parts just as a point does.
    EXPECT_EQ(VersionMiseAJour("3,15"), (V{3, 15}));
    // The expected values fit a letter A, in either case, read as the digit 0: "1A" gives 10, and
    // "a9" gives 09, that is 9.
    EXPECT_EQ(VersionMiseAJour("3.1A"), (V{3, 10}));
    EXPECT_EQ(VersionMiseAJour("1.a9"), (V{1, 9}));
    // A space at the end is ignored, whereas one between digits, as in "3.1 5" below, makes the
    // version unreadable.
    EXPECT_EQ(VersionMiseAJour("3.9 "), (V{3, 9}));
    EXPECT_GT(CompareVersions(VersionMiseAJour("3.10"), VersionMiseAJour("3.9")), 0);
    EXPECT_LT(CompareVersions(VersionMiseAJour("3.9"), VersionMiseAJour("3.15")), 0);
    // A missing part counts as zero, and in the next check a leading zero carries no weight.
    EXPECT_EQ(CompareVersions(VersionMiseAJour("3.1"), VersionMiseAJour("3.1.0")), 0);
    EXPECT_EQ(CompareVersions(VersionMiseAJour("2.06"), VersionMiseAJour("2.6")), 0);
    // Covers what a lenient number parser might let through: exponents, signs, a hex prefix, "inf"
    // and "nan". Empty parts are refused at the start, in the middle and at the end, and
    // 99999999999 is beyond the 4294967295 that a uint32_t part can hold.
    for (const char* illisible : {"1e99", "3.1.x", "3.x5", "", " ", "3..1", ".5", "3.", "-3.1", "+3", "0x31",
                                  "3.1 5", "99999999999.1", "inf", "nan"}) {
        try {
            VersionMiseAJour(illisible);
            ADD_FAILURE() << illisible;
        } catch (const EErreurMiseAJour& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("Version de firmware illisible : \"") + illisible + "\"");
        }
    }
}

TEST_F(MiseAJourQ7Test, UneVersionPlusAncienneEstRemplacee) {
    const std::string image = Image(11);
    EXPECT_EQ(Lancer({image, "3.15", "Kalto-Q7"}, false), 0);
    EXPECT_EQ(Lignes(sortie.str()), kReussite);
    // The box started from 3.10 with other contents, so equality over all 48128 bytes shows that
    // each block was stored at its place and decoded properly.
    EXPECT_EQ(boite->Flash(), Octets(image));
    // The tool's link waits 100 ms before the chip hands its bytes over.
    EXPECT_NE(std::find(boite->Journal().begin(), boite->Journal().end(), "SetLatencyTimer 100"),
              boite->Journal().end());
}

// Versions compared part by part as numbers, identities exactly, "force" as the caller read it.
TEST_F(MiseAJourQ7Test, ComparaisonDesVersionsEtDesIdentites) {
    struct Cas {
        const char* modele;
        const char* versionBoitier;
        const char* versionImage;
        const char* identite;
        bool force;
        std::vector<std::string> lignes;
        // Zero in each row, refusals included: an image that is not newer or not meant for the box
        // is a normal outcome, and only failures give 1.
        int code;
        bool ecrite;
    };
    const std::vector<std::string> refus = {"KaltoQ7 detectee", kIdentique, kInvite};
    const std::vector<std::string> refusB = {"KaltoQ7B detectee", kIncompatible, kInvite};
    // Forcing lifts the version check but not the identity check: the same 3.15 pair passes once
    // forced, while the Q7B and the "Kalto-Q7-B" image stay refused with `force` set.
    const Cas cas[] = {
        {"Q7+2MHz", "3.15", "3.15", "Kalto-Q7", false, refus, 0, false},
        {"Q7+2MHz", "3.15", "3.15", "Kalto-Q7", true, kReussite, 0, true},
        // Part by part: 3.9 comes before 3.15, and 3.10 after 3.9.
        {"Q7+2MHz", "3.9", "3.15", "Kalto-Q7", false, kReussite, 0, true},
        {"Q7+2MHz", "3.9", "3.10", "Kalto-Q7", false, kReussite, 0, true},
        {"Q7+2MHz", "3.10", "3.9 ", "Kalto-Q7", false, refus, 0, false},
        // "3.1A" is 3.10.
        {"Q7+2MHz", "3.1A", "3.15", "Kalto-Q7", false, kReussite, 0, true},
        {"Q7B", "3.10", "3.15", "Kalto-Q7", false, refusB, 0, false},
        {"Q7B", "3.10", "3.15", "Kalto-Q7", true, refusB, 0, false},
        {"Q7+2MHz",
         "3.10",
         "3.15",
         "Kalto-Q7-B",
         true,
         {"KaltoQ7 detectee", kIncompatible, kInvite},
         0,
         false},
    };
    for (const Cas& k : cas) {
        // A new box for each row, so neither the flash nor the command log carries over from the
        // row before.
        Brancher(TModeleQ7Simule::Preset(k.modele, k.versionBoitier));
        // Must be a copy taken before the run; a reference to the box's flash would follow any
        // write and the comparison below would hold whatever happened.
        const std::vector<uint8_t> avant = boite->Flash();
        EXPECT_EQ(Lancer({Image(5), k.versionImage, k.identite}, k.force), k.code) << k.versionBoitier;
        EXPECT_EQ(Lignes(sortie.str()), k.lignes) << k.modele << " " << k.versionBoitier << " " << k.force;
        EXPECT_EQ(FlashEcrite(), k.ecrite) << k.versionBoitier;
        if (!k.ecrite) {
            EXPECT_EQ(boite->Flash(), avant);
        }
    }
}

TEST_F(MiseAJourQ7Test, UnBlocQuiNeSeRelitPasEstUnEchec) {
    TFauteQ7 faute;
    faute.Genre = TGenreFauteQ7::FlashCorrompue;
    // Programmed before the run so that the fault is waiting when the blocks are written.
    boite->ProgrammerFaute(faute);
    EXPECT_EQ(Lancer({Image(2), "3.15", "Kalto-Q7"}, false), 1);
    const std::vector<std::string> l = Lignes(sortie.str());
    // Guards the indexed reads below, which would go out of bounds on a shorter output.
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[0], "KaltoQ7 detectee");
    // std::count compares whole lines, so the longer closing message, which also begins with
    // "Erreur", is not counted.
    EXPECT_EQ(std::count(l.begin(), l.end(), "Erreur"), 1);
    EXPECT_EQ(l[l.size() - 2], kEchec);
    EXPECT_EQ(l.back(), kInvite);
    EXPECT_EQ(sortie.str().find("effectuee"), std::string::npos);
    // The flash left as the box read it back: the image but the one byte the box changed.
    const std::vector<uint8_t> image = Octets(Image(2));
    const std::vector<uint8_t>& flash = boite->Flash();
    ASSERT_EQ(flash.size(), image.size());
    // Collects the offsets that differ instead of stopping at the first, to prove that a single
    // byte was altered in the whole flash.
    std::vector<size_t> differents;
    for (size_t i = 0; i < image.size(); ++i)
        if (flash[i] != image[i]) differents.push_back(i);
    ASSERT_EQ(differents.size(), 1u);
    // The altered byte sits at offset 17 of its block. With graine 2 the image holds 17 * 7 + 2 =
    // 121, or 0x79, there, and the flash must hold 0x79 ^ 0x5A = 0x23.
    EXPECT_EQ(differents[0] % 512, 17u);
    EXPECT_EQ(flash[differents[0]], image[differents[0]] ^ 0x5A);
}

// A box lost halfway: the run ends in failure within its bounds.
TEST_F(MiseAJourQ7Test, UnBoitierQuiSeTaitEstUnEchec) {
    // Unbuffered: sees each character as it is written.
    class Compteur : public std::streambuf {
    public:
        // Called from inside the tool's own write of the tenth star, which makes the moment of the
        // cut exact without a thread or a timer.
        std::function<void()> ApresDixBlocs;
        int Etoiles = 0;
        std::string texte;
        const std::string& str() const { return texte; }

    protected:
        // No put area is ever set, so the stream passes each character through here. Anything but
        // EOF must be returned, as EOF would signal a failed write and put the stream in error.
        int overflow(int c) override {
            if (c == EOF) return 0;
            texte += static_cast<char>(c);
            // The counter moves only on a star and is tested for equality, so the callback fires
            // once, at the tenth, and not at those that follow.
            if (c == '*' && ++Etoiles == 10 && ApresDixBlocs) ApresDixBlocs();
            return c;
        }
    } tampon;
    tampon.ApresDixBlocs = [this] { boite->Debrancher(); };
    std::ostream flux(&tampon);
    // The input is already at its end, so the closing prompt must finish without receiving a line.
    std::istringstream entree("");
    const std::vector<uint8_t> avant = boite->Flash();
    // Read before the run because the clock is not assumed to start at zero; only the difference
    // is checked, against 50 simulated seconds.
    const uint64_t debut = horloge.MicroSecondes();
    EXPECT_EQ(MiseAJourQ7({Image(4), "3.15", "Kalto-Q7"}, false, flux, entree), 1);
    const std::vector<std::string> l = Lignes(tampon.str());
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], kEchec);
    EXPECT_EQ(l.back(), kInvite);
    // Simulated time: bounded by the exchanges' bound, not by 94 echo time-outs.
    EXPECT_LT(horloge.MicroSecondes() - debut, 10'000'000u * 5);
    // The flash as the box had it when it went: the ten blocks it took, the old firmware after them.
    const std::vector<uint8_t> image = Octets(Image(4));
    const std::vector<uint8_t>& flash = boite->Flash();
    ASSERT_EQ(flash.size(), image.size());
    // The first 5120 bytes come from the new image and the remaining 43008 from the copy taken
    // before the run.
    EXPECT_TRUE(std::equal(flash.begin(), flash.begin() + 10 * 512, image.begin()));
    EXPECT_TRUE(std::equal(flash.begin() + 10 * 512, flash.end(), avant.begin() + 10 * 512));
}

TEST_F(MiseAJourQ7Test, SansBoitierNiLigneDeDetection) {
    boite->Debrancher();
    EXPECT_EQ(Lancer({Image(1), "3.15", "Kalto-Q7"}, false), 1);
    const std::vector<std::string> l = Lignes(sortie.str());
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], "Aucune centrale trouvee : verifier son branchement");
    // Both names are searched because neither text contains the other: the B stands before the
    // space.
    EXPECT_EQ(sortie.str().find("KaltoQ7 detectee"), std::string::npos);
    EXPECT_EQ(sortie.str().find("KaltoQ7B detectee"), std::string::npos);
    EXPECT_EQ(l[1], kEchec);
    EXPECT_EQ(l[2], kInvite);
}

TEST_F(MiseAJourQ7Test, UneVersionIlliblePasDIssueNiDInvite) {
    const fs::path joint = dossier / "outil";
    std::ofstream(dossier / "nu", std::ios::binary) << "programme";
    // Joining accepts "3.x5" without complaint; the version is only judged when the joined tool
    // runs.
    JoindreFirmware((dossier / "nu").string(), Image(1), "3.x5", "Kalto-Q7", joint.string());
    std::ostringstream out;
    std::istringstream in("\n");
    const char* argv[] = {"update"};
    EXPECT_EQ(ProgrammeMiseAJour(1, argv, joint.string(), out, in), 1);
    const std::vector<std::string> l = Lignes(out.str());
    ASSERT_FALSE(l.empty());
    // Only the last line is compared, which leaves room for other text before it; the checks after
    // it exclude the prompt and the failure message.
    EXPECT_EQ(l.back(), "Version de firmware illisible : \"3.x5\"");
    EXPECT_EQ(out.str().find(kInvite), std::string::npos);
    EXPECT_EQ(out.str().find("Erreur lors"), std::string::npos);
    EXPECT_FALSE(FlashEcrite());
}

// A firmware naming no box, an image version or a box version that is not digits and points: the
// reason alone, exit code 1, no outcome, no prompt, nothing written to the box.
TEST_F(MiseAJourQ7Test, IdentiteVideEtVersionsIllisiblesSontRefusees) {
    struct Cas {
        const char* quoi;
        const char* versionBoitier;
        const char* versionImage;
        const char* identite;
        std::string message;
        // Tells whether the refusal comes after the link was opened. Faults of the joined firmware
        // are found before that, while the box's own version can be known only by asking the box.
        bool boitierOuvert;
    };
    const Cas cas[] = {
        {"identité vide", "3.10", "3.15", "", kIdentiteAbsente, false},
        {"identité vide, forcé", "3.10", "3.15", "", kIdentiteAbsente, false},
        {"image 1e99", "3.10", "1e99", "Kalto-Q7", "Version de firmware illisible : \"1e99\"", false},
        {"boîtier 3.1.x", "3.1.x", "3.15", "Kalto-Q7", "Version de firmware illisible : \"3.1.x\"", true},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        Brancher(TModeleQ7Simule::Preset("Q7+2MHz", k.versionBoitier));
        const fs::path joint = dossier / "outil";
        std::ofstream(dossier / "nu", std::ios::binary) << kNu;
        JoindreFirmware((dossier / "nu").string(), Image(6), k.versionImage, k.identite, joint.string());
        std::ostringstream out;
        std::istringstream in("\n");
        const char* argv[] = {"update", "force"};
        // The label of the case decides whether "force" is passed: `argv` holds both words each
        // time and `argc` hides the second. Renaming a label can therefore change what is tested.
        const int argc = std::string(k.quoi).find("forcé") != std::string::npos ? 2 : 1;
        EXPECT_EQ(ProgrammeMiseAJour(argc, argv, joint.string(), out, in), 1);
        const std::vector<std::string> l = Lignes(out.str());
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l.back(), k.message);
        EXPECT_EQ(out.str().find(kInvite), std::string::npos);
        EXPECT_EQ(out.str().find("Erreur lors"), std::string::npos);
        EXPECT_FALSE(FlashEcrite());
        // The fresh box starts with an empty journal, so any entry means that the link was opened.
        EXPECT_EQ(boite->Journal().empty(), !k.boitierOuvert);
    }
}

// A tool carrying no image refuses before the box is opened: its text alone, no outcome, no prompt.
TEST_F(MiseAJourQ7Test, SansFirmwareJointLeBoitierNEstPasOuvert) {
    std::ofstream(dossier / "nu", std::ios::binary) << kNu;
    // The journal and the commands are emptied so that the checks at the end speak of this run
    // alone.
    boite->EffacerJournal();
    boite->EffacerCommandes();
    std::ostringstream out;
    std::istringstream in("\n");
    const char* argv[] = {"update", "force"};
    EXPECT_EQ(ProgrammeMiseAJour(2, argv, (dossier / "nu").string(), out, in), 1);
    EXPECT_EQ(Lignes(out.str()), std::vector<std::string>{"Aucun firmware joint a ce programme"});
    EXPECT_TRUE(boite->Journal().empty());
    EXPECT_TRUE(boite->Commandes().empty());
}

namespace {
struct TResultatProcessus {
    // Stays -1 when the pipe cannot be made, and is also the value for a process ended by a
    // signal, so it cannot be mistaken for an exit code.
    int code = -1;
    std::string sortie;
};

// Runs the tool with its arguments, environment additions and standard input (a text, or none).
TResultatProcessus Executer(const fs::path& outil, const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environnement, const std::string* entree) {
    int tube[2];
    if (::pipe(tube) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(tube[1], 1);
        ::close(tube[0]);
        ::close(tube[1]);
        // Without a text, standard input is at its end from the first read.
        int fd = ::open("/dev/null", O_RDONLY);
        if (entree) {
            int t[2];
            if (::pipe(t) == 0) {
                // The text is written before the tool starts and nobody reads it yet, so it must
                // fit in the pipe's buffer; one newline does. The write end is then closed, which
                // lets the tool meet the end of input after the text. _exit leaves without running
                // the exit handlers inherited from the test process.
                if (::write(t[1], entree->data(), entree->size()) < 0) _exit(126);
                ::close(t[1]);
                fd = t[0];
            }
        }
        ::dup2(fd, 0);
        // putenv keeps the pointer instead of copying, which works because the strings live until
        // execv replaces the process. The rest of the environment is inherited.
        for (const std::string& e : environnement) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv{const_cast<char*>(outil.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execv(outil.c_str(), argv.data());
        // Reached only if execv failed; 127 then shows up as a wrong exit code in the caller.
        _exit(127);
    }
    ::close(tube[1]);
    TResultatProcessus r;
    char tampon[4096];
    // Reads until each write end is closed, which is why the parent closed its own copy first. The
    // output is drained before waiting, since a tool blocked on a full pipe would never exit.
    for (ssize_t n; (n = ::read(tube[0], tampon, sizeof tampon)) > 0;) r.sortie.append(tampon, static_cast<size_t>(n));
    ::close(tube[0]);
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    r.code = WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
    return r;
}
} // namespace

TEST_F(DossierTest, LOutilReelSurLeBoitierSimule) {
    const fs::path nu = fs::path(CheminConstruction()) / "bin" / "update";
    // The update tool must have been built beforehand; without it nothing below makes sense, so
    // the test stops here.
    ASSERT_TRUE(fs::exists(nu));
    const fs::path outil = dossier / "Update_Kalto-Q7_3.15";
    JoindreFirmware(nu.string(), Image(9), "3.15", "Kalto-Q7", outil.string());
    const fs::path illisible = dossier / "Update_Kalto-Q7_3.x5";
    JoindreFirmware(nu.string(), Image(9), "3.x5", "Kalto-Q7", illisible.string());
    // A folder of its own, given to the tool through TMPDIR, so that whatever the tool leaves
    // behind can be seen at the end.
    const fs::path temporaire = dossier / "tmp";
    fs::create_directories(temporaire);
    const std::string tmp = "TMPDIR=" + temporaire.string();
    const std::string ligne = "\n";
    struct Cas {
        const char* nom;
        fs::path outil;
        std::vector<std::string> arguments;
        std::string boitier;
        // Null means an input already at its end, which must let a successful run finish with code
        // 0 just as a typed line does.
        const std::string* entree;
        int code;
        std::vector<std::string> lignes;
    };
    std::vector<std::string> echec = {"KaltoQ7 detectee", "Debut de la mise a jour...", kProgression};
    // The argument is matched with its case: "Force" leaves the version check in place, "force"
    // lifts it. The first two rows both start from 3.10 and succeed, as nothing of the simulated
    // box survives from one process to the next.
    const Cas cas[] = {
        {"réussite, fin d'entrée", outil, {}, "Q7+2MHz:3.10", nullptr, 0, kReussite},
        {"réussite, une ligne", outil, {}, "Q7+2MHz:3.10", &ligne, 0, kReussite},
        {"identique", outil, {}, "Q7+2MHz:3.15", &ligne, 0, {"KaltoQ7 detectee", kIdentique, kInvite}},
        {"Force n'est pas force", outil, {"Force"}, "Q7+2MHz:3.15", &ligne, 0,
         {"KaltoQ7 detectee", kIdentique, kInvite}},
        {"force", outil, {"force"}, "Q7+2MHz:3.15", &ligne, 0, kReussite},
        {"incompatible même forcé", outil, {"force"}, "Q7B:3.10", &ligne, 0,
         {"KaltoQ7B detectee", kIncompatible, kInvite}},
        {"sans firmware joint", nu, {}, "Q7+2MHz:3.10", &ligne, 1, {"Aucun firmware joint a ce programme"}},
        // Its text alone, the box left untouched: no outcome, no prompt.
        {"version illisible", illisible, {}, "Q7+2MHz:3.10", &ligne, 1,
         {"Version de firmware illisible : \"3.x5\""}},
    };
    for (const Cas& k : cas) {
        const TResultatProcessus r =
            Executer(k.outil, k.arguments, {tmp, "PIROX_MISEAJOUR_SIMULE=" + k.boitier}, k.entree);
        EXPECT_EQ(r.code, k.code) << k.nom << "\n" << r.sortie;
        EXPECT_EQ(Lignes(r.sortie), k.lignes) << k.nom;
    }
    // A block that does not read back: the prompt, then exit code 1.
    const TResultatProcessus r =
        Executer(outil, {}, {tmp, "PIROX_MISEAJOUR_SIMULE=Q7+2MHz:3.10:FlashCorrompue"}, &ligne);
    EXPECT_EQ(r.code, 1);
    const std::vector<std::string> l = Lignes(r.sortie);
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], kEchec);
    EXPECT_EQ(l.back(), kInvite);
    // No box: a clear message and no detection line.
    const TResultatProcessus absent = Executer(outil, {}, {tmp, "PIROX_MISEAJOUR_SIMULE=absent"}, &ligne);
    EXPECT_EQ(absent.code, 1);
    EXPECT_EQ(absent.sortie.find("KaltoQ7 detectee"), std::string::npos);
    EXPECT_NE(absent.sortie.find("Aucune centrale"), std::string::npos);
    // Nothing left in the temporary folder.
    EXPECT_TRUE(fs::is_empty(temporaire));
}
