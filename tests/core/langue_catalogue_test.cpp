// Reading compiled catalogues: lookups, byte orders, damaged files, and the shipped catalogues.
#include "../chemins_construction.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/cataloguemo.h"
#include "tests/core/langue_messages_table.h"

#include <gtest/gtest.h>

#include <string_view>
#include <string>
#include <utility>
#include <vector>

namespace {
// A .mo image: header, table of ids, table of translations, then the NUL-terminated texts.
std::string ImageMO(const std::vector<std::pair<std::string, std::string>>& entrees, bool grosBoutiste) {
    // Every offset follows from the entry count n: a header of seven 32-bit words takes 28 bytes,
    // and each table takes 8 bytes per entry. With two entries the ids table is at 28, the
    // translations table at 44 and the texts at 60.
    std::string image;
    auto mot = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            // The shift picks the byte to write next: for i = 0 it is 24 in big-endian order,
            // which puts out the high byte, and 0 in little-endian order, which puts out the low
            // byte.
            int decalage = grosBoutiste ? 24 - 8 * i : 8 * i;
            image.push_back(char((v >> decalage) & 0xFF));
        }
    };
    uint32_t n = uint32_t(entrees.size());
    uint32_t originaux = 28, traductions = 28 + 8 * n, textes = 28 + 16 * n;
    mot(0x950412de);
    mot(0);
    mot(n);
    mot(originaux);
    mot(traductions);
    mot(0);
    mot(0);
    std::string zone;
    std::vector<std::pair<uint32_t, uint32_t>> ids, trads;
    for (const auto& [id, tr] : entrees) {
        // The offset is taken before the text is appended, so it points at the text's first byte.
        // The length leaves out the closing NUL, though the zone holds it: "Ouvrir" as first of
        // two entries gives {6, 60}, and the next id starts at 67.
        ids.push_back({uint32_t(id.size()), textes + uint32_t(zone.size())});
        zone += id + '\0';
    }
    // A second pass is needed because the translations lie behind all the ids; their offsets go on
    // from the size the zone has reached by then.
    for (const auto& [id, tr] : entrees) {
        trads.push_back({uint32_t(tr.size()), textes + uint32_t(zone.size())});
        zone += tr + '\0';
    }
    for (auto [l, o] : ids) {
        mot(l);
        mot(o);
    }
    for (auto [l, o] : trads) {
        mot(l);
        mot(o);
    }
    return image + zone;
}

// One entry for each kind of id: the header under the empty id, a plain text, one with a line
// break and a format, one with a context before \x04, and a plural pair. The pair needs the
// explicit length 12 (5 + 1 + 6), as a bare literal would stop at its inner NUL. The ids are not
// in sorted order, so a lookup cannot count on the order of the file.
const std::vector<std::pair<std::string, std::string>> kEntrees = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"Ouvrir", "Open"},
    {"Fichier\r\n%s", "File\r\n%s"},
    {"ctx\x04Ouvrir", "Open (context)"},
    {std::string("pomme\0pommes", 12), std::string("apple\0apples", 12)},
};

std::string Fichier(const std::string& langue) {
    return std::string(CheminConstruction()) + "/share/pirox/locale/" + langue + "/LC_MESSAGES/pirox.mo";
}

// The printf conversions of a text, in order ("%%" is no conversion).
std::vector<std::string> Formats(const std::string& texte) {
    std::vector<std::string> r;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        if (texte[i] != '%') continue;
        std::size_t j = i + 1;
        // Flags, width and precision are passed over together, so "%-5.2f" is kept whole and a
        // change of width between two texts shows up as a difference.
        while (j < texte.size() &&
               std::string_view("-+ #0123456789.").find(texte[j]) != std::string_view::npos)
            ++j;
        if (j < texte.size() && std::string_view("sdfiuxXgeEc%").find(texte[j]) != std::string_view::npos) {
            if (texte[j] != '%') r.push_back(texte.substr(i, j - i + 1));
            // Going on after the conversion character keeps the second "%" of "%%" from opening a
            // conversion: "%%d" yields nothing, where a plain step of one would report "%d".
            i = j;
        }
    }
    return r;
}

// A text of blanks alone counts in full here and in BlancsFin, so both return 3 for " \r\n".
std::size_t BlancsDebut(const std::string& s) {
    auto p = s.find_first_not_of(" \r\n");
    return p == std::string::npos ? s.size() : p;
}
std::size_t BlancsFin(const std::string& s) {
    auto p = s.find_last_not_of(" \r\n");
    // p is the index of the last character that is no blank, hence the extra 1: "abc \r\n" has
    // size 6 and p = 2, which gives 3.
    return p == std::string::npos ? s.size() : s.size() - p - 1;
}
std::size_t RetoursLigne(const std::string& s) {
    std::size_t n = 0;
    // Only the full pair "\r\n" counts. A translation that has a lone "\n" in its place gives a
    // lower number and fails the comparison.
    for (std::size_t p = s.find("\r\n"); p != std::string::npos; p = s.find("\r\n", p + 2))
        ++n;
    return n;
}
} // namespace

TEST(LangueCatalogue, LitLesDeuxOrdresDesOctets) {
    for (bool gros : {false, true}) {
        TCatalogueMO c;
        ASSERT_TRUE(c.ChargeDepuis(ImageMO(std::vector(kEntrees.begin(), kEntrees.end()), gros))) << gros;
        ASSERT_NE(c.Cherche("Ouvrir"), nullptr);
        EXPECT_EQ(*c.Cherche("Ouvrir"), "Open");
        EXPECT_EQ(*c.Cherche("Fichier\r\n%s"), "File\r\n%s");
        // A plural entry is found by its singular alone, and the result stops at the first form.
        EXPECT_EQ(*c.Cherche("pomme"), "apple");
        EXPECT_EQ(c.Cherche("Fermer"), nullptr);
        // The entry with a context is in the image but cannot be looked up, not even by its full
        // id.
        EXPECT_EQ(c.Cherche("ctx\x04Ouvrir"), nullptr);
        EXPECT_NE(c.Entete().find("charset=UTF-8"), std::string::npos);
        // Of the five entries, the header and the one with a context are not counted, which leaves
        // "Ouvrir", "Fichier" and "pomme".
        EXPECT_EQ(c.Nombre(), 3u);
    }
}

TEST(LangueCatalogue, FichierAbimeRefuseSansLectureHorsLimites) {
    // The intact image is 85 bytes long: the texts start at 60, 67, 74 and 79. The damaged images
    // below are all derived from it.
    const std::string bon = ImageMO({{"Ouvrir", "Open"}, {"Fermer", "Close"}}, false);
    // Overwrites one 32-bit word in a copy, low byte first, which fits because the image is built
    // in little-endian order.
    auto avecMot = [&](std::size_t position, uint32_t valeur) {
        std::string s = bon;
        for (int i = 0; i < 4; ++i)
            s[position + i] = char((valeur >> (8 * i)) & 0xFF);
        return s;
    };
    struct Cas {
        const char* nom;
        std::string image;
    };
    // Several values are chosen to wrap in 32-bit arithmetic: a table at 0xFFFFFFF0 plus its 16
    // bytes gives 0, and a length of 0xFFFFFFFF from offset 60 gives 59, so a sum checked in 32
    // bits would look in range. Positions 28 and 32 are the length and offset of the first id. An
    // offset equal to the file size is already one byte too far.
    const Cas cas[] = {
        {"vide", ""},
        {"entete tronquee", bon.substr(0, 20)},
        {"magique inconnu", avecMot(0, 0x12345678)},
        {"revision majeure inconnue", avecMot(4, 0x00020000)},
        {"nombre demesure", avecMot(8, 0x7FFFFFFF)},
        {"table hors du fichier", avecMot(12, 0xFFFFFFF0)},
        {"texte au-dela de la fin", avecMot(28 + 4, uint32_t(bon.size()))},
        {"longueur demesuree", avecMot(28, 0xFFFFFFFF)},
        {"texte tronque", bon.substr(0, bon.size() - 3)},
    };
    for (const auto& c : cas) {
        TCatalogueMO catalogue;
        EXPECT_FALSE(catalogue.ChargeDepuis(c.image)) << c.nom;
        // A refusal must leave the catalogue empty. In the image with the cut last text, "Ouvrir"
        // and its translation are still whole, yet the lookup has to find nothing.
        EXPECT_EQ(catalogue.Nombre(), 0u) << c.nom;
        EXPECT_EQ(catalogue.Cherche("Ouvrir"), nullptr) << c.nom;
    }
    TCatalogueMO absent;
    EXPECT_FALSE(absent.Charge(std::string(CheminConstruction()) + "/pas/de/catalogue.mo"));
}

// Each shipped catalogue holds every message, with the same format specifiers, the same leading and
// trailing blanks and the same line breaks as the French text.
TEST(LangueCatalogue, ChaqueMessageEstTraduitDansChaqueLangue) {
    std::vector<std::string> ids;
    for (const auto& m : langue_test::kMessages)
        ids.push_back(m.texte);
    // These ids are checked on top of those in the table; their bytes, line breaks included, must
    // match the catalogue's ids exactly.
    for (const char* e : {"La valeur est trop grande",
                          "Plus assez de mémoire libre.\r\nEnregistrer votre travail et quitter le logiciel",
                          "Nom de courbe déjà existant", "Arrêt", "Arrêt par l'utilisateur",
                          "Erreur DLL %s inexistante", "Erreur de Chargement de la DLL \r\n%s",
                          "Erreur de Chargement de la fonction %s \r\n dans la DLL \r\n%s", "Français",
                          "Anglais", "Espagnol", "Arabe"})
        ids.push_back(e);
    for (const char* langue : {"en", "es", "ar"}) {
        TCatalogueMO c;
        ASSERT_TRUE(c.Charge(Fichier(langue))) << langue;
        EXPECT_NE(c.Entete().find("charset=UTF-8"), std::string::npos);
        std::size_t differents = 0;
        for (const auto& id : ids) {
            const std::string* t = c.Cherche(id);
            // Must be fatal, since the checks below dereference t.
            ASSERT_NE(t, nullptr) << langue << ": " << id;
            EXPECT_FALSE(t->empty()) << langue << ": " << id;
            // The order counts too: arguments are passed by position, so a translation that swaps
            // "%s" and "%d" would read the wrong ones.
            EXPECT_EQ(Formats(*t), Formats(id)) << langue << ": " << id;
            EXPECT_EQ(BlancsDebut(*t), BlancsDebut(id)) << langue << ": " << id;
            EXPECT_EQ(BlancsFin(*t), BlancsFin(id)) << langue << ": " << id;
            EXPECT_EQ(RetoursLigne(*t), RetoursLigne(id)) << langue << ": " << id;
            if (*t != id) ++differents;
        }
        // Symbols and names such as "pH", "OK" or " ms" stay as they are; the texts do not.
        EXPECT_GT(differents, ids.size() * 8 / 10) << langue;
    }
}

// The French catalogue is the list of ids without translations: texts come back unchanged, but for
// the spelling it mends.
TEST(LangueCatalogue, CatalogueFrancaisSansTraduction) {
    TCatalogueMO c;
    ASSERT_TRUE(c.Charge(Fichier("fr")));
    for (const auto& m : langue_test::kMessages) {
        const std::string* t = c.Cherche(m.texte);
        // An id that the catalogue leaves out is accepted as null; one that it holds must give
        // exactly the expected French spelling.
        EXPECT_TRUE(t == nullptr || *t == langue_test::TexteFrancais(m)) << m.nom;
    }
}
