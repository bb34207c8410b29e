// The test script's last line, "quitte", reached while a run started from the menu is still serving
// the events: it waits for the run to end, then the program ends without asking to save the curves
// the run recorded (before, the main window refused to close during the run and the program never
// ended; a dashboard reading in progress at that moment did the same under load).
#include "tests/app/programme_scripte.h"

#include <chrono>
#include <string>

namespace {

class ScriptQuittePirox : public TProgrammeScripte {};

TEST_F(ScriptQuittePirox, QuitDuringARunEndsOnceTheRunIsOver) {
    const std::string r = Lance("entrees 0\npoints 300\nte 10 ms\n"
                                "menu E&xécuter|Acquisition des entrées\n"
                                "quitte\n",
                                std::chrono::seconds(120));
    EXPECT_EQ(r.find("Voulez-vous enregistrer"), std::string::npos) << r;
}

} // namespace
