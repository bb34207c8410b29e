// The real program under Xvfb on its simulated Q7 box, driven by its test script hook: the sensor
// editor opened from "&Edition → Capteurs utilisateurs" in the user's view, a new user sensor kept
// in the user's data folder.
#include "tests/app/programme_scripte.h"

#include <filesystem>

namespace {

class CapteursPirox : public TProgrammeScripte {};

TEST_F(CapteursPirox, EditeurOuvertParLeMenu) {
    const std::string r = Lance("mode-capteur 1\ncapteur 1 DUMI\nmode-capteur 1\n"
                                "menu &Edition|Capteurs utilisateurs\nattends fenetre FicheCapteur 30\n"
                                "editeur-capteurs\nediteur-capteurs nouveau\ncontrole EditNom Sonde du banc\n"
                                "controle EditNomCourbe Ub\nclic bsSkinButtonValider\npause 200\nediteur-capteurs\n"
                                "clic bsSkinButtonAnnuler\npause 200\nediteur-capteurs\nquitte\n");
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    EXPECT_EQ(r.find("délai dépassé"), std::string::npos) << r;
    EXPECT_EQ(r.find("message "), std::string::npos) << r;
    // The box's slot, empty then holding the sound level meter in its first mode.
    const auto modes = LignesDebutant(r, "mode-capteur 1");
    EXPECT_EQ(modes, (std::vector<std::string>{"mode-capteur 1 vide", "mode-capteur 1 0"})) << r;
    const auto editeur = LignesDebutant(r, "editeur-capteurs");
    ASSERT_EQ(editeur.size(), 3u) << r;
    EXPECT_EQ(editeur[0], "editeur-capteurs Capteurs Utilisateurs | Utilisateur | 0 | ") << r;
    EXPECT_EQ(editeur[1], "editeur-capteurs Capteurs Utilisateurs | Utilisateur | 1 | Sonde du banc") << r;
    EXPECT_EQ(editeur[2], "editeur-capteurs absent") << r;
    // One user sensor file, in the user's data.
    int fichiers = 0;
    for (const auto& e : std::filesystem::directory_iterator(tmp / "data/pirox/Capteurs/PCU"))
        fichiers += e.path().extension() == ".PCU";
    EXPECT_EQ(fichiers, 1);
}

} // namespace
