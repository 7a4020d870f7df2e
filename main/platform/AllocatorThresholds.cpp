#include "AllocatorThresholds.h"

#include <malloc.h>

#include <mutex>

namespace AllocatorThresholds {

void settle() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A block this large or larger is mapped on its own and unmapped when freed.
        constexpr int largestHeapBlock = 32 << 20;
        ::mallopt(M_MMAP_THRESHOLD, largestHeapBlock);
        // Free memory at the heap's top is given back beyond this much.
        ::mallopt(M_TRIM_THRESHOLD, 2 * largestHeapBlock);
    });
}

} // namespace AllocatorThresholds
