// UTF-8 decoding step by step, with the strict rules and fault texts of a Python 'utf-8' decoder: one
// fault is the longest prefix of a valid sequence ("maximal subpart"), replaced by one U+FFFD.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kr::core {

// One step of decoding at `pos`: a code point and its byte length, or a fault covering `length` bytes.
struct Utf8Step {
  char32_t code_point = 0;  // U+FFFD for a fault
  std::size_t length = 1;   // always at least 1
  bool valid = true;
  const char* reason = nullptr;  // for a fault: "invalid start byte", "invalid continuation byte",
                                 // "unexpected end of data"
};
Utf8Step decode_utf8_step(std::string_view bytes, std::size_t pos);

// Whether a step takes the surrogate code points U+D800 to U+DFFF (ED A0..BF xx), which strict UTF-8
// refuses, as characters. Tcl's internal form writes a character above U+FFFF as two such halves.
enum class Utf8Surrogates { refuse, accept };
Utf8Step decode_utf8_step(std::string_view bytes, std::size_t pos, Utf8Surrogates surrogates);

struct Utf8Fault {
  std::size_t start = 0;
  std::size_t length = 1;
  std::string reason;
};
std::optional<Utf8Fault> first_utf8_fault(std::string_view bytes);

// Python's text for the fault, e.g. "'utf-8' codec can't decode byte 0xff in position 3: invalid start byte"
// or "... can't decode bytes in position 0-1: unexpected end of data".
std::string describe_utf8_fault(std::string_view bytes, const Utf8Fault& fault);

// Appends the UTF-8 form of `cp`; surrogates and values above U+10FFFF become U+FFFD.
void append_utf8(std::string& out, char32_t cp);

}  // namespace kr::core
