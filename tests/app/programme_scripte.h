// The real program started on a virtual display of its own with folders of its own (runtime,
// configuration, data, home) and driven by its test script hook; each run gives back the hook's report.
#pragma once

#include "../chemins_construction.h"
#include "tests/core/demarrage_processus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

inline const std::string kPirox = std::string(CheminConstruction()) + "/bin/pirox";

// The curve that "entrees 0" then "acquisition" records on the simulated box: a script names it
// directly, and the run's own report ("courbe 0 <points> EA1") shows that it was that one.
inline const std::string kCourbeEntree0 = "EA1";

inline std::string LitFichierTest(const std::string& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The report's last line that starts with the text (empty when none).
inline std::string DerniereLigne(const std::string& rapport, const std::string& debut) {
    size_t p = rapport.rfind("\n" + debut);
    if (p == std::string::npos) {
        if (rapport.compare(0, debut.size(), debut) != 0) return {};
        p = 0;
    } else {
        ++p;
    }
    return rapport.substr(p, rapport.find('\n', p) - p);
}

// The report's lines that start with the text.
inline std::vector<std::string> LignesDebutant(const std::string& rapport, const std::string& debut) {
    std::vector<std::string> r;
    std::istringstream in(rapport);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(debut, 0) == 0) r.push_back(l);
    return r;
}

// The number after "| name" and its separator in a report line; NaN when absent.
inline double ValeurDeLigne(const std::string& ligne, const std::string& nom, char separateur = ' ') {
    const size_t p = ligne.find("| " + nom + separateur);
    if (p == std::string::npos) return NAN;
    return std::strtod(ligne.c_str() + p + nom.size() + 3, nullptr);
}

// Openbox (from Debian) managing the display, once it ran its start-up command; null when it did
// not start within a minute.
inline std::unique_ptr<TProcessusTest> LanceOpenbox(const std::string& display, const TDossierTemporaire& tmp) {
    const std::string pret = tmp / "openbox-pret";
    std::remove(pret.c_str());
    auto p = std::make_unique<TProcessusTest>(
        "/usr/bin/openbox", std::vector<std::string>{"--sm-disable", "--startup", "/usr/bin/touch " + pret},
        std::map<std::string, std::string>{{"DISPLAY", display},
                                           {"HOME", tmp.Chemin()},
                                           {"XDG_CONFIG_HOME", tmp / "config"},
                                           {"XDG_CACHE_HOME", tmp / "cache"}},
        tmp.Chemin());
    for (int i = 0; i < 1200 && access(pret.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (access(pret.c_str(), F_OK) != 0) {
        ADD_FAILURE() << p->Sortie();
        return nullptr;
    }
    return p;
}

class TProgrammeScripte : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TAffichageVirtuel::Installe()) GTEST_SKIP() << "Xvfb absent";
        ASSERT_EQ(access(kPirox.c_str(), X_OK), 0) << kPirox;
        ASSERT_EQ(mkdir((tmp / "run").c_str(), 0700), 0);
    }
    // Runs the program once with that script (and these command-line arguments); its report. The
    // deadline is only there so that a hang fails instead of blocking the test run.
    std::string Lance(const std::string& script, std::chrono::seconds delai = std::chrono::seconds(300),
                      const std::map<std::string, std::string>& autres = {},
                      const std::string& ecran = "1280x1024x24", const std::vector<std::string>& arguments = {}) {
        return Execute(script, delai, autres, ecran, arguments, TAffichageVirtuel::GL::Sans);
    }
    // The same for a run that opens a 3-D view: its display has GLX and Mesa draws in software.
    std::string LanceOpenGL(const std::string& script, std::chrono::seconds delai = std::chrono::seconds(300),
                            std::map<std::string, std::string> autres = {},
                            const std::string& ecran = "1280x1024x24",
                            const std::vector<std::string>& arguments = {}) {
        autres.emplace("LIBGL_ALWAYS_SOFTWARE", "1");
        return Execute(script, delai, autres, ecran, arguments, TAffichageVirtuel::GL::Avec);
    }
    // Called once a new display serves, before the program starts on it (a test may start a window
    // manager there).
    virtual void AffichagePret(const std::string& /*display*/) {}
    TDossierTemporaire tmp;
    // The program run (a copy of the installation's may stand in for it).
    std::string Programme = kPirox;
    // The exit code the runs must end with.
    int CodeSortieAttendu = 0;

private:
    std::string Execute(const std::string& script, std::chrono::seconds delai,
                        const std::map<std::string, std::string>& autres, const std::string& ecran,
                        const std::vector<std::string>& arguments, TAffichageVirtuel::GL gl) {
        std::ofstream(tmp / "script.txt") << script;
        // The runs of one test share a display of that size: the server resets when a run ends.
        if (!affichage_ || ecran_ != ecran || affichage_->OpenGL() != gl || !affichage_->EnMarche()) {
            affichage_.reset();
            affichage_ = std::make_unique<TAffichageVirtuel>(ecran, gl);
            ecran_ = ecran;
            if (!affichage_->Display().empty()) AffichagePret(affichage_->Display());
        }
        TAffichageVirtuel& affichage = *affichage_;
        EXPECT_FALSE(affichage.Display().empty()) << affichage.Sortie();
        if (affichage.Display().empty()) return {};
        std::map<std::string, std::string> env{{"XDG_RUNTIME_DIR", tmp / "run"},
                                               {"XDG_CONFIG_HOME", tmp / "config"},
                                               {"XDG_DATA_HOME", tmp / "data"},
                                               {"HOME", tmp.Chemin()},
                                               {"QT_QPA_PLATFORM", "xcb"},
                                               {"DISPLAY", affichage.Display()},
                                               {"PIROX_SCRIPT_PANNEAU", tmp / "script.txt"},
                                               {"PIROX_SCRIPT_RAPPORT", tmp / "rapport.txt"}};
        for (const auto& [cle, valeur] : autres) env[cle] = valeur;
        TProcessusTest p(Programme, arguments, env, tmp.Chemin());
        // A loaded machine runs a script several times slower than an idle one: whatever the test
        // asks, a run is given the five minutes of the default before it counts as hung.
        const int code = p.Attend(std::max(delai, std::chrono::seconds(300)));
        EXPECT_EQ(code, CodeSortieAttendu) << p.Sortie();
        return LitFichierTest(tmp / "rapport.txt");
    }

    std::unique_ptr<TAffichageVirtuel> affichage_;
    std::string ecran_;
};

// The program with or without a window manager (Openbox from Debian) on its display; a test that needs
// other tools lists them in Outils.
class TProgrammeGere : public TProgrammeScripte {
protected:
    void SetUp() override {
        TProgrammeScripte::SetUp();
        if (IsSkipped()) return;
        if (AvecGestionnaire) Outils.insert(Outils.begin(), "/usr/bin/openbox");
        for (const std::string& outil : Outils)
            if (access(outil.c_str(), X_OK) != 0) GTEST_SKIP() << outil << " absent";
    }
    void AffichagePret(const std::string& display) override {
        gestionnaire_.reset();
        if (!AvecGestionnaire) return;
        gestionnaire_ = LanceOpenbox(display, tmp);
        ASSERT_TRUE(gestionnaire_);
    }
    void TearDown() override { gestionnaire_.reset(); }
    bool AvecGestionnaire = true;
    std::vector<std::string> Outils;

private:
    std::unique_ptr<TProcessusTest> gestionnaire_;
};
