// The real program in the study-board edition under Xvfb, driven by its test script hook: it finds the
// simulated RX4 box with the board on its ports, runs a ramp conversion from the acquisition command,
// records the four curves, and gives them back after the document is saved, closed and reopened.
#include "tests/app/carte_factice_homr.h"
#include "tests/app/programme_scripte.h"

namespace {

class PlatinePirox : public TProgrammeScripte {
protected:
    // A run's deadline only catches a hang: on a loaded machine a run with a ramp takes minutes.
    static constexpr std::chrono::seconds kDelai{600};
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
                                kDelai, {}, "1280x1024x24", {"/FNL:PiroxVorsa"});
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

    const std::string relu = Lance("reponse non\nouvre " + doc + "\nplatine\nquitte\n", kDelai, {},
                                   "1280x1024x24", {"/FNL:PiroxVorsa"});
    EXPECT_EQ(Courbe(relu, "EA0").first, 256) << relu;
    EXPECT_EQ(Courbe(relu, "Comparateur").first, 256) << relu;
    EXPECT_EQ(Courbe(relu, "Résultat du CAN").first, 1) << relu;
    EXPECT_NEAR(Courbe(relu, "Résultat du CAN").second, resultat, 1e-9) << relu;
}

// A new document of the edition: the displays window bound to the board's first three curves, the
// four curves on graph 1 with its ranges; the parameter panel's three pages (the output page holds the
// DAC panel alone, the board in its manual DAC-only lesson). A new document lays it out again.
TEST_F(PlatinePirox, DispositionEtPagesDuNouveauDocument) {
    const std::string r =
        Lance("platine\ngraphe 1 rapport\ngraphe 1 annotations\n"
              "controle BoutonParametrageEmission\nplatine\n"
              "controle BoutonListeCourbes\nplatine\n"
              "controle BoutonParametrageAcquisition\nplatine\n"
              "reponse non\nmenu Fichier|Nouveau\nattends menus 60\nplatine\ngraphe 1 rapport\n"
              "quitte\n",
              kDelai, {}, "1280x1024x24", {"/FNL:PiroxVorsa"});
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    // A change of page is a change of the document.
    EXPECT_EQ(LignesDebutant(r, "message "),
              std::vector<std::string>{"message Voulez-vous enregistrer le travail précédent ?"})
        << r;
    const std::vector<std::string> dispositions = LignesDebutant(r, "platine disposition");
    const std::vector<std::string> attendues = {
        "platine disposition afficheurs 3 graphe 4 | page BoutonParametrageAcquisition dacseul 0 can 1 cna 1",
        "platine disposition afficheurs 3 graphe 4 | page BoutonParametrageEmission dacseul 1 can 0 cna 1",
        "platine disposition afficheurs 3 graphe 4 | page BoutonListeCourbes dacseul 1 can 0 cna 0",
        "platine disposition afficheurs 3 graphe 4 | page BoutonParametrageAcquisition dacseul 0 can 1 cna 1",
        "platine disposition afficheurs 3 graphe 4 | page BoutonParametrageAcquisition dacseul 0 can 1 cna 1"};
    EXPECT_EQ(dispositions, attendues) << r;
    // The board: present, idle; manual on the output page, back to its lesson values in a new document.
    const std::vector<std::string> etats = LignesDebutant(r, "platine present");
    ASSERT_EQ(etats.size(), 5u) << r;
    EXPECT_EQ(etats[0], "platine present 1 etat 0 mode 2 algorithme 1") << r;
    EXPECT_EQ(etats[1], "platine present 1 etat 0 mode 0 algorithme 1") << r;
    EXPECT_EQ(etats[4], "platine present 1 etat 0 mode 2 algorithme 1") << r;
    const std::vector<std::string> graphes = LignesDebutant(r, "graphe 1 | x");
    ASSERT_EQ(graphes.size(), 2u) << r;
    for (const std::string& g : graphes)
        EXPECT_EQ(g.rfind("graphe 1 | x 0 10 | y -2 5.5 | y2 -0.2 5.7 | outils", 0), 0u) << r;
    EXPECT_EQ(DerniereLigne(r, "graphe 1 courbes"), "graphe 1 courbes | EA0 | EA1 | Résultat du CAN | Comparateur")
        << r;
    // The new document holds the board's four curves, empty.
    const std::vector<std::string> courbes = LignesDebutant(r, "platine courbe ");
    ASSERT_GE(courbes.size(), 4u) << r;
    EXPECT_EQ(std::vector<std::string>(courbes.end() - 4, courbes.end()),
              (std::vector<std::string>{"platine courbe EA0 0 nan", "platine courbe EA1 0 nan",
                                        "platine courbe Résultat du CAN 0 nan", "platine courbe Comparateur 0 nan"}))
        << r;
}

// The motor module's windows open from their menu items in the real program, on the acquisition
// tests' card standing in for the stepper-motor board (the computer's own settings name it).
TEST_F(PlatinePirox, FenetresDuModuleMoteur) {
    DeclareCarteFacticeHOMR(kPirox, tmp.Chemin());
    const std::map<std::string, std::string> platine{{"PIROX_PLATINE_FACTICE", "1 0"}};
    const std::string r = Lance("menu Fenêtres|Animation du moteur\nouverte FicheAnimationMoteur\n"
                                "menu Traitements|Rotation libre du moteur\nouverte FicheRotationLibre\nquitte\n",
                                kDelai, platine, "1280x1024x24", {"/FNL:PiroxKordavi"});
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    EXPECT_EQ(r.find(": caché"), std::string::npos) << r;
    EXPECT_EQ(r.find("message "), std::string::npos) << r;
    EXPECT_EQ(DerniereLigne(r, "ouverte FicheAnimationMoteur"), "ouverte FicheAnimationMoteur 1 modale 0") << r;
    EXPECT_EQ(DerniereLigne(r, "ouverte FicheRotationLibre"), "ouverte FicheRotationLibre 1 modale 1") << r;
    const std::string nand = Lance("menu Traitements|Etude de la porte NAND\nouverte FicheEtudeNAND\nquitte\n",
                                   kDelai, platine, "1280x1024x24", {"/FNL:PiroxKordavi"});
    EXPECT_EQ(nand.find("message "), std::string::npos) << nand;
    EXPECT_EQ(DerniereLigne(nand, "ouverte FicheEtudeNAND"), "ouverte FicheEtudeNAND 1 modale 1") << nand;
}

} // namespace
