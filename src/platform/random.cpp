/*
 * Fills a string of the requested length straight from the system's generator, looping because one
 * call may deliver only part of a large request. The string is handed back only when full and a
 * failure throws, so a caller never receives a partly filled result; a count of zero skips the
 * loop and gives an empty string.
 */
#include "platform/random.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h.
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#else
#include <sys/random.h>

#include <cerrno>
#endif

#include "core/failure.hpp"

namespace kr::platform {

#ifdef _WIN32
std::string os_random_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t done = 0; done < count;) {
    // ULONG has 32 bits, so a longer request is split instead of having its size cut by the cast.
    const ULONG chunk =
        static_cast<ULONG>(std::min<std::size_t>(count - done, std::numeric_limits<ULONG>::max()));
    // The system's preferred generator, seeded by the kernel (the Windows counterpart of getrandom).
    const NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data() + done), chunk,
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(status));
      throw core::Failure("OSError", std::string("BCryptGenRandom failed with status ") + code);
    }
    done += chunk;
  }
  return bytes;
}
#else
std::string os_random_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::getrandom(bytes.data() + done, count - done, 0);
    if (got < 0) {
      // An interrupting signal is no failure: the same range is asked for again.
      if (errno == EINTR) continue;
      throw core::os_error(errno, "getrandom");
    }
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}
#endif

}  // namespace kr::platform
