// The real program under Xvfb on the simulated Q7 box, started with the "BE" switch: the box's service
// console opens at the card's set-up, finds the box present, and its "Enumeration" shows the answer of
// the box's empty slots, then of a plugged sensor; the program still ends on "quitte" although the user
// cannot close the console.
#include "tests/app/programme_scripte.h"

#include <regex>

namespace {

class ConsoleQ7Pirox : public TProgrammeScripte {};

TEST_F(ConsoleQ7Pirox, OuverteAvecBEEtEnumeration) {
    const std::string r = Lance("valeur EditDonnees\n"
                                "clic BoutonEnumeration\n"
                                "valeur EditEchoMISO1\nvaleur EditTailleMISO4\nvaleur EditDataMISO1\n"
                                "quitte\n",
                                std::chrono::seconds(120), {}, "1280x1024x24", {"BE"});
    EXPECT_EQ(DerniereLigne(r, "valeur EditDonnees"), "valeur EditDonnees BFAC") << r;
    EXPECT_EQ(DerniereLigne(r, "valeur EditEchoMISO1"), "valeur EditEchoMISO1 00") << r;
    EXPECT_EQ(DerniereLigne(r, "valeur EditTailleMISO4"), "valeur EditTailleMISO4 00") << r;
    EXPECT_EQ(DerniereLigne(r, "valeur EditDataMISO1"), "valeur EditDataMISO1 ") << r;
}

// A sensor plugged into the box's first slot: the enumeration gives its echo and its serial number,
// the other slots stay silent.
TEST_F(ConsoleQ7Pirox, EnumerationListeLeCapteurBranche) {
    const std::string r = Lance("capteur 1 MIRVO\n"
                                "clic BoutonEnumeration\n"
                                "valeur EditEchoMISO1\nvaleur EditDataMISO1\nvaleur EditEchoMISO2\n"
                                "quitte\n",
                                std::chrono::seconds(120), {}, "1280x1024x24", {"BE"});
    EXPECT_EQ(r.find("capteur 1 :"), std::string::npos) << r;
    EXPECT_EQ(DerniereLigne(r, "valeur EditEchoMISO1"), "valeur EditEchoMISO1 01") << r;
    const std::string serie = DerniereLigne(r, "valeur EditDataMISO1");
    EXPECT_TRUE(std::regex_match(serie, std::regex("valeur EditDataMISO1 ([0-9A-F]{2} ){3}[0-9A-F]{2} ?"))) << r;
    EXPECT_NE(serie.substr(0, 32), "valeur EditDataMISO1 00 00 00 00") << r;
    EXPECT_EQ(DerniereLigne(r, "valeur EditEchoMISO2"), "valeur EditEchoMISO2 00") << r;
}

// Without the switch the console does not open.
TEST_F(ConsoleQ7Pirox, FermeeSansBE) {
    const std::string r = Lance("valeur EditDonnees\nquitte\n");
    EXPECT_EQ(DerniereLigne(r, "valeur EditDonnees"), "valeur EditDonnees absent") << r;
}

} // namespace
