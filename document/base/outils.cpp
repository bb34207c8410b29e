/*
 * Parses GUIDs, formats doubles and substitutes substrings, raising an exception for a bad GUID
 * and building number text from std::to_chars output that is then rewritten for the separator and
 * the exponent.
 */
#include "document/base/outils.h"

#include "shared/runtime.h"
#include "shared/safearray.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace melvane {

TGUID StringToGuidStrict(std::string_view texte) {
    TGUID g;
    if (!TryStringToGUID(texte, g))
        throw std::runtime_error("'" + std::string(texte) + "' n'est pas une valeur GUID correcte");
    return g;
}

std::string FloatToStrExact(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    std::string out;
    out.reserve(s.size());
    const char sep = PiroxSeparateurDecimal();
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '.') {
            out.push_back(sep);
        } else if (c == 'e') {
            out.push_back('E');
            // The exponent loses its plus sign and its leading zeros: 1e+20 becomes 1E20 and 1e-07
            // becomes 1E-7. The j + 1 bound keeps at least one digit.
            size_t j = i + 1;
            if (j < s.size() && s[j] == '+') ++j;
            if (j < s.size() && s[j] == '-') out.push_back(s[j++]);
            while (j + 1 < s.size() && s[j] == '0') ++j;
            out.append(s, j, std::string::npos);
            break;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string RemplaceTout(std::string s, std::string_view de, std::string_view par) {
    if (de.empty()) return s;
    std::string r;
    size_t pos = 0;
    for (;;) {
        size_t q = s.find(de, pos);
        if (q == std::string::npos) break;
        r.append(s, pos, q - pos);
        r.append(par);
        // The search resumes after the match in s, so a `de` contained in `par` is not replaced
        // again.
        pos = q + de.size();
    }
    if (pos == 0) return s;
    r.append(s, pos, std::string::npos);
    return r;
}

} // namespace melvane
