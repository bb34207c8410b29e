/*
 * Parses INI text once, in the constructor, into sections whose keys and values are views into the
 * text the object owns. Each lookup lowers the names it is given as the constructor did, then goes
 * from the section map to the key index and from there to the ordered list. The number and boolean
 * getters pass the raw value from LitBrut to one of the two static converters, and return the
 * default when the converter refuses it.
 */
#include "core/base/fichiers/lecteurini.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Lines are cut at '\n' only, so '\r' must count as a blank here for a CRLF text to give the same
// names and values.
std::string_view Rogne(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\r')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.remove_suffix(1);
    return t;
}

std::string Minuscules(std::string_view t) {
    std::string r(t);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

} // namespace

TLecteurIni::TLecteurIni(std::string texte) : texte_(std::move(texte)) {
    std::string_view reste(texte_);
    // Skips a UTF-8 byte-order mark.
    if (reste.substr(0, 3) == "\xEF\xBB\xBF") reste.remove_prefix(3);
    // Null before the first section and inside a repeated one; key lines met then are dropped.
    TSection* courante = nullptr;
    while (!reste.empty()) {
        const size_t fin = reste.find('\n');
        std::string_view ligne = Rogne(reste.substr(0, fin));
        reste = fin == std::string_view::npos ? std::string_view() : reste.substr(fin + 1);
        if (ligne.empty() || ligne.front() == ';') continue;
        if (ligne.front() == '[') {
            const size_t ferme = ligne.find(']');
            if (ferme == std::string_view::npos) continue;
            const std::string nom = Minuscules(Rogne(ligne.substr(1, ferme - 1)));
            // A later section of a name already seen is not read.
            auto [it, nouvelle] = sections_.try_emplace(nom);
            // Elements of an unordered_map stay in place when it grows, so this pointer survives
            // the adding of later sections.
            courante = nouvelle ? &it->second : nullptr;
            continue;
        }
        if (!courante) continue;
        const size_t egal = ligne.find('=');
        if (egal == std::string_view::npos) continue;
        const std::string_view cle = Rogne(ligne.substr(0, egal));
        // The index holds the position the pair is about to take in cles: the third distinct key
        // gets 2. A repeated key is added to neither, which keeps the two in step.
        if (courante->index.try_emplace(Minuscules(cle), courante->cles.size()).second)
            courante->cles.emplace_back(cle, Rogne(ligne.substr(egal + 1)));
    }
}

const TLecteurIni::TSection* TLecteurIni::Section(std::string_view nom) const {
    const auto it = sections_.find(Minuscules(nom));
    return it == sections_.end() ? nullptr : &it->second;
}

bool TLecteurIni::SectionExiste(std::string_view section) const { return Section(section) != nullptr; }

bool TLecteurIni::ValeurExiste(std::string_view section, std::string_view cle) const {
    const TSection* s = Section(section);
    return s && s->index.count(Minuscules(cle)) > 0;
}

std::string_view TLecteurIni::LitBrut(std::string_view section, std::string_view cle, std::string_view defaut) const {
    const TSection* s = Section(section);
    if (!s) return defaut;
    const auto it = s->index.find(Minuscules(cle));
    return it == s->index.end() ? defaut : s->cles[it->second].second;
}

const std::vector<std::pair<std::string_view, std::string_view>>& TLecteurIni::Cles(std::string_view section) const {
    // Gives an unknown section a lasting empty list, since the method returns a reference.
    static const std::vector<std::pair<std::string_view, std::string_view>> aucune;
    const TSection* s = Section(section);
    return s ? s->cles : aucune;
}

bool TLecteurIni::EntierDepuisTexte(std::string_view t, int64_t& valeur) {
    t = Rogne(t);
    bool negatif = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negatif = t.front() == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (!t.empty() && t.front() == '$') {
        base = 16;
        t.remove_prefix(1);
    } else if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    if (t.empty()) return false;
    uint64_t v = 0;
    const auto [fin, erreur] = std::from_chars(t.data(), t.data() + t.size(), v, base);
    // The whole text must be digits: "12abc" is refused, and so is "--5", because only one sign
    // was removed above.
    if (erreur != std::errc() || fin != t.data() + t.size()) return false;
    // Hexadecimal texts are 32-bit patterns (a colour "$FF000000" is negative), decimal ones 64-bit.
    if (base == 16) {
        if (v > 0xFFFFFFFFull) return false;
        valeur = static_cast<int32_t>(static_cast<uint32_t>(v));
    } else {
        // The magnitude is bounded before the sign is applied, so the negation below cannot
        // overflow.
        if (v > static_cast<uint64_t>(INT64_MAX)) return false;
        valeur = static_cast<int64_t>(v);
    }
    if (negatif) valeur = -valeur;
    return true;
}

// Blanks go even between digits, so "1 234,5" reads as 1234.5, while "1,234.5" becomes "1.234.5"
// and is refused.
bool TLecteurIni::ReelDepuisTexte(std::string_view t, double& valeur) {
    std::string s;
    s.reserve(t.size());
    for (char c : t) {
        if (c == ' ' || c == '\t' || c == '\r') continue;
        s += c == ',' ? '.' : c;
    }
    // from_chars accepts a leading minus but no plus.
    if (!s.empty() && s.front() == '+') s.erase(0, 1);
    if (s.empty()) return false;
    double v = 0;
    const auto [fin, erreur] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (erreur != std::errc() || fin != s.data() + s.size()) return false;
    valeur = v;
    return true;
}

int64_t TLecteurIni::LitEntier(std::string_view section, std::string_view cle, int64_t defaut) const {
    int64_t v = 0;
    return EntierDepuisTexte(LitBrut(section, cle), v) ? v : defaut;
}

bool TLecteurIni::LitBooleen(std::string_view section, std::string_view cle, bool defaut) const {
    int64_t v = 0;
    // Words are not integers: "2" gives true and "0" false, but "true" gives the default.
    return EntierDepuisTexte(LitBrut(section, cle), v) ? v != 0 : defaut;
}

double TLecteurIni::LitReel(std::string_view section, std::string_view cle, double defaut) const {
    double v = 0;
    return ReelDepuisTexte(LitBrut(section, cle), v) ? v : defaut;
}
