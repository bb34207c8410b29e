// The real program under Xvfb with Openbox: each message box its start raises shows on the screen,
// in front of the splash screen while that one shows, and Enter answers it; the start then goes on, or
// ends as it should. The boxes: the motor module edition without its board's driver, and with a driver
// that is no library (both while the splash screen shows); an installation without its document
// library; damaged settings. A second start while a copy that does not answer holds the lock says so
// through the program's message once its window shows, and goes on.
#include "core/program/configurationfonctionlocal.h"
#include "core/program/configurations.h"
#include "core/program/lignecommande.h"
#include "core/program/nomsprocessus.h"
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class DemarrageBoitesPirox : public TProgrammeGere {
protected:
    // The folders of the program's settings emptied, as for a first start.
    void Efface() {
        fs::remove_all(tmp / "config");
        fs::remove_all(tmp / "data");
    }
    // The program's own settings of the motor module edition naming that file as its board's driver.
    void NommeDriverHOMR(const std::string& fichier) {
        TLigneCommande ligne;
        ligne.NomFNL = "PiroxKordavi";
        TEnvironnement env;
        env.Home = tmp.Chemin();
        env.XdgConfigHome = tmp / "config";
        env.XdgDataHome = tmp / "data";
        env.TmpDir = tmp.Chemin();
        const TNomsProcessus n = TNomsProcessus::Forme(kPirox, ligne, env);
        fs::create_directories(n.RepertoireOptions);
        TConfiguration_Fonction_Local l(n.NomBase, n.FichierChr, FichierDeclarations(n, ".cfl"));
        l.SetValue(FctL_DLL_HOMR, TVariantConfig(fichier));
    }
    // The start's box reported by the hook: its text, whether the splash screen showed under it, the
    // share of its pixels the screen showed.
    struct TBoite {
        std::string Texte;
        int Splash = -1, Vu = -1;
    };
    static std::vector<TBoite> Boites(const std::string& rapport) {
        std::vector<TBoite> r;
        for (const std::string& l : LignesDebutant(rapport, "demarrage QMessageBox | ")) {
            const size_t s = l.rfind(" | splash ");
            const size_t v = l.rfind(" | vu ");
            if (s == std::string::npos || v == std::string::npos || v < s) continue;
            TBoite b;
            b.Texte = l.substr(24, s - 24);
            b.Splash = std::atoi(l.c_str() + s + 10);
            b.Vu = std::atoi(l.c_str() + v + 6);
            r.push_back(b);
        }
        return r;
    }
};

TEST_F(DemarrageBoitesPirox, EachBoxShowsInFrontAndIsAnswered) {
    const std::string construction = CheminConstruction();
    const std::string homr = construction + "/lib/pirox/ObjetCOM/libKaltoHOMR.so";
    ASSERT_FALSE(fs::exists(homr));
    // A driver that is no library.
    const std::string pasUneBibliotheque = tmp / "pilote.so";
    std::ofstream(pasUneBibliotheque) << "pas une bibliothèque";
    // An installation without its document library.
    const fs::path inst = fs::path(tmp.Chemin()) / "inst";
    fs::create_directories(inst / "bin");
    fs::create_directories(inst / "lib/pirox/ObjetCOM");
    std::error_code e;
    fs::create_hard_link(construction + "/bin/pirox", inst / "bin/pirox", e);
    if (e) fs::copy_file(construction + "/bin/pirox", inst / "bin/pirox");
    fs::create_directory_symlink(construction + "/share", inst / "share");
    for (const fs::directory_entry& d : fs::directory_iterator(construction + "/lib"))
        if (d.path().filename() != "pirox") fs::create_symlink(d.path(), inst / "lib" / d.path().filename());
    for (const fs::directory_entry& d : fs::directory_iterator(construction + "/lib/pirox"))
        if (d.path().filename() != "ObjetCOM") fs::create_symlink(d.path(), inst / "lib/pirox" / d.path().filename());
    for (const fs::directory_entry& d : fs::directory_iterator(construction + "/lib/pirox/ObjetCOM"))
        if (d.path().filename() != "libMelvane.so")
            fs::create_symlink(d.path(), inst / "lib/pirox/ObjetCOM" / d.path().filename());
    for (const fs::path& p : {inst, inst / "bin", inst / "lib", inst / "lib/pirox", inst / "lib/pirox/ObjetCOM"})
        ::chmod(p.c_str(), 0755);

    // The start goes on after the box: the script runs and the program ends as asked.
    const std::string script = "repere suite\nquitte\n";
    {
        Efface();
        const std::string r = Lance(script, 180s, {}, "1366x768x24", {"/FNL:PiroxKordavi"});
        const std::vector<TBoite> b = Boites(r);
        ASSERT_EQ(b.size(), 1u) << r;
        EXPECT_EQ(b[0].Texte, "Erreur DLL " + homr + " inexistante") << r;
        EXPECT_EQ(b[0].Splash, 1) << r;
        EXPECT_GE(b[0].Vu, 90) << r;
        EXPECT_NE(r.find("repere suite"), std::string::npos) << r;
    }
    {
        Efface();
        NommeDriverHOMR(pasUneBibliotheque);
        const std::string r = Lance(script, 180s, {}, "1366x768x24", {"/FNL:PiroxKordavi"});
        const std::vector<TBoite> b = Boites(r);
        ASSERT_FALSE(b.empty()) << r;
        EXPECT_EQ(b[0].Texte.rfind("Erreur de Chargement de la DLL", 0), 0u) << r;
        EXPECT_NE(b[0].Texte.find(pasUneBibliotheque), std::string::npos) << r;
        for (const TBoite& x : b) {
            EXPECT_EQ(x.Splash, 1) << r;
            EXPECT_GE(x.Vu, 90) << r;
        }
        EXPECT_NE(r.find("repere suite"), std::string::npos) << r;
    }
    {
        // Another start of the program holds its lock and never answers: the start says so once the main
        // window shows, and goes on on its own.
        Efface();
        fs::create_directories(tmp / "run/pirox");
        const std::string verrou = tmp / "run/pirox/piroxMutex.lock";
        const int fd = open(verrou.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        const std::string r = Lance(script, 180s, {}, "1366x768x24");
        close(fd);
        EXPECT_TRUE(Boites(r).empty()) << r;
        EXPECT_EQ(LignesDebutant(r, "message "),
                  std::vector<std::string>{
                      "message pirox est déjà en cours d'exécution mais ne répond pas : une nouvelle copie démarre"})
            << r;
        EXPECT_NE(r.find("repere suite"), std::string::npos) << r;
    }
    // The start cannot go on: the program ends once the box is answered.
    CodeSortieAttendu = 1;
    {
        Efface();
        Programme = (inst / "bin/pirox").string();
        const std::string r = Lance(script, 180s, {}, "1366x768x24");
        Programme = kPirox;
        const std::vector<TBoite> b = Boites(r);
        ASSERT_EQ(b.size(), 1u) << r;
        EXPECT_EQ(b[0].Texte, "Erreur DLL " + (inst / "lib/pirox/ObjetCOM/libMelvane.so").string() + " inexistante")
            << r;
        EXPECT_GE(b[0].Vu, 90) << r;
        EXPECT_EQ(r.find("repere suite"), std::string::npos) << r;
    }
    {
        // Damaged settings: the program's own declarations file.
        Efface();
        fs::create_directories(tmp / "config/pirox");
        std::ofstream(tmp / "config/pirox/pirox.cfl") << "<OPT TYPE=\"abîmé\"><\x01\xff";
        const std::string r = Lance(script, 180s, {}, "1366x768x24");
        const std::vector<TBoite> b = Boites(r);
        ASSERT_EQ(b.size(), 1u) << r;
        EXPECT_EQ(b[0].Texte, "Signature Invalide !!!") << r;
        EXPECT_GE(b[0].Vu, 90) << r;
        EXPECT_EQ(r.find("repere suite"), std::string::npos) << r;
    }
}

} // namespace
