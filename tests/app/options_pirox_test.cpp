// The real program under Xvfb, driven through the menu by its test script hook: the options window
// sets a password, the number of significant digits and the language; after a restart the options
// keep the value and a hash of the password (never the password), a wrong password is refused, the
// right one opens the options, and the menus speak the chosen language. "Copie Graphique" puts a
// picture of the screen on the clipboard; an item whose window is not part of the program is
// reported disabled.
#include "../chemins_construction.h"
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace {
using namespace std::chrono_literals;

// The text of a UTF-16LE file, its ASCII characters only.
std::string Ascii(const std::string& octets) {
    std::string r;
    for (size_t i = 2; i + 1 < octets.size(); i += 2)
        if (octets[i + 1] == 0 && static_cast<unsigned char>(octets[i]) < 0x80) r += octets[i];
    return r;
}

class OptionsPirox : public TProgrammeScripte {
protected:
    std::string Lance(const std::string& script) {
        return TProgrammeScripte::Lance(script, 120s, {{"LANG", "fr_FR.UTF-8"}}, "1024x768x24");
    }
    // The shared option file the program wrote.
    std::string FichierOptions() {
        for (const auto& e : std::filesystem::recursive_directory_iterator(tmp / "config"))
            if (e.path().extension() == ".opt") return e.path().string();
        return {};
    }
};

TEST_F(OptionsPirox, PasswordDigitsAndLanguageKeptAfterRestart) {
    const std::string avant = Lance(
        "menus\n"
        "menu Exécuter|Emission sortie analogique\n"
        "menu Outils|Copie Graphique\n"
        "presse-papiers\n"
        "reponse texte Kangourou7\n"
        "reponse texte Kangourou7\n"
        "menu Outils|Options\n"
        "controle bsSkinListBoxCategorie 4\n"
        "controle GroupeMotDePasse 1\n"
        "controle bsSkinListBoxCategorie 2\n"
        "controle RadioIngenieur 1\n"
        "controle SpinChiffresSignificatifs 6\n"
        "controle bsSkinListBoxCategorie 8\n"
        "controle RadioAnglais 1\n"
        "controle BoutonOK\n"
        "quitte\n");
    EXPECT_NE(avant.find("menus | &Fichier | &Traitements | &Edition | &Outils | E&xécuter | Fenêtres | Aide\n"),
              std::string::npos)
        << avant;
    EXPECT_NE(avant.find("menu Exécuter|Emission sortie analogique : désactivé (Pas encore disponible dans cette "
                         "version)\n"),
              std::string::npos)
        << avant;
    EXPECT_NE(avant.find("presse-papiers 1024x768 ecran 1024x768\n"), std::string::npos) << avant;
    EXPECT_EQ(avant.find("absent"), std::string::npos) << avant;
    EXPECT_NE(avant.find("question Première saisie\nquestion Seconde saisie\n"), std::string::npos) << avant;

    const std::string fichier = FichierOptions();
    ASSERT_FALSE(fichier.empty());
    const std::string options = LitFichierTest(fichier);
    EXPECT_EQ(Ascii(options).find("Kangourou7"), std::string::npos);
    EXPECT_NE(Ascii(options).find("$argon2"), std::string::npos);
    struct stat s{};
    ASSERT_EQ(stat(fichier.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);

    const std::string apres = Lance(
        "menus\n"
        "reponse texte kangourou7\n"
        "menu Tools|Options\n"
        "reponse texte Kangourou7\n"
        "menu Tools|Options\n"
        "controle bsSkinListBoxCategorie 2\n"
        "valeur SpinChiffresSignificatifs\n"
        "controle bsSkinListBoxCategorie 4\n"
        "valeur GroupeMotDePasse\n"
        "controle BoutonAnnuler\n"
        "quitte\n");
    // The menus in English; the wrong password refused, the right one opens the options.
    EXPECT_NE(apres.find("menus | &File"), std::string::npos) << apres;
    EXPECT_NE(apres.find("question "), std::string::npos) << apres;
    EXPECT_NE(apres.find("message "), std::string::npos) << apres;
    EXPECT_NE(apres.find("valeur SpinChiffresSignificatifs 6\n"), std::string::npos) << apres;
    EXPECT_NE(apres.find("valeur GroupeMotDePasse 1\n"), std::string::npos) << apres;
    EXPECT_EQ(apres.find("absent"), std::string::npos) << apres;
    // The password still a hash after the restart.
    EXPECT_EQ(Ascii(LitFichierTest(fichier)).find("Kangourou7"), std::string::npos);
}

} // namespace
