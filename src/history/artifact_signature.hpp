// The artefact quality and upgrade level of a sale record, as the sales table shows and filters them.
// Pure, any thread. (The scan engine reads lots by the same rules.)
//
//   {"additional": {"qlt": 3, "ptn": "7"}}    -> {3, 7}
//   {"additional": {"qlt": "2.0"}}            -> none (a text must spell a whole number)
//   {"additional": {"qlt": 4.9, "ptn": null}} -> {4, 0}
#pragma once

#include <cstdint>
#include <optional>

#include "core/json.hpp"

namespace kr::history {

struct ArtifactSignature {
  std::int64_t qlt = 0;  // quality number; 0..5 have names (domain::ARTIFACT_QUALITY_NAMES)
  std::int64_t ptn = 0;  // upgrade level
  bool operator==(const ArtifactSignature&) const = default;
};

// A JSON value as a whole number: a number loses its fraction (true and false are 1 and 0), a text must
// spell a whole number (blanks around it, a sign and single underscores between digits allowed). No value
// for anything else, and for a value outside the 64-bit range.
std::optional<std::int64_t> whole_number(const core::Json& value);

// No value when the record is not an object, its `additional` is not an object, `additional` has no `qlt`
// or that value is no whole number. The upgrade is 0 when `ptn` is missing, null, empty, zero or no whole
// number.
std::optional<ArtifactSignature> artifact_signature(const core::Json& record);

}  // namespace kr::history
