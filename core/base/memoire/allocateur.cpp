#include "core/base/memoire/allocateur.h"

#include <malloc.h>

namespace allocateur {

void RegleGrandsTableaux() {
#if defined(__GLIBC__)
    // Fixed values also stop glibc from moving the mapping threshold on its own.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
#endif
}

} // namespace allocateur
