// The native document file: saving through a new file that replaces the old one only when complete,
// reading UTF-16 and older ANSI documents, and the checks of a document's recorded card and sensors.
#include "core/program/document/fichierdocument.h"

#include "core/base/xml/fichierblocs.h"
#include "shared/safecall.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace fichierdocument;

namespace {

class FichierDocument : public ::testing::Test {
protected:
    void SetUp() override {
        dossier = fs::temp_directory_path() / ("pirox-doc-" + std::to_string(::getpid()));
        fs::remove_all(dossier);
        fs::create_directories(dossier);
        nom = (dossier / "mesures.pirox").string();
    }
    void TearDown() override {
        fs::permissions(dossier, fs::perms::owner_all);
        fs::remove_all(dossier);
    }
    std::vector<std::string> Contenu() const {
        std::vector<std::string> r;
        for (auto& e : fs::directory_iterator(dossier)) r.push_back(e.path().filename().string());
        std::sort(r.begin(), r.end());
        return r;
    }
    std::string Texte() const {
        std::string t;
        bool ansi = false;
        EXPECT_TRUE(Lit(nom, t, ansi));
        EXPECT_FALSE(ansi);
        return t;
    }
    static std::function<void(const std::string&)> Ecrit(const std::string& t) {
        return [t](const std::string& f) {
            fichierblocs::EcritFichier(f, {"<BLOC-A>" + t + "</BLOC-A>"}, true);
            fichierblocs::EcritFichier(f, {"<BLOC-B/>"}, false);
        };
    }

    fs::path dossier;
    std::string nom;
};

} // namespace

TEST_F(FichierDocument, SaveCreatesThenReplacesLeavingNothingElse) {
    Enregistre(nom, Ecrit("premier"));
    EXPECT_EQ(Texte(), "<BLOC-A>premier</BLOC-A><BLOC-B/>");
    EXPECT_EQ(Contenu(), std::vector<std::string>{"mesures.pirox"});
    fs::permissions(nom, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Enregistre(nom, Ecrit("second é"));
    EXPECT_EQ(Texte(), "<BLOC-A>second é</BLOC-A><BLOC-B/>");
    EXPECT_EQ(Contenu(), std::vector<std::string>{"mesures.pirox"});
    // The file keeps its permissions.
    EXPECT_EQ(fs::status(nom).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FichierDocument, FailedSaveLeavesThePreviousDocument) {
    Enregistre(nom, Ecrit("bon"));
    try {
        Enregistre(nom, [](const std::string& f) {
            fichierblocs::EcritFichier(f, {"<BLOC-A>moitié"}, true);
            throw std::runtime_error("disque plein");
        });
        FAIL() << "no error";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode, CODE_ERREUR);
        EXPECT_STREQ(e.what(), "Erreur lors de l'enregistrement.");
    }
    EXPECT_EQ(Texte(), "<BLOC-A>bon</BLOC-A><BLOC-B/>");
    EXPECT_EQ(Contenu(), std::vector<std::string>{"mesures.pirox"});
    // A folder that does not exist.
    EXPECT_THROW(Enregistre((dossier / "absent" / "x.pirox").string(), Ecrit("x")), EOleSysError);
}

TEST_F(FichierDocument, SaveIntoReadOnlyFolderFailsCleanly) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    Enregistre(nom, Ecrit("bon"));
    fs::permissions(dossier, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(Enregistre(nom, Ecrit("nouveau")), EOleSysError);
    fs::permissions(dossier, fs::perms::owner_all);
    EXPECT_EQ(Texte(), "<BLOC-A>bon</BLOC-A><BLOC-B/>");
    EXPECT_EQ(Contenu(), std::vector<std::string>{"mesures.pirox"});
}

TEST_F(FichierDocument, OlderAnsiDocumentsAreConverted) {
    std::ofstream(nom, std::ios::binary) << "<BLOC-A>caf\xe9</BLOC-A>";
    std::string t;
    bool ansi = false;
    ASSERT_TRUE(Lit(nom, t, ansi, [](const std::string& s) { return s + "+"; }));
    EXPECT_TRUE(ansi);
    EXPECT_EQ(t, "<BLOC-A>café</BLOC-A>+");
    EXPECT_FALSE(Lit((dossier / "absent.pirox").string(), t, ansi));
}

TEST(FichierDocumentChemins, WorkingFolder) {
    const std::string tmp = fs::temp_directory_path().string();
    EXPECT_EQ(CheminDeTravail(tmp + "/doc.pirox", "/nulle/part", "/prog"), tmp);
    EXPECT_EQ(CheminDeTravail("", tmp, "/prog"), tmp);
    EXPECT_EQ(CheminDeTravail("/nulle/part/doc.pirox", "/nulle/part", "/prog"), "/prog");
}

TEST(FichierDocumentCapteurs, RecordedList) {
    struct Cas {
        std::string liste;
        std::vector<int32_t> debut;
        bool cpt;
    } cas[] = {
        {"", {0, 0}, false},
        {"0\r\n-3\r\n", {0, -3, 0}, false},
        {"1\r\nabc\r\n 7 \r\n65537", {1, 0, 7, 65537, 0}, true},
        {"0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n5", {0}, false}, // the 17th line is not taken
    };
    for (const Cas& c : cas) {
        const TCapteursFichier f = TCapteursFichier::Depuis(c.liste);
        for (size_t i = 0; i < c.debut.size(); ++i) EXPECT_EQ(f.Identifiants[i], c.debut[i]) << c.liste << " " << i;
        EXPECT_EQ(f.CptDansFichier, c.cpt) << c.liste;
    }
}

TEST(FichierDocumentCapteurs, CardAndSensorCheck) {
    TCarteChargee carte;
    carte.Chargee = carte.Presente = true;
    carte.Nom = "Q7";
    carte.NombreEntrees = 2;
    carte.NumeroteDepuisUn = true;
    carte.PositionsCapteurs = {4, 5, 6, 7};
    carte.CapteurMateriel = [](int32_t m, std::string& nom, std::string& ref) {
        if (m != 300) return false;
        nom = "Thermomètre (-20 à 110 °C)";
        ref = "TH-Q7";
        return true;
    };
    carte.CapteurUtilisateur = [](int32_t n, std::string& nom) {
        if (n != 2) return false;
        nom = "Mon capteur";
        return true;
    };
    const TCapteursFichier recorded = TCapteursFichier::Depuis("65538\n65539\n0\n0\n300");

    // Another card: inputs inhibited, sensors not checked.
    TVerificationCarte v = VerifieCarte(carte, "PCI", recorded);
    EXPECT_TRUE(v.InhibeEntrees);
    EXPECT_EQ(v.Message, "Le fichier à été enregistré avec une carte PCI.\r\n"
                         "Pour une relecture a l'identique utiliser le même type de carte");
    // The same card: one line per input and per slot.
    v = VerifieCarte(carte, "Q7", recorded);
    EXPECT_FALSE(v.InhibeEntrees);
    EXPECT_EQ(v.TableauCptUser, (std::vector<int32_t>{2, -1}));
    EXPECT_EQ(v.Message, "Le fichier a été enregistré avec les capteurs suivants:\r\n"
                         "     Entrée 1 : Mon capteur\r\n"
                         "     Entrée 2 : ---\r\n"
                         "    Capteur 1 :Thermomètre TH-Q7\r\n"
                         "    Capteur 2 : --- \r\n"
                         "    Capteur 3 : --- \r\n"
                         "    Capteur 4 : --- \r\n"
                         "Pour une relecture à l'identique connecter les mêmes capteurs au même endroit et cliquer "
                         "sur \"OK\"");
    // No recorded card name, or nothing found: no message.
    EXPECT_TRUE(VerifieCarte(carte, "", recorded).Message.empty());
    EXPECT_TRUE(VerifieCarte(carte, "Q7", TCapteursFichier::Depuis("1\n1")).Message.empty());
    carte.Presente = false;
    EXPECT_FALSE(VerifieCarte(carte, "PCI", recorded).InhibeEntrees);
}
