// Cutting and searching texts: numbered parts, token pairs and regular expressions.
#pragma once

#include <cstdint>
#include <string>

struct TChaine {
    // Part `Numero` (from 1; 0 also gives the first) of the text cut at each `Symbole`, trimmed; empty
    // beyond the last part.
    static std::string Partie(const std::string& Text, int Numero, const std::string& Symbole);
    // The text between the aIndex-th (from 0) aTokenDebut and the aTokenFin after it.
    static std::string ExtractToToken(const std::string& aChaine, const std::string& aTokenDebut,
                                      const std::string& aTokenFin, int32_t aIndex);
    // Every pair of tokens around a text replaced by the new pair.
    static std::string RemplaceToken(const std::string& aChaine, const std::string& aTokenDebut,
                                     const std::string& aTokenFin, const std::string& aNouveauTokenDebut,
                                     const std::string& aNouveauTokenFin);
    static int32_t NombreExtractionToToken(const std::string& aChaine, const std::string& aTokenDebut,
                                           const std::string& aTokenFin);
    // Every match of aRegEx replaced by aReplace ($0, $1... the match and its groups). A non-empty
    // aWordChar or aSpaceChar is the set of characters that \w or \s stand for.
    static std::string ReplaceRegEx(const std::string& aChaine, const std::string& aRegEx,
                                    const std::string& aReplace, const std::string& aWordChar = {},
                                    const std::string& aSpaceChar = {});
    // Group aSubIndex (0 the whole match) of match number aPositionMatch (from 0; negative: the first);
    // empty when there is no such match or group.
    static std::string ExtractRegEx(const std::string& aChaine, const std::string& aRegEx, int32_t aSubIndex,
                                    int32_t aPositionMatch);
};
