/*
 * Picks the camera: a forced simulated mode first, then the real device, then the simulated camera
 * as a fallback.
 */
#include "app/video/choixcamera.h"

#include "sim/camerasimulee.h"
#include "video/cameraperipherique.h"

#include <cstdlib>
#include <cstring>

namespace {

std::string& ModeChoisi() {
    static std::string m;
    return m;
}

} // namespace

void SetCameraSimulee(const std::string& aMode) {
    ModeChoisi() = aMode;
}

std::unique_ptr<ICameraCapture> CameraDuProgramme(int32_t aDeviceIndex) {
    std::string mode = ModeChoisi();
    if (mode.empty())
        if (const char* e = std::getenv("PIROX_CAMERA_SIMULEE")) mode = e;
    // A mode that ModeConnu rejects becomes "simulee" and does not fail.
    if (!mode.empty()) return std::make_unique<TCameraSimulee>(TCameraSimulee::ModeConnu(mode) ? mode : "simulee");
    auto peripherique = std::make_unique<TCameraPeripherique>(aDeviceIndex);
    if (peripherique->Present()) return peripherique;
    const char* v = std::getenv("PIROX_BOITIER_SIMULE");
    // Just the exact text "0" counts; the absent device is then returned.
    if (v && std::strcmp(v, "0") == 0) return peripherique;
    return std::make_unique<TCameraSimulee>();
}
