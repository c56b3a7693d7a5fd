#pragma once

#include <cstddef>

namespace cd::bench {
// Heap allocations made by this process so far (operator new is counted in the benchmarks).
size_t AllocationCount();
} // namespace cd::bench
