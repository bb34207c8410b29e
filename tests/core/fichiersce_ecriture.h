// Writes small curve files of the sibling program for the tests, as its own writer lays them out.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ecriturece {

inline std::string Hexa(const std::vector<double>& valeurs) {
    std::string r;
    char b[17];
    for (double v : valeurs) {
        std::snprintf(b, sizeof b, "%016llX", static_cast<unsigned long long>(std::bit_cast<uint64_t>(v)));
        r += b;
    }
    return r;
}

// One recording: abscissa and ordinate values.
using TEnreg = std::pair<std::vector<double>, std::vector<double>>;

class TFichierCE {
public:
    // The sections in the order of their first use; each key appended.
    TFichierCE& Section(const std::string& nom) {
        courante_ = nom;
        if (!sections_.count(nom)) ordre_.push_back(nom);
        sections_[nom];
        return *this;
    }
    TFichierCE& Cle(const std::string& cle, const std::string& valeur) {
        sections_[courante_] += cle + "=" + valeur + "\n";
        return *this;
    }
    TFichierCE& General(const char* a0, const char* a1, const char* a2, const char* a3, const char* marqueurs) {
        Section("General").Cle("Version", "0.2");
        const char* actives[] = {a0, a1, a2, a3};
        for (int i = 0; i < 4; ++i) Cle("Courbe_Acvite_" + std::to_string(i), actives[i]);
        return Cle("Marqueur", marqueurs);
    }
    // Keys of `avant` come first, so that they win over the ones written after them.
    TFichierCE& Courbe(int j, const std::string& nom, const std::string& unite, const std::vector<TEnreg>& enregs,
                       const std::vector<std::pair<std::string, std::string>>& avant = {}) {
        Section("Courbe_" + std::to_string(j)).Cle("Nom", nom).Cle("Unite", unite);
        for (const auto& [cle, valeur] : avant) Cle(cle, valeur);
        Cle("NbCourbe", std::to_string(enregs.size()));
        for (size_t k = 0; k < enregs.size(); ++k) {
            const std::string r = std::to_string(k);
            const size_t n = std::max(enregs[k].first.size(), enregs[k].second.size());
            Cle("NbDataCourbe_" + r, std::to_string(n));
            Blocs("DataY" + r + "_", Hexa(enregs[k].second));
            Blocs("DataX" + r + "_", Hexa(enregs[k].first));
        }
        return *this;
    }
    std::string Texte() const {
        std::string t;
        for (const std::string& s : ordre_) t += "[" + s + "]\n" + sections_.at(s) + "\n";
        return t;
    }

private:
    void Blocs(const std::string& prefixe, const std::string& hexa) {
        for (size_t b = 0; b * 256 < hexa.size(); ++b) Cle(prefixe + std::to_string(b), hexa.substr(b * 256, 256));
    }
    std::string courante_;
    std::vector<std::string> ordre_;
    std::map<std::string, std::string> sections_;
};

} // namespace ecriturece
