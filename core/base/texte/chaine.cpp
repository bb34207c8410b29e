/*
 * Cuts texts by eating a working copy from the front: a helper takes what precedes a delimiter and
 * removes both, and the token functions repeat this until they have their answer or the copy runs
 * out. An empty delimiter counts as absent, which keeps these loops from matching forever without
 * advancing. The regular expression functions build a new expression for each call, one of them
 * after rewriting its \w and \s.
 */
#include "core/base/texte/chaine.h"

#include "core/base/texte/expressionreguliere.h"

namespace {

// Without the cast, where char is signed, the bytes of accented UTF-8 letters would be negative
// and pass for blanks.
bool EstBlanc(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trim(const std::string& s) {
    size_t d = 0, f = s.size();
    while (d < f && EstBlanc(s[d])) ++d;
    while (f > d && EstBlanc(s[f - 1])) --f;
    return s.substr(d, f - d);
}

size_t Cherche(const std::string& s, const std::string& motif) {
    return motif.empty() ? std::string::npos : s.find(motif);
}

// The text before the first delimiter, removed from the source with the delimiter; the whole source
// when the delimiter is absent.
std::string PrendJusqua(std::string& source, const std::string& delimiteur) {
    size_t p = Cherche(source, delimiteur);
    std::string r;
    if (p == std::string::npos) {
        r = std::move(source);
        // A moved-from string has an unspecified content, and the callers' loops rely on it being
        // empty.
        source.clear();
    } else {
        r = source.substr(0, p);
        source.erase(0, p + delimiteur.size());
    }
    return r;
}

// Inside a character class the set is written as it is; outside, as a class of its own.
std::string EchappePourClasse(const std::string& jeu) {
    std::string r;
    for (char c : jeu) {
        if (c == '\\' || c == ']' || c == '[' || c == '^' || c == '-') r += '\\';
        r += c;
    }
    return r;
}

// Gives \w, \W, \s, \S the character sets asked for.
std::string AppliqueJeux(const std::string& expression, const std::string& mots, const std::string& blancs) {
    if (mots.empty() && blancs.empty()) return expression;
    const std::string m = EchappePourClasse(mots), b = EchappePourClasse(blancs);
    std::string r;
    bool dansClasse = false;
    for (size_t i = 0; i < expression.size(); ++i) {
        char c = expression[i];
        if (c == '\\' && i + 1 < expression.size()) {
            char n = expression[i + 1];
            const std::string* jeu = nullptr;
            if ((n == 'w' || n == 'W') && !mots.empty()) jeu = &m;
            if ((n == 's' || n == 'S') && !blancs.empty()) jeu = &b;
            const bool negation = n == 'W' || n == 'S';
            // With the word set "ab-", \w+ becomes [ab\-]+ and [\w.] becomes [ab\-.]. Inside a
            // class, \W and \S are left as they are, since a complement cannot be spliced in as a
            // list of characters.
            if (jeu && dansClasse && !negation) {
                r += *jeu;
            } else if (jeu && !dansClasse) {
                r += negation ? "[^" + *jeu + "]" : "[" + *jeu + "]";
            } else {
                // Both characters are copied together, so an escaped "[" does not open a class and
                // the second backslash of "\\w" does not start a \w.
                r += c;
                r += n;
            }
            ++i;
            continue;
        }
        if (c == '[' && !dansClasse) {
            dansClasse = true;
            r += c;
            // A "]" right after "[" or "[^" belongs to the class.
            if (i + 1 < expression.size() && expression[i + 1] == '^') r += expression[++i];
            if (i + 1 < expression.size() && expression[i + 1] == ']') r += expression[++i];
            continue;
        }
        if (c == ']' && dansClasse) dansClasse = false;
        r += c;
    }
    return r;
}

} // namespace

std::string TChaine::Partie(const std::string& Text, int Numero, const std::string& Symbole) {
    std::string t = Text;
    for (int i = 1; i < Numero; ++i) {
        // Trimming before each search makes a run of blanks count as one separator when Symbole is
        // a space: part 2 of "a   b" is "b".
        t = Trim(t);
        size_t p = Cherche(t, Symbole);
        if (p == std::string::npos) {
            t.clear();
            break;
        }
        t.erase(0, p + Symbole.size());
    }
    t = Trim(t);
    size_t p = Cherche(t, Symbole);
    if (p != std::string::npos) t.resize(p);
    return Trim(t);
}

std::string TChaine::ExtractToToken(const std::string& aChaine, const std::string& aTokenDebut,
                                    const std::string& aTokenFin, int32_t aIndex) {
    std::string source = aChaine, resultat;
    // The 64-bit counter can pass the largest aIndex without overflowing. For "<a><b>" and index
    // 1, round 0 gives "a" and leaves "<b>", then round 1 gives "b".
    for (int64_t i = 0; i <= aIndex; ++i) {
        if (i > 0 && source.empty() && resultat.empty()) break;
        // With no end token left the source is emptied, so the round gives an empty result and not
        // the unclosed rest.
        if (Cherche(source, aTokenFin) == std::string::npos) source.clear();
        PrendJusqua(source, aTokenDebut);
        resultat = PrendJusqua(source, aTokenFin);
    }
    return resultat;
}

std::string TChaine::RemplaceToken(const std::string& aChaine, const std::string& aTokenDebut,
                                   const std::string& aTokenFin, const std::string& aNouveauTokenDebut,
                                   const std::string& aNouveauTokenFin) {
    std::string source = aChaine, resultat;
    while (!source.empty()) {
        // Presence is tested before each cut, because afterwards a missing token looks the same as
        // one at the very end of the text.
        const bool avecDebut = Cherche(source, aTokenDebut) != std::string::npos;
        std::string avant = PrendJusqua(source, aTokenDebut);
        const bool avecFin = Cherche(source, aTokenFin) != std::string::npos;
        std::string dedans = PrendJusqua(source, aTokenFin);
        resultat += avant;
        if (avecDebut) {
            // A start token that is not closed is written back with the text after it: "x<a" stays
            // "x<a".
            if (avecFin)
                resultat += aNouveauTokenDebut + dedans + aNouveauTokenFin;
            else
                resultat += aTokenDebut + dedans;
        }
    }
    return resultat;
}

int32_t TChaine::NombreExtractionToToken(const std::string& aChaine, const std::string& aTokenDebut,
                                         const std::string& aTokenFin) {
    std::string source = aChaine;
    int32_t n = 0;
    while (!source.empty()) {
        const size_t pDebut = Cherche(source, aTokenDebut), pFin = Cherche(source, aTokenFin);
        if (pDebut == std::string::npos || pFin == std::string::npos) break;
        // Both at the same place means one token serves as start and end; the opening one goes
        // first, or it would be taken for the closing one. "|a|" counts 1.
        if (pDebut == pFin) PrendJusqua(source, aTokenDebut);
        PrendJusqua(source, aTokenFin);
        // An end token found before the start is dropped without counting: "b>a<c>" counts 1.
        if (pFin >= pDebut) ++n;
    }
    return n;
}

std::string TChaine::ReplaceRegEx(const std::string& aChaine, const std::string& aRegEx,
                                  const std::string& aReplace, const std::string& aWordChar,
                                  const std::string& aSpaceChar) {
    TExpressionReguliere re(AppliqueJeux(aRegEx, aWordChar, aSpaceChar));
    return re.RemplaceTout(aChaine, aReplace);
}

std::string TChaine::ExtractRegEx(const std::string& aChaine, const std::string& aRegEx, int32_t aSubIndex,
                                  int32_t aPositionMatch) {
    // Tested before the conversion to size_t, which would turn a negative index into a huge one.
    if (aSubIndex < 0) return {};
    TExpressionReguliere re(aRegEx);
    bool ok = re.Cherche(aChaine);
    for (int32_t i = 0; ok && i < aPositionMatch; ++i) ok = re.Suivante();
    return ok ? re.Groupe(static_cast<size_t>(aSubIndex)) : std::string();
}
