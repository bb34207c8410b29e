// The real program, headless: single instance and hand-over of a second start's document.
#include "../chemins_construction.h"
#include "core/program/canalinstance.h"
#include "tests/core/demarrage_processus.h"

#include <gtest/gtest.h>

namespace {
using namespace std::chrono_literals;

const std::string kPirox = std::string(CheminConstruction()) + "/bin/pirox";

// Each test gets its own temporary folder for the runtime, settings and home paths, so its lock
// and socket cannot meet those of another test or of a copy the user is running.
class DemarragePirox : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(tmp.Chemin().empty());
        ASSERT_EQ(access(kPirox.c_str(), X_OK), 0) << kPirox;
        // The XDG rules ask for a runtime folder open to its owner alone, hence 0700.
        ASSERT_EQ(mkdir((tmp / "run").c_str(), 0700), 0);
        env = {{"QT_QPA_PLATFORM", "offscreen"},
               {"XDG_RUNTIME_DIR", tmp / "run"},
               {"XDG_CONFIG_HOME", tmp / "config"},
               {"XDG_DATA_HOME", tmp / "data"},
               {"HOME", tmp.Chemin()}};
    }
    std::unique_ptr<TProcessusTest> Lance(const std::vector<std::string>& arguments) {
        return std::make_unique<TProcessusTest>(kPirox, arguments, env, tmp.Chemin());
    }
    // Answers on its channel (a block of a kind the program does not use).
    bool Ecoute(const std::string& socket = "pirox.sock") {
        // Recu is enough here: the reply's value is not asked for, and the long waits leave a slow
        // start time to open its channel.
        return TCanalInstance::Envoyer(tmp / ("run/pirox/" + socket), 99, "", nullptr, 90s, 90s) ==
               TCanalInstance::TEnvoi::Recu;
    }
    // Started and listening.
    std::unique_ptr<TProcessusTest> LancePremier(const std::vector<std::string>& arguments = {},
                                                 const std::string& socket = "pirox.sock") {
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value; a failed
        // start is reported and the process still handed back.
        auto p = Lance(arguments);
        EXPECT_TRUE(Ecoute(socket)) << p->Sortie();
        EXPECT_EQ(p->Attend(0ms), -1) << p->Sortie();
        return p;
    }
    TDossierTemporaire tmp;
    std::map<std::string, std::string> env;
};

TEST_F(DemarragePirox, UnSecondPiroxTransmetEtSeTermine) {
    auto premier = LancePremier();
    // The folders the program writes into exist.
    EXPECT_TRUE(AttendFichier(tmp / "config/pirox", 60s));
    EXPECT_TRUE(AttendFichier(tmp / "data/pirox/Travail", 60s));

    // The first copy has already answered on its channel, so this start finds it; handing over a
    // document ends with 0.
    auto second = Lance({"/tmp/TP 1/mesure.rx"});
    EXPECT_EQ(second->Attend(90s), 0) << second->Sortie();
    EXPECT_EQ(second->Sortie().find("déjà en cours"), std::string::npos);

    // An option alone leaves no document to hand over: the start ends with 1 and says why.
    auto sansDocument = Lance({"/skin"});
    EXPECT_EQ(sansDocument->Attend(90s), 1);
    EXPECT_NE(sansDocument->Sortie().find("pirox est déjà en cours d'exécution\n"), std::string::npos)
        << sansDocument->Sortie();
    EXPECT_EQ(premier->Attend(0ms), -1) << "le premier doit tourner encore";
}

TEST_F(DemarragePirox, ApresSIGKILLUnNouveauPiroxDemarre) {
    auto premier = LancePremier();
    premier->Tue();
    // Its socket stays behind, but nobody answers there any more.
    EXPECT_TRUE(AttendFichier(tmp / "run/pirox/pirox.sock", 0ms));
    EXPECT_EQ(TCanalInstance::Envoyer(tmp / "run/pirox/pirox.sock", 99, "", nullptr, 0ms),
              TCanalInstance::TEnvoi::Absent);
    // Same socket path as the killed copy, so the file left behind must not stop the new one from
    // listening.
    auto nouveau = LancePremier();
    // Running and answering: a later start hands over to it.
    auto second = Lance({"/tmp/doc.rx"});
    EXPECT_EQ(second->Attend(90s), 0) << second->Sortie();
    EXPECT_EQ(nouveau->Attend(0ms), -1) << nouveau->Sortie();
}

TEST_F(DemarragePirox, NomDonneParFNL) {
    // The space of the name is kept as %20 in the socket's file name but dropped from the lock's:
    // "Pirox%20Bio.sock", "PiroxBioMutex.lock".
    auto premier = LancePremier({"/FNL:Pirox Bio"}, "Pirox%20Bio.sock");
    EXPECT_TRUE(AttendFichier(tmp / "run/pirox/PiroxBioMutex.lock", 1s));
    // The plain program is another instance.
    auto pirox = LancePremier();
    // The switch in lower case must lead to the same instance, even with the plain program running
    // beside it.
    auto meme = Lance({"/fnl:Pirox Bio"});
    EXPECT_EQ(meme->Attend(90s), 1);
    EXPECT_NE(meme->Sortie().find("Pirox Bio est déjà en cours d'exécution"), std::string::npos)
        << meme->Sortie();
}
} // namespace
