// Bytes from the operating system's random source (getrandom(2), the kernel's CSPRNG; on Windows
// BCryptGenRandom with the system's preferred generator), for secrets and identifiers that must not be
// guessed. Never seeded from host, user or hardware names.
#pragma once

#include <cstddef>
#include <string>

namespace kr::platform {

// `count` random bytes. Throws core::Failure("OSError", ...) when the source cannot be read.
std::string os_random_bytes(std::size_t count);

}  // namespace kr::platform
