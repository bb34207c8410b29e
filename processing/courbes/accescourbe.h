// Reading and writing the value arrays of document curves for the curve operations. Values are read
// into scratch copies, so that a destination that is also the source never sees half-written data.
#pragma once

#include "shared/courbes.h"

#include <vector>

namespace acces_courbe {

// The variables of a curve; EPasDeCourbe when the curve is missing.
ComPtr<ICourbe1D> Abscisse(ICourbe2D* courbe);
ComPtr<ICourbe1D> Ordonnee(ICourbe2D* courbe);
// The variable itself; EPasDeCourbe when it is missing.
ICourbe1D* Requise(ICourbe1D* variable);
ICourbe2D* Requise(ICourbe2D* courbe);

int NbPoints(ICourbe2D* courbe);
int NbValeurs(ICourbe1D* variable);

// The first n values of the variable (NaN past its end); all of them when n < 0.
std::vector<double> Lire(ICourbe1D* variable, int n = -1);

// Sizes the variable to n values.
void Dimensionner(ICourbe1D* variable, int n);
void Dimensionner(ICourbe2D* courbe, int n);
// Writes n values from index 0, first growing the variable when it is shorter.
void Ecrire(ICourbe1D* variable, const double* valeurs, int n);
// Sizes the variable to exactly n values, then writes them.
void Remplacer(ICourbe1D* variable, const double* valeurs, int n);

// Values 0 .. n-1 of the source written at index 0 of the destination (grown to n when shorter),
// exactly: no round trip through text.
void CopierValeurs(ICourbe1D* source, int n, ICourbe1D* destination);
void CopierUnite(ICourbe1D* source, ICourbe1D* destination);
void CopierUniteEtNom(ICourbe1D* source, ICourbe1D* destination);

} // namespace acces_courbe
