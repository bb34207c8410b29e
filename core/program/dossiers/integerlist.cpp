/*
 * Keeps integers in a vector and raises EListError for an index outside it. Reads and deletions go
 * through Verifie, and the cursor methods rely on it too: GetFirst sets the position that GetNext
 * reads and advances, so a walk starts with GetFirst.
 */
#include "core/program/dossiers/integerlist.h"

#include "core/base/langue/i18n.h"

#include <algorithm>
#include <string>

namespace {
std::string TexteIndex(int32_t index) {
    std::string t = i18n::_("Index de liste hors limites (%d)");
    const size_t p = t.find("%d");
    if (p != std::string::npos) t.replace(p, 2, std::to_string(index));
    return t;
}
} // namespace

EListError::EListError(int32_t index) : std::out_of_range(TexteIndex(index)) {}

void TIntegerList::Verifie(int32_t index) const {
    if (index < 0 || index >= Count()) throw EListError(index);
}

int32_t TIntegerList::Add(int32_t valeur) {
    items_.push_back(valeur);
    return Count() - 1;
}

void TIntegerList::Insert(int32_t index, int32_t valeur) {
    // Count itself is allowed here, unlike in Verifie: inserting there appends.
    if (index < 0 || index > Count()) throw EListError(index);
    items_.insert(items_.begin() + index, valeur);
}

void TIntegerList::Delete(int32_t index) {
    Verifie(index);
    items_.erase(items_.begin() + index);
}

int32_t TIntegerList::Remove(int32_t valeur) {
    const int32_t index = IndexOf(valeur);
    // A value not found gives -1, which Delete refuses by raising.
    Delete(index);
    return index;
}

int32_t TIntegerList::IndexOf(int32_t valeur) const {
    const auto it = std::find(items_.begin(), items_.end(), valeur);
    return it == items_.end() ? -1 : static_cast<int32_t>(it - items_.begin());
}

int32_t TIntegerList::GetItem(int32_t index) const {
    Verifie(index);
    return items_[static_cast<size_t>(index)];
}

void TIntegerList::Clear() {
    items_.clear();
}

bool TIntegerList::GetFirst(int32_t& valeur) {
    valeur = GetItem(0);
    Fposition = 1;
    return true;
}

bool TIntegerList::GetNext(int32_t& valeur, int32_t& index) {
    // Raises past the end, or before the first GetFirst while the position is -1; the cursor then
    // does not move.
    valeur = GetItem(Fposition);
    index = Fposition;
    ++Fposition;
    return true;
}

bool TIntegerList::GetLast(int32_t& valeur) const {
    // On an empty list this asks for index -1 and raises.
    valeur = GetItem(Count() - 1);
    return true;
}
