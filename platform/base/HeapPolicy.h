#pragma once

namespace sayloft::heapPolicy {

// Blocks of 128 KiB and more get pages of their own, handed back to the system when freed.
// glibc starts there but raises the limit each time such a block is freed; after a decoder is
// built and freed, the recogniser's large tables then came from the heap and left holes there
// that stayed resident (measured with the soak: 2 MB at launch, 7 MB after 500 dictations).
// Called first thing in main, before any thread allocates.
void keepLargeBlocksOutOfTheHeap();

} // namespace sayloft::heapPolicy
