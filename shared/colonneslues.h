// Value columns that the document reader decodes from a curve's hexadecimal digits as it reads the
// file: the text handed to the curve library holds a token in their place, and the curve takes the
// column whole instead of decoding the digits again.
#pragma once

#include "shared/safearray.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Held by libpiroxrt, so that the reader and the curve library see the same columns: a column is left
// under a number hard to guess (never 0) and taken back once, by whoever holds the number; ownership
// goes with it.
extern "C" {
unsigned long long PiroxDeposeColonne(void* colonne);
void* PiroxPrendColonne(unsigned long long numero);
}

namespace colonneslues {

// The token: a control character no writer puts in a value, then the column's number in hexadecimal.
inline constexpr std::string_view Prefixe = "\x01" "COLONNE:";

inline std::string Jeton(unsigned long long numero) {
    static const char hex[] = "0123456789ABCDEF";
    std::string s(Prefixe);
    for (int k = 15; k >= 0; --k) s += hex[(numero >> (4 * k)) & 0xF];
    return s;
}

inline bool EstJeton(std::string_view t) { return t.size() == Prefixe.size() + 16 && t.substr(0, Prefixe.size()) == Prefixe; }

// Leaves a column and gives the token that stands for it.
inline std::string Depose(std::unique_ptr<TSafeArrayDouble> colonne) {
    const unsigned long long n = PiroxDeposeColonne(colonne.get());
    colonne.release();
    return Jeton(n);
}

// The column of a token, taken (nullptr when the token is unknown or already taken).
inline std::unique_ptr<TSafeArrayDouble> Prend(std::string_view jeton) {
    if (!EstJeton(jeton)) return nullptr;
    unsigned long long n = 0;
    for (char c : jeton.substr(Prefixe.size())) {
        const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) return nullptr;
        n = (n << 4) | static_cast<unsigned long long>(v);
    }
    return std::unique_ptr<TSafeArrayDouble>(static_cast<TSafeArrayDouble*>(PiroxPrendColonne(n)));
}

} // namespace colonneslues
