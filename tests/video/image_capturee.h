// A single frame saved by the capture, checked against the simulated camera's.
#pragma once

#include "sim/camerasimulee.h"
#include "video/playervideo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The file holds the simulated camera's first frame (640 x 480), pixel for pixel.
inline void AttendPremiereImageCamera(const std::string& fichier) {
    TImage24 premiere;
    TCameraSimulee::Motif(premiere, 640, 480, 0);
    TPlayerVideo p;
    p.SetFileName(fichier);
    ASSERT_TRUE(p.Open());
    p.SetPosition(0);
    p.LoadFrameActu();
    ASSERT_EQ(p.Frame().Largeur, 640);
    ASSERT_EQ(p.Frame().Hauteur, 480);
    for (int y = 0; y < 480; ++y)
        ASSERT_EQ(std::memcmp(p.Frame().Ligne(y), premiere.Ligne(y), 3 * 640), 0) << y;
}
