// Text tables, paste counts, list sorting and renaming inside formulas.
#pragma once

#include "shared/guid.h"
#include "shared/unknown.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Largest number of values of one variable (1 GiB of doubles), of cells of a surface or an image, and
// of lines a copy writes: a larger request is refused before anything is allocated.
inline constexpr int64_t NbDataMaximum = int64_t{1} << 27;
// Raises "Windows ne dispose plus assez de mémoire pour stocker des données supplémentaires" (code -3).
[[noreturn]] void PlusDeMemoire();
// Refuses (PlusDeMemoire) a count above NbDataMaximum.
void VerifieNombrePoints(int64_t n);

// Values a paste writes: the target count when it is a whole multiple of the source count, else the
// source count.
int64_t NbValeursACopier(int64_t nbSource, int64_t nbCible);

// Lines of a text (CR, LF or CR LF end a line; a final line break adds no empty line).
std::vector<std::string> DecoupeLignes(std::string_view texte);

// The lines of a tab-separated table become its columns; each output line ends with CR LF.
std::string TransposerTableau(std::string_view texte);
std::string TransposerTableau(const std::vector<std::string>& lignes);

// Sorts in place; the comparison returns 1 when its first item must come after the second.
void TrierListeInterfaces(std::vector<ComPtr<IUnknown>>& liste,
                          const std::function<int(IUnknown*, IUnknown*)>& comparaison);

// The name made safe for a regular expression: runs of blanks become "\s+", braces are escaped.
std::string EchapperNomPourExpression(std::string_view nom);

// Every whole-operand occurrence of the old name (letter case ignored, blanks inside the name matching
// any run of blanks) replaced by the new name.
std::string RenommerVariableDansFormule(std::string_view formule, std::string_view ancien, std::string_view nouveau);

// The minimum when the maximum is below it, else the value limited to [mini, maxi].
double BorneValeur(double valeur, double mini, double maxi);

inline TGUID IfThenGUID(bool condition, const TGUID& a, const TGUID& b) { return condition ? a : b; }
