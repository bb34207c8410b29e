// The real program in the study-board edition under Xvfb, driven by its test script hook: it finds the
// simulated RX4 box with the board on its ports, runs a ramp conversion from the acquisition command,
// records the four curves, and gives them back after the document is saved, closed and reopened.
#include "core/program/configurationfonctionlocal.h"
#include "core/program/configurations.h"
#include "core/program/lignecommande.h"
#include "core/program/nomsprocessus.h"
#include "tests/acquisition/fixtures/carte_factice.h"
#include "tests/app/programme_scripte.h"

#include <filesystem>

namespace {

class PlatinePirox : public TProgrammeScripte {
protected:
    // The points and the last ordinate of a curve in the "platine courbe" lines.
    static std::pair<int, double> Courbe(const std::string& rapport, const std::string& nom) {
        const std::string l = DerniereLigne(rapport, "platine courbe " + nom + " ");
        std::istringstream in(l.substr(std::min(l.size(), std::string("platine courbe ").size() + nom.size() + 1)));
        int n = -1;
        double y = NAN;
        in >> n >> y;
        return {n, y};
    }
};

TEST_F(PlatinePirox, RampeSurLeBoitierSimule) {
    const std::string doc = tmp / "platine.pirox";
    const std::string r = Lance("platine\nmenus\ncontrole bsSkinRadioGroupAlgorithme_0 1\n"
                                "controle bsSkinTrackBarVitesse 100\nacquisition\nplatine\nenregistre " + doc +
                                    "\nquitte\n",
                                std::chrono::seconds(120), {}, "1280x1024x24", {"/FNL:PiroxVorsa"});
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    // The save's confirmation is the only message.
    EXPECT_EQ(LignesDebutant(r, "message "), std::vector<std::string>{"message Fichier enregistré avec succès."}) << r;
    EXPECT_EQ(DerniereLigne(r, "platine present").rfind("platine present 1 etat 0", 0), 0u) << r;
    // "E&xécuter" is not in the menu bar.
    EXPECT_EQ(DerniereLigne(r, "menus").find("xécuter"), std::string::npos) << r;
    // The ramp: point 0 and one point per step of the 255; the comparator trips once the ladder
    // passes SA1 (4762 of 10000: 2.50 V), the result is the first ladder value above it.
    const auto [n0, ea0] = Courbe(r, "EA0");
    EXPECT_EQ(n0, 256) << r;
    const auto [n1, ea1] = Courbe(r, "EA1");
    EXPECT_EQ(n1, 256) << r;
    EXPECT_NEAR(ea1, 2.5, 0.03) << r;
    const auto [nc, comparateur] = Courbe(r, "Comparateur");
    EXPECT_EQ(nc, 256) << r;
    EXPECT_EQ(comparateur, 1.0) << r;
    const auto [nr, resultat] = Courbe(r, "Résultat du CAN");
    EXPECT_EQ(nr, 1) << r;
    EXPECT_NEAR(resultat, 2.51, 0.015) << r;
    EXPECT_NEAR(std::fmod(resultat * 255 / 5.1 + 1e-9, 1.0), 0.0, 1e-6) << r;
    EXPECT_NEAR(ea0, resultat, 0.01) << r;

    const std::string relu = Lance("reponse non\nouvre " + doc + "\nplatine\nquitte\n", std::chrono::seconds(120), {},
                                   "1280x1024x24", {"/FNL:PiroxVorsa"});
    EXPECT_EQ(Courbe(relu, "EA0").first, 256) << relu;
    EXPECT_EQ(Courbe(relu, "Comparateur").first, 256) << relu;
    EXPECT_EQ(Courbe(relu, "Résultat du CAN").first, 1) << relu;
    EXPECT_NEAR(Courbe(relu, "Résultat du CAN").second, resultat, 1e-9) << relu;
}

// The motor module's windows open from their menu items in the real program, on the acquisition
// tests' card standing in for the stepper-motor board (the computer's own settings name it).
TEST_F(PlatinePirox, FenetresDuModuleMoteur) {
    TLigneCommande ligne;
    ligne.NomFNL = "PiroxKordavi";
    TEnvironnement env;
    env.Home = tmp.Chemin();
    env.XdgConfigHome = tmp / "config";
    env.XdgDataHome = tmp / "data";
    env.TmpDir = tmp.Chemin();
    const TNomsProcessus n = TNomsProcessus::Forme(kPirox, ligne, env);
    std::filesystem::create_directories(n.RepertoireOptions);
    {
        TConfiguration_Fonction_Local l(n.NomBase, n.FichierChr, FichierDeclarations(n, ".cfl"));
        l.SetValue(FctL_DLL_HOMR, TVariantConfig(std::string(CHEMIN_CARTE_FACTICE)));
    }
    const std::map<std::string, std::string> platine{{"PIROX_PLATINE_FACTICE", "1 0"}};
    const std::string r = Lance("menu Fenêtres|Animation du moteur\nouverte FicheAnimationMoteur\n"
                                "menu Traitements|Rotation libre du moteur\nouverte FicheRotationLibre\nquitte\n",
                                std::chrono::seconds(120), platine, "1280x1024x24", {"/FNL:PiroxKordavi"});
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    EXPECT_EQ(r.find(": caché"), std::string::npos) << r;
    EXPECT_EQ(r.find("message "), std::string::npos) << r;
    EXPECT_EQ(DerniereLigne(r, "ouverte FicheAnimationMoteur"), "ouverte FicheAnimationMoteur 1 modale 0") << r;
    EXPECT_EQ(DerniereLigne(r, "ouverte FicheRotationLibre"), "ouverte FicheRotationLibre 1 modale 1") << r;
    const std::string nand = Lance("menu Traitements|Etude de la porte NAND\nouverte FicheEtudeNAND\nquitte\n",
                                   std::chrono::seconds(120), platine, "1280x1024x24", {"/FNL:PiroxKordavi"});
    EXPECT_EQ(nand.find("message "), std::string::npos) << nand;
    EXPECT_EQ(DerniereLigne(nand, "ouverte FicheEtudeNAND"), "ouverte FicheEtudeNAND 1 modale 1") << nand;
}

} // namespace
