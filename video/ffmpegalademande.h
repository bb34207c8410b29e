// FFmpeg's libraries are loaded on the first call of one of their functions (ffmpegalademande.cpp).
#pragma once

// Loads them now if they are not yet; raises an error with a clear message when one cannot be.
void ChargeFFmpeg();
