// The allocator's set-up for a program whose curves hold millions of points.
#pragma once

namespace allocateur {

// Blocks up to 32 MB come from the heap and go back to it instead of being mapped and unmapped each
// time, and up to 128 MB free at the top of the heap stay there: the scratch arrays of a processing
// step, a redraw or a save reuse pages already touched instead of faulting fresh ones in. Called
// once, first thing, by the program (and the benchmarks, which run its code).
void RegleGrandsTableaux();

} // namespace allocateur
