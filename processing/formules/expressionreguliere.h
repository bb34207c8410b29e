// Regular expressions of the formula language (PCRE2, UTF-8), bounded so that no text can hang.
#pragma once

#include <cstdint>
#include <string>

struct pcre2_real_code_8;

class TExpressionFormule {
public:
    explicit TExpressionFormule(const std::string& motif);
    ~TExpressionFormule();
    TExpressionFormule(const TExpressionFormule&) = delete;
    TExpressionFormule& operator=(const TExpressionFormule&) = delete;

    // Replaces every non-overlapping match in one pass; "$n" (one digit) in the template stands for
    // group n (empty when unset). A match or depth limit reached raises "Erreur dans la formule".
    std::string Remplace(const std::string& texte, const std::string& modele) const;
    bool Trouve(const std::string& texte) const;

private:
    pcre2_real_code_8* FCode = nullptr;
    // The pattern's groups and the whole match.
    uint32_t FPaires = 1;
};
