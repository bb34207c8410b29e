/*
 * Pins down the string helpers: numbered parts, text between two tokens, regular expressions and
 * splitting into lines. Most tests pass small texts through static TChaine functions and compare
 * the result, so each expected value states a rule on limits, empty parts or missing matches. Bad
 * or runaway expressions must surface as EOleSysError, while bytes that are not valid UTF-8 must
 * not fail.
 */
#include "core/base/texte/chaine.h"
#include "core/base/texte/expressionreguliere.h"
#include "core/base/texte/lignes.h"
#include "shared/safecall.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

TEST(Partie, NumberedPartsTrimmed) {
    struct Cas {
        const char* texte;
        int numero;
        const char* symbole;
        const char* attendu;
    };
    // Parts count from 1, and 0 gives the same as 1. Empty parts keep their number: in "a,b,c,,d"
    // part 4 is empty and part 5 is "d". Past the last part the result is empty, and blanks around
    // a part are removed.
    const Cas cas[] = {
        {"a,b,c,,d", 0, ",", "a"}, {"a,b,c,,d", 1, ",", "a"}, {"a,b,c,,d", 2, ",", "b"},
        {"a,b,c,,d", 3, ",", "c"}, {"a,b,c,,d", 4, ",", ""},  {"a,b,c,,d", 5, ",", "d"},
        {"a,b,c,,d", 6, ",", ""},  {"", 0, ",", ""},          {"", 3, ",", ""},
        {",,,", 1, ",", ""},       {",,,", 2, ",", ""},       {",,,", 4, ",", ""},
        {",,,", 5, ",", ""},       {" x ¤ y ¤ z ", 2, "¤", "y"}, {"{A}¤{B}", 2, "¤", "{B}"},
        {"seul", 1, ",", "seul"},  {"seul", 2, ",", ""},      {"a::b::c", 3, "::", "c"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TChaine::Partie(c.texte, c.numero, c.symbole), c.attendu) << c.texte << " " << c.numero;
}

TEST(Partie, SeparatorBeyondTheFirst255Characters) {
    // The first separator stands at position 300, so a search or a part limited to 255 characters
    // would fail both checks.
    std::string long_(300, 'x');
    EXPECT_EQ(TChaine::Partie(long_ + ";fin", 2, ";"), "fin");
    EXPECT_EQ(TChaine::Partie(long_ + ";fin", 1, ";"), long_);
}

TEST(Jetons, ExtractReplaceAndCount) {
    // The last argument is the rank of the pair, from 0; a negative rank, a rank past the last
    // pair or an unclosed pair gives an empty text.
    EXPECT_EQ(TChaine::ExtractToToken("a[1]b[2]", "[", "]", 0), "1");
    EXPECT_EQ(TChaine::ExtractToToken("a[1]b[2]", "[", "]", 1), "2");
    EXPECT_EQ(TChaine::ExtractToToken("a[1]b[2]", "[", "]", 2), "");
    EXPECT_EQ(TChaine::ExtractToToken("a[1]b[2]", "[", "]", -1), "");
    EXPECT_EQ(TChaine::ExtractToToken("a[1", "[", "]", 0), "");
    EXPECT_EQ(TChaine::ExtractToToken("<b>gras</b>", "<b>", "</b>", 0), "gras");

    EXPECT_EQ(TChaine::RemplaceToken("a[1]b[2]c", "[", "]", "<", ">"), "a<1>b<2>c");
    // An opening token without its closing one is left as it stands, although the pair before it
    // is replaced.
    EXPECT_EQ(TChaine::RemplaceToken("a[1]b[2", "[", "]", "<", ">"), "a<1>b[2");
    EXPECT_EQ(TChaine::RemplaceToken("sans jetons", "[", "]", "<", ">"), "sans jetons");
    EXPECT_EQ(TChaine::RemplaceToken("", "[", "]", "<", ">"), "");

    EXPECT_EQ(TChaine::NombreExtractionToToken("a[1]b[2]", "[", "]"), 2);
    EXPECT_EQ(TChaine::NombreExtractionToToken("]x[", "[", "]"), 0);
    // With the same token on both sides, a "|" that closed a pair does not open the next one,
    // hence 1 and not 2.
    EXPECT_EQ(TChaine::NombreExtractionToToken("a|b|c", "|", "|"), 1);
    EXPECT_EQ(TChaine::NombreExtractionToToken("a[1", "[", "]"), 0);
    EXPECT_EQ(TChaine::NombreExtractionToToken("", "[", "]"), 0);
}

TEST(ExpressionsRegulieres, PartExamples) {
    // The third argument is the group, 0 being the whole match, and the fourth the rank of the
    // match; -1 still finds the single match here. The greedy ".*" runs to the last "u", giving
    // "onjou". Group 1 does not exist in this expression, so asking for it gives an empty text.
    EXPECT_EQ(TChaine::ExtractRegEx("Bonjour", "o.*u", 0, -1), "onjou");
    EXPECT_EQ(TChaine::ExtractRegEx("Bonjour", "o.*u", 1, -1), "");
    EXPECT_EQ(TChaine::ExtractRegEx("Bonjor", "o.*u", 0, -1), "");
    EXPECT_EQ(TChaine::ExtractRegEx("Bonjor", "o.*u", 1, -1), "");
    EXPECT_EQ(TChaine::ReplaceRegEx("Bonjour", "o.*u", "oi"), "Boir");
    EXPECT_EQ(TChaine::ReplaceRegEx("Bonjor", "o.*u", "oi"), "Bonjor");
}

TEST(ExpressionsRegulieres, MatchesGroupsAndReplacements) {
    // Group 2 of match 1, both ranks as above: the second match is "y=22" and its second group
    // "22".
    EXPECT_EQ(TChaine::ExtractRegEx("x=1; y=22; z=333", "(\\w)=(\\d+)", 2, 1), "22");
    EXPECT_EQ(TChaine::ExtractRegEx("x=1; y=22; z=333", "(\\w)=(\\d+)", 1, 2), "z");
    EXPECT_EQ(TChaine::ExtractRegEx("x=1; y=22; z=333", "(\\w)=(\\d+)", 0, 3), "");
    EXPECT_EQ(TChaine::ReplaceRegEx("x=1; y=22", "(\\w)=(\\d+)", "$2=$1"), "1=x; 22=y");
    // "$0" and "$&" both stand for the whole match, "${2}" for a group, and a backslash makes the
    // dollar literal.
    EXPECT_EQ(TChaine::ReplaceRegEx("x=1", "(\\w)=(\\d+)", "[$0|$&|${2}|\\$1]"), "[x=1|x=1|1|$1]");
    // "x*" matches nothing at each of the four positions around the three letters, so four dashes
    // are inserted.
    EXPECT_EQ(TChaine::ReplaceRegEx("abc", "x*", "-"), "-a-b-c-");
    EXPECT_EQ(TChaine::ReplaceRegEx("ligne1\r\nligne2", "1.*2", "#"), "ligne#"); // a dot takes line breaks
    EXPECT_EQ(TChaine::ReplaceRegEx("Vitesse", "(?i)VITESSE", "v"), "v");
    EXPECT_EQ(TChaine::ReplaceRegEx("a\nb", "(?m)^b", "B"), "a\nB");
    EXPECT_EQ(TChaine::ReplaceRegEx("été", "é", "e"), "ete");
    EXPECT_EQ(TChaine::ExtractRegEx("αβγ", ".", 0, 1), "β"); // characters, not bytes
}

TEST(ExpressionsRegulieres, WordAndSpaceSets) {
    // The fourth argument replaces the characters that "\w" accepts, and the fifth those of "\s".
    // With "ab-", the dash belongs to the word and "c" does not, so only "a-b" is replaced.
    EXPECT_EQ(TChaine::ReplaceRegEx("a-b c", "\\w+", "X", "ab-", ""), "X c");
    EXPECT_EQ(TChaine::ReplaceRegEx("a_b", "[\\w]+", "X", "ab", ""), "X_X");
    EXPECT_EQ(TChaine::ReplaceRegEx("a;b", "\\s", "_", "", ";"), "a_b");
    EXPECT_EQ(TChaine::ReplaceRegEx("a b", "\\S", "_", "", " "), "_ _");
}

TEST(ExpressionsRegulieres, BadExpressionAndRunawayBacktrackingRaise) {
    EXPECT_THROW(TChaine::ReplaceRegEx("abc", "(a", "x"), EOleSysError);
    try {
        TChaine::ExtractRegEx("abc", "[z-a]", 0, 0);
        FAIL();
    } catch (const EOleSysError& e) {
        EXPECT_NE(std::string(e.what()).find("Expression régulière incorrecte"), std::string::npos);
    }
    const auto debut = std::chrono::steady_clock::now();
    const std::string texte = std::string(40, 'a') + "!";
    // The nested "+" can split forty "a" in 2^39 ways before the "!" rules out a match; the search
    // has to give up with an error instead of trying them all.
    EXPECT_THROW(TChaine::ExtractRegEx(texte, "(a+)+$", 0, 0), EOleSysError);
    EXPECT_THROW(TChaine::ReplaceRegEx(std::string(30, 'x') + "z", "(x+x+)+$", ""), EOleSysError);
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(60));
}

TEST(ExpressionsRegulieres, InvalidUtf8NeverMatchesButDoesNotFail) {
    const std::string texte = std::string("ab\xFF") + "cd";
    // The stray byte splits the text without hiding what surrounds it: "cd" after it is found, and
    // a replacement before it leaves the byte in place.
    EXPECT_EQ(TChaine::ExtractRegEx(texte, "c.", 0, 0), "cd");
    EXPECT_EQ(TChaine::ReplaceRegEx(texte, "b", "B"), std::string("aB\xFF") + "cd");
}

} // namespace

TEST(Lignes, EveryLineEndAndTheLastLine) {
    using V = std::vector<std::string>;
    // CR LF counts as one line end, a lone CR or LF as one each, so "\n\r" makes two. A line end
    // at the very end opens no further line: "a\r\nb\r\n" gives two lines, not three.
    const std::vector<std::pair<std::string, V>> cas = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\r", {"a", ""}},
    };
    for (const auto& [texte, attendu] : cas) EXPECT_EQ(LignesTexte(texte), attendu) << "\"" << texte << "\"";
}
