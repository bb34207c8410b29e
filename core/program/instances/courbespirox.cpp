/*
 * Turns curves into one flat byte block and back. Writing appends the abscissa, then the ordinate,
 * of each curve through the same routine. Reading walks the block with a cursor that compares the
 * bytes left with what it is about to read, and gathers the curves in a local list that reaches
 * the caller only once the whole block is consumed. Names are converted between UTF-8 and their
 * fixed UTF-16 array separately, so the block routines copy their units unchanged.
 */
#include "core/program/instances/courbespirox.h"

#include "core/base/texte/pagecode.h"
#include "core/base/texte/utf8.h"

#include <bit>
#include <cstring>

namespace {
// Low byte first whatever the machine's own order: 0x20AC is written as AC 20.
void Ecrit16(std::string& s, char16_t c) {
    s += static_cast<char>(c & 0xFF);
    s += static_cast<char>(c >> 8);
}

void Ecrit32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Ecrit64(std::string& s, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The cut comes after the conversion, when each character is one byte, so it cannot fall inside a
// character.
std::string UniteAnsi(const std::string& unite) {
    std::string a = Utf8VersAnsi(unite);
    if (a.size() > TailleLongueurUnite) a.resize(TailleLongueurUnite);
    return a;
}

void Ecrit1D(std::string& s, const TCourbe_Pirox_1D& c) {
    for (char16_t ch : c.Nom)
        Ecrit16(s, ch);
    const std::string unite = UniteAnsi(c.Unite);
    s += static_cast<char>(unite.size());
    s += unite;
    // The field keeps its 39 bytes whatever the unit: "cm" gives the length byte 2, two letters
    // and 36 zeros.
    s.append(TailleLongueurUnite - unite.size(), '\0');
    Ecrit32(s, static_cast<uint32_t>(c.Data.size()));
    for (double v : c.Data)
        Ecrit64(s, std::bit_cast<uint64_t>(v));
}

class TLecteur {
public:
    TLecteur(const unsigned char* p, size_t n) : p_(p), reste_(n) {}
    size_t Reste() const { return reste_; }

    bool Lit1D(TCourbe_Pirox_1D& c) {
        // Covers name, unit and count together, so nothing up to the count needs another size
        // check.
        if (reste_ < TailleEnteteCourbe1D) return false;
        for (char16_t& ch : c.Nom) {
            ch = static_cast<char16_t>(p_[0] | (p_[1] << 8));
            Avance(2);
        }
        const size_t longueur = p_[0];
        if (longueur > TailleLongueurUnite) return false;
        c.Unite = AnsiVersUtf8(std::string(reinterpret_cast<const char*>(p_ + 1), longueur));
        // Skips the whole unit field with its padding, not just the length read.
        Avance(39);
        uint32_t n = 0;
        for (int i = 0; i < 4; ++i)
            n |= static_cast<uint32_t>(p_[i]) << (8 * i);
        Avance(4);
        // Dividing avoids an overflow, and a huge count is refused before memory is taken for it.
        // With 20 bytes left, 3 values are refused; 2 are accepted, and the 4 bytes over then fail
        // as a header.
        if (n > reste_ / 8) return false;
        c.Data.resize(n);
        for (uint32_t k = 0; k < n; ++k) {
            uint64_t v = 0;
            for (int i = 0; i < 8; ++i)
                v |= static_cast<uint64_t>(p_[i]) << (8 * i);
            c.Data[k] = std::bit_cast<double>(v);
            Avance(8);
        }
        return true;
    }

private:
    // n must not exceed reste_, which is unsigned and would wrap round.
    void Avance(size_t n) {
        p_ += n;
        reste_ -= n;
    }
    const unsigned char* p_;
    size_t reste_;
};

// UTF-8 to UTF-16 (a byte that is not UTF-8 becomes U+FFFD).
std::u16string VersUtf16(const std::string& s) {
    std::u16string r;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Kept, with a step of one byte, when no branch below matches, as for a lead byte whose
        // sequence runs past the end.
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < s.size()) {
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
            n = 2;
        } else if ((c >> 4) == 14 && i + 2 < s.size()) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            n = 3;
        } else if ((c >> 3) == 30 && i + 3 < s.size()) {
            cp =
                ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            n = 4;
        }
        i += n;
        // Beyond 16 bits a character takes two units: U+1F600 leaves 0xF600, hence D83D then DE00.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            r += static_cast<char16_t>(0xD800 + (cp >> 10));
            r += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            r += static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp);
        }
    }
    return r;
}

} // namespace

size_t TailleCourbes(const TCourbes_Pirox& courbes) {
    // Two headers of 123 bytes per curve: 2 abscissas and 2 ordinates make 246 + 32 = 278 bytes.
    size_t n = 0;
    for (const TCourbe_Pirox& c : courbes)
        n += 2 * TailleEnteteCourbe1D + 8 * (c.X.Data.size() + c.Y.Data.size());
    return n;
}

std::string CompacteCourbes(const TCourbes_Pirox& courbes) {
    std::string r;
    r.reserve(TailleCourbes(courbes));
    for (const TCourbe_Pirox& c : courbes) {
        Ecrit1D(r, c.X);
        Ecrit1D(r, c.Y);
    }
    return r;
}

bool DecompacteCourbes(const void* bloc, size_t taille, TCourbes_Pirox& courbes) {
    courbes.clear();
    if (taille > 0 && !bloc) return false;
    TLecteur lecteur(static_cast<const unsigned char*>(bloc), taille);
    TCourbes_Pirox lues;
    while (lecteur.Reste() > 0) {
        TCourbe_Pirox c;
        if (!lecteur.Lit1D(c.X) || !lecteur.Lit1D(c.Y)) return false;
        lues.push_back(std::move(c));
    }
    courbes = std::move(lues);
    return true;
}

void NomCourbeVersTableau(const std::string& nom, TNom& tableau) {
    tableau.fill(0);
    const std::u16string u = VersUtf16(nom);
    // The limit counts UTF-16 units, so a surrogate pair can be split at the 40th;
    // NomCourbeVersTexte then gives U+FFFD for the lone half.
    std::memcpy(tableau.data(), u.data(), std::min(u.size(), tableau.size()) * sizeof(char16_t));
}

std::string NomCourbeVersTexte(const TNom& tableau) {
    std::string r;
    // A name that fills all 40 units has no closing zero, hence the bound on i.
    for (size_t i = 0; i < tableau.size() && tableau[i] != 0; ++i) {
        uint32_t cp = tableau[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < tableau.size() && tableau[i + 1] >= 0xDC00 &&
            tableau[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (tableau[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AjouteUtf8(r, cp);
    }
    return r;
}
