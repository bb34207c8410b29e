// List of 32-bit integers with a forward cursor (window handles of other instances, library handles,
// index tables of windows).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

// Raised for an index outside the list.
class EListError : public std::out_of_range {
public:
    explicit EListError(int32_t index);
};

class TIntegerList {
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }

    int32_t Add(int32_t valeur);
    void Insert(int32_t index, int32_t valeur);
    void Delete(int32_t index);
    // Deletes the first equal value and returns its index; a value not in the list raises EListError.
    int32_t Remove(int32_t valeur);
    int32_t IndexOf(int32_t valeur) const;
    int32_t GetItem(int32_t index) const;
    void Clear();

    // These never answer false: callers bound their loops by Count.
    bool GetFirst(int32_t& valeur);
    bool GetNext(int32_t& valeur, int32_t& index);
    bool GetLast(int32_t& valeur) const;

private:
    void Verifie(int32_t index) const;

    std::vector<int32_t> items_;
    int32_t Fposition = -1;
};
