// The program's camera: the device when there is one, else the simulated camera (as for the box),
// unless the simulated devices are turned off; the tests' and the environment's mode choose it too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/video/choixcamera.h"
#include "sim/camerasimulee.h"
#include "video/cameraperipherique.h"

namespace {

// An environment variable set (or removed) for the scope, its value put back after.
class TVariable {
public:
    TVariable(const char* nom, const char* valeur) : fNom(nom) {
        if (const char* v = std::getenv(nom)) fAvant = v;
        if (valeur)
            setenv(nom, valeur, 1);
        else
            unsetenv(nom);
    }
    ~TVariable() {
        if (fAvant)
            setenv(fNom, fAvant->c_str(), 1);
        else
            unsetenv(fNom);
    }

private:
    const char* fNom;
    std::optional<std::string> fAvant;
};

TEST(ChoixCamera, SimuleeSansPeripherique) {
    if (std::filesystem::exists("/dev/video5")) GTEST_SKIP() << "a camera is plugged";
    SetCameraSimulee({});
    TVariable mode("PIROX_CAMERA_SIMULEE", nullptr);
    {
        TVariable simules("PIROX_BOITIER_SIMULE", nullptr);
        const auto c = CameraDuProgramme(5);
        EXPECT_NE(dynamic_cast<TCameraSimulee*>(c.get()), nullptr);
        EXPECT_TRUE(c->Present());
    }
    {
        TVariable simules("PIROX_BOITIER_SIMULE", "0");
        const auto c = CameraDuProgramme(5);
        EXPECT_NE(dynamic_cast<TCameraPeripherique*>(c.get()), nullptr);
        EXPECT_FALSE(c->Present());
    }
    {
        TVariable simules("PIROX_BOITIER_SIMULE", "0");
        TVariable absente("PIROX_CAMERA_SIMULEE", "absente");
        const auto c = CameraDuProgramme(5);
        EXPECT_NE(dynamic_cast<TCameraSimulee*>(c.get()), nullptr);
        EXPECT_FALSE(c->Present());
        // The tests' choice comes before the environment's.
        SetCameraSimulee("simulee");
        EXPECT_TRUE(CameraDuProgramme(5)->Present());
        SetCameraSimulee({});
    }
}

} // namespace
