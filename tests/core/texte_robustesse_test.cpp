// Outside texts (files, clipboard, other instances) reach these routines unchecked: none may fail,
// hang or read out of bounds, whatever the bytes.
#include "core/base/texte/base64crc.h"
#include "core/base/texte/chaine.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/general.h"
#include "core/base/texte/pagecode.h"
#include "shared/safecall.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Joins 0 to 40 pieces taken from tokens that the parsers under test look for, so that the texts
// get past their first checks more often than pure noise would. The flag only turns off the random
// bytes: the table itself still holds accented letters and lone bytes such as 0xFF.
std::string TexteAuHasard(std::mt19937& gen, bool ascii) {
    static const std::string morceaux[] = {"{", "}", "-", ",", ".", "=", "z", "9", "1", "e", "E", "[", "]",
                                           " ", "\r\n", "INF", "NAN", "é", "δ", "\xFF", "\xC2", "z948z", "A", "+"};
    std::uniform_int_distribution<size_t> n(0, 40), m(0, std::size(morceaux) - 1);
    std::uniform_int_distribution<int> octet(0, 255);
    std::string s;
    for (size_t i = n(gen); i > 0; --i) {
        // The index counts down, so with 12 pieces the random bytes fall at i = 10 and i = 5.
        if (!ascii && i % 5 == 0)
            s += static_cast<char>(octet(gen));
        else
            s += morceaux[m(gen)];
    }
    return s;
}

TEST(Robustesse, AnyBytesAreSafe) {
    // A fixed seed keeps the 3000 texts identical from run to run.
    std::mt19937 gen(2024);
    for (int i = 0; i < 3000; ++i) {
        const std::string t = TexteAuHasard(gen, i % 2 == 0);
        (void)StrToFloatSecurise(t);
        (void)TFctGuid::StringToGuidSecurise(t);
        const std::string decode = Base64DecodeChaine(t);
        // An empty result is skipped; any other must survive being encoded and decoded again.
        if (!decode.empty()) {
            EXPECT_EQ(Base64DecodeChaine(Base64EncodeChaine(decode)), decode);
        }
        EXPECT_EQ(Base64DecodeChaine(Base64EncodeChaine(t)), t);
        (void)Crc32Chaine(t);
        (void)AnsiVersUtf8(Utf8VersAnsi(t));
        (void)RemplaceLettresGrecquesCodees(CodeLettresGrecques(t));
        (void)AjouteFamilleUnites(t);
        (void)TChaine::Partie(t, i % 7, ",");
        (void)TChaine::ExtractToToken(t, "[", "]", i % 4);
        (void)TChaine::RemplaceToken(t, "[", "]", "<", ">");
        (void)TChaine::NombreExtractionToToken(t, "z", "z");
        // Cutting at three bytes can split a character, as in "{}é", so the expression may be
        // refused. EOleSysError is the one exception accepted here; any other fails the test.
        try {
            (void)TChaine::ReplaceRegEx(t, TexteVersExpressionReguliere(t.substr(0, 3)), "$0$1");
        } catch (const EOleSysError& e) {
            // A bad expression is refused with its text.
            EXPECT_NE(std::string(e.what()).find("Expression régulière"), std::string::npos);
        }
    }
}

} // namespace
