/*
 * Builds one document curve per received curve, then fills its two axes by writing straight into
 * the arrays they return.
 */
#include "core/program/instances/courbesrecues.h"

#include "shared/courbes.h"
#include "shared/safecall.h"

#include <algorithm>

namespace {
// No call hands the values back afterwards: the copy goes into the array Get_Data returned, held
// locked meanwhile. The shorter of the two lengths limits it.
void CopieValeurs(ICourbe1D& variable, const TData& valeurs) {
    PSafeArray tableau = nullptr;
    OleCheck(variable.Get_Data(&tableau));
    if (!tableau) return;
    TSafeArrayLock verrou(tableau);
    const size_t n = std::min(valeurs.size(), tableau->Size());
    std::copy_n(valeurs.begin(), n, tableau->Data());
}
} // namespace

void CreeCourbesRecues(ICourbes2D& gestionnaire, const TCourbes_Pirox& courbes) {
    for (const TCourbe_Pirox& c : courbes) {
        // One point count serves both axes, so the longer one decides: 3 abscissas and 5 ordinates
        // create 5 points, of which x receives 3.
        const size_t n = std::max(c.X.Data.size(), c.Y.Data.size());
        ComPtr<ICourbe2D> courbe;
        OleCheck(gestionnaire.CreationCourbe2DEx(NomCourbeVersTexte(c.Y.Nom), NomCourbeVersTexte(c.X.Nom),
                                                 c.Y.Unite, c.X.Unite, static_cast<int32_t>(n), false,
                                                 !c.X.Data.empty(), courbe.Put()));
        if (!courbe) continue;
        ComPtr<ICourbe1D> x, y;
        OleCheck(courbe->Get_X(x.Put()));
        OleCheck(courbe->Get_Y(y.Put()));
        if (x) CopieValeurs(*x, c.X.Data);
        if (y) CopieValeurs(*y, c.Y.Data);
    }
}
