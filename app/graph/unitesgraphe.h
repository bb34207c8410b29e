// Unit texts and prefix choices of the graphs, built on the document's unit catalogue.
#pragma once

#include "shared/guid.h"
#include "shared/unknown.h"

#include <cstdint>
#include <string>

struct IUnites;
struct IUnite;

// Power of ten of a prefix index (0 for index 10).
int32_t PuissancePrefixe(IUnites* unites, int32_t index);
// Index of the prefix of that power; 10 when no prefix has it.
int32_t IndexPrefixePuissance(IUnites* unites, int32_t puissance);
// The prefix nearest to aPower, toward zero in steps of 3, that every unit of the list (GUID texts,
// one a line) allows; its index (10 when none but no prefix).
int32_t PrefixeCommun(IUnites* unites, const std::string& liste, int32_t aPower);
// The unit's symbol with the prefix of 10^aPower; "1E<p> " and the symbol when no allowed prefix has
// that power; empty for no unit.
std::string TexteUnitePuissance(IUnites* unites, const TGUID& unite, int32_t aPower);
// The unit of an identifier; nullptr without catalogue or unit.
ComPtr<IUnite> UniteDe(IUnites* unites, const TGUID& idf);
bool UniteNulle(IUnite* u);
std::string SymboleUnite(IUnite* u);
