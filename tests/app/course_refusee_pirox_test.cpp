// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: 1000 points are
// recorded at 1 ms; the panel then refuses at entry a period and a point count the box cannot run,
// each with its message naming the field and its limits, and shows the previous value again; a run
// that the box fails before its first point leaves the recording as it was, byte for byte in the
// saved document, in every mode, step by step included; a damaged document's period of 1440 min is
// brought within the box's 65.536 s.
#include "tests/app/programme_scripte.h"

#include "core/base/xml/fichierblocs.h"
#include "core/program/document/fichierdocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// A run that fails before its second point counts as not started.
const std::string kMessageFlux =
    "message Le boîtier d'acquisition ne transmet plus de mesures. Aucun point n'a été enregistré.";
const std::string kMessageIncoherent =
    "message Le flux de mesures du boîtier d'acquisition est incohérent : un mot a été perdu, doublé ou "
    "ajouté. Aucun point n'a été enregistré.";
const std::string kMessageDebrancheRien =
    "message Le boîtier d'acquisition a été débranché pendant l'acquisition. Aucun point n'a été enregistré.";
const std::string kMessageDebrancheConserves =
    "message Le boîtier d'acquisition a été débranché pendant l'acquisition. Les points déjà mesurés sont "
    "conservés.";

// Graph 1's scales where no point of the signals lies: a point a run draws widens them.
const std::string kEchelleSansPoint =
    "graphe 1 axe bas\ncontrole bsSkinEditMin 100\ncontrole bsSkinEditMax 101\n"
    "controle BoutonValider\ngraphe 1 axe gauche\ncontrole bsSkinEditMin 9.5\n"
    "controle bsSkinEditMax 9.75\ncontrole BoutonValider\n";

class CourseRefuseePirox : public TProgrammeScripte {};

TEST_F(CourseRefuseePirox, RefusALaSaisieEtCourseSansPointLaissentLEnregistrement) {
    const std::string avant = tmp / "avant.pirox", apres = tmp / "apres.pirox", abime = tmp / "abime.pirox";
    const std::string rapport =
        Lance("entrees 0\npoints 1000\nte 1 ms\nacquisition\nrapport\nenregistre " + avant +
              "\n"
              // Beyond the box: refused at entry, the previous value back.
              "te 2 min\nrapport\npoints 40000\nrapport\n"
              // The box fails the run before its first point.
              "faute FluxInterrompu 0\nacquisition\nrapport\nenregistre " +
              apres + "\nquitte\n");
    for (const char* refus : {"absent", "faute inconnue"})
        EXPECT_EQ(rapport.find(refus), std::string::npos) << rapport;
    std::vector<std::string> messages;
    for (const std::string& m : LignesDebutant(rapport, "message "))
        if (m != "message Fichier enregistré avec succès.") messages.push_back(m);
    ASSERT_EQ(messages.size(), 3u) << rapport;
    EXPECT_EQ(messages[0], "message Le champ \"Te\" doit être compris entre 500 ns et 65.536 s.") << rapport;
    EXPECT_EQ(messages[1], "message Le champ \"Points\" doit être compris entre 10 et 32000.") << rapport;
    EXPECT_EQ(messages[2], kMessageFlux) << rapport;
    // The panel as before each refusal, and the recording whole after the failed run.
    const std::vector<std::string> points = LignesDebutant(rapport, "points "), te = LignesDebutant(rapport, "te ");
    ASSERT_EQ(points.size(), 4u) << rapport;
    ASSERT_EQ(te.size(), 4u) << rapport;
    for (size_t i = 1; i < points.size(); ++i) {
        EXPECT_EQ(points[i], points[0]) << rapport;
        EXPECT_EQ(te[i], te[0]) << rapport;
    }
    const std::vector<std::string> courbes = LignesDebutant(rapport, "courbe 0 ");
    ASSERT_EQ(courbes.size(), 4u) << rapport;
    for (const std::string& c : courbes)
        EXPECT_EQ(c, "courbe 0 1000 EA1") << rapport;
    // Saved after the failed run: the same document, byte for byte.
    const std::string octetsAvant = LitFichierTest(avant), octetsApres = LitFichierTest(apres);
    ASSERT_FALSE(octetsAvant.empty());
    EXPECT_TRUE(octetsApres == octetsAvant);

    // The same document with a period of 1440 min and its total: brought to what the box runs.
    std::string texte;
    bool ansi = false;
    ASSERT_TRUE(fichierdocument::Lit(avant, texte, ansi));
    auto remplace = [&](const char* balise, const std::string& valeur) {
        const std::string o = std::string("<") + balise + ">", f = std::string("</") + balise + ">";
        const size_t p = texte.find(o);
        ASSERT_NE(p, std::string::npos) << balise;
        texte.replace(p + o.size(), texte.find(f, p) - p - o.size(), valeur);
    };
    remplace("TECADENCEMENTPERIODIQUEAVANCEE", "86400");
    remplace("TEMPSTOTALCADENCEMENTTEMPORELLE", "86400000");
    fichierblocs::EcritFichier(abime, {texte}, true);
    // The panel then holds the longest period on its grid of whole seconds (65 s); 67 s is refused, 66 s
    // (the box's longest as a rounded text) is taken as that.
    const std::string relu =
        Lance("ouvre " + abime + "\nrapport\nte 67 s\nrapport\nte 66 s\nrapport\nquitte\n");
    for (const char* ligne :
         {"   - Durée totale : 86400000 remplacé par 65536\r", "   - Te : 86400 remplacé par 65.536\r"})
        EXPECT_NE(relu.find(std::string("\n") + ligne + "\n"), std::string::npos) << ligne << relu;
    EXPECT_EQ(LignesDebutant(relu, "message Le champ \"Te\" doit être compris entre 500 ns et 65.536 s."),
              std::vector<std::string>{"message Le champ \"Te\" doit être compris entre 500 ns et 65.536 s."})
        << relu;
    EXPECT_EQ(LignesDebutant(relu, "te "), std::vector<std::string>(3, "te 65 s")) << relu;
    EXPECT_EQ(LignesDebutant(relu, "courbe 0 "), std::vector<std::string>(3, "courbe 0 1000 EA1")) << relu;
}

// After a good run in each mode the panel runs on the simulated box (timed in memory, timed streamed,
// point by point, true RMS), a run whose stream fails before its first point: its message, and the curves as the
// good run left them (their values counted without NaN), none added.
TEST_F(CourseRefuseePirox, CourseSansPointDansChaqueModeLaisseLesCourbes) {
    const std::string echec = "faute FluxInterrompu 0\nacquisition\nrapport\n";
    const std::string rapport = Lance("entrees 0 1\npoints 100\nte 1 ms\nacquisition\nrapport\n" + echec +
                                      "te 20 ms\nacquisition\nrapport\n" + echec + "points \nacquisition\nrapport\n" +
                                      echec + "menu Exécuter|Acquisition TRMS\nacquisition\nrapport\n" + echec +
                                      "quitte\n");
    EXPECT_EQ(rapport.find("faute inconnue"), std::string::npos) << rapport;
    EXPECT_EQ(LignesDebutant(rapport, "message "), std::vector<std::string>(4, kMessageFlux)) << rapport;
    const std::vector<std::string> cadencements = LignesDebutant(rapport, "cadencement "),
                                   courbe0 = LignesDebutant(rapport, "courbe 0 "),
                                   courbe1 = LignesDebutant(rapport, "courbe 1 "),
                                   courbes = LignesDebutant(rapport, "courbes ");
    ASSERT_EQ(cadencements.size(), 8u) << rapport;
    ASSERT_EQ(courbe0.size(), 8u) << rapport;
    ASSERT_EQ(courbe1.size(), 8u) << rapport;
    const char* const modes[] = {"cadencement 2", "cadencement 2", "cadencement 5", "cadencement 6"};
    for (size_t m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(cadencements[2 * m], modes[m]);
        EXPECT_EQ(cadencements[2 * m + 1], modes[m]);
        EXPECT_NE(courbe0[2 * m], "courbe 0 0 EA1");
        EXPECT_EQ(courbe0[2 * m + 1], courbe0[2 * m]);
        EXPECT_EQ(courbe1[2 * m + 1], courbe1[2 * m]);
    }
    EXPECT_EQ(courbes, std::vector<std::string>(8, "courbes 2")) << rapport;
}

// 1000 points recorded at 1 ms on EA1; then, in each mode that reads the box's stream (timed held in
// the box's memory, streamed at 1, 2, 5 and 20 ms, on EA1; XY, point by point and true RMS on EA1 and
// EA2, where a doubled word cannot be one input's sample read twice), each fault of the
// stream for good from its first point and from its second (a word lost, doubled or foreign; the
// stream stopped), and the stream stopped once the run has taken exactly one point: the run keeps no
// point, or one, so it counts as not started: its message says that nothing was recorded, and the
// document saved after it is the one saved before it, byte for byte. The same with the box pulled out
// once the run has taken no point, one or two (plugged in again after each): the message says it was
// unplugged; two points are kept only where a check of the stream vouched for them (true RMS, whose
// blocks are each checked; a stream checked at its pauses or its end vouches for none of them). Graph 1
// is scaled where no point lies, so that a point drawn before the run was put back shows in its scales.
TEST_F(CourseRefuseePirox, FauteDesLesPremiersPointsDansChaqueModeLaisseLeDocument) {
    struct TModeCourse {
        const char* nom;
        const char* reglage;
        // The box deaf once the run has taken exactly one point, where that is not the stream's first
        // point: the stream's points before the run's first (XY and point by point read two to prime
        // the box, point by point a hundred more for its filters); true RMS reads blocks of 800 points,
        // each its own stream, and its first block is the run's first point, so the box stays deaf
        // from the second block on.
        const char* sourdApresUnPoint;
        // The stream point of the run's first point; for true RMS, the stream points of a block.
        int premierPoint, bloc;
    };
    const TModeCourse modes[] = {
        {"en mémoire", "te 100 µs\n", nullptr, 0, 0},
        {"flux 1 ms", "te 1 ms\n", nullptr, 0, 0},
        {"flux 2 ms", "te 2 ms\n", nullptr, 0, 0},
        {"flux 5 ms", "points 100\nte 5 ms\n", nullptr, 0, 0},
        {"flux 20 ms", "te 20 ms\n", nullptr, 0, 0},
        {"XY", "controle BoutonParametrageAcquisition\ncontrole PageControl_Cadencement 2\nentrees 0 1\n",
         "FluxInterrompu 3 -1", 2, 0},
        {"point par point",
         "controle BoutonParametrageAcquisition\ncontrole PageControl_Cadencement 0\npoints \n",
         "FluxInterrompu 103 -1", 102, 0},
        {"valeur efficace", "menu Exécuter|Acquisition TRMS\n", "FluxInterrompu 0 -1 - 800", 0, 800},
    };
    const char* const fautes[] = {"MotPerdu", "MotDouble", "MotEtranger", "FluxInterrompu"};
    std::string script = "entrees 0\npoints 1000\nte 1 ms\nacquisition\nrapport\n";
    // Each run's document saved before it and after it, and the run's name.
    std::vector<std::array<std::string, 3>> comparaisons;
    std::vector<std::string> attendus;
    int m = 0;
    for (const TModeCourse& mode : modes) {
        const std::string avant = tmp / ("avant" + std::to_string(m) + ".pirox");
        script += mode.reglage + kEchelleSansPoint + "rapport\nenregistre " + avant + "\n";
        int k = 0;
        for (const char* faute : fautes)
            for (int point : {0, 1}) {
                const std::string apres = tmp / ("apres" + std::to_string(m) + "-" + std::to_string(k++) + ".pirox");
                script += std::string("faute ") + faute + " " + std::to_string(point) + " -1\nacquisition\nfaute " +
                          faute + " 0 0\nenregistre " + apres + "\n";
                attendus.push_back(std::string(mode.nom) + " / " + faute + " dès le point " + std::to_string(point));
                comparaisons.push_back({avant, apres, attendus.back()});
            }
        if (mode.sourdApresUnPoint) {
            const std::string apres = tmp / ("apres" + std::to_string(m) + "-" + std::to_string(k++) + ".pirox");
            script += std::string("faute ") + mode.sourdApresUnPoint +
                      "\nacquisition\nfaute FluxInterrompu 0 0\nenregistre " + apres + "\n";
            attendus.push_back(std::string(mode.nom) + " / FluxInterrompu après un point");
            comparaisons.push_back({avant, apres, attendus.back()});
        }
        // Pulled out after no point, one and two; plugged in again. The last run (true RMS) keeps two.
        for (int points : {0, 1, 2}) {
            const std::string faute =
                mode.bloc != 0 ? "0 1 - " + std::to_string(points * mode.bloc) : std::to_string(mode.premierPoint + points);
            script += "faute Debranchement " + faute + "\nacquisition\npresence\nrebranche\nattends carte 60\npresence\n";
            const std::string nom = std::string(mode.nom) + " / Debranchement après " + std::to_string(points) + " points";
            if (mode.bloc != 0 && points == 2) {
                attendus.push_back(nom + " conservés");
                continue;
            }
            const std::string apres = tmp / ("apres" + std::to_string(m) + "-" + std::to_string(k++) + ".pirox");
            script += "enregistre " + apres + "\n";
            attendus.push_back(nom);
            comparaisons.push_back({avant, apres, nom});
        }
        ++m;
    }
    const std::string rapport = Lance(script + "rapport\nquitte\n", std::chrono::seconds(600));
    for (const char* refus : {"absent", "faute inconnue", ": caché", ": désactivé"})
        EXPECT_EQ(rapport.find(refus), std::string::npos) << refus << "\n" << rapport;
    // The recording of 1000 points through every timed mode (the switch to XY, confirmed, empties the
    // curves), and each mode as chosen.
    const std::vector<std::string> courbes = LignesDebutant(rapport, "courbe 0 ");
    ASSERT_EQ(courbes.size(), 10u) << rapport;
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(courbes[i], "courbe 0 1000 EA1") << rapport;
    // The two true RMS points kept after the last unplug.
    EXPECT_EQ(courbes.back(), "courbe 0 2 EA1") << rapport;
    const std::vector<std::string> cadencements = LignesDebutant(rapport, "cadencement ");
    EXPECT_EQ(cadencements,
              (std::vector<std::string>{"cadencement 2", "cadencement 2", "cadencement 2", "cadencement 2",
                                        "cadencement 2", "cadencement 2", "cadencement 4", "cadencement 5",
                                        "cadencement 6", "cadencement 6"}))
        << rapport;
    // One message a faulty run: nothing was recorded.
    std::vector<std::string> messages;
    for (const std::string& l : LignesDebutant(rapport, "message "))
        if (l != "message Fichier enregistré avec succès." &&
            l.rfind("message Attention : le changement de protocole", 0) != 0)
            messages.push_back(l);
    ASSERT_EQ(messages.size(), attendus.size()) << rapport;
    for (size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(attendus[i]);
        if (attendus[i].find("Debranchement") != std::string::npos) {
            EXPECT_EQ(messages[i], attendus[i].find("conservés") != std::string::npos ? kMessageDebrancheConserves
                                                                                      : kMessageDebrancheRien);
        } else if (attendus[i].find("FluxInterrompu") != std::string::npos) {
            EXPECT_EQ(messages[i], kMessageFlux);
        } else if (attendus[i].find("MotPerdu") != std::string::npos) {
            // A word lost on every point of a one-input stream leaves no word at all.
            EXPECT_TRUE(messages[i] == kMessageFlux || messages[i] == kMessageIncoherent) << messages[i];
        } else {
            EXPECT_EQ(messages[i], kMessageIncoherent);
        }
    }
    // The box gone after each unplug, and back once plugged in again.
    std::vector<std::string> presences;
    for (size_t i = 0; i < 3 * std::size(modes); ++i) {
        presences.push_back("presence 0");
        presences.push_back("presence 1");
    }
    EXPECT_EQ(LignesDebutant(rapport, "presence "), presences) << rapport;
    // The document as saved before each faulty run, byte for byte.
    for (const auto& [avant, apres, nom] : comparaisons) {
        SCOPED_TRACE(nom);
        const std::string octetsAvant = LitFichierTest(avant);
        ASSERT_FALSE(octetsAvant.empty());
        EXPECT_TRUE(LitFichierTest(apres) == octetsAvant);
    }
}

// The report's part after the marker line, up to the next marker.
std::string Partie(const std::string& r, const std::string& repere) {
    const size_t d = r.find("repere " + repere + "\n");
    if (d == std::string::npos) return {};
    const size_t f = r.find("repere ", d + 1);
    return r.substr(d, f == std::string::npos ? std::string::npos : f - d);
}

// 1000 points recorded at 1 ms on EA1, graph 1 scaled where no point lies; then step-by-step runs on a
// typed abscissa whose readings the box fails for good from the first step or from the second (the
// reading's word lost, doubled or foreign; no answer): each run counts as not started: its message says
// that nothing was recorded, and the document saved after it is the one saved before, byte for byte. A
// run with two good steps before the box fails keeps them.
TEST_F(CourseRefuseePirox, FauteDesLesPremiersPasLaisseLeDocument) {
    const std::string kMessageRien = "message Une mesure du boîtier d'acquisition a échoué pendant le pas à pas. "
                                     "Aucun point n'a été enregistré.";
    const std::string avant = tmp / "avant.pirox";
    // The curves added, so that the change of mode keeps the recording.
    std::string script = "attends carte 60\nentrees 0\npoints 1000\nte 1 ms\nacquisition\nrapport\n"
                         "controle BoutonParametrageAcquisition\ncontrole CaseAjout 1\n"
                         "controle PageControl_Cadencement 1\ncontrole EditNomAbscisse Volume\nrapport\n" +
                         kEchelleSansPoint + "enregistre " + avant + "\n";
    int demandes = 0;
    // One step typed and asked for, waited for until carried out, failed or not.
    auto pas = [&](int volume) {
        return "controle EditFrame1 " + std::to_string(volume) + "\nclic bsSkinButtonAcquerir\nattends demandespas " +
               std::to_string(++demandes) + " 60\n";
    };
    const std::string ouvre = "action AcquisitionEntre1\nattends fenetre FicheAcquisitionPasAPas 60\n";
    const std::string ferme = "fermefenetres\nattends fin 60\n";
    struct TCas {
        std::string nom, apres;
    };
    std::vector<TCas> cas;
    for (const char* faute : {"MotPerdu", "MotDouble", "MotEtranger", "FluxInterrompu"})
        for (int bons : {0, 1}) {
            TCas c{std::string(faute) + " dès le pas " + std::to_string(bons),
                   tmp / ("apres" + std::to_string(cas.size()) + ".pirox")};
            script += "repere " + c.nom + "\n" + ouvre;
            for (int k = 0; k < bons; ++k) script += pas(5 + k);
            script += std::string("faute ") + faute + " 0 -1 A\n" + pas(9) + ferme + "faute " + faute +
                      " 0 0\nrapport\nenregistre " + c.apres + "\n";
            cas.push_back(c);
        }
    script += "repere deux pas\n" + ouvre + pas(5) + pas(6) + "faute FluxInterrompu 0 -1 A\n" + pas(7) + ferme +
              "faute FluxInterrompu 0 0\nrapport\nquitte\n";
    const std::string r = Lance(script, std::chrono::seconds(300));
    for (const char* refus : {"absent", "délai dépassé", "faute inconnue", ": caché", ": désactivé"})
        EXPECT_EQ(r.find(refus), std::string::npos) << refus << "\n" << r;
    // The recording, and the document as the change of mode left it.
    const std::string debut = r.substr(0, r.find("repere "));
    const std::vector<std::string> enregistrement = LignesDebutant(debut, "courbe 0 ");
    ASSERT_EQ(enregistrement.size(), 2u) << r;
    EXPECT_EQ(enregistrement[0], "courbe 0 1000 EA1") << r;
    const std::string courbe0 = enregistrement[1], courbes = DerniereLigne(debut, "courbes ");
    ASSERT_FALSE(courbes.empty()) << r;
    const std::string octetsAvant = LitFichierTest(avant);
    ASSERT_FALSE(octetsAvant.empty());
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.nom);
        const std::string p = Partie(r, c.nom);
        ASSERT_FALSE(p.empty()) << r;
        // The failed step's message, and the run's: nothing was recorded.
        const std::vector<std::string> messages = LignesDebutant(p, "message ");
        EXPECT_EQ(std::count(messages.begin(), messages.end(), kMessageRien), 1) << p;
        EXPECT_GE(messages.size(), 2u) << p;
        EXPECT_EQ(DerniereLigne(p, "courbe 0 "), courbe0) << p;
        EXPECT_EQ(DerniereLigne(p, "courbes "), courbes) << p;
        EXPECT_TRUE(LitFichierTest(c.apres) == octetsAvant);
    }
    // Two good steps are a run: kept, with no message that nothing was recorded.
    const std::string deux = Partie(r, "deux pas");
    ASSERT_FALSE(deux.empty()) << r;
    const std::vector<std::string> messages = LignesDebutant(deux, "message ");
    EXPECT_EQ(std::count(messages.begin(), messages.end(), kMessageRien), 0) << deux;
    EXPECT_GE(messages.size(), 1u) << deux;
    EXPECT_EQ(DerniereLigne(deux, "courbe 0 "), "courbe 0 2 EA1") << deux;
    EXPECT_EQ(DerniereLigne(deux, "courbes "), courbes) << deux;
}

} // namespace
