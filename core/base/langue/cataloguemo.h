// A compiled GNU gettext catalogue (.mo file), read into memory; no process-wide gettext state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

class TCatalogueMO {
public:
    // Reads a catalogue file; false (and an empty catalogue) when it is missing or damaged.
    bool Charge(const std::string& chemin);
    // Reads a catalogue held in memory; same rules as Charge.
    bool ChargeDepuis(std::string_view contenu);

    // The translation of a message id, or nullptr when the catalogue has none.
    const std::string* Cherche(std::string_view id) const;
    bool Contient(std::string_view id) const { return Cherche(id) != nullptr; }
    std::size_t Nombre() const { return fTraductions.size(); }
    // The header entry (the translation of the empty id): language, charset, plural forms.
    const std::string& Entete() const { return fEntete; }

    // Files larger than this are refused rather than read.
    static constexpr std::size_t TailleMax = 64u * 1024u * 1024u;

private:
    struct HachageTexte {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::string, HachageTexte, std::equal_to<>> fTraductions;
    std::string fEntete;
};
