// Random unique identifiers from the system's cryptographic random source (OpenSSL RAND_bytes): a
// version 4 UUID written as 32 lower-case hexadecimal digits without hyphens, as the journal and the
// calculator store them ("3f2b9c0e4d5a4e1f9b7c6d5e4f3a2b1c").
#pragma once

#include <string>

namespace kr::platform {

// Throws std::runtime_error when the random source fails (it never falls back to a weaker one).
std::string random_uuid4_hex();

}  // namespace kr::platform
