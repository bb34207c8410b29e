// Rewriting of a user's formula into the parser's language.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Longest formula accepted (characters); a longer one is refused with "Erreur dans la formule".
inline constexpr size_t kLongueurFormuleMax = 4096;

// The library-wide default point count of generated curves (1000 at load).
int& NbPointDefaut();

// Steps up to the special calls: upper case, decimal comma, angle directives (which set the
// library-wide angle mode), default arguments, user syntax, special-call tokens.
std::string ReecritFormule(const std::string& formule);

// The rewritten formula cut into tokens, with DIV and MOD between blanks turned into the parser's
// markers (each marker is a token of its own).
std::vector<std::string> JetonsFormule(const std::string& formule);

// The whole preparation: the binder replaces whole tokens (constants, special calls, curves),
// then the tokens are joined and the remaining blanks become "ÿ". The result is the parser's text.
using TLieurJetons = std::function<void(std::vector<std::string>& jetons)>;
std::string PrepareFormule(const std::string& formule, const TLieurJetons& lieur = {});

// Refuses a formula longer than the bound.
void VerifieLongueurFormule(const std::string& formule);
