// The process's memory as the operating system sees it: bounding the allocator's arenas, handing freed
// memory back after a burst of temporary allocations (the catalogue build), and the resident size now and
// at its peak, for the benchmarks' figures. Nothing else about memory lives here.
#pragma once

#include <cstddef>

namespace kr::platform {

// Returns the free pages of every allocator arena to the system (glibc's malloc_trim), so the resident
// size drops back once a large temporary working set is gone. Does nothing where the C library has no
// such call. Safe on any thread.
void release_free_memory() noexcept;

// The threads that the allocator gives arenas of their own, at most (glibc: M_ARENA_MAX; its own bound is
// eight per core). The catalogue build's parsing threads each took one, and an arena keeps the top of its
// heap after its thread has ended (malloc_trim hands back only the main arena's): a megabyte each. A few
// arenas shared by all threads keep the memory of a first start close to that of a start on the items
// cache. Threads that share an arena wait for each other's allocations, so the build allocates per folder
// and per block of texts rather than per file.
inline constexpr int ALLOCATOR_ARENAS = 2;

// Bounds the allocator's arenas to ALLOCATOR_ARENAS. For the start of main(), before any thread. Does
// nothing where the C library has no such setting.
void limit_allocator_arenas() noexcept;

struct ResidentMemory {
  std::size_t now = 0;   // bytes in memory now (Linux VmRSS; Windows the working set)
  std::size_t peak = 0;  // the most since the start or the last reset (VmHWM; the peak working set)
};

// Zeroes where the system does not tell.
ResidentMemory resident_memory() noexcept;

// Starts the peak over from the present size (Linux: /proc/self/clear_refs). False where the system keeps
// the peak since the start (Windows).
bool reset_peak_resident_memory() noexcept;

}  // namespace kr::platform
