/*
 * Reads the identity of the sensors through the engine's ports. The constructor sets port
 * directions once, and each reading then writes eight addresses and gathers one answer bit per
 * connector into its code.
 */
#include "drivers/pci/bora.h"

#include "drivers/pci/moteurkaltopci.h"

namespace {
constexpr int kLigne[4] = {2, 3, 1, 0};
// Code bit given by address a for connector k: on connector 0, answers at addresses 3 and 5 set
// bits 3 and 0, code 9.
constexpr int kBitCode[8][4] = {{5, 6, 6, 5}, {7, 4, 4, 7}, {1, 2, 2, 1}, {3, 0, 0, 3},
                                {2, 1, 1, 2}, {0, 3, 3, 0}, {6, 5, 5, 6}, {4, 7, 7, 4}};
} // namespace

TBora::TBora(TMoteurKaltoPCI* aParent) : FParent(aParent) {
    if (!FParent || !FParent->SystemePresent(false)) return;
    FParent->ProgrammerSensPort(NPortLecture, 0);
    FParent->ProgrammerSensPort(NPortEcriture, 1);
    FParent->EcrirePort(NPortEcriture, 0);
}

void TBora::lireLesValeurIDF(TypeTableauIDFCapteur& out) {
    out.fill(0);
    if (!FParent || !FParent->SystemePresent(false)) return;
    for (int a = 0; a < 8; ++a) {
        FParent->EcrirePort(NPortEcriture, a);
        const int32_t v = FParent->LirePort(NPortLecture);
        for (int k = 0; k < 4; ++k)
            out[static_cast<size_t>(k)] += (v >> kLigne[k] & 1) << kBitCode[a][k];
    }
    // Code 9 becomes 265, its partner 521.
    for (size_t k = 0; k < 4; ++k) {
        if (out[k] != 0) out[k] += 256;
        out[k + 4] = out[k] != 0 ? out[k] + 256 : 0;
    }
}
