/*
 * Converts a configuration value between its stored type and the type a caller asks for. Since
 * values read from a file are text, the conversions accept both native alternatives and text, and
 * raise EConvertError for text they cannot parse. Texte is the common ground: integer conversion
 * passes reals through it, and error messages quote it.
 */
#include "core/base/configuration/variantconfiguration.h"

#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "shared/runtime.h"

#include <charconv>
#include <cmath>
#include <limits>

using i18n::_;

namespace {
std::string SansBlancs(const std::string& t) {
    size_t d = t.find_first_not_of(" \t\r\n");
    if (d == std::string::npos) return {};
    size_t f = t.find_last_not_of(" \t\r\n");
    return t.substr(d, f - d + 1);
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool EgalSansCasse(const std::string& a, const char* b) {
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (size_t k = 0; k < n; ++k) {
        char x = a[k], y = b[k];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::string AvecTexte(std::string format, const std::string& valeur) {
    if (size_t p = format.find("%s"); p != std::string::npos) format.replace(p, 2, valeur);
    return format;
}

// The whole trimmed text must be digits with an optional sign: " 12 " gives 12, "12a" fails
// because parsing stops before the end. The leading plus is skipped by hand since from_chars does
// not accept one.
bool TexteEnEntier(const std::string& texte, int64_t& v) {
    std::string t = SansBlancs(texte);
    const char* d = t.data();
    const char* f = t.data() + t.size();
    if (d != f && *d == '+') ++d;
    if (d == f) return false;
    auto r = std::from_chars(d, f, v, 10);
    return r.ec == std::errc() && r.ptr == f;
}

[[noreturn]] void PasEntier(const std::string& texte) {
    throw EConvertError(AvecTexte(_("« %s » n'est pas une valeur entière correcte"), texte));
}
} // namespace

// An empty string counts as empty here, yet operator== still tells it from a default-constructed
// value.
bool TVariantConfig::EstVide() const {
    if (std::holds_alternative<std::monostate>(v_)) return true;
    if (auto* s = std::get_if<std::string>(&v_)) return s->empty();
    return false;
}

std::string TVariantConfig::Texte() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b ? "True" : "False";
    if (auto* i = std::get_if<int64_t>(&v_)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v_)) return FloatToStr(*d, PiroxSeparateurDecimal());
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    return {};
}

TVariantConfig TVariantConfig::DepuisTexte(const std::string& texte) {
    if (texte.empty()) return {};
    return TVariantConfig(texte);
}

int32_t TVariantConfig::EnEntier() const {
    // True converts to -1, the Variant convention, and not to 1; EnReel does the same.
    if (auto* b = std::get_if<bool>(&v_)) return *b ? -1 : 0;
    int64_t v = 0;
    if (auto* i = std::get_if<int64_t>(&v_)) {
        v = *i;
    } else if (!TexteEnEntier(Texte(), v)) {
        PasEntier(Texte());
    }
    // Parsing is done on 64 bits so that a value such as 3000000000 is caught here instead of
    // being truncated by the cast.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        PasEntier(Texte());
    return static_cast<int32_t>(v);
}

bool TVariantConfig::EnBooleen() const {
    if (EstVide()) return false;
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    if (auto* i = std::get_if<int64_t>(&v_)) return *i != 0;
    if (auto* d = std::get_if<double>(&v_)) return *d != 0;
    // Text is tried as an English or French word, then as an integer, then as a real; any nonzero
    // number is true.
    const std::string t = SansBlancs(Texte());
    if (EgalSansCasse(t, "True") || EgalSansCasse(t, "Vrai")) return true;
    if (EgalSansCasse(t, "False") || EgalSansCasse(t, "Faux")) return false;
    int64_t v = 0;
    if (TexteEnEntier(t, v)) return v != 0;
    double r = 0;
    if (TexteVersFlottant(t, r)) return r != 0;
    throw EConvertError(AvecTexte(_("« %s » n'est pas une valeur booléenne correcte"), Texte()));
}

double TVariantConfig::EnReel() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b ? -1.0 : 0.0;
    if (auto* i = std::get_if<int64_t>(&v_)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v_)) return *d;
    return StrToFloatPointOuVirgule(SansBlancs(Texte()));
}
