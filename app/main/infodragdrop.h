// What a point of the curve list designates, and what a drag started there carries to its target.
#pragma once

#include "shared/guid.h"

#include <cstdint>
#include <initializer_list>

enum TOnClickSur : uint8_t {
    OCS_Courbe,
    OCS_Abscisse,
    OCS_Couleur,
    OCS_Representation,
    OCS_Constante,
    OCS_Rien,
    OCS_PageNextCourbe,
    OCS_PageNextRepresentation,
    OCS_PageNextConstante,
    OCS_PagePrevCourbe,
    OCS_PagePrevRepresentation,
    OCS_PagePrevConstante,
};

struct TInfoDragDrop {
    TOnClickSur OnClickSur = OCS_Rien;
    TGUID IDF1{}; // the designated curve or constant
    TGUID IDF2{}; // its abscissa
    bool IDF1_IsX = false;
    bool IDF2_IsY = false;
};

// A set of kinds, bit n for value n.
using TEnsembleOnClickSur = uint16_t;
constexpr TEnsembleOnClickSur EnsembleOnClickSur(std::initializer_list<TOnClickSur> kinds) {
    TEnsembleOnClickSur e = 0;
    for (TOnClickSur k : kinds) e = static_cast<TEnsembleOnClickSur>(e | (1u << k));
    return e;
}
constexpr bool DansEnsemble(TEnsembleOnClickSur e, int kind) { return kind >= 0 && kind <= 15 && ((e >> kind) & 1u); }
