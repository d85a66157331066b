/*
 * Turns an error body into message text; a std::exception thrown while parsing or converting ends
 * as an empty string, so callers need not handle bad JSON.
 */
#include "net/error_detail.hpp"

#include "core/json.hpp"
#include "core/text.hpp"

namespace kr::net {

std::string error_detail_text(std::string_view body) {
  try {
    const core::Json parsed = core::parse_json(core::replace_invalid_utf8(body));
    if (!parsed.is_object()) return {};
    const auto detail = parsed.find("detail");
    return detail == parsed.end() ? std::string() : core::text_or_empty(*detail);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace kr::net
