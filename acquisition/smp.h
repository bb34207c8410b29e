// Keyboard and clock routines of the long runs (point by point, true RMS): the microsecond clock,
// Escape, the once-per-press F10 test, and the trigger record.
#pragma once

#include "shared/carte.h"

#include <cstdint>

class SMP {
public:
    static int64_t MyGetTickCount();
    // Raises the user stop when Escape is down.
    static void VerifieArretUtilisateur();
    // True once per press of F10.
    static bool VerifieAllongementAcquisition();
    static void CopyTableau(const double (&source)[16], double (&destination)[16]);

private:
    static inline bool fF10Enfonce = false;
};

TDeclanchement CreerDeclanchement(int32_t entree, int32_t sens, int32_t preTrigger, double niveau);
