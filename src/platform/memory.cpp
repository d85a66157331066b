#include "platform/memory.hpp"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h.
#include <psapi.h>
#else
#include <fstream>
#include <string>
#endif

namespace kr::platform {

void release_free_memory() noexcept {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void limit_allocator_arenas() noexcept {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, ALLOCATOR_ARENAS);
#endif
}

#ifdef _WIN32
ResidentMemory resident_memory() noexcept {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return {};
  return {counters.WorkingSetSize, counters.PeakWorkingSetSize};
}

bool reset_peak_resident_memory() noexcept {
  return false;
}
#else
ResidentMemory resident_memory() noexcept {
  ResidentMemory memory;
  try {
    std::ifstream status("/proc/self/status");
    std::string line;
    // strtoull skips the blanks after the field name and stops at the unit: "VmRSS:  2048 kB"
    // gives 2048 * 1024 = 2097152 bytes.
    const auto kib = [&line](const char* field) -> std::size_t {
      return std::strtoull(line.c_str() + std::char_traits<char>::length(field), nullptr, 10) * 1024;
    };
    while (std::getline(status, line)) {
      if (line.starts_with("VmRSS:")) memory.now = kib("VmRSS:");
      if (line.starts_with("VmHWM:")) memory.peak = kib("VmHWM:");
    }
  } catch (...) {
    return {};
  }
  return memory;
}

bool reset_peak_resident_memory() noexcept {
  try {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // Without the flush the write could wait for the destructor, too late for the result below.
    clear.flush();
    return static_cast<bool>(clear);
  } catch (...) {
    return false;
  }
}
#endif

}  // namespace kr::platform
