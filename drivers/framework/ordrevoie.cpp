/*
 * Fills a fixed list from the front and counts its channels by number range. Duplicates are kept:
 * after Ajoute(3), Ajoute(16), Ajoute(3) the total is 3, with 2 inputs and 1 output.
 */
#include "drivers/framework/ordrevoie.h"

// Filled directly, since a virtual Vide called here would not reach a derived override.
TOrdreVoie::TOrdreVoie(TCarte* aParent) : FParent(aParent) { FOrdre.fill(-1); }

void TOrdreVoie::Vide() { FOrdre.fill(-1); }

void TOrdreVoie::Ajoute(int32_t aIndex) {
    for (int32_t& place : FOrdre) {
        if (place == -1) {
            place = aIndex;
            return;
        }
    }
}

int32_t TOrdreVoie::NombreTotal() const noexcept {
    int32_t n = 0;
    for (int32_t v : FOrdre)
        if (v != -1) ++n;
    return n;
}

int32_t TOrdreVoie::NombreEntreeAnalogique() const noexcept {
    int32_t n = 0;
    for (int32_t v : FOrdre)
        if (v >= 0 && v <= 7) ++n;
    return n;
}

int32_t TOrdreVoie::NombreSortieAnalogique() const noexcept {
    int32_t n = 0;
    for (int32_t v : FOrdre)
        if (v == 16 || v == 17) ++n;
    return n;
}

int32_t TOrdreVoie::Voie(int32_t n) const noexcept {
    if (n < 0 || n >= NB_PLACES) return -1;
    return FOrdre[static_cast<std::size_t>(n)];
}
