// Naming and indexing routines of the document's curves shared by the windows.
#pragma once

#include <cstdint>
#include <string>

struct ICourbe2D;

// A curve name without its index mark: "U{1}" gives "U", "U{12}" gives "U_12".
std::string RetourneNomSansIndexation(const std::string& nom);

// The rank of point `index` among the points whose abscissa and ordinate are both numbers: -1 for a
// negative index, the count of complete points minus one past the end.
int32_t IndexNanToIndexSansNan(int32_t index, ICourbe2D& courbe);

struct TDeclanchement;
// The card's trigger record holding these values (Entree -1: no trigger).
TDeclanchement CreeDeclanchement(int32_t entree, int32_t sens, int32_t preTrigger, double niveau);
