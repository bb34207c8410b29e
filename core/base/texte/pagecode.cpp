#include "core/base/texte/pagecode.h"
#include "core/base/texte/utf8.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <stdexcept>

namespace {

class TConvertisseur {
public:
    TConvertisseur(const char* vers, const char* depuis) : cd_(iconv_open(vers, depuis)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv ") + depuis + " -> " + vers);
    }
    ~TConvertisseur() { iconv_close(cd_); }
    TConvertisseur(const TConvertisseur&) = delete;
    TConvertisseur& operator=(const TConvertisseur&) = delete;

    // Converts, replacing what cannot be converted: `longueurInvalide` tells how many input bytes an
    // unconvertible character takes, `remplacement` what is written for it.
    std::string Convertit(std::string_view entree, size_t (*longueurInvalide)(std::string_view),
                          std::string_view remplacement) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string sortie;
        char tampon[4096];
        char* in = const_cast<char*>(entree.data());
        size_t reste = entree.size();
        while (reste > 0) {
            char* out = tampon;
            size_t place = sizeof tampon;
            size_t r = iconv(cd_, &in, &reste, &out, &place);
            sortie.append(tampon, static_cast<size_t>(out - tampon));
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                // EILSEQ or EINVAL: skip the offending character.
                size_t n = std::min(reste, longueurInvalide(std::string_view(in, reste)));
                in += n;
                reste -= n;
                sortie += remplacement;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return sortie;
    }

private:
    iconv_t cd_;
};

// Length of the UTF-8 character at the start (1 for a byte that starts none).
size_t LongueurUtf8(std::string_view s) {
    unsigned char c = static_cast<unsigned char>(s[0]);
    size_t n = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
    if (n > s.size()) return 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
    return n;
}

size_t UnOctet(std::string_view) { return 1; }

// The five bytes Windows-1252 leaves unassigned stand for the C1 controls of the same code.
bool EstC1NonAssigne(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

} // namespace

std::string Utf8VersAnsi(std::string_view utf8) {
    // No converter opened (nor its module loaded) for plain ASCII, most formulas and names.
    if (EstAscii(utf8)) return std::string(utf8);
    thread_local TConvertisseur c("WINDOWS-1252", "UTF-8");
    std::string r;
    size_t debut = 0;
    for (size_t i = 0; i <= utf8.size(); ++i) {
        const bool fin = i == utf8.size();
        if (fin || (static_cast<unsigned char>(utf8[i]) == 0xC2 && i + 1 < utf8.size() &&
                    EstC1NonAssigne(static_cast<unsigned char>(utf8[i + 1])))) {
            r += c.Convertit(utf8.substr(debut, i - debut), LongueurUtf8, "?");
            if (!fin) r += utf8[++i];
            debut = i + 1;
        }
    }
    return r;
}

std::string AnsiVersUtf8(std::string_view ansi) {
    if (EstAscii(ansi)) return std::string(ansi);
    thread_local TConvertisseur c("UTF-8", "WINDOWS-1252");
    std::string r;
    // iconv refuses the five unassigned bytes.
    size_t debut = 0;
    for (size_t i = 0; i <= ansi.size(); ++i) {
        unsigned char b = i < ansi.size() ? static_cast<unsigned char>(ansi[i]) : 0;
        if (i == ansi.size() || EstC1NonAssigne(b)) {
            r += c.Convertit(ansi.substr(debut, i - debut), UnOctet, "?");
            if (i < ansi.size()) {
                r += static_cast<char>(0xC2);
                r += static_cast<char>(b);
            }
            debut = i + 1;
        }
    }
    return r;
}

bool Utf8Valide(std::string_view octets) {
    const auto* p = reinterpret_cast<const unsigned char*>(octets.data());
    const size_t n = octets.size();
    for (size_t k = 0; k < n;) {
        // Runs of ASCII eight bytes at a time.
        for (uint64_t w; k + 8 <= n; k += 8) {
            std::memcpy(&w, p + k, 8);
            if (w & 0x8080808080808080u) break;
        }
        if (k == n) break;
        if (p[k] < 0x80) {
            ++k;
            continue;
        }
        const size_t l = LongueurSequenceUtf8(p[k]);
        if (l == 0 || k + l > n || !SequenceUtf8Valide(p + k, l)) return false;
        k += l;
    }
    return true;
}
