#include "chemins_construction.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr const char* kPrefixeCache = "pirox-essais-cache-";
// Held locked by the program that made the folder as long as it runs (the system drops the lock of a
// program killed).
constexpr const char* kVerrouCache = "programme.verrou";

}  // namespace

void RetireCachesAbandonnes(const std::filesystem::path& temp) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(temp, ec), fin; !ec && it != fin; it.increment(ec)) {
        const std::string nom = it->path().filename().string();
        if (nom.rfind(kPrefixeCache, 0) != 0) continue;
        const int fd = ::open((it->path() / kVerrouCache).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code e;
            std::filesystem::remove_all(it->path(), e);
        }
        ::close(fd);
    }
}

namespace {

// Each test program keeps its caches in a folder of its own, removed at its end: the simulated Q7
// box's lock file is there, so programs run side by side (CTest's parallel suites, other work trees)
// never find the box held by one another. The folders of killed programs are removed at the start.
struct TCacheDuProgramme {
    std::string Dossier;
    int Verrou = -1;
    // A forked child leaves the folder to the program that made it.
    pid_t Createur = ::getpid();
    TCacheDuProgramme() {
        std::error_code ec;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        if (ec) return;
        RetireCachesAbandonnes(temp);
        std::string modele = (temp / (std::string(kPrefixeCache) + "XXXXXX")).string();
        if (!::mkdtemp(modele.data())) return;
        Dossier = modele;
        // Locked under another name, then renamed: a folder's lock file is never found unlocked while
        // its program runs.
        const std::string provisoire = Dossier + "/verrou.provisoire";
        Verrou = ::open(provisoire.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (Verrou >= 0 && (::flock(Verrou, LOCK_EX | LOCK_NB) != 0 ||
                            ::rename(provisoire.c_str(), (Dossier + "/" + kVerrouCache).c_str()) != 0)) {
            ::close(Verrou);
            Verrou = -1;
        }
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
