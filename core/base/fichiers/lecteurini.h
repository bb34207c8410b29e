// Read-only INI text held in memory: sections "[name]" and lines "key=value". Section and key names
// are compared without regard to ASCII letter case; names and values are trimmed; the first section
// of a name and the first key of a name in it win; lines beginning with ";" are comments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class TLecteurIni {
public:
    // The text is copied; the views handed out stay valid as long as the reader.
    explicit TLecteurIni(std::string texte);

    bool SectionExiste(std::string_view section) const;
    bool ValeurExiste(std::string_view section, std::string_view cle) const;
    // The raw bytes of the value, or the default when the key is absent.
    std::string_view LitBrut(std::string_view section, std::string_view cle, std::string_view defaut = {}) const;
    std::string LitTexte(std::string_view section, std::string_view cle, std::string_view defaut = {}) const {
        return std::string(LitBrut(section, cle, defaut));
    }
    // Decimal, or hexadecimal after "$" or "0x"; an absent or bad value gives the default.
    int64_t LitEntier(std::string_view section, std::string_view cle, int64_t defaut) const;
    // Any non-zero integer is true; an absent or bad value gives the default.
    bool LitBooleen(std::string_view section, std::string_view cle, bool defaut) const;
    // Blanks removed, "," and "." both the decimal separator; an absent or bad value gives the default.
    double LitReel(std::string_view section, std::string_view cle, double defaut) const;
    // Every key of a section (first of each name), in file order, as written.
    const std::vector<std::pair<std::string_view, std::string_view>>& Cles(std::string_view section) const;

    static bool EntierDepuisTexte(std::string_view texte, int64_t& valeur);
    static bool ReelDepuisTexte(std::string_view texte, double& valeur);

private:
    struct TSection {
        std::vector<std::pair<std::string_view, std::string_view>> cles;
        std::unordered_map<std::string, size_t> index;
    };
    const TSection* Section(std::string_view nom) const;

    std::string texte_;
    std::unordered_map<std::string, TSection> sections_;
};
