// Filling and reading a document's curves from vectors, for the test fixtures.
#pragma once

#include "shared/courbes.h"
#include "shared/safecall.h"

#include <vector>

// Stateless helpers: Variable picks one axis of a 2D curve, and the reading overloads all end in
// the one that takes a 1D curve.
struct ValeursCourbe {
    // True selects X, false selects Y.
    static ComPtr<ICourbe1D> Variable(const ComPtr<ICourbe2D>& c, bool abscisse) {
        ComPtr<ICourbe1D> v;
        OleCheck(abscisse ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
        return v;
    }
    static void Remplir(const ComPtr<ICourbe1D>& v, const std::vector<double>& valeurs) {
        // The count is set before the values, so every index written below is under it; an empty
        // vector sets it to 0 and writes nothing.
        OleCheck(v->Set_NbData(static_cast<int32_t>(valeurs.size())));
        for (size_t i = 0; i < valeurs.size(); ++i)
            OleCheck(v->Set_Valeur(valeurs[i], static_cast<int32_t>(i)));
    }
    static std::vector<double> Valeurs(const ComPtr<ICourbe1D>& v) {
        int32_t n = 0;
        OleCheck(v->Get_NbData(&n));
        // Sized in advance because Get_Valeur writes straight into each element.
        std::vector<double> r(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            OleCheck(v->Get_Valeur(i, &r[static_cast<size_t>(i)]));
        return r;
    }
    // The abscissa's values, or the ordinate's.
    static std::vector<double> Valeurs(const ComPtr<ICourbe2D>& c, bool abscisse) {
        return Valeurs(Variable(c, abscisse));
    }
    static std::vector<double> X(const ComPtr<ICourbe2D>& c) { return Valeurs(Variable(c, true)); }
    static std::vector<double> Y(const ComPtr<ICourbe2D>& c) { return Valeurs(Variable(c, false)); }
};
