#include "chemins_construction.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

// Each test program keeps its caches in a folder of its own, removed at its end: the simulated Q7
// box's lock file is there, so programs run side by side (CTest's parallel suites, other work trees)
// never find the box held by one another.
struct TCacheDuProgramme {
    std::string Dossier;
    // A forked child leaves the folder to the program that made it.
    pid_t Createur = ::getpid();
    TCacheDuProgramme() {
        std::error_code ec;
        std::string modele = (std::filesystem::temp_directory_path(ec) / "pirox-essais-cache-XXXXXX").string();
        if (ec || !::mkdtemp(modele.data())) return;
        Dossier = modele;
        ::setenv("XDG_CACHE_HOME", Dossier.c_str(), 1);
    }
    ~TCacheDuProgramme() {
        std::error_code ec;
        if (!Dossier.empty() && ::getpid() == Createur) std::filesystem::remove_all(Dossier, ec);
    }
} gCacheDuProgramme;

const char* Garde(std::string chemin) {
    static std::mutex verrou;
    static std::set<std::string> gardes;
    std::lock_guard<std::mutex> garde(verrou);
    return gardes.insert(std::move(chemin)).first->c_str();
}

}  // namespace

const char* CheminConstruction(const char* suffixe) {
    return Garde(std::string(PIROX_BUILD_DIR) + suffixe);
}

const char* CheminSource(const char* suffixe) {
    return Garde(std::string(PIROX_SOURCE_DIR) + suffixe);
}
