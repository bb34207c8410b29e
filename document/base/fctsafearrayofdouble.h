// Routines over the value columns of the document: creation, size, finite values and statistics.
#pragma once

#include "shared/safearray.h"

#include <cstdint>
#include <memory>

class TFctSafeArrayOfDouble {
public:
    // A new array of `taille` NaN values (0 values for a size of 0 or less); the caller owns it.
    static std::unique_ptr<TSafeArrayDouble> CreatePSA(int64_t taille);
    static int32_t GetLengtPSA(const TSafeArrayDouble* a) { return a ? a->Length() : 0; }
    // Values up to the new size stay. False when the array is locked.
    static bool RedimPSA(TSafeArrayDouble* a, int64_t taille);
    // The finite values, in order.
    static std::unique_ptr<TSafeArrayDouble> SansNan(const TSafeArrayDouble* a);
    // Minimum, maximum, mean of the finite values and the RMS value over whole periods (NaN without a
    // whole period). Without finite values the four outputs are left as they were.
    static void CalculerMiniMaxi(const TSafeArrayDouble* a, double& mini, double& maxi, double& moy, double& eff);
    // The least and greatest finite values in one pass, without a copy; false (both left as they
    // were) when there is none.
    static bool MiniMaxi(const TSafeArrayDouble* a, double& mini, double& maxi);
};

// Period detection over v[debut..fin]: on success true, with the start and end index of the whole
// periods found and their number in `nb` (0 asks for as many as there are; `moyenne` is then computed).
bool DetectionPeriodes(const double* v, int64_t debut, int64_t fin, double hysteresisMin, int64_t& nb,
                       double moyenne, int64_t& indexDebut, int64_t& indexFin);
