// Files of outside input: every kind of path that is not a regular file is refused at once with its
// own French reason, through the shared opening routine and each reader built on it.
#include "core/base/fichiers/fichierentree.h"
#include "core/base/langue/cataloguemo.h"
#include "core/base/langue/i18n.h"
#include "core/base/xml/fichierblocs.h"
#include "core/program/dossiers/fichierskin.h"
#include "tests/core/sans_blocage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using fichierentree::TRefus;

namespace {


// The fixture builds one folder per process holding a specimen of each kind of path, and Table()
// pairs each path with the refusal and message expected for it. Both tests loop over that table,
// so a kind added there is tried on the shared routine and on the readers of the second test.
class FichiersEntree : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        // Clearing the folder first matters when an id comes round again: mkfifo and the links
        // would fail on names left behind.
        dossier = fs::temp_directory_path() / ("pirox-entree-" + std::to_string(::getpid()));
        fs::remove_all(dossier);
        fs::create_directories(dossier);
        const auto d = [&](const char* n) { return (dossier / n).string(); };
        regulier = d("regulier.txt");
        std::ofstream(regulier) << "contenu";
        repertoire = d("dossier");
        fs::create_directory(repertoire);
        tube = d("tube");
        // A named pipe without a writer blocks a plain open for reading, so a reader that opens
        // this path in the ordinary way would hang instead of failing.
        ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
        boucle = d("boucle");
        // The first link is created while its target does not exist yet, which is allowed; the
        // second then points back at it, so following either one never reaches a file.
        fs::create_symlink(d("boucle2"), boucle);
        fs::create_symlink(boucle, d("boucle2"));
        peripherique = d("zero");
        // The device never reports an end of file, so reading it to the end would not stop. The
        // path is a link: the refusal describes the target while the message names the link.
        fs::create_symlink("/dev/zero", peripherique);
        socket = d("socket");
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // bind creates the socket's entry in the folder, which is all the test needs, so nothing
        // listens on it. The path must fit the short fixed array sun_path.
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", socket.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        absent = d("absent.txt");
    }
    void TearDown() override {
        // The descriptor is still -1 when SetUp stopped at an earlier assertion, since TearDown
        // runs even then.
        if (fd >= 0) ::close(fd);
        fs::remove_all(dossier);
    }

    struct Cas {
        const char* quoi;
        std::string chemin;
        TRefus refus;
        std::string message;
    };
    // Built on each call because the messages contain paths known only after SetUp. Messages are
    // compared whole, punctuation included: the one for an absent file has no final full stop.
    std::vector<Cas> Table() const {
        return {
            {"regular file", regulier, TRefus::Aucun, ""},
            {"absent", absent, TRefus::Absent, "Le fichier " + absent + " n'existe pas"},
            {"folder", repertoire, TRefus::Dossier, repertoire + " est un dossier et non un fichier."},
            {"named pipe", tube, TRefus::Tube, tube + " est un tube nommé et non un fichier."},
            {"device link", peripherique, TRefus::Peripherique, peripherique + " est un périphérique et non un fichier."},
            {"socket", socket, TRefus::Socket, socket + " est une socket et non un fichier."},
            {"link loop", boucle, TRefus::Boucle, boucle + " est un lien symbolique qui boucle."},
        };
    }

    fs::path dossier;
    std::string regulier, repertoire, tube, boucle, peripherique, socket, absent;
    int fd = -1;
};

} // namespace

TEST_F(FichiersEntree, EachKindOfPathGetsItsOwnReason) {
    for (const Cas& c : Table()) {
        SCOPED_TRACE(c.quoi);
        SansBlocage([&] {
            fichierentree::TFichierEntree f(c.chemin);
            EXPECT_EQ(f.Refus(), c.refus);
            EXPECT_EQ(f.Message(), c.message);
            EXPECT_EQ(f.Ouvert(), c.refus == TRefus::Aucun);
            return 0;
        });
    }
    // A file the user may not read (root reads everything).
    if (::geteuid() != 0) {
        const std::string ferme = (dossier / "ferme.txt").string();
        std::ofstream(ferme) << "x";
        // TearDown can still delete this file, because removal depends on the rights of the folder
        // and not on those of the file.
        fs::permissions(ferme, fs::perms::none);
        fichierentree::TFichierEntree f(ferme);
        EXPECT_EQ(f.Message(), "Accès refusé au fichier " + ferme + ".");
    }
    // Whole content, and the size refused before anything is read.
    std::string octets;
    EXPECT_EQ(fichierentree::LitFichier(regulier, octets, 100), TRefus::Aucun);
    EXPECT_EQ(octets, "contenu");
    std::string message;
    // The content has 7 bytes, so a limit of 100 lets it through and 3 does not. The buffer still
    // holds the text of the previous call, so finding it empty shows that a refusal clears it.
    EXPECT_EQ(fichierentree::LitFichier(regulier, octets, 3, &message), TRefus::TropGrand);
    EXPECT_EQ(message, "Fichier trop volumineux : " + regulier);
    EXPECT_TRUE(octets.empty());
}

// Every reader of outside input built on the routine: block files (documents, calibration files,
// unit and sensor catalogues, configuration files), skins, language files and message catalogues.
TEST_F(FichiersEntree, EveryReaderRefusesWithoutBlocking) {
    for (const Cas& c : Table()) {
        if (c.refus == TRefus::Aucun) continue;
        SCOPED_TRACE(c.quoi);
        SansBlocage([&] {
            std::string octets, texte;
            uint64_t taille = 0;
            bool bom = false;
            // The block readers treat an absent file as an ordinary outcome and return false; each
            // other refusal is thrown, with the same message as the opening routine.
            if (c.refus == TRefus::Absent) {
                EXPECT_FALSE(fichierblocs::LitFichier(c.chemin, octets));
                EXPECT_FALSE(fichierblocs::LitTexte(c.chemin, texte, taille, bom));
            } else {
                try {
                    fichierblocs::LitFichier(c.chemin, octets);
                    ADD_FAILURE() << "block file read";
                } catch (const std::exception& e) {
                    EXPECT_EQ(e.what(), c.message);
                }
                try {
                    fichierblocs::LitTexte(c.chemin, texte, taille, bom);
                    ADD_FAILURE() << "block text read";
                } catch (const std::exception& e) {
                    EXPECT_EQ(e.what(), c.message);
                }
            }
            // These three readers give no reason: an absent file and a refused one both come back
            // as an empty text, false or 0.
            EXPECT_EQ(LitFeuilleStyleSkin(c.chemin), "");
            TCatalogueMO catalogue;
            EXPECT_FALSE(catalogue.Charge(c.chemin));
            EXPECT_EQ(TI18N::LitCodeFichier(c.chemin), 0);
            return 0;
        });
    }
}
