// Conversion between standard UTF-8 and the internal string form of Tcl 8.6 (a "modified UTF-8"): NUL is
// the two bytes C0 80 and a character above U+FFFF is a surrogate pair, each half as its own 3-byte
// sequence. It makes no Tcl call.
//
//   "🔥" = F0 9F 94 A5  <->  ED A0 BD ED B4 A5      "a\0b" = 61 00 62  <->  61 C0 80 62
//
// Malformed input never fails: each maximal ill-formed part becomes U+FFFD (EF BF BD), as does a lone
// surrogate half, since standard UTF-8 cannot carry one.
#pragma once

#include <string>
#include <string_view>

namespace kr::tk::detail {

// True when `utf8` is the same in both forms (printable ASCII and other BMP text without NUL), so it can
// be handed over without copying.
bool same_in_tcl_form(std::string_view utf8) noexcept;

// Standard UTF-8 to Tcl's form. Surrogate pairs already written as two 3-byte halves are kept.
std::string to_tcl_form(std::string_view utf8);

// Tcl's form to standard UTF-8. Well-formed 4-byte sequences (which Tcl also accepts) are kept.
std::string from_tcl_form(std::string_view tcl);

}  // namespace kr::tk::detail
