// The formula language's table against the engine: every function the parser registers and every
// special call is listed, every name listed is the engine's, each entry's examples go through the
// rewriting and reach the functions the entry names; the angle directives switch the library.
#include "processing/formules/fonctionsspeciales.h"
#include "processing/formules/langageformules.h"
#include "processing/formules/parser.h"
#include "processing/formules/prepareformule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Only the bytes a to z are shifted by 32. The bytes of accented letters stay as they are, so two
// names that differ only in the case of an accent remain different.
std::string Maj(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// The separator is four characters long, hence the step q + 4: "a#BR#b" is cut at q = 1 and
// resumes at 5. The text after the last separator is added outside the loop, so an example without
// a separator gives one line.
std::vector<std::string> Lignes(const std::string& exemple) {
    std::vector<std::string> r;
    size_t p = 0;
    for (size_t q; (q = exemple.find("#BR#", p)) != std::string::npos; p = q + 4) r.push_back(exemple.substr(p, q - p));
    r.push_back(exemple.substr(p));
    return r;
}

TEST(LangageFormules, ChaqueFonctionDuMoteurEstListee) {
    std::set<std::string> listes, noms;
    for (const TElementLangage& e : ElementsLangage()) {
        // Names are compared in upper case, so two entries that differ only in ASCII case count as
        // a duplicate.
        EXPECT_TRUE(noms.insert(Maj(e.Nom)).second) << "listé deux fois : " << e.Nom;
        EXPECT_GE(e.Type, EL_Autre);
        EXPECT_LE(e.Type, EL_CourbeIntegree);
        EXPECT_FALSE(e.Description.empty()) << e.Nom;
        for (const std::string& m : e.NomsMoteur) listes.insert(m);
    }
    TParser parser;
    const std::vector<std::string> fonctions = parser.NomsFonctions();
    // Without this floor, an empty list from the parser would let the next loop pass without
    // checking anything.
    ASSERT_GT(fonctions.size(), 40u);
    for (const std::string& f : fonctions) EXPECT_TRUE(listes.count(f)) << "fonction absente de la liste : " << f;
    std::set<int> speciales;
    for (const std::string& m : listes) {
        const bool parserConnait = std::find(fonctions.begin(), fonctions.end(), m) != fonctions.end();
        const int k = IndexFonctionSpeciale(m);
        // A listed name may belong to the parser, to the special calls or to both; only a name
        // unknown to the two is refused.
        EXPECT_TRUE(parserConnait || k >= 0) << "nom inconnu du moteur : " << m;
        if (k >= 0) speciales.insert(k);
    }
    for (int k = FCT_CONSTANTE; k <= FCT_TRIANGLE; ++k) EXPECT_TRUE(speciales.count(k)) << "appel spécial " << k;
}

TEST(LangageFormules, ExemplesReecritsVersLesFonctionsNommees) {
    const bool radian = parser_etat::ModeRadian();
    for (const TElementLangage& e : ElementsLangage()) {
        if (e.Type == EL_Autre || e.Type == EL_Directive) continue;
        ASSERT_FALSE(e.Exemple.empty()) << e.Nom;
        std::string reecrit;
        for (std::string ligne : Lignes(e.Exemple)) {
            // An example may be written as an assignment: "y = sin(x)" has its " = " at 1, so the
            // text from 4 on, "sin(x)", is what gets rewritten.
            const size_t egal = ligne.find(" = ");
            if (egal != std::string::npos) ligne = ligne.substr(egal + 3);
            EXPECT_NO_THROW(reecrit += Maj(ReecritFormule(ligne)) + "\n") << e.Nom << " : " << ligne;
        }
        if (e.NomsMoteur.empty()) continue;
        bool trouve = false;
        // One engine name found in any of the rewritten lines is enough, since an entry can name
        // several functions.
        for (const std::string& m : e.NomsMoteur) trouve = trouve || reecrit.find(m) != std::string::npos;
        EXPECT_TRUE(trouve) << e.Nom << " : " << reecrit;
    }
    parser_etat::ModeRadian() = radian;
}

TEST(LangageFormules, DirectivesAngulaires) {
    const bool radian = parser_etat::ModeRadian();
    // Starting from radians makes the first directive produce a visible change; each later
    // directive also reverses the mode left by the one before.
    parser_etat::ModeRadian() = true;
    EXPECT_EQ(ReecritFormule(".degré"), "");
    EXPECT_FALSE(parser_etat::ModeRadian());
    EXPECT_EQ(ReecritFormule(".RADIAN"), "");
    EXPECT_TRUE(parser_etat::ModeRadian());
    ReecritFormule(".Degre");
    EXPECT_FALSE(parser_etat::ModeRadian());
    parser_etat::ModeRadian() = radian;
}

} // namespace
