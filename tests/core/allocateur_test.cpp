#include "core/base/memoire/allocateur.h"
#include "processus_neuf.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The "VmFlags" line of the mapping that holds that address in /proc/self/smaps.
std::string DrapeauxDeLaZone(uintptr_t adresse) {
    std::ifstream f("/proc/self/smaps");
    std::string ligne;
    bool dedans = false;
    while (std::getline(f, ligne)) {
        uintptr_t debut = 0, fin = 0;
        char tiret = 0;
        std::istringstream l(ligne);
        if (l >> std::hex >> debut >> tiret >> fin && tiret == '-') {
            dedans = debut <= adresse && adresse < fin;
            continue;
        }
        if (dedans && ligne.rfind("VmFlags:", 0) == 0) return ligne;
    }
    return {};
}

bool SansTas() {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return !std::filesystem::exists("/sys/kernel/mm/transparent_hugepage");
#endif
}

// Set up as the program does first thing: a few megabytes asked for next (a window's images, the
// lists of a start) lie in memory advised as huge pages, and are usable.
void BlocsDuDemarrageEnGrandesPages() {
    allocateur::RegleGrandsTableaux();
    // The first block made after lies on them from its first byte.
    void* premier = std::malloc(256 * 1024);
    EXPECT_NE(DrapeauxDeLaZone(reinterpret_cast<uintptr_t>(premier)).find(" hg"), std::string::npos);
    constexpr size_t Taille = size_t{6} << 20;
    auto* bloc = static_cast<unsigned char*>(std::malloc(Taille));
    ASSERT_NE(bloc, nullptr);
    std::memset(bloc, 0x5A, Taille);
    EXPECT_EQ(bloc[Taille - 1], 0x5A);
    const uintptr_t milieu = reinterpret_cast<uintptr_t>(bloc) + Taille / 2;
    EXPECT_NE(DrapeauxDeLaZone(milieu).find(" hg"), std::string::npos) << DrapeauxDeLaZone(milieu);
    std::free(bloc);
    std::free(premier);
    // Given back, the room stays at the top of the heap for the next blocks.
    EXPECT_GE(mallinfo2().keepcost, allocateur::TasGrandesPages);
}

} // namespace

TEST(Allocateur, StartBlocksLieInHugePages) {
    if (SansTas()) GTEST_SKIP() << "pas de tas glibc (sanitizers) ou pas de grandes pages transparentes";
    EN_PROCESSUS_NEUF(BlocsDuDemarrageEnGrandesPages());
}
