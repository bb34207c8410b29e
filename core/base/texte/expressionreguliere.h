// Regular expressions on PCRE2 (UTF-8). A dot matches line breaks too unless "(?-s)" says otherwise;
// "(?i)", "(?x)", "(?m)", \A, \Z, \s, classes and counted repeats are available. Every match runs
// under match and depth limits, so that no text can hang the program: a search that reaches them
// raises a clear error instead.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TExpressionReguliere {
public:
    // Compiles the expression; a bad expression raises an error (code -3) naming it.
    explicit TExpressionReguliere(std::string_view expression);
    ~TExpressionReguliere();
    TExpressionReguliere(const TExpressionReguliere&) = delete;
    TExpressionReguliere& operator=(const TExpressionReguliere&) = delete;

    // First match at or after byte `debut`; false when there is none.
    bool Cherche(std::string_view texte, size_t debut = 0);
    // The next match after the current one (an empty match moves on by one character).
    bool Suivante();
    // Groups of the current match: 0 the whole match. Empty, and position npos, when the group did
    // not take part or does not exist.
    size_t NombreGroupes() const;
    std::string Groupe(size_t i) const;
    size_t Position(size_t i) const;
    size_t Longueur(size_t i) const;

    // Every match replaced by `remplacement`, in which $0 and $& stand for the match, $1..$9 and
    // ${nn} for the groups, and a backslash takes the next character as it is.
    std::string RemplaceTout(std::string_view texte, std::string_view remplacement);

    static constexpr size_t npos = static_cast<size_t>(-1);

private:
    struct TImpl;
    std::unique_ptr<TImpl> d_;
};
