// Block in which curves travel from one running instance to another: for each curve its abscissa
// then its ordinate, each written as a 40-character UTF-16 name, a short 8-bit unit (1 length byte,
// 38 bytes), a 32-bit count and the values (little-endian doubles).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using TNom = std::array<char16_t, 40>;
using TData = std::vector<double>;

struct TCourbe_Pirox_1D {
    TNom Nom{};
    std::string Unite; // UTF-8 in memory; Windows-1252, at most 38 bytes, in the block
    TData Data;
};

struct TCourbe_Pirox {
    TCourbe_Pirox_1D X, Y;
};

using TCourbes_Pirox = std::vector<TCourbe_Pirox>;

inline constexpr size_t TailleEnteteCourbe1D = 80 + 39 + 4;
inline constexpr size_t TailleLongueurUnite = 38;

size_t TailleCourbes(const TCourbes_Pirox& courbes);
// The block of the curves (empty for no curves).
std::string CompacteCourbes(const TCourbes_Pirox& courbes);
// Reads a block into curves. A block that is truncated, carries a unit longer than 38 bytes or leaves
// bytes that hold no whole curve is rejected whole: false, and the curves are left empty.
bool DecompacteCourbes(const void* bloc, size_t taille, TCourbes_Pirox& courbes);

// A name as 40 characters (cut to 40, zero-filled), and back (up to the first zero).
void NomCourbeVersTableau(const std::string& nom, TNom& tableau);
std::string NomCourbeVersTexte(const TNom& tableau);
