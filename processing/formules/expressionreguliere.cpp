#define PCRE2_CODE_UNIT_WIDTH 8
#include "processing/formules/expressionreguliere.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"

#include <pcre2.h>

#include <memory>
#include <new>
#include <stdexcept>

namespace {
constexpr uint32_t kLimiteCorrespondance = 2'000'000;
constexpr uint32_t kLimiteProfondeur = 20'000;

pcre2_match_context* Contexte() {
    static pcre2_match_context* c = [] {
        pcre2_match_context* m = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(m, kLimiteCorrespondance);
        pcre2_set_depth_limit(m, kLimiteProfondeur);
        pcre2_set_heap_limit(m, 64 * 1024);
        return m;
    }();
    return c;
}

[[noreturn]] void ErreurFormule() {
    LeveErreurNiveau1(i18n::_("Erreur dans la formule"));
}

// Texts up to this length share the thread's match block; a longer one, which may make the matcher
// grow its frames far, gets a block of its own, freed after.
constexpr size_t kTexteCourt = 256;

pcre2_match_data* NouveauBloc(uint32_t paires) {
    pcre2_match_data* d = pcre2_match_data_create(paires, nullptr);
    if (!d) throw std::bad_alloc();
    return d;
}

// The match block of one search: the thread's, kept from one short text to the next with the frames
// the matcher grows in it (a block per search costs two allocations, one of 20 KB), and enlarged for a
// pattern with more groups.
class TResultats {
public:
    TResultats(uint32_t paires, size_t longueur) {
        if (longueur > kTexteCourt) {
            d = propre = NouveauBloc(paires);
            return;
        }
        thread_local struct TBloc {
            pcre2_match_data* d = nullptr;
            uint32_t paires = 0;
            ~TBloc() { pcre2_match_data_free(d); }
        } bloc;
        if (bloc.paires < paires) {
            pcre2_match_data* n = NouveauBloc(paires);
            pcre2_match_data_free(bloc.d);
            bloc.d = n;
            bloc.paires = paires;
        }
        d = bloc.d;
    }
    ~TResultats() { pcre2_match_data_free(propre); }
    TResultats(const TResultats&) = delete;
    TResultats& operator=(const TResultats&) = delete;

    pcre2_match_data* d = nullptr;

private:
    pcre2_match_data* propre = nullptr;
};

// Runs one match from an offset; false when there is none.
bool Cherche(pcre2_code* code, const std::string& texte, size_t depart, pcre2_match_data* d) {
    int rc =
        pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(texte.data()), texte.size(), depart, 0, d, Contexte());
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) ErreurFormule(); // limits reached, or a text that is not UTF-8
    return true;
}
} // namespace

TExpressionFormule::TExpressionFormule(const std::string& motif) {
    pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(cc, PCRE2_NEWLINE_ANYCRLF);
    int err = 0;
    PCRE2_SIZE off = 0;
    FCode =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(motif.data()), motif.size(), PCRE2_UTF, &err, &off, cc);
    pcre2_compile_context_free(cc);
    if (!FCode) throw std::logic_error("motif: " + motif);
    uint32_t groupes = 0;
    pcre2_pattern_info(FCode, PCRE2_INFO_CAPTURECOUNT, &groupes);
    FPaires = groupes + 1;
}

TExpressionFormule::~TExpressionFormule() {
    pcre2_code_free(FCode);
}

bool TExpressionFormule::Trouve(const std::string& texte) const {
    TResultats r(FPaires, texte.size());
    return Cherche(FCode, texte, 0, r.d);
}

std::string TExpressionFormule::Remplace(const std::string& texte, const std::string& modele) const {
    TResultats r(FPaires, texte.size());
    pcre2_match_data* d = r.d;
    std::string sortie;
    size_t depart = 0;
    size_t copie = 0;
    while (depart <= texte.size() && Cherche(FCode, texte, depart, d)) {
        PCRE2_SIZE* ov = pcre2_get_ovector_pointer(d);
        // Pairs past the pattern's groups hold another pattern's match.
        const uint32_t n = FPaires;
        const size_t debut = ov[0], fin = ov[1];
        sortie.append(texte, copie, debut - copie);
        for (size_t i = 0; i < modele.size(); ++i) {
            if (modele[i] == '$' && i + 1 < modele.size() && modele[i + 1] >= '0' && modele[i + 1] <= '9') {
                const uint32_t g = static_cast<uint32_t>(modele[i + 1] - '0');
                if (g < n && ov[2 * g] != PCRE2_UNSET)
                    sortie.append(texte, ov[2 * g], ov[2 * g + 1] - ov[2 * g]);
                ++i;
            } else {
                sortie += modele[i];
            }
        }
        copie = fin;
        if (fin == debut) {
            // Empty match: step over one character (UTF-8 aware).
            if (fin >= texte.size()) break;
            size_t k = fin + 1;
            while (k < texte.size() && (static_cast<unsigned char>(texte[k]) & 0xC0) == 0x80)
                ++k;
            sortie.append(texte, fin, k - fin);
            copie = k;
            depart = k;
        } else {
            depart = fin;
        }
    }
    if (copie < texte.size()) sortie.append(texte, copie, std::string::npos);
    return sortie;
}
