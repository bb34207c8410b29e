// Flash image and calibration record transfers, and the update tool's launch.
#include "q7_banc.h"

#include "drivers/usb/q7_ex.h"
#include "shared/identifiants_materiel.h"
#include "tests/core/sans_blocage.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string LireFichier(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void EcrireFichier(const fs::path& p, const std::string& texte) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << texte;
}

// The image text of flash contents: 1504 lines of 64 upper-case digits and CR LF.
std::string Image(const std::vector<uint8_t>& flash) {
    std::string s;
    char t[3];
    for (size_t i = 0; i < flash.size(); ++i) {
        std::snprintf(t, sizeof t, "%02X", flash[i]);
        s += t;
        if (i % 32 == 31) s += "\r\n";
    }
    return s;
}


class TransfertQ7 : public BancQ7 {
protected:
    void SetUp() override {
        BancQ7::SetUp();
        dossier = fs::temp_directory_path() / ("pirox_q7_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dossier);
    }
    void TearDown() override {
        fs::remove_all(dossier);
        BancQ7::TearDown();
    }
    bool XEnvoye() const {
        for (const std::string& c : boite->Commandes())
            if (!c.empty() && c[0] == 'X') return true;
        return false;
    }
    fs::path dossier;
};
} // namespace

TEST_F(TransfertQ7, LeFirmwareLuPuisReecritEstIdentique) {
    const std::vector<uint8_t> origine = boite->Flash();
    TQ7_Ex q7;
    std::ostringstream progression;
    q7.SortieProgression = &progression;
    const fs::path f = dossier / "firmware.txt";
    q7.FirmwareToFile(f.string());
    const std::string image = LireFichier(f);
    ASSERT_EQ(image.size(), 99264u);
    EXPECT_EQ(image, Image(origine));
    std::fill(boite->Flash().begin(), boite->Flash().end(), 0);
    EXPECT_EQ(q7.FileToFirmware(f.string()), 0);
    EXPECT_EQ(boite->Flash(), origine);
    EXPECT_EQ(progression.str(), std::string(94, '.') + "\n" + std::string(94, '*') + "\n");
    EXPECT_NE(std::find(boite->Commandes().begin(), boite->Commandes().end(),
                        std::string("X") + materiel::Q7_CODE_PROTECTION_ECRITURE + "7A005E"),
              boite->Commandes().end());
    EXPECT_TRUE(boite->Violations().empty());
}

TEST_F(TransfertQ7, UnBlocCorrompuEstCompteEtSignale) {
    std::vector<uint8_t> voulu(TBoitierQ7Simule::kTailleFlash);
    for (size_t i = 0; i < voulu.size(); ++i) voulu[i] = static_cast<uint8_t>(i * 13);
    const fs::path f = dossier / "firmware.txt";
    EcrireFichier(f, Image(voulu));
    TFauteQ7 faute;
    faute.Genre = TGenreFauteQ7::FlashCorrompue;
    boite->ProgrammerFaute(faute);
    TQ7_Ex q7;
    std::ostringstream progression;
    q7.SortieProgression = &progression;
    EXPECT_EQ(q7.FileToFirmware(f.string()), 1);
    EXPECT_NE(progression.str().find("Erreur\n"), std::string::npos);
    // The other blocks are written all the same.
    EXPECT_TRUE(std::equal(voulu.begin() + 512, voulu.end(), boite->Flash().begin() + 512));
}

TEST_F(TransfertQ7, UneImageEnMinusculesSEcritSansErreur) {
    std::vector<uint8_t> voulu(TBoitierQ7Simule::kTailleFlash, 0xAB);
    std::string image = Image(voulu);
    for (char& c : image) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const fs::path f = dossier / "firmware.txt";
    EcrireFichier(f, image);
    TQ7_Ex q7;
    std::ostringstream progression;
    q7.SortieProgression = &progression;
    EXPECT_EQ(q7.FileToFirmware(f.string()), 0);
    EXPECT_EQ(boite->Flash(), voulu);
}

TEST_F(TransfertQ7, UneImageInvalideNeToucheRienAuBoitier) {
    const std::string bonne = Image(boite->Flash());
    struct Cas {
        const char* nom;
        std::string texte;
        const char* message;
    };
    std::string sansCR = bonne;
    sansCR[66 * 10 + 64] = ' ';
    std::string nonHex = bonne;
    nonHex[66 * 1500 + 3] = 'G';
    const Cas cas[] = {
        {"courte", bonne.substr(0, bonne.size() - 66), "Fichier firmware trop court"},
        {"ligne", sansCR, "Fichier firmware incorrect à la ligne 11"},
        {"chiffre", nonHex, "Fichier firmware incorrect à la ligne 1501"},
    };
    const std::vector<uint8_t> origine = boite->Flash();
    TQ7_Ex q7;
    std::ostringstream progression;
    q7.SortieProgression = &progression;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const fs::path f = dossier / (std::string(c.nom) + ".txt");
        EcrireFichier(f, c.texte);
        try {
            q7.FileToFirmware(f.string());
            ADD_FAILURE() << "image acceptée";
        } catch (const EOleSysError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(q7.FileToFirmware((dossier / "absent.txt").string()), EOleSysError);
    EXPECT_FALSE(XEnvoye());
    EXPECT_EQ(boite->Flash(), origine);
    EXPECT_EQ(progression.str(), "");
}

TEST_F(TransfertQ7, UnBlocQuiNeVientPasNeLaissePasDeFichier) {
    TFauteQ7 faute;
    faute.Genre = TGenreFauteQ7::ReponseTronquee;
    faute.Octet = 'H';
    boite->ProgrammerFaute(faute);
    TQ7_Ex q7;
    const fs::path f = dossier / "firmware.txt";
    EXPECT_THROW(q7.FirmwareToFile(f.string()), EOleSysError);
    EXPECT_FALSE(fs::exists(f));
}

TEST_F(TransfertQ7, EnregistrementDeCalibrationEcritEtVerifie) {
    TCalibrageQ7 c = boite->Modele().Calibrage;
    c.AmpliCan[1] = 0.0051f;
    c.DefinirDateCalibration("01/12/2026");
    TQ7_Ex q7;
    EXPECT_TRUE(q7.WriteCalibration(c));
    EXPECT_EQ(std::memcmp(&boite->Modele().Calibrage, &c, 128), 0);
    TFauteQ7 faute;
    faute.Genre = TGenreFauteQ7::CalibrageCorrompu;
    boite->ProgrammerFaute(faute);
    EXPECT_FALSE(q7.WriteCalibration(c));
    // The next exchange is sound.
    EXPECT_TRUE(q7.Present());
}

TEST_F(TransfertQ7, LancerEtAttendreRendLeCodeDeSortie) {
    const fs::path script = dossier / "outil.sh";
    EcrireFichier(script, "#!/bin/sh\n[ \"$1\" = \"COM 3\" ] && exit 7\nexit 3\n");
    ::chmod(script.c_str(), 0700);
    EXPECT_EQ(LancerEtAttendre(script.string(), "COM 3", 1), 7);
    EXPECT_EQ(LancerEtAttendre(script.string(), "x; exit 9", 1), 3);
    EXPECT_EQ(LancerEtAttendre((dossier / "absent").string(), "", 1), 0);
    EXPECT_EQ(LancerEtAttendre(script.string(), std::string(300, 'a'), 1), 0);
}

// Hostile or damaged firmware files: each ends at once with its message, before anything is sent to
// the box (a pipe, a device or a huge sparse file never holds the update).
TEST_F(TransfertQ7, UnFichierHostileFinitSurUnMessageSansBloquer) {
    const std::string bonne = Image(boite->Flash());
    const auto chemin = [&](const char* n) { return (dossier / n).string(); };
    EcrireFichier(chemin("vide.txt"), "");
    EcrireFichier(chemin("moitie.txt"), bonne.substr(0, bonne.size() / 2));
    std::mt19937 alea(28);
    std::string hasard(1 << 20, '\0');
    for (char& c : hasard) c = static_cast<char>(alea() & 0xFF);
    EcrireFichier(chemin("hasard.txt"), hasard);
    {
        const int fd = ::open(chemin("creux.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
        ::close(fd);
    }
    ASSERT_EQ(::mkfifo(chemin("tube.txt").c_str(), 0600), 0);
    fs::create_directory(chemin("dossier.txt"));
    fs::create_symlink("/dev/zero", chemin("zero.txt"));
    fs::create_symlink(chemin("boucle2.txt"), chemin("boucle.txt"));
    fs::create_symlink(chemin("boucle.txt"), chemin("boucle2.txt"));
    struct Cas {
        const char* nom;
        std::string message;
    };
    const Cas cas[] = {
        {"vide.txt", "Fichier firmware trop court : " + chemin("vide.txt")},
        {"moitie.txt", "Fichier firmware trop court : " + chemin("moitie.txt")},
        {"hasard.txt", "Fichier firmware incorrect à la ligne 1"},
        {"creux.txt", "Fichier firmware incorrect à la ligne 1"},
        {"tube.txt", chemin("tube.txt") + " est un tube nommé et non un fichier."},
        {"dossier.txt", chemin("dossier.txt") + " est un dossier et non un fichier."},
        {"zero.txt", chemin("zero.txt") + " est un périphérique et non un fichier."},
        {"boucle.txt", chemin("boucle.txt") + " est un lien symbolique qui boucle."},
    };
    const std::vector<uint8_t> origine = boite->Flash();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        SansBlocage([&] {
            TQ7_Ex q7;
            std::ostringstream progression;
            q7.SortieProgression = &progression;
            try {
                q7.FileToFirmware(chemin(c.nom));
                ADD_FAILURE() << "image acceptée";
            } catch (const EOleSysError& e) {
                EXPECT_EQ(e.what(), c.message);
            }
            EXPECT_EQ(progression.str(), "");
        });
    }
    EXPECT_FALSE(XEnvoye());
    EXPECT_EQ(boite->Flash(), origine);
}
