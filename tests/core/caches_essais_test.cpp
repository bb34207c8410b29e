// The test programs' cache folders left by killed programs are removed at the next start; those of
// programs still running, and any folder the cleaning cannot tell, are kept.
#include "tests/chemins_construction.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(CachesEssais, OnlyTheFoldersOfKilledProgramsAreRemoved) {
    std::string modele = (fs::temp_directory_path() / "pirox-caches-essai-XXXXXX").string();
    ASSERT_NE(::mkdtemp(modele.data()), nullptr);
    const fs::path temp = modele;
    const auto dossier = [&](const std::string& nom, bool verrou) {
        fs::create_directories(temp / nom);
        std::ofstream(temp / nom / "q7.lock") << "x";
        if (verrou) std::ofstream(temp / nom / "programme.verrou");
        return temp / nom;
    };
    const fs::path tue = dossier("pirox-essais-cache-tue123", true);
    const fs::path vivant = dossier("pirox-essais-cache-vivant", true);
    const fs::path ancien = dossier("pirox-essais-cache-ancien", false);
    const fs::path autre = dossier("autre-dossier", true);
    // The running program's lock, held on its own open file.
    const int fd = ::open((vivant / "programme.verrou").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    RetireCachesAbandonnes(temp);
    EXPECT_FALSE(fs::exists(tue));
    EXPECT_TRUE(fs::exists(vivant / "q7.lock"));
    EXPECT_TRUE(fs::exists(ancien / "q7.lock"));
    EXPECT_TRUE(fs::exists(autre / "q7.lock"));

    // Once its program has ended, that folder goes too.
    ::close(fd);
    RetireCachesAbandonnes(temp);
    EXPECT_FALSE(fs::exists(vivant));
    EXPECT_TRUE(fs::exists(ancien));
    // A folder that is not there: nothing happens.
    RetireCachesAbandonnes(temp / "absent");
    fs::remove_all(temp);
}

// This program's own folder is locked while it runs: another program's cleaning leaves it.
TEST(CachesEssais, TheRunningProgramsFolderIsKept) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    ASSERT_NE(cache, nullptr);
    const fs::path dossier = cache;
    ASSERT_EQ(dossier.filename().string().rfind("pirox-essais-cache-", 0), 0u) << dossier;
    ASSERT_TRUE(fs::exists(dossier / "programme.verrou"));
    RetireCachesAbandonnes(dossier.parent_path());
    EXPECT_TRUE(fs::exists(dossier / "programme.verrou"));
}

} // namespace
