// The program's camera: the device /dev/video<n> when there is one, else the simulated camera
// (sim/camerasimulee.h), as the program does for the box. PIROX_CAMERA_SIMULEE=<mode> in the
// environment takes the simulated camera in that mode ("simulee", "simulee:<seconds>", "absente",
// "occupee"); PIROX_BOITIER_SIMULE=0 turns the simulated camera off.
#pragma once

#include "video/camera.h"

std::unique_ptr<ICameraCapture> CameraDuProgramme(int32_t aDeviceIndex);
// The simulated camera's mode chosen in place of the environment's (tests); empty to go back to it.
void SetCameraSimulee(const std::string& aMode);
