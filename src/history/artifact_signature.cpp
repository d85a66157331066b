/*
 * Reads quality and upgrade out of a sale record, both through whole_number. The two fail
 * differently: an unreadable quality voids the whole signature, while an unreadable upgrade only
 * falls back to 0.
 */
#include "history/artifact_signature.hpp"

#include <cmath>

#include "core/numbers.hpp"

namespace kr::history {

std::optional<std::int64_t> whole_number(const core::Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_float()) {
    // Truncation goes toward zero, so 4.9 gives 4 and -4.9 gives -4. NaN and infinity pass through
    // trunc unchanged and are refused by the test below, which must come before the cast: casting
    // a double outside the integer's range is undefined behaviour.
    const double d = std::trunc(value.get<double>());
    // -2^63 is exact as a double; 2^63 is the first value past the range.
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(d);
  }
  if (value.is_string()) return core::parse_python_int(value.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<ArtifactSignature> artifact_signature(const core::Json& record) {
  if (!record.is_object()) return std::nullopt;
  const auto additional = record.find("additional");
  if (additional == record.end() || !additional->is_object()) return std::nullopt;
  const auto qlt = additional->find("qlt");
  if (qlt == additional->end()) return std::nullopt;
  const std::optional<std::int64_t> quality = whole_number(*qlt);
  if (!quality) return std::nullopt;
  ArtifactSignature signature{*quality, 0};
  if (const auto ptn = additional->find("ptn"); ptn != additional->end() && core::is_truthy(*ptn))
    signature.ptn = whole_number(*ptn).value_or(0);
  return signature;
}

}  // namespace kr::history
