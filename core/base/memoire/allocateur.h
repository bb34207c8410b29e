// The allocator's set-up for a program whose curves hold millions of points.
#pragma once

#include <cstddef>
#include <cstdint>

namespace allocateur {

// Blocks up to 32 MB come from the heap and go back to it instead of being mapped and unmapped each
// time, and up to 128 MB free at the top of the heap stay there: the scratch arrays of a processing
// step, a redraw or a save reuse pages already touched instead of faulting fresh ones in. The heap's
// next TasGrandesPages bytes are then taken at once and asked as huge pages (ReserveTasGrandesPages).
// Called once, first thing, by the program (and the benchmarks, which run its code).
void RegleGrandsTableaux();

constexpr size_t TasGrandesPages = size_t{64} << 20;

// Grows the heap by that many bytes at once and asks its part aligned on 2 MB as huge pages: the
// windows, images and lists made at start then take one page fault per 2 MB instead of one per 4 KB
// (the start's first paint faulted some 8 000 pages). Returns the range advised, empty when the heap
// cannot be grown (the sanitizers' allocator has no heap, glibc's mapping threshold is below 2 MB).
struct TZone {
    uintptr_t debut = 0, fin = 0;
};
TZone ReserveTasGrandesPages(size_t octets);

} // namespace allocateur
