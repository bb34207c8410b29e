/*
 * Fetches an output's two sample arrays and copies x and y over their first values, once both are
 * known to be long enough.
 */
#include "app/acquisition/ecrituresortie.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "shared/safearray.h"
#include "shared/safecall.h"

#include <algorithm>

void EcritSortieVerifiee(ISorties& sortie, const std::vector<double>& x, const std::vector<double>& y) {
    PSafeArray dx = nullptr, dy = nullptr;
    OleCheck(sortie.Get_DataX(&dx));
    OleCheck(sortie.Get_DataY(&dy));
    // Three samples for an array of ten pass, and the last seven stay as they were.
    if (!dx || !dy || dx->Size() < x.size() || dy->Size() < y.size())
        LeveErreurNiveau1(i18n::_("Le signal est plus long que la sortie : il n'est pas émis."));
    const TSafeArrayLock verrouX(dx), verrouY(dy);
    std::copy(x.begin(), x.end(), dx->Data());
    std::copy(y.begin(), y.end(), dy->Data());
}
