// The real program under Xvfb in the editions with a frame of their own, driven by its test script
// hook: the physiology edition's nerve study on the simulated Q7 box sets a stimulation and records it
// (the box was loaded with the pulses the frame asked for); the motor edition's brake frame builds
// output 0 from its points and keeps them in the document; the stepper-motor module's frame, on the
// acquisition tests' card standing in for the board, chooses its signals and prepares a run.
#include "tests/app/carte_factice_homr.h"
#include "tests/app/programme_scripte.h"

namespace {

class FramesEditionPirox : public TProgrammeScripte {};

TEST_F(FramesEditionPirox, StimulationNerfEnregistree) {
    const std::string r = Lance("etude-nerf possible\nmenu Traitements|Etude des nerfs\n"
                                "controle bsSkinSpinEditDureeTotal 20\ncontrole bsSkinSpinEditDelaiStimu1 2\n"
                                "controle bsSkinSpinEditAmplitudeStimu1 2.5\nacquisition\nstimulation\nrapport\n"
                                "quitte\n",
                                std::chrono::seconds(120), {}, "1280x1024x24", {"/FNL:PiroxBio"});
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    EXPECT_EQ(r.find(": désactivé"), std::string::npos) << r;
    EXPECT_EQ(r.find("message "), std::string::npos) << r;
    // 101 points over 20 ms (0.2 ms a sample): the pulse from 2 ms for 0.5 ms, samples 10 to 12.
    EXPECT_EQ(DerniereLigne(r, "stimulation 1"), "stimulation 101 | 10-12 2.5") << r;
    const std::string boitier = DerniereLigne(r, "stimulation boitier");
    EXPECT_EQ(boitier.rfind("stimulation boitier 101 | 10-12 ", 0), 0u) << r;
    EXPECT_EQ(boitier.find(" | ", boitier.find("10-12")), std::string::npos) << r;
}

TEST_F(FramesEditionPirox, ConsigneDuFreinGardeeAvecLeDocument) {
    const std::string doc = tmp / "frein.pirox";
    const std::string r = Lance("entrees 0\npoints 101\nte 10 ms\ncontrole BoutonParametrageEmission\n"
                                "controle bsSkinSpeedButtonAjouteEtape\ncontrole bsSkinSpeedButtonAjouteEtape\n"
                                "controle bsSkinSpeedButtonSupprimeEtape\nconsigne\nenregistre " + doc +
                                    "\nquitte\n",
                                std::chrono::seconds(120), {}, "1280x1024x24", {"/FNL:PiroxMoteur"});
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    // One point halfway (50 %, 50 %): 101 samples from 0 to 100, 50 in the middle; emitted at 1/20.
    EXPECT_EQ(DerniereLigne(r, "consigne "), "consigne 1 | initiale 0 | finale 100 | ampli 20 | sortie 101 0 50 100")
        << r;
    EXPECT_EQ(DerniereLigne(r, "etape 0").rfind("etape 0 50 50 | ", 0), 0u) << r;
    const std::string relu = Lance("reponse non\nouvre " + doc + "\nconsigne\nquitte\n", std::chrono::seconds(120), {},
                                   "1280x1024x24", {"/FNL:PiroxMoteur"});
    EXPECT_EQ(DerniereLigne(relu, "etape 0").rfind("etape 0 50 50 | ", 0), 0u) << relu;
}

TEST_F(FramesEditionPirox, ModulePasAPasSurLaPlatine) {
    // The computer's own settings name the acquisition tests' card as the board's driver.
    DeclareCarteFacticeHOMR(kPirox, tmp.Chemin());
    const std::string r = Lance("menu Traitements|Selection des signaux|Rotation du moteur\n"
                                "controle Sens1 1\nacquisition\nkordavi\nrapport\nquitte\n",
                                std::chrono::seconds(120), {{"PIROX_PLATINE_FACTICE", "1 0"}}, "1280x1024x24",
                                {"/FNL:PiroxKordavi"});
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    EXPECT_EQ(r.find(": désactivé"), std::string::npos) << r;
    EXPECT_EQ(r.find("message "), std::string::npos) << r;
    // Rotation set without the clock (two-phase mode off); 48 steps of 10 points at 120 steps a minute; anticlockwise.
    EXPECT_EQ(DerniereLigne(r, "kordavi "),
              "kordavi commandes 1 pc 1 biphase 0 | voies 39321 | nb 480 | te 50000 | sequence 9C63")
        << r;
    // Inputs 0, 3, 4 and 7 of the card recorded (commands 1 and 2, coils 1 and 2).
    EXPECT_GE(std::atoi(DerniereLigne(r, "courbes ").substr(8).c_str()), 4) << r;
}

} // namespace
