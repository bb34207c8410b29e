// The fast readers beside the plain ones they replace, on the same inputs: the values of a variable
// read from its hexadecimal text (same values, same error), and the check of a block's element (same
// answer) on the reference documents and damaged variants of them.
#include "../chemins_construction.h"
#include "tests/document/aide_document.h"

#include "core/base/xml/fichierblocs.h"
#include "core/program/document/fichierdocument.h"

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// The per-character reader of the values: the values it reads into v, how many before an error, and
// the error it raises.
std::string LectureSimple(std::string_view texte, std::vector<double>& v, size_t& lues) {
    // The counter is the caller's own variable, so each early return leaves in it the number of
    // values stored before the error. The size of v sets how many values are asked for; text
    // beyond them is not looked at.
    for (lues = 0; lues < v.size(); ++lues) {
        const size_t i = lues;
        // Value i takes characters 16*i to 16*i+15. With 36 characters and three values asked, i =
        // 2 needs 48, so the message quotes the last four.
        if (texte.size() < 16 * (i + 1))
            return "'" + std::string(texte.substr(std::min(texte.size(), 16 * i))) +
                   "' n'est pas une valeur hexadécimale correcte";
        uint64_t b = 0;
        const char* p = texte.data() + 16 * i;
        for (int k = 0; k < 16; ++k) {
            const char c = p[k];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else
                return "'" + std::string(p, 16) + "' n'est pas une valeur hexadécimale correcte";
            // The first digit is the most significant and each adds 4 bits, so sixteen fill b
            // exactly: 3FF0000000000000 ends as the bits of 1.0.
            b = (b << 4) | static_cast<uint64_t>(d);
        }
        // The bits are copied, not converted, so a NaN keeps its exact pattern. This comes after
        // all sixteen digits are checked: a bad value leaves v[i] untouched.
        std::memcpy(&v[i], &b, 8);
    }
    return "";
}

// The element check with the plain search for "<" or ">".
bool ElementIntactSimple(std::string_view element, std::string_view tag) {
    constexpr size_t ProfondeurMax = 256;
    const std::string fermante = "</" + std::string(tag) + ">";
    // The size is compared first, since the subtraction would wrap around on an element shorter
    // than its closing tag.
    if (element.size() < fermante.size() || element.substr(element.size() - fermante.size()) != fermante)
        return false;
    if (element.find('\0') != std::string_view::npos) return false;
    const size_t finOuvrante = element.find('>');
    // The search starts at 1 to step over the element's own "<". Another one before the first ">"
    // means the opening tag was never closed, as in "<A</A>".
    if (finOuvrante == std::string_view::npos || element.substr(0, finOuvrante).find('<', 1) != std::string_view::npos)
        return false;
    if (finOuvrante > 0 && element[finOuvrante - 1] == '/') return false;
    // What lies between the two outer tags: for "<A x><B></B></A>" it starts at 5 and is 16 - 4 -
    // 4 - 1 = 7 long, "<B></B>".
    const std::string_view interieur =
        element.substr(finOuvrante + 1, element.size() - fermante.size() - finOuvrante - 1);
    // Names of the tags still open, innermost last. They are views into element, so nothing is
    // copied.
    std::vector<std::string_view> pile;
    size_t k = 0;
    while (k < interieur.size()) {
        // Text between tags is skipped. From here the signs must alternate: a ">" met first is
        // stray, and a "<" before the closing ">" is refused too.
        const size_t d = interieur.find_first_of("<>", k);
        if (d == std::string_view::npos) break;
        if (interieur[d] == '>') return false;
        const size_t f = interieur.find_first_of("<>", d + 1);
        if (f == std::string_view::npos || interieur[f] == '<') return false;
        const std::string_view jeton = interieur.substr(d + 1, f - d - 1);
        k = f + 1;
        if (jeton.empty()) return false;
        if (jeton.front() == '?' || jeton.front() == '!') continue;
        if (jeton.front() == '/') {
            // Trailing spaces are dropped here as for opening tags, so "</B >" closes "B". Only
            // the innermost open tag may be closed, which refuses crossed tags.
            std::string_view nom = jeton.substr(1);
            while (!nom.empty() && nom.back() == ' ') nom.remove_suffix(1);
            if (pile.empty() || pile.back() != nom) return false;
            pile.pop_back();
            continue;
        }
        if (jeton.back() == '/') continue;
        const size_t egal = jeton.find('=');
        // A name may hold spaces, so it runs to the last space before the first "=": `BLOC-FORMULE
        // FEUILLE CALCUL TYPE="x"` gives "BLOC-FORMULE FEUILLE CALCUL". Without "=", the whole
        // token is the name.
        std::string_view nom = jeton.substr(0, egal == std::string_view::npos ? jeton.size() : jeton.rfind(' ', egal));
        while (!nom.empty() && nom.back() == ' ') nom.remove_suffix(1);
        if (nom.empty()) return false;
        pile.push_back(nom);
        // 256 tags open at once are accepted, the 257th is refused.
        if (pile.size() > ProfondeurMax) return false;
    }
    return pile.empty();
}

std::string TexteDocument(const std::string& nom) {
    std::string texte;
    bool ansi = false;
    EXPECT_TRUE(fichierdocument::Lit(nom, texte, ansi)) << nom;
    return texte;
}

} // namespace

TEST_F(DocumentTest, ValeursHexadecimalesCommeLeLecteurSimple) {
    // 1.0 followed by a NaN. A NaN never equals itself, which is why the values are compared below
    // as bytes.
    const std::string bon = "3FF0000000000000fff8000000000000";
    struct TCas {
        const char* nom;
        size_t nb;
        std::string donnees;
    };
    // The replaced characters keep the length at 32, even for the two-byte letter, so those cases
    // fail on the character and not on the size.
    const TCas cas[] = {
        {"exact", 2, bon},
        {"minuscules et majuscules", 2, "3ff0000000000000FFF8000000000000"},
        {"trop court", 3, bon + "4000"},
        {"vide", 2, ""},
        {"en trop", 1, bon},
        {"caractère interdit après deux valeurs", 3, bon + "40000G0000000000"},
        {"caractère interdit en tête", 2, "G" + bon.substr(1)},
        {"blanc", 2, bon.substr(0, 16) + " " + bon.substr(17)},
        {"octet hors ASCII", 2, bon.substr(0, 20) + "\xC3\xA9" + bon.substr(22)},
        {"aucune valeur", 0, bon},
    };
    // One variable serves all the cases, so each reading must also replace the values left by the
    // one before.
    auto y = Y(Cree("U"));
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.nom);
        const std::string xml = "<DonneesY TYPE=\"TCourbe1D\">\r\n <NOM>U</NOM>\r\n <NBDATA>" + std::to_string(c.nb) +
                                "</NBDATA>\r\n <DONNEES>" + c.donnees + "</DONNEES>\r\n</DonneesY>\r\n";
        // The variable takes the values its text holds whole, then says the rest is missing.
        const size_t lisibles = std::min(c.nb, c.donnees.size() / 16);
        // For "trop court", min(3, 36 / 16) = 2: the simple reader is asked only for the two whole
        // values and finds no error in them.
        std::vector<double> attendues(lisibles);
        size_t justes = 0;
        std::string erreur = LectureSimple(c.donnees, attendues, justes);
        // The missing rest is reported only if no bad character came first. For "trop court" it
        // starts at 36 - 36 % 16 = 32 and is "4000"; for "vide" it is an empty pair of quotes.
        if (erreur.empty() && c.nb > lisibles)
            erreur = "'" + c.donnees.substr(c.donnees.size() - c.donnees.size() % 16) +
                     "' n'est pas une valeur hexadécimale correcte";
        const auto [code, message] = Echec([&] { return y->Set_DataXML("DonneesY", xml); });
        EXPECT_EQ(message, erreur);
        EXPECT_EQ(code != S_OK, !erreur.empty());
        const std::vector<double> lues = Valeurs(y);
        ASSERT_EQ(lues.size(), lisibles);
        // Only the values before the error are compared; those after it are left open. The size
        // check above keeps the comparison inside both arrays.
        if (justes > 0) {
            EXPECT_EQ(std::memcmp(lues.data(), attendues.data(), 8 * justes), 0);
        }
    }
}

// Every block of the reference documents, whole, cut and with signs put in: the same answer.
TEST(LectureRapide, ControleDesBlocsCommeLaRechercheSimple) {
    const std::string source = CheminSource();
    std::vector<std::string> textes = {TexteDocument(source + "/tests/document/data/document_complet.pirox"),
                                       TexteDocument(source + "/tests/core/fuzz/corpus/document/courbes.bin")};
    const char* tags[] = {"BLOC-COURBES",      "BLOC-FLECHES",   "BLOC-COMMENTAIRES",        "BLOC-AFFICHAGES",
                          "BLOC-CONSTANTE",    "BLOC-FORMULETABLEUR", "BLOC-MARQUEURACQUISITION",
                          "BLOC-FORMULE FEUILLE CALCUL"};
    // The fixed seed gives the same damaged variants on each run, so a failure can be reproduced.
    std::mt19937 alea(11);
    size_t compares = 0, intacts = 0;
    for (const std::string& texte : textes) {
        for (const char* tag : tags) {
            const size_t d = texte.find(std::string("<") + tag + " ");
            // A text need not hold every kind of block; the counts at the end catch a run where
            // too few were found.
            if (d == std::string::npos) continue;
            const std::string fermante = std::string("</") + tag + ">";
            const size_t f = texte.find(fermante, d);
            ASSERT_NE(f, std::string::npos) << tag;
            const std::string element = texte.substr(d, f + fermante.size() - d);
            std::vector<std::string> variantes = {element};
            for (int k = 0; k < 60; ++k) {
                std::string v = element;
                const size_t p = alea() % v.size();
                // Fifteen variants of each kind per block. An erasure takes one to eight
                // characters, fewer at the end of the text. A replacement may draw the character
                // already there, so a variant can remain intact.
                switch (k % 4) {
                case 0: v.insert(p, 1, '<'); break;
                case 1: v.insert(p, 1, '>'); break;
                case 2: v.erase(p, 1 + alea() % 8); break;
                default: v[p] = "<>/ ="[alea() % 5]; break;
                }
                variantes.push_back(v);
            }
            for (const std::string& v : variantes) {
                const bool attendu = ElementIntactSimple(v, tag);
                EXPECT_EQ(fichierdocument::ElementIntact(v, tag), attendu) << tag << "\n" << v;
                ++compares;
                intacts += attendu;
            }
        }
    }
    // Each block gives 61 comparisons, the original and 60 variants, so eight blocks (488) are not
    // enough and nine (549) are.
    EXPECT_GT(compares, 500u);
    // Whole blocks among them, and damaged ones.
    EXPECT_GT(intacts, 9u);
    EXPECT_LT(intacts, compares / 2);
}
