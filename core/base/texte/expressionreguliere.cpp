/*
 * Runs PCRE2 expressions over a text, match by match. The constructor compiles the expression
 * once; Cherche keeps its own copy of the text and finds the first match, and Suivante goes on
 * from the match last stored. Positions, lengths and groups are read from that same stored match,
 * so they describe the latest one only and are empty after a failed search. RemplaceTout drives
 * the same state and therefore replaces any search under way.
 */
#include "core/base/texte/expressionreguliere.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"

#include <pcre2.h>

using i18n::_;

namespace {
// Enough for any expression the program writes over a long text; far below a noticeable pause.
constexpr uint32_t kLimiteCorrespondance = 10'000'000;
constexpr uint32_t kLimiteProfondeur = 5'000;

std::string MessagePcre(int code) {
    PCRE2_UCHAR buf[256];
    // A negative return means that no full message could be written; the number then stands in for
    // it.
    if (pcre2_get_error_message(code, buf, sizeof buf) < 0) return std::to_string(code);
    return reinterpret_cast<const char*>(buf);
}
} // namespace

struct TExpressionReguliere::TImpl {
    pcre2_code* code = nullptr;
    pcre2_match_context* contexte = nullptr;
    pcre2_match_data* donnees = nullptr;
    std::string texte;
    bool trouve = false;

    // The PCRE2 free functions accept null, so this also serves when the constructor throws
    // halfway: d_ is already built by then and gets destroyed.
    ~TImpl() {
        pcre2_match_data_free(donnees);
        pcre2_match_context_free(contexte);
        pcre2_code_free(code);
    }

    bool Execute(size_t debut, uint32_t options) {
        // Cleared first, so that a failure or a raised error leaves no stale match to read.
        trouve = false;
        // A start equal to the size is allowed, for an empty match at the end. One beyond it
        // simply finds nothing, which is how Suivante stops after such a match.
        if (debut > texte.size()) return false;
        int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(texte.data()), texte.size(), debut, options,
                             donnees, contexte);
        if (rc == PCRE2_ERROR_NOMATCH) return false;
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
            LeveErreurNiveau1(_("Expression régulière trop complexe pour ce texte"));
        if (rc < 0) LeveErreurNiveau1(_("Erreur d'expression régulière : ") + MessagePcre(rc));
        trouve = true;
        return true;
    }
};

TExpressionReguliere::TExpressionReguliere(std::string_view expression) : d_(std::make_unique<TImpl>()) {
    int erreur = 0;
    PCRE2_SIZE position = 0;
    // With these options "." also matches line breaks, and a text holding invalid UTF-8 is
    // searched around the bad bytes instead of raising an error.
    d_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(),
                             PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DOTALL, &erreur, &position, nullptr);
    if (!d_->code)
        LeveErreurNiveau1(_("Expression régulière incorrecte : ") + std::string(expression) + " (" +
                          MessagePcre(erreur) + ")");
    d_->contexte = pcre2_match_context_create(nullptr);
    // Sized from the pattern, so there is room for the offsets of all its groups.
    d_->donnees = pcre2_match_data_create_from_pattern(d_->code, nullptr);
    if (!d_->contexte || !d_->donnees) throw std::bad_alloc();
    pcre2_set_match_limit(d_->contexte, kLimiteCorrespondance);
    pcre2_set_depth_limit(d_->contexte, kLimiteProfondeur);
}

TExpressionReguliere::~TExpressionReguliere() = default;

bool TExpressionReguliere::Cherche(std::string_view texte, size_t debut) {
    d_->texte.assign(texte);
    return d_->Execute(debut, 0);
}

bool TExpressionReguliere::Suivante() {
    if (!d_->trouve) return false;
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(d_->donnees);
    // Copied out before Execute, which overwrites the offsets.
    size_t debut = ov[0], fin = ov[1];
    if (fin > debut) return d_->Execute(fin, 0);
    // Empty match: try a non-empty match at the same place, else move on by one character.
    if (d_->Execute(fin, PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED)) return true;
    // Skips UTF-8 continuation bytes (10xxxxxx), so the search does not restart inside a
    // character: before a two-byte "é" at 0, it goes on at 2.
    size_t suivant = fin + 1;
    while (suivant < d_->texte.size() && (static_cast<unsigned char>(d_->texte[suivant]) & 0xC0) == 0x80)
        ++suivant;
    return d_->Execute(suivant, 0);
}

size_t TExpressionReguliere::NombreGroupes() const {
    uint32_t n = 0;
    pcre2_pattern_info(d_->code, PCRE2_INFO_CAPTURECOUNT, &n);
    return n + 1;
}

size_t TExpressionReguliere::Position(size_t i) const {
    if (!d_->trouve || i >= NombreGroupes()) return npos;
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(d_->donnees);
    // A group may exist without having taken part: with (a)|(b) on "b", group 1 is unset and reads
    // as empty.
    if (i >= pcre2_get_ovector_count(d_->donnees) || ov[2 * i] == PCRE2_UNSET) return npos;
    return ov[2 * i];
}

size_t TExpressionReguliere::Longueur(size_t i) const {
    size_t p = Position(i);
    if (p == npos) return 0;
    return pcre2_get_ovector_pointer(d_->donnees)[2 * i + 1] - p;
}

std::string TExpressionReguliere::Groupe(size_t i) const {
    size_t p = Position(i);
    return p == npos ? std::string() : d_->texte.substr(p, Longueur(i));
}

std::string TExpressionReguliere::RemplaceTout(std::string_view texte, std::string_view remplacement) {
    std::string r;
    // End of the source text already dealt with. Replacing \d by "<$0>" in "a1b2" appends "a",
    // "<1>", "b", "<2>", with copie going from 0 to 2, then 4.
    size_t copie = 0;
    for (bool ok = Cherche(texte); ok; ok = Suivante()) {
        const size_t debut = Position(0);
        r.append(d_->texte, copie, debut - copie);
        for (size_t i = 0; i < remplacement.size(); ++i) {
            char c = remplacement[i];
            // The character after a backslash is taken literally: "\$1" writes "$1".
            if (c == '\\' && i + 1 < remplacement.size()) {
                r += remplacement[++i];
            } else if (c == '$' && i + 1 < remplacement.size() && remplacement[i + 1] == '&') {
                r += Groupe(0);
                ++i;
            } else if (c == '$' && i + 1 < remplacement.size() && remplacement[i + 1] >= '0' &&
                       remplacement[i + 1] <= '9') {
                // One digit only: "$12" is group 1 followed by "2", while "${12}" is group 12.
                r += Groupe(static_cast<size_t>(remplacement[++i] - '0'));
            } else if (c == '$' && i + 1 < remplacement.size() && remplacement[i + 1] == '{') {
                size_t fin = remplacement.find('}', i + 2);
                size_t n = 0;
                bool nombre = fin != std::string_view::npos && fin > i + 2;
                for (size_t j = i + 2; nombre && j < fin; ++j) {
                    // The bound on n keeps a long row of digits from overflowing. Anything but a
                    // number, as in "${x}", is copied as plain text.
                    if (remplacement[j] < '0' || remplacement[j] > '9' || n > 100000) nombre = false;
                    else n = n * 10 + static_cast<size_t>(remplacement[j] - '0');
                }
                if (nombre) {
                    r += Groupe(n);
                    i = fin;
                } else {
                    r += c;
                }
            } else {
                r += c;
            }
        }
        // After an empty match copie stays at its start, so the character that Suivante steps over
        // is copied in the next round: x* replaced by "-" in "ab" gives "-a-b-".
        copie = Position(0) + Longueur(0);
    }
    r.append(d_->texte, std::min(copie, d_->texte.size()), std::string::npos);
    return r;
}
