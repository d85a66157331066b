// Base64 text (RFC 4648, standard alphabet, "=" padding) to bytes, as the embedded pictures are stored.
// Line breaks anywhere are skipped; any other character outside the alphabet makes the text unreadable.
//
//   decode_base64("aGVs\nbG8=")  ->  bytes "hello"
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kr::core {

// No value when the text is not Base64: a character outside the alphabet, padding before the end or more
// than two "=", or a length (without line breaks) that is not a multiple of 4.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace kr::core
