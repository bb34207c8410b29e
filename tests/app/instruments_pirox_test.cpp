// The real program in the oscilloscope edition with the sample oscilloscope driver of the build
// tree's drivers folder, speaking through a pseudo-terminal to an instrument simulated here.
#include "programme_scripte.h"
#include "core/program/document/fichierdocument.h"
#include "drivers/serie/portscom.h"
#include "sim/instrumentseriesimule.h"

#include <algorithm>
#include <filesystem>

namespace {
// Fixture for runs of the real program against an instrument simulated in the test process. A test
// writes the ports file, hands Lance a script of one command per line, then searches the returned
// report and, where asked for, the journal of the manager calls. Both are read after the program
// has ended, so a script has to print each state it wants checked at the moment that state exists.
class InstrumentsPirox : public TProgrammeScripte {
protected:
    // The options folder's port settings: the simulated instrument's terminal.
    void PortsSupplementaires(const std::vector<std::string>& chemins) {
        // An ofstream creates a file but no folder, so the folder has to come first. The file must
        // be written before Lance starts the program and before RangPort reads the table.
        std::filesystem::create_directories(tmp / "config/pirox");
        // Opening truncates, so a second call replaces the list instead of adding to it. The
        // stream closes on return, which flushes the file before the program is launched.
        std::ofstream f(tmp / "config/pirox/ports-serie.txt");
        // One terminal path per line.
        for (const auto& c : chemins)
            f << c << "\n";
    }
    // The instrument's rank in the program's port table, after the machine's own ports (-1: absent).
    int RangPort(const std::string& chemin) {
        // The test process is pointed at the file the program will read, so that both number the
        // ports alike.
        ContextePortsCOM().FichierSupplementaires = tmp / "config/pirox/ports-serie.txt";
        const auto ports = PortsSysteme();
        // The context outlives this call: it is put back to its defaults so that later code in the
        // process no longer sees this test's file.
        ContextePortsCOM() = TContextePortsCOM{};
        // The rank counts from 0. With two ports of the machine listed first, the instrument would
        // have rank 2.
        for (size_t k = 0; k < ports.size(); ++k)
            if (ports[k].Chemin == chemin) return static_cast<int>(k);
        // Callers must check for -1 before writing the rank into a script as a list row.
        return -1;
    }
};
} // namespace

// Two ways of acquiring are followed in one run: the oscilloscope panel's own transfer, then the
// Exécuter menu.
TEST_F(InstrumentsPirox, OscilloscopeEditionDetectsTheScopeAndTransfersItsMemory) {
    // The object must live until Lance has returned, since it is what answers at the other end of
    // the terminal.
    TInstrumentSerieSimule instrument("oscilloscope");
    // Without a terminal there is nothing to detect, and the ports file would receive a blank
    // line, so the test stops here.
    ASSERT_FALSE(instrument.Chemin().empty());
    PortsSupplementaires({instrument.Chemin()});
    // The program receives this path through its environment and writes its manager calls there.
    const std::string journal = tmp / "managers.txt";
    // The "oscilloscope" command is given before and after the detection to print both states, and
    // "rapport" before and after the menu's acquisition to print both curve counts. The two
    // "attends" commands stand before the second report so that it is not taken while the
    // acquisition is still running.
    const std::string rapport =
        Lance("instruments\n"
              "oscilloscope\n"
              "oscilloscope detecte\n"
              "oscilloscope\n"
              "clic ChoixMemoire\n"
              "statut\n"
              "oscilloscope acquisition\n"
              "graphe 1\n"
              "rapport\n"
              "menu E&xécuter|Acquisition des entrées\n"
              "attends menus 60\n"
              "attends courbes 4 60\n"
              "rapport\n"
              "quitte\n",
              std::chrono::seconds(120), {{"PIROX_JOURNAL_MANAGERS", journal}}, "1280x1024x24", {"/FNL:PiroxScope"});
    // Every sample driver of the folder is loaded; the oscilloscope's type list holds only its category.
    EXPECT_NE(DerniereLigne(rapport, "instruments").find(" | Oscilloscope Essai OSC-2"), std::string::npos) << rapport;
    // The state before the detection: no type, no port, and -1 for both choices.
    EXPECT_NE(rapport.find("oscilloscope type -1  | port -1  | ok 0\n"), std::string::npos) << rapport;
    // The port is left out of the expected text, because its rank and name depend on the machine's
    // own ports.
    EXPECT_NE(rapport.find("oscilloscope type 0 Essai OSC-2 | port "), std::string::npos) << rapport;
    // Looked for apart from the type, as the unpredictable port stands between them on the line.
    EXPECT_NE(rapport.find(" | ok 1\n"), std::string::npos) << rapport;
    // The whole memory: two curves of 400 points on the first graph.
    const std::string graphe = DerniereLigne(rapport, "graphe 1");
    // The curve names and the point count are searched separately, so the rest of the graph's line
    // may vary.
    EXPECT_NE(graphe.find("CH1"), std::string::npos) << rapport;
    EXPECT_NE(graphe.find("CH2"), std::string::npos) << rapport;
    EXPECT_NE(graphe.find(":400"), std::string::npos) << rapport;
    // The status text names the detected model once the memory has been chosen.
    EXPECT_EQ(DerniereLigne(rapport, "statut"), "statut OSC-2") << rapport;
    // Questions and errors shown by the program appear in the report as "message" lines; this run
    // must raise none.
    EXPECT_EQ(rapport.find("message "), std::string::npos) << rapport;
    // The menu's acquisition adds two more curves.
    const auto courbes = LignesDebutant(rapport, "courbes ");
    // One line for each "rapport" of the script. The count is asserted because both entries are
    // indexed below.
    ASSERT_EQ(courbes.size(), 2u) << rapport;
    // The two curves of the memory transfer, CH1 and CH2.
    EXPECT_EQ(courbes[0], "courbes 2") << rapport;
    // 2 curves already there plus 2 from the menu make 4, the number the script waited for.
    EXPECT_EQ(courbes[1], "courbes 4") << rapport;
    // A lower bound: how many exchanges the detection and the transfers take is left free.
    EXPECT_GE(instrument.Reponses(), 2);
    // The whole journal is compared, so the test also fails if an oscilloscope acquisition logs a
    // manager call between the arrival of the document and its release.
    EXPECT_EQ(LitFichierTest(journal),
              "ManagerCourbePiroScope.Set_Edition(document)\nManagerCourbePiroScope.Set_Edition(nil)\n");
}

// The script chooses the pH meter and its port, opens the titration from the menu, enters 0.2,
// then adds volumes of 2 and 3.5, and ends the titration after a confirmation.
TEST_F(InstrumentsPirox, ChemistryEditionRunsAManualTitrationWithTheSamplePHMeter) {
    TInstrumentSerieSimule instrument("chimie");
    // The terminal is needed to fill the ports file and to find the row of the port list.
    ASSERT_FALSE(instrument.Chemin().empty());
    PortsSupplementaires({instrument.Chemin()});
    // The simulated instrument's rank in the program's port table, after the machine's own ports.
    ContextePortsCOM().FichierSupplementaires = tmp / "config/pirox/ports-serie.txt";
    // The table has to be read while the context still names the ports file; the reset on the next
    // line would otherwise drop the simulated port from it.
    const auto ports = PortsSysteme();
    ContextePortsCOM() = TContextePortsCOM{};
    int rang = -1;
    // Paths are compared as whole strings, and the rank stays at -1 when none matches.
    for (size_t k = 0; k < ports.size(); ++k)
        if (ports[k].Chemin == instrument.Chemin()) rang = static_cast<int>(k);
    // The rank becomes the row given to ListePort in the script, where -1 would select no port.
    ASSERT_GE(rang, 0);
    const std::string journal = tmp / "managers.txt";
    // "reponse oui" comes before BoutonTerminer because that button asks a question: the answer
    // must be waiting when the question appears. "chimie" is printed before the choice, after it
    // and at the end.
    const std::string rapport =
        Lance("chimie\n"
              "clic BoutonAppareil1\n"
              "controle ListeAppareil 0\n"
              "controle ListePort " + std::to_string(rang) + "\n"
              "controle BoutonOK\n"
              "chimie\n"
              "menu E&xécuter|Acquisition des entrées\n"
              "controle bsSkinEditVolume 0.2\n"
              "controle bsSkinButtonAcquerir\n"
              "controle bsSkinEditVolume 2\n"
              "controle bsSkinButtonAcquerir\n"
              "valeur bsSkinEditVolume\n"
              "controle bsSkinEditVolume 3.5\n"
              "controle bsSkinButtonAcquerir\n"
              "valeur bsSkinEditVolumeDejaTitre\n"
              "reponse oui\n"
              "controle BoutonTerminer\n"
              "chimie\n"
              "quitte\n",
              std::chrono::seconds(120), {{"PIROX_JOURNAL_MANAGERS", journal}}, "1280x1024x24", {"/FNL:PiroxChim"});
    // Without a burette the titration is a manual one.
    EXPECT_NE(rapport.find("chimie appareil1  | appareil2  | burette Titrage manuel | case  Assistance au titrage | "
                           "volume 0 debit 0 pause 0 | groupes\n"),
              std::string::npos)
        << rapport;
    // The pH meter answers on the simulated port; its two setting groups are built.
    EXPECT_NE(rapport.find("chimie appareil1 pH-mètre Essai PH-1 | appareil2  | burette Titrage manuel"), std::string::npos)
        << rapport;
    // The line break in the expected text shows that no further group follows these two.
    EXPECT_NE(rapport.find(" | groupes G0:5,60,0 G1:70,25,0\n"), std::string::npos) << rapport;
    // At least one answer proves that the pH meter was really reached through the terminal.
    EXPECT_GE(instrument.Reponses(), 1);
    // Volumes are written with the user's decimal separator.
    const auto contient = [&rapport](std::string t) {
        // The text is tried with a point, then with a comma: "0.50" is searched again as "0,50".
        // The parameter is a copy, so the replacement leaves the caller's string alone.
        if (rapport.find(t) != std::string::npos) return true;
        std::replace(t.begin(), t.end(), '.', ',');
        return rapport.find(t) != std::string::npos;
    };
    // The value the program itself has put in the field after the second entry; the script typed 2
    // there, not 0.50.
    EXPECT_TRUE(contient("valeur bsSkinEditVolume 0.50\n")) << rapport;
    // The volumes add up: 2 + 3.5 = 5.5, written with two decimals. The first entry, 0.2, is not
    // part of the sum.
    EXPECT_TRUE(contient("valeur bsSkinEditVolumeDejaTitre 5.50\n")) << rapport;
    // The question raised by BoutonTerminer, answered by the "oui" queued just before it.
    EXPECT_NE(rapport.find("message Voulez vous vraiment terminer le titrage manuel ?"), std::string::npos) << rapport;
    const std::string appels = LitFichierTest(journal);
    // Position 0 means that the manager receives the document before any other call.
    EXPECT_EQ(appels.find("ManagerAcquisitionPiroxChim.Set_Edition(document)\n"), 0u) << appels;
    // The three calls must follow one another with nothing between them. The first entry is passed
    // as typed, 0.2; the volumes are passed as running totals divided by 1000: 2 gives 0.002, and
    // 2 + 3.5 = 5.5 gives 0.0055.
    EXPECT_NE(appels.find("ManagerAcquisitionPiroxChim.DebuterTitrageManuel(PH-1,nil,0,0.2)\n"
                          "ManagerAcquisitionPiroxChim.AcquerirPointTitrage(PH-1,nil,0.002)\n"
                          "ManagerAcquisitionPiroxChim.AcquerirPointTitrage(PH-1,nil,0.0055)\n"),
              std::string::npos)
        << appels;
    // The manager is also told to let go of the document.
    EXPECT_NE(appels.rfind("ManagerAcquisitionPiroxChim.Set_Edition(nil)\n"), std::string::npos) << appels;
}

// One run goes from the live spectrum to a calibration series, then to the window that deduces a
// concentration from it; a second run opens the saved document. No port is simulated, because the
// sample spectrophotometer is chosen without a port row.
TEST_F(InstrumentsPirox, SpectrometryEditionLiveSpectrumAndDeducedConcentrationKeptInTheDocument) {
    const std::string journal = tmp / "managers.txt";
    // Written by the first run, then read twice: directly by the test and by a second run of the
    // program.
    const std::string document = tmp / "spectro.pirox";
    // Each "reponse ok" is queued before its acquisition, which prompts the user first. The curve
    // Spectre is dropped before Absorbance so that the refusal is seen while the window is still
    // empty.
    const std::string rapport =
        Lance("spectrometrie\n"
              "clic BoutonSpectro\n"
              "controle ListeAppareil 0\n"
              "controle BoutonOK\n"
              "spectrometrie\n"
              "menu Traitements|Spectrographie\n"
              "spectrographie attends 60\n"
              "controle BoutonGel 1\n"
              "spectrographie\n"
              "controle BoutonExporter\n"
              "spectrographie ferme\n"
              "rapport\n"
              "controle PagesSpectro 2\n"
              "menu E&xécuter|Acquisition des entrées\n"
              "statut\n"
              "controle bsSkinEditVolume 0.5\n"
              "reponse ok\n"
              "controle BoutonAcquerirConcentration\n"
              "controle bsSkinEditVolume 1\n"
              "reponse ok\n"
              "controle BoutonAcquerirConcentration\n"
              "controle bsSkinEditVolume 2\n"
              "reponse ok\n"
              "controle BoutonAcquerirConcentration\n"
              "reponse oui\n"
              "controle BoutonTerminerConcentration\n"
              "menu Traitements|Calculs spécifiques|Concentration déduite\n"
              "depose 47 Spectre\n"
              "concentration\n"
              "depose 47 Absorbance\n"
              "traitement 47\n"
              "concentration\n"
              "controle BoutonMesure\n"
              "concentration\n"
              "spectrometrie\n"
              "rapport\n"
              "enregistre " + document + "\n"
              "quitte\n",
              std::chrono::seconds(180), {{"PIROX_JOURNAL_MANAGERS", journal}}, "1280x1024x24", {"/FNL:PiroxSpec"});
    // Printed before the choice of the instrument, after it, and with the deduced concentration
    // window open.
    const auto spectro = LignesDebutant(rapport, "spectrometrie ");
    ASSERT_EQ(spectro.size(), 3u) << rapport;
    // Without an instrument the pages and both menu items are off.
    EXPECT_NE(spectro[0].find("spectrometrie spectro  | pages 0 page 1 | concentration 0 | spectrographie 0"),
              std::string::npos)
        << rapport;
    // The sample spectrophotometer (340 to 1000 nm by 1 nm, with a live spectrum) adapts the panel.
    EXPECT_NE(spectro[1].find("spectrometrie spectro Essai SP-1 | pages 1 page 1 | concentration 1 | spectrographie 1 | "
                              "debut 340 fin 1000 pas 1 | aide-debut Valeur possible : 340 à 999 nm | porte-cuve 1 sipper 1"),
              std::string::npos)
        << rapport;
    // The live spectrum: 350 to 850 nm read, plotted to 800 nm, its two narrow lines marked.
    const std::string live = DerniereLigne(rapport, "spectrographie ");
    // 350 to 850 nm is a span of 500 nm; 1001 evenly spaced points make 1000 intervals, so one
    // every 0.5 nm.
    EXPECT_NE(live.find("spectrographie visible | points 1001 | plage 0 900 |"), std::string::npos) << rapport;
    // The leading space keeps the number from matching the tail of a longer one such as 1450.
    EXPECT_NE(live.find(" 450"), std::string::npos) << rapport;
    EXPECT_NE(live.find(" 650"), std::string::npos) << rapport;
    // Opened modally from its menu item.
    EXPECT_NE(live.find("| gele 1 | exporter 1 | modale 1"), std::string::npos) << rapport;
    // The first count is taken once the live window is closed, the second at the end of the run.
    const auto courbes = LignesDebutant(rapport, "courbes ");
    ASSERT_EQ(courbes.size(), 2u) << rapport;
    // The single curve is the one BoutonExporter made from the frozen spectrum.
    EXPECT_EQ(courbes[0], "courbes 1") << rapport;
    // The spectrum in metres is refused as a calibration curve; the series is taken.
    EXPECT_NE(rapport.find("message La courbe sélectionnée n'a pas les unitées convenables"), std::string::npos)
        << rapport;
    // Printed after the refused drop, after the accepted one, and after the measure.
    const auto concentration = LignesDebutant(rapport, "concentration ");
    ASSERT_EQ(concentration.size(), 3u) << rapport;
    // The whole line is compared: a refused curve must leave no equation and must not enable the
    // measure.
    EXPECT_EQ(concentration[0], "concentration visible | equation - | mesure 0 | absorbance --- | concentration ---")
        << rapport;
    // The accepted series gives the fitted line, and only then can a measure be made.
    EXPECT_NE(concentration[1].find("| equation 0.25*x-0.01 | mesure 1 |"), std::string::npos) << rapport;
    // The dashes are gone once BoutonMesure has read an absorbance.
    EXPECT_EQ(concentration[2].find("absorbance --- |"), std::string::npos) << rapport;
    EXPECT_NE(concentration[2].find("| concentration 2"), std::string::npos) << rapport;
    // The window keeps the accepted curve as its source, not the refused one.
    EXPECT_NE(DerniereLigne(rapport, "traitement ").find("| source Absorbance"), std::string::npos) << rapport;
    // The window shown locks the panel on the concentration page.
    EXPECT_NE(spectro[2].find("| pages 0 page 2 |"), std::string::npos) << rapport;
    // Two more than after the export, added by the series and the steps that follow it.
    EXPECT_EQ(courbes[1], "courbes 3") << rapport;
    const std::string appels = LitFichierTest(journal);
    // One preparation, then the three concentrations as typed, with no division such as the
    // titration applies to its volumes. The 1 and 0 after the wavelength flags are the slope and
    // intercept passed when no line is in use.
    EXPECT_NE(appels.find("ManagerAcquisitionPiroSpec.PreparerConcentration(SP-1,0,600,-1,-1,0,1,0,0,-)\n"
                          "ManagerAcquisitionPiroSpec.AcquerirConcentration(SP-1,0.5)\n"
                          "ManagerAcquisitionPiroSpec.AcquerirConcentration(SP-1,1)\n"
                          "ManagerAcquisitionPiroSpec.AcquerirConcentration(SP-1,2)\n"),
              std::string::npos)
        << appels;
    // The measure is prepared anew, this time with the slope 0.25 and the intercept -0.01 of the
    // fitted line.
    EXPECT_NE(appels.find("ManagerAcquisitionPiroSpec.PreparerConcentration(SP-1,-1,600,0,-1,-1,0.25,-0.01,-1,graphe)"),
              std::string::npos)
        << appels;

    // The saved document holds the curves and the window's block.
    std::string texte;
    bool ansi = false;
    // Lit fills both the text and the encoding flag. The block checks below need the text, hence
    // the assertion.
    ASSERT_TRUE(fichierdocument::Lit(document, texte, ansi)) << document;
    EXPECT_NE(texte.find("<BLOC-COURBES"), std::string::npos);
    EXPECT_NE(texte.find("<BLOC-CONCENTRATIONDEDUITE"), std::string::npos);

    // Read back: the curves and the window with its line.
    const std::string relu = Lance("ouvre " + document + "\ntraitement 47\nconcentration\nrapport\nquitte\n",
                                   std::chrono::seconds(120), {}, "1280x1024x24", {"/FNL:PiroxSpec"});
    // As many curves as the first run reported before saving.
    EXPECT_NE(relu.find("courbes 3"), std::string::npos) << relu;
    EXPECT_NE(DerniereLigne(relu, "traitement ").find("| source Absorbance"), std::string::npos) << relu;
    // The line is there without a new drop or measure, so it comes from the document.
    EXPECT_NE(DerniereLigne(relu, "concentration ").find("| equation 0.25*x-0.01 |"), std::string::npos) << relu;
}

// A spreadsheet column computed from an instrument's curve follows each new acquisition: the kinetics
// of the edition's manager stub write the same curve again, one step higher each time. The second run
// starts once the first one's menu item has returned.
TEST_F(InstrumentsPirox, FormulasComputedAgainAfterAChemistryAndASpectrometryKinetics) {
    // What differs between the two editions: the script that chooses the instrument, the page
    // control, the formula, the column expected after each run and the start of the logged call.
    struct TCas {
        const char* edition;
        // A std::string, unlike its neighbours, because the chemistry script contains a port rank
        // known only at run time.
        std::string choix;
        const char* pages;
        const char* formule;
        const char* avant;
        const char* apres;
        // Cut before the arguments that follow the instrument, so that their values do not matter
        // to the count.
        const char* appel;
    };
    // Serves the chemistry case; the spectrometry one chooses no port.
    TInstrumentSerieSimule instrument("chimie");
    ASSERT_FALSE(instrument.Chemin().empty());
    PortsSupplementaires({instrument.Chemin()});
    // RangPort reads the file that PortsSupplementaires has just written, so the two calls cannot
    // be swapped.
    const int rang = RangPort(instrument.Chemin());
    ASSERT_GE(rang, 0);
    // For pH*2 the column 8 14 20 means curve values 4 7 10; one step of 1 higher they are 5 8 11,
    // hence 10 16 22. For Abs*10, 2 5 8 comes from 0.2 0.5 0.8, and a step of 0.1 gives 3 6 9.
    const TCas cas[] = {
        {"PiroxChim",
         "clic BoutonAppareil1\ncontrole ListeAppareil 0\ncontrole ListePort " + std::to_string(rang) +
             "\ncontrole BoutonOK\n",
         "PagesAcquisition", "pH*2", "| 8 14 20 |", "| 10 16 22 |", "ManagerAcquisitionPiroxChim.Cinetique(PH-1,nil,"},
        {"PiroxSpec", "clic BoutonSpectro\ncontrole ListeAppareil 0\ncontrole BoutonOK\n", "PagesSpectro", "Abs*10",
         "| 2 5 8 |", "| 3 6 9 |", "ManagerAcquisitionPiroSpec.AcquerirCinetique(SP-1,"},
    };
    for (const TCas& c : cas) {
        // Names the edition in the failure messages, as both cases share the same checks.
        SCOPED_TRACE(c.edition);
        // A file for each edition keeps the calls of the first case out of the count of the
        // second.
        const std::string journal = tmp / (std::string(c.edition) + ".txt");
        // The formula is entered once, between the two acquisitions. The second "tableur rapport"
        // therefore shows whether the column has followed the curve by itself.
        const std::string rapport =
            Lance(c.choix + "controle " + c.pages + " 0\n" +
                      "menu E&xécuter|Acquisition des entrées\n"
                      "attends menus 60\n"
                      "menu Traitements|Tableur\n"
                      "attends menus 60\n"
                      "tableur 1 0 =" +
                      c.formule +
                      "\n"
                      "tableur rapport\n"
                      "menu E&xécuter|Acquisition des entrées\n"
                      "attends menus 60\n"
                      "tableur rapport\n"
                      "quitte\n",
                  std::chrono::seconds(120), {{"PIROX_JOURNAL_MANAGERS", journal}}, "1280x1024x24",
                  {std::string("/FNL:") + c.edition});
        // One line before the second acquisition and one after it.
        const auto colonnes = LignesDebutant(rapport, "tableur colonne 1 |");
        ASSERT_EQ(colonnes.size(), 2u) << rapport;
        // Each value of the column is the formula of the curve's point of the same rank.
        EXPECT_NE(colonnes[0].find(std::string(c.avant) + " formule " + c.formule + " |"), std::string::npos)
            << rapport;
        // Without the computation after the run the column would still hold the first values.
        EXPECT_NE(colonnes[1].find(std::string(c.apres) + " formule " + c.formule + " |"), std::string::npos)
            << rapport;
        EXPECT_EQ(rapport.find("message "), std::string::npos) << rapport;
        // The second acquisition must find its menu item enabled again; otherwise the column would
        // stay unchanged merely because nothing ran.
        EXPECT_EQ(rapport.find("menu E&xécuter|Acquisition des entrées : désactivé"), std::string::npos) << rapport;
        const std::string appels = LitFichierTest(journal);
        size_t n = 0;
        // Counts the occurrences by searching again one character after each match.
        for (size_t p = appels.find(c.appel); p != std::string::npos; p = appels.find(c.appel, p + 1))
            ++n;
        // Exactly two: computing the column again must not start an acquisition of its own.
        EXPECT_EQ(n, 2u) << appels;
    }
}
