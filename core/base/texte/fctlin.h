// Maps a linear position 0..1 (a slider) onto a curve that rises slowly first and faster near 1.
#pragma once

struct TFctLin {
    // (Delta + 1)^v x Delta^(1 - v) - Delta, with Delta brought into [1e-6, 1e6] and v into [0, 1].
    static double LinToLn(double v, double Delta);
    static double LinToLnClassique(double v) { return LinToLn(v, 0.5); }
};
