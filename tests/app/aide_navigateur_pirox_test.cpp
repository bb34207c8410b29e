// The real program under Xvfb with Openbox, its help pages opened by the desktop's opener: without any
// opener on PATH, and with an "xdg-open" that fails (as it does without a browser), "Aide de Pirox"
// says that no program can open the page and names its file; F1 in the Options window (kept in front
// of the others) opens its page, and the page's window then covers the dialog on the screen.
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class AideNavigateurPirox : public TProgrammeGere {
protected:
    void SetUp() override {
        Outils = {"/usr/bin/xmessage"};
        TProgrammeGere::SetUp();
    }
    void TearDown() override {
        // The windows standing for the pages, started by the opener.
        std::ifstream in(tmp / "pages.pid");
        for (int pid; in >> pid;)
            if (pid > 0) kill(pid, SIGTERM);
        TProgrammeGere::TearDown();
    }
    std::string LanceEn(const char* code, const std::string& path, const std::string& script) {
        fs::create_directories(tmp / "config/pirox");
        std::ofstream(tmp / "config/pirox/pirox.lng") << "[Enregistrement]\r\nValeur=" << code << "\r\n";
        return Lance(script, 180s, {{"LANG", "fr_FR.UTF-8"}, {"PATH", path}, {"BROWSER", ""}}, "1366x768x24");
    }
};

TEST_F(AideNavigateurPirox, MessageNamesThePageAndF1InADialogOpensItInFront) {
    // The opener: "Aide de Pirox"'s page fails, any other opens a window over the whole screen, of a
    // colour the dialog does not draw.
    const std::string ouvreurs = tmp / "ouvreurs";
    fs::create_directories(ouvreurs);
    std::ofstream(ouvreurs + "/xdg-open") << "#!/bin/sh\necho \"$1\" >> '" << (tmp / "ouvertures.txt") << "'\n"
                                          << "case \"$1\" in */100.html) exit 3 ;; esac\n"
                                          << "/usr/bin/xmessage -bg '#2E7D32' -geometry 1366x768+0+0 \"$1\" >/dev/null 2>&1 &\n"
                                          << "echo $! >> '" << (tmp / "pages.pid") << "'\n";
    fs::permissions(ouvreurs + "/xdg-open", fs::perms::owner_all);
    const std::string vide = tmp / "vide";
    fs::create_directories(vide);
    const std::string build = CheminConstruction();
    const struct {
        const char* Code;
        const char* Dossier;
        const char* Aide;
        const char* Options;
        const char* Message;
        std::string Path;
    } cas[] = {{"1036", "FRA", "Aide|Aide de Pirox", "Outils|Options", "Aucun programme ne peut ouvrir la page d'aide ",
                vide},
               {"1025", "ARA", "مساعدة|مساعدة Pirox", "أدوات|الخيارات", "لا يوجد برنامج يمكنه فتح صفحة المساعدة ",
                ouvreurs + ":/usr/bin:/bin"}};
    for (const auto& c : cas) {
        const std::string r = LanceEn(c.Code, c.Path,
                                      std::string("ouvreur bureau\nmenu ") + c.Aide + "\nattends aide 60\n" +
                                          "menu " + c.Options + "\naide bsSkinListBoxCategorie\nattends aide 60\n" +
                                          (c.Path == vide ? "" : "vu 0 60 FicheOption\n") +
                                          "controle BoutonAnnuler\nquitte\n");
        const std::string dossier = build + "/share/pirox/Aide/Aide pirox_" + c.Dossier + "/";
        ASSERT_TRUE(fs::is_regular_file(dossier + "100.html")) << dossier;
        const std::vector<std::string> messages = LignesDebutant(r, "message ");
        ASSERT_FALSE(messages.empty()) << c.Code << "\n" << r;
        EXPECT_EQ(messages.front(), "message " + std::string(c.Message) + dossier + "100.html") << r;
        EXPECT_TRUE(LignesDebutant(r, "page d'aide ").empty()) << r;
        EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
        if (c.Path == vide) {
            // Nothing could open the Options page either.
            EXPECT_EQ(messages, (std::vector<std::string>{messages.front(),
                                                          "message " + std::string(c.Message) + dossier + "2900.html"}))
                << r;
            continue;
        }
        EXPECT_EQ(messages.size(), 1u) << r;
        std::ifstream in(tmp / "ouvertures.txt");
        std::vector<std::string> ouvertes;
        for (std::string l; std::getline(in, l);) ouvertes.push_back(l);
        EXPECT_EQ(ouvertes, (std::vector<std::string>{dossier + "100.html", dossier + "2900.html"})) << r;
        // The page's window lies over the dialog.
        const std::string vu = DerniereLigne(r, "vu FicheOption ");
        ASSERT_FALSE(vu.empty()) << r;
        EXPECT_LE(std::atoi(vu.substr(16).c_str()), 10) << r;
    }
}

} // namespace
