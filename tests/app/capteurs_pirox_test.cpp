// The real program under Xvfb on its simulated Q7 box, driven by its test script hook: a two-mode
// sensor plugged into the box, its mode asked and changed, then listed and offered for calibration
// under its new identifier; the pH probe turned into the dissolved CO2 sensor by its question; the
// sensor editor opened from "&Edition → Capteurs utilisateurs" in the user's view, a new user sensor
// kept in the user's data folder.
#include "core/program/configurationfonctionreseau.h"
#include "core/program/configurations.h"
#include "core/program/lignecommande.h"
#include "core/program/nomsprocessus.h"
#include "core/program/typefonction.h"
#include "tests/app/programme_scripte.h"

#include <filesystem>

namespace {

class CapteursPirox : public TProgrammeScripte {};

// The program the active one, the sound level meter plugged into slot 1 in its first mode (identifier
// 811): the detection asks its mode, the second one is chosen, the box's sensor takes it and comes
// back as identifier 1067, listed as new and with its calibration entry at the end of "&Edition"; the
// input's sensor, curve and unit follow.
TEST_F(CapteursPirox, ModeChoisiALaDetection) {
    const std::string r = Lance("active\ncapteur 1 DUMI\nattends fenetre FicheChoixCptQ7 60\nchoix-mode\n"
                                "entree-capteur 4\ncontrole RadioGroupDUMI_1 1\nclic bsSkinButton1\n"
                                "attends mode-capteur 1 1 60\ndetection attends 60 Sonomètre Q7\n"
                                "detection\nentree-capteur 4\nquitte\n",
                                std::chrono::seconds(180));
    EXPECT_EQ(r.find("délai dépassé"), std::string::npos) << r;
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    EXPECT_EQ(DerniereLigne(r, "choix-mode"), "choix-mode Dumi-Q7 | RadioGroupDUMI | 0") << r;
    EXPECT_EQ(DerniereLigne(r, "mode-capteur 1"), "mode-capteur 1 1") << r;
    EXPECT_EQ(LignesDebutant(r, "detection ligne"), (std::vector<std::string>{"detection ligne 0 Sonomètre Q7"})) << r;
    EXPECT_EQ(LignesDebutant(r, "etalonnage"),
              (std::vector<std::string>{"etalonnage Sonomètre Q7 sur capteur 1 | 4#{B8EC0037-B7DC-4404-9443-9EBD0037CC35}"}))
        << r;
    // Input 4 follows the chosen mode: the first mode's sensor while asked, the second's after.
    EXPECT_EQ(LignesDebutant(r, "entree-capteur"),
              (std::vector<std::string>{"entree-capteur 4 811 | Niveau | {566FDDC9-57E6-49C4-B922-EC769D1BD5EE}",
                                        "entree-capteur 4 1067 | Niveau | {566FDDC9-57E6-49C4-B922-EC769D1BD5EE}"}))
        << r;
    // The mode was asked once: the detection after the change does not ask again.
    EXPECT_EQ(LignesDebutant(r, "choix-mode").size(), 1u) << r;
}

TEST_F(CapteursPirox, EditeurOuvertParLeMenu) {
    const std::string r =
        Lance("mode-capteur 1\ncapteur 1 DUMI\nmode-capteur 1\n"
              "menu &Edition|Capteurs utilisateurs\nattends fenetre FicheCapteur 60\n"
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

// With the key that converts pH into dissolved CO2, the pH probe plugged into slot 1 asks pH or dissolved
// CO2, then the zero adjustment; dissolved CO2 puts the probe in its second mode (identifier 1076) with
// no mode window, and the detection that follows lists it without asking again.
TEST_F(CapteursPirox, SondePhEnCO2Dissous) {
    TLigneCommande ligne;
    TEnvironnement env;
    env.Home = tmp.Chemin();
    env.XdgConfigHome = tmp / "config";
    env.XdgDataHome = tmp / "data";
    env.TmpDir = tmp.Chemin();
    const TNomsProcessus n = TNomsProcessus::Forme(kPirox, ligne, env);
    SemeOptionsParDefaut(n);
    {
        TConfiguration_Fonction_Reseau r(n.NomApplication, n.FichierOpt, FichierDeclarations(n, ".cfg"));
        r.SetValue(Fct_Conversion_pH_CO2, TVariantConfig(true));
        r.SaveOption();
    }
    const std::string r =
        Lance("active\ncapteur 1 KIVO\nattends fenetre FicheChoix_pH_CO2 60\nentree-capteur 4\n"
              "controle bsSkinRadioGroup1_1 1\nclic bsSkinButton3\n"
              "attends fenetre FicheChoixCptQ7 60\nchoix-mode\n"
              "controle RadioGroupChoixCO2_1 1\nclic bsSkinButton1\n"
              "attends mode-capteur 1 1 60\ndetection attends 60 CO2 dissous\ndetection\nentree-capteur 4\n"
              "quitte\n",
              std::chrono::seconds(180));
    EXPECT_EQ(r.find("délai dépassé"), std::string::npos) << r;
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    EXPECT_EQ(LignesDebutant(r, "choix-mode"),
              (std::vector<std::string>{"choix-mode Suivi CO2 dissous | RadioGroupChoixCO2 | 0"})) << r;
    EXPECT_EQ(DerniereLigne(r, "mode-capteur 1"), "mode-capteur 1 1") << r;
    EXPECT_EQ(LignesDebutant(r, "detection ligne"),
              (std::vector<std::string>{"detection ligne 0 CO2 dissous (capteur de pH)"})) << r;
    // The input takes the second mode's sensor, curve and unit.
    EXPECT_EQ(LignesDebutant(r, "entree-capteur"),
              (std::vector<std::string>{"entree-capteur 4 820 | pH | {00000000-0000-0000-0000-000000000000}",
                                        "entree-capteur 4 1076 | CO2 | {A2AE7860-7E41-11DD-AD8B-0800200C9A66}"}))
        << r;
}

} // namespace
