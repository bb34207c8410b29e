#include "core/program/repertoireprive.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using i18n::_;

namespace {
[[noreturn]] void Refuse(const std::string& chemin) {
    LeveErreurNiveau1(RemplaceS(_("Le dossier privé %s n'est pas utilisable"), chemin));
}
} // namespace

void PrepareRepertoirePrive(const std::string& chemin) {
    std::string dossier = chemin;
    while (dossier.size() > 1 && dossier.back() == '/')
        dossier.pop_back();
    if (dossier.empty()) Refuse(chemin);
    if (mkdir(dossier.c_str(), 0700) != 0 && errno != EEXIST) Refuse(chemin);
    struct stat st {};
    // lstat: a symbolic link planted in a shared temporary folder is refused, not followed.
    if (lstat(dossier.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) Refuse(chemin);
    if ((st.st_mode & 077) != 0 && chmod(dossier.c_str(), 0700) != 0) Refuse(chemin);
}

std::string NomFichierSur(const std::string& texte) {
    static const char hex[] = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : texte) {
        const bool sur = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '_' || c == '-' || c == '.';
        // A leading "." would make a hidden file (or "." and ".."): it is written "%2E".
        if (sur && !(c == '.' && r.empty())) {
            r += static_cast<char>(c);
        } else {
            r += '%';
            r += hex[c >> 4];
            r += hex[c & 15];
        }
    }
    if (r.empty()) r = "%";
    // Socket paths are limited to 107 bytes: a long name keeps its start and a digest of the whole.
    constexpr size_t longueurMax = 64;
    if (r.size() > longueurMax) {
        uint64_t h = 1469598103934665603ull; // FNV-1a
        for (unsigned char c : texte) {
            h ^= c;
            h *= 1099511628211ull;
        }
        char digest[17];
        std::snprintf(digest, sizeof(digest), "%016llx", static_cast<unsigned long long>(h));
        r = r.substr(0, longueurMax - 17) + "~" + digest;
    }
    return r;
}

std::string RemplaceS(const std::string& texte, const std::string& valeur) {
    std::string r = texte;
    if (const size_t p = r.find("%s"); p != std::string::npos) r.replace(p, 2, valeur);
    return r;
}
