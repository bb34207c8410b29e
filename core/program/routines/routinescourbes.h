// Naming and indexing routines of the document's curves shared by the windows.
#pragma once

#include <cstdint>
#include <string>

#include "shared/unknown.h"

struct ICourbe1D;
struct ICourbe2D;
struct IEdition;
struct ITraitementCourbe2D;

// A curve name without its index mark: "U{1}" gives "U", "U{12}" gives "U_12".
std::string RetourneNomSansIndexation(const std::string& nom);

// The rank of point `index` among the points whose abscissa and ordinate are both numbers: -1 for a
// negative index, the count of complete points minus one past the end.
int32_t IndexNanToIndexSansNan(int32_t index, ICourbe2D& courbe);

struct TDeclanchement;
// The card's trigger record holding these values (Entree -1: no trigger).
TDeclanchement CreeDeclanchement(int32_t entree, int32_t sens, int32_t preTrigger, double niveau);

// A free-standing 2-D curve of variables a (abscissa) and b (ordinate), bound to the document's curve
// manager but not added to it; cy and cx are the curves the variables come from (their sensors,
// class, selection and acquired mark are carried over). Nothing is made without both variables.
ComPtr<ICourbe2D> CreeCourbe2DDepuisCourbes1D(IEdition& edition, ICourbe2D& cy, ICourbe2D& cx, ICourbe1D* a,
                                              ICourbe1D* b);

// The source resampled onto nbPoints points of the destination with `passes` smoothing passes; a source
// without abscissa values has its values spread evenly over `duree` (a single value at 0).
void ReechantillonneCourbe(IEdition& edition, ITraitementCourbe2D& traitement, double duree, int32_t passes,
                           int32_t nbPoints, ICourbe2D& destination, ICourbe2D& source);
