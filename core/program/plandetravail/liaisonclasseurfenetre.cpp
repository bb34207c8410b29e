/*
 * Keeps the tab order as a plain list of window indexes, where the place in the list is the tab
 * number. Fen2Tab searches the list and Tab2Fen reads it directly.
 */
#include "core/program/plandetravail/liaisonclasseurfenetre.h"

#include <algorithm>

void TLiaisonClasseurFenetre::Ajoute(int aTabIndex, int aFenetreIndex) {
    const int n = Nombre();
    // With 3 tabs, position 9 becomes 3 and appends, and -1 becomes 0.
    const int position = std::clamp(aTabIndex, 0, n);
    fFenetreIndex.insert(fFenetreIndex.begin() + position, aFenetreIndex);
}

void TLiaisonClasseurFenetre::Supprime(int aFenetreIndex) {
    const auto it = std::find(fFenetreIndex.begin(), fFenetreIndex.end(), aFenetreIndex);
    // Later tabs move down by one, but the window indexes they hold are not renumbered.
    if (it != fFenetreIndex.end()) fFenetreIndex.erase(it);
}

int TLiaisonClasseurFenetre::Fen2Tab(int aFenetreIndex) const {
    const auto it = std::find(fFenetreIndex.begin(), fFenetreIndex.end(), aFenetreIndex);
    return it == fFenetreIndex.end() ? -1 : static_cast<int>(it - fFenetreIndex.begin());
}

int TLiaisonClasseurFenetre::Tab2Fen(int aTabIndex) const {
    if (aTabIndex < 0 || aTabIndex >= Nombre()) return -1;
    return fFenetreIndex[static_cast<size_t>(aTabIndex)];
}
