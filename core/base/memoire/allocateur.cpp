#include "core/base/memoire/allocateur.h"

#include <cstdlib>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define PIROX_ALLOCATEUR_SANITIZE 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PIROX_ALLOCATEUR_SANITIZE 1
#endif

namespace allocateur {

void RegleGrandsTableaux() {
#if defined(__GLIBC__)
    // Fixed values also stop glibc from moving the mapping threshold on its own.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    ReserveTasGrandesPages(TasGrandesPages);
#endif
}

TZone ReserveTasGrandesPages(size_t octets) {
    TZone z;
#if defined(__GLIBC__) && !defined(PIROX_ALLOCATEUR_SANITIZE)
    constexpr uintptr_t Page = uintptr_t{1} << 21;
    // A block larger than the free top of the heap makes glibc grow the heap by the block and the
    // padding; freed, it joins the free top, which the trim threshold keeps. That whole free top is
    // then advised.
    const auto avant = reinterpret_cast<uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, static_cast<int>(octets));
    // Through a volatile, or the compiler drops an allocation that nothing reads.
    void* volatile bloc = std::malloc(mallinfo2().keepcost + Page);
    // glibc's documented default.
    mallopt(M_TOP_PAD, 128 * 1024);
    std::free(bloc);
    const auto apres = reinterpret_cast<uintptr_t>(sbrk(0));
    if (!bloc || apres <= avant) return z;
    const uintptr_t haut = apres - mallinfo2().keepcost;
    const uintptr_t debut = (haut + Page - 1) & ~(Page - 1), fin = apres & ~(Page - 1);
    if (fin <= debut) return z;
    // The free top up to the first 2 MB boundary is taken by a block never used (its pages are never
    // touched): the next blocks start on huge pages instead of faulting up to 512 small ones first.
    // A block made of the top begins 16 bytes past the top's start and takes its size rounded to 16.
    static void* bourrage = nullptr;
    if (debut - haut >= 64) {
        bourrage = std::malloc(debut - haut - 16);
        if (apres - mallinfo2().keepcost != debut) {
            std::free(bourrage);
            bourrage = nullptr;
        }
    }
    if (madvise(reinterpret_cast<void*>(debut), fin - debut, MADV_HUGEPAGE) == 0) {
        z.debut = debut;
        z.fin = fin;
    }
#else
    (void)octets;
#endif
    return z;
}

} // namespace allocateur
