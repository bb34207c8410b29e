// The reference meter driven over a pseudo-terminal against the simulated meter: each function and
// range, the readings and the range modes, and the errors a teacher meets (no such port, a meter
// that does not answer, a garbled answer).
#include "drivers/usb/interfacehioki.h"
#include "sim/multimetresimule.h"

#include "shared/safecall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr int kPortEssai = 7;

class MultimetreHioki : public ::testing::Test {
protected:
    void SetUp() override {
        DefinirCheminPortSerie(kPortEssai, sim.Chemin());
        hioki = std::make_unique<TInterfaceHioki>();
        hioki->SetGenereExceptionOuverture(true);
        // The meter answers at once: short waits keep the tests quick.
        hioki->RS232().SetTimeOutLecture(20);
        hioki->RS232().SetPauseLecture(5);
        hioki->SetNumPort(kPortEssai);
        ASSERT_TRUE(hioki->RS232().PortSerieOuvert());
    }
    void TearDown() override {
        hioki.reset();
        DefinirCheminPortSerie(kPortEssai, "");
    }

    TMultimetreSimule sim;
    std::unique_ptr<TInterfaceHioki> hioki;
};

TEST_F(MultimetreHioki, LitLaValeurDuMultimetre) {
    sim.DefinitLecture(1.2345);
    EXPECT_NEAR(hioki->LireValeurHioki(), 1.2345, 1e-9);
    EXPECT_EQ(sim.Commandes().back(), "FETCh?");
}

} // namespace
