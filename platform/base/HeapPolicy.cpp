#include "platform/base/HeapPolicy.h"

#include <malloc.h>

namespace sayloft::heapPolicy {

void keepLargeBlocksOutOfTheHeap()
{
    // Setting the threshold also turns off glibc's raising of it.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

} // namespace sayloft::heapPolicy
