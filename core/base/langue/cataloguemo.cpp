/*
 * Loads a compiled message catalogue and answers lookups from a hash table. Charge reads the file
 * under a size limit and hands the bytes to ChargeDepuis, which checks the header and then walks
 * the two parallel string tables through a bounds-checked reader. The result is built in local
 * variables and moved into the members last, so damage found halfway leaves the catalogue empty.
 */
#include "core/base/langue/cataloguemo.h"

#include "core/base/fichiers/fichierentree.h"
#include <cstdint>
#include <cstring>
#include <fstream>

namespace {
constexpr uint32_t kMagique = 0x950412deu;
constexpr uint32_t kMagiqueInverse = 0xde120495u;

class TLecteur {
public:
    TLecteur(std::string_view donnees, bool inverse) : fDonnees(donnees), fInverse(inverse) {}

    bool Mot(std::size_t position, uint32_t& valeur) const {
        // Testing the position first keeps the subtraction from wrapping below zero.
        if (position > fDonnees.size() || fDonnees.size() - position < 4) return false;
        unsigned char o[4];
        std::memcpy(o, fDonnees.data() + position, 4);
        // Bytes are put together by shifts, so the result does not depend on the byte order of the
        // machine.
        valeur = fInverse ? (uint32_t(o[0]) << 24 | uint32_t(o[1]) << 16 | uint32_t(o[2]) << 8 | o[3])
                          : (uint32_t(o[3]) << 24 | uint32_t(o[2]) << 16 | uint32_t(o[1]) << 8 | o[0]);
        return true;
    }

    // String n of a table of (length, offset) pairs; the stored text must fit in the file.
    bool Texte(uint32_t table, uint32_t n, std::string_view& texte) const {
        // Computed in 64 bits: a large table offset plus n * 8 could wrap in 32 bits and land back
        // inside the file.
        uint64_t entree = uint64_t(table) + uint64_t(n) * 8;
        uint32_t longueur = 0, position = 0;
        if (entree > fDonnees.size()) return false;
        if (!Mot(std::size_t(entree), longueur) || !Mot(std::size_t(entree) + 4, position)) return false;
        if (uint64_t(position) + longueur > fDonnees.size()) return false;
        texte = fDonnees.substr(position, longueur);
        return true;
    }

private:
    std::string_view fDonnees;
    bool fInverse;
};
} // namespace

bool TCatalogueMO::Charge(const std::string& chemin) {
    fTraductions.clear();
    fEntete.clear();
    std::string contenu;
    if (fichierentree::LitFichier(chemin, contenu, TailleMax) != fichierentree::TRefus::Aucun) return false;
    return ChargeDepuis(contenu);
}

bool TCatalogueMO::ChargeDepuis(std::string_view contenu) {
    fTraductions.clear();
    fEntete.clear();
    // With 28 bytes present, the header reads below, which end at byte 20, cannot fail; their
    // results are therefore not tested.
    if (contenu.size() < 28) return false;
    uint32_t magique = 0;
    // Read as little-endian first; the value found tells which order the rest of the file uses.
    TLecteur(contenu, false).Mot(0, magique);
    if (magique != kMagique && magique != kMagiqueInverse) return false;
    TLecteur lecteur(contenu, magique == kMagiqueInverse);
    uint32_t revision = 0, nombre = 0, originaux = 0, traductions = 0;
    lecteur.Mot(4, revision);
    lecteur.Mot(8, nombre);
    lecteur.Mot(12, originaux);
    lecteur.Mot(16, traductions);
    if ((revision >> 16) > 1) return false;
    // Each entry takes 16 bytes of tables at least: a count beyond that is damage, not data.
    if (uint64_t(nombre) * 16 > contenu.size()) return false;

    std::unordered_map<std::string, std::string, HachageTexte, std::equal_to<>> table;
    table.reserve(nombre);
    std::string entete;
    for (uint32_t i = 0; i < nombre; ++i) {
        std::string_view id, traduction;
        if (!lecteur.Texte(originaux, i, id) || !lecteur.Texte(traductions, i, traduction)) return false;
        // A context ("ctxt\x04id") never matches a plain id; plural forms keep the singular.
        if (id.find('\x04') != std::string_view::npos) continue;
        id = id.substr(0, id.find('\0'));
        traduction = traduction.substr(0, traduction.find('\0'));
        // The header stays out of the table, so Nombre does not count it and Cherche finds nothing
        // for an empty id.
        if (id.empty()) {
            entete = traduction;
            continue;
        }
        table.emplace(std::string(id), std::string(traduction));
    }
    fTraductions = std::move(table);
    fEntete = std::move(entete);
    return true;
}

const std::string* TCatalogueMO::Cherche(std::string_view id) const {
    // The transparent hash lets the view be looked up without building a string. The pointer
    // returned lasts until the next load.
    auto it = fTraductions.find(id);
    return it == fTraductions.end() ? nullptr : &it->second;
}
