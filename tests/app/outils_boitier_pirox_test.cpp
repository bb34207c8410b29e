// The real program under Xvfb on the simulated Q7 box, driven by its test script hook: the chronometer
// starts a 500-point run with "Départ et Acquisition", F12 places two markers during it, the markers
// window opened from "Edition" renames one; after saving, closing and opening the document the markers
// and the chronometer's time are back. Another run names three keyboard ordinates through the acquisition
// panel's button.
#include "tests/app/programme_scripte.h"

#include <sstream>

namespace {

class OutilsBoitierPirox : public TProgrammeScripte {};

// Elapsed milliseconds of a "chronometre" line (-1 without one).
long long Ecoule(const std::string& rapport) {
    const std::string l = DerniereLigne(rapport, "chronometre ");
    std::istringstream in(l);
    std::string mot;
    int marche = 0;
    long long ms = -1;
    in >> mot >> marche >> ms;
    return ms;
}

TEST_F(OutilsBoitierPirox, ChronometreEtMarqueursEnregistres) {
    const std::string doc = tmp / "marqueurs.pirox";
    // The two presses far apart in the five-second run: a loaded machine that delivers the points in
    // bursts still sees the run's time move between them.
    const std::string avant = Lance("menu Outils|Chronomètre\nentrees 0\nte 10 ms\npoints 500\n"
                                    "touche F12 300 acquisition\ntouche F12 2500 acquisition\n"
                                    "chronometre depart-acquisition\nrapport\nchronometre\nmarqueurs\n"
                                    "menu Edition|Marqueurs d'acquisition\n"
                                    "controle ListBoxMarqueurAcquisition 0\ncontrole EditNom Premier appui\n"
                                    "clic bsSkinButtonFermer\nmarqueurs\n"
                                    "enregistre " + doc + "\nquitte\n");
    EXPECT_EQ(avant.find(": absent"), std::string::npos) << avant;
    EXPECT_EQ(avant.find(": caché"), std::string::npos) << avant;
    EXPECT_EQ(avant.find(": désactivé"), std::string::npos) << avant;
    EXPECT_NE(avant.find("courbe 0 500 "), std::string::npos) << avant;
    // Started with the run, still running after it.
    const std::string chrono = DerniereLigne(avant, "chronometre ");
    ASSERT_EQ(chrono.rfind("chronometre 1 ", 0), 0u) << avant;
    EXPECT_GE(Ecoule(avant), 4900) << avant;
    const std::vector<std::string> marqueurs = LignesDebutant(avant, "marqueur ");
    ASSERT_EQ(marqueurs.size(), 4u) << avant;
    // Two markers placed with their times, then the first one renamed.
    EXPECT_EQ(marqueurs[2].rfind("marqueur 0 Premier appui | ", 0), 0u) << avant;
    EXPECT_EQ(marqueurs[3].substr(marqueurs[3].find(" | ")), marqueurs[1].substr(marqueurs[1].find(" | ")));
    for (const std::string& m : marqueurs) EXPECT_NE(m.find(" s "), std::string::npos) << m;

    const std::string apres = Lance("ouvre " + doc + "\nmarqueurs\nchronometre\nquitte\n");
    const std::vector<std::string> relus = LignesDebutant(apres, "marqueur ");
    ASSERT_EQ(relus.size(), 2u) << apres;
    EXPECT_EQ(relus[0], marqueurs[2]);
    EXPECT_EQ(relus[1], marqueurs[3]);
    // Read back stopped, at the time it had when saved (at least its time after the run).
    const std::string relu = DerniereLigne(apres, "chronometre ");
    ASSERT_EQ(relu.rfind("chronometre 0 ", 0), 0u) << apres;
    EXPECT_GE(Ecoule(apres), Ecoule(avant)) << apres;
}

TEST_F(OutilsBoitierPirox, OrdonneesClavierNommees) {
    const std::string r = Lance("entrees 0\nordonnees-clavier 2 Volume\n"
                                "controle bsSkinEditNom Masse\nclic bsSkinButtonSuivant\n"
                                "controle bsSkinEditNom Temperature\n"
                                "clic bsSkinButtonSuivant\nordonnees\nquitte\n");
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    EXPECT_EQ(r.find(": désactivé"), std::string::npos) << r;
    const std::vector<std::string> o = LignesDebutant(r, "ordonnee ");
    ASSERT_EQ(o.size(), 2u) << r;
    EXPECT_EQ(o[0].rfind("ordonnee 0 Masse | ", 0), 0u) << r;
    EXPECT_EQ(o[1].rfind("ordonnee 1 Temperature | ", 0), 0u) << r;
}

} // namespace
