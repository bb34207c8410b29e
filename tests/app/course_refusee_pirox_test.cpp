// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: 1000 points are
// recorded at 1 ms; the panel then refuses at entry a period and a point count the box cannot run,
// each with its message naming the field and its limits, and shows the previous value again; a run
// that the box fails before its first point leaves the recording as it was, byte for byte in the
// saved document; a damaged document's period of 1440 min is brought within the box's 65.536 s.
#include "tests/app/programme_scripte.h"

#include "core/base/xml/fichierblocs.h"
#include "core/program/document/fichierdocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kMessageFlux =
    "message Le boîtier d'acquisition ne transmet plus de mesures. Les points déjà mesurés sont conservés.";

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

} // namespace
