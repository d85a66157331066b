// Handing memory that the program has freed back to the operating system, after a burst of temporary
// allocations (the catalogue build). Nothing else about memory lives here.
#pragma once

namespace kr::platform {

// Returns the free pages of every allocator arena to the system (glibc's malloc_trim), so the resident
// size drops back once a large temporary working set is gone. Does nothing where the C library has no
// such call. Safe on any thread.
void release_free_memory() noexcept;

}  // namespace kr::platform
