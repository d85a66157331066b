/*
 * Builds the request paths for lots and history, and checks paths that arrive ready-made. Both
 * builders go through one helper that validates the region and the item id before joining them, so
 * every path it returns also passes the endpoint check that the client runs before sending. The
 * functions share no state.
 */
#include "auction/client/endpoints.hpp"

#include <algorithm>

#include "core/failure.hpp"
#include "core/json.hpp"
#include "core/text.hpp"

namespace kr::auction {
namespace {

// Compares plain ranges, independent of the locale, so a byte of a multi-byte UTF-8 character
// never counts as a letter.
bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_segment_character(char c) {
  return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

std::string build(std::string_view region, std::string_view item_id, std::string_view tail) {
  if (!is_safe_region(region))
    throw core::runtime_error("Недопустимый регион: " + quoted_for_message(region));
  if (!is_safe_path_segment(item_id))
    throw core::runtime_error("Недопустимый идентификатор предмета: " + quoted_for_message(item_id));
  std::string out;
  // The fixed text is at most 18 characters ("/", "/auction/" and "/history"), so 20 extra avoid a
  // second allocation.
  out.reserve(region.size() + item_id.size() + 20);
  out.append("/").append(region).append("/auction/").append(item_id).append(tail);
  return out;
}

}  // namespace

bool is_safe_path_segment(std::string_view segment) {
  if (segment.empty() || segment == "." || segment == "..") return false;
  return std::all_of(segment.begin(), segment.end(), is_segment_character);
}

bool is_safe_region(std::string_view region) {
  return !region.empty() && std::all_of(region.begin(), region.end(), is_ascii_letter);
}

bool is_safe_endpoint(std::string_view endpoint) {
  if (endpoint.size() < 2 || endpoint.front() != '/') return false;
  std::size_t start = 1;
  while (true) {
    const std::size_t slash = endpoint.find('/', start);
    const std::string_view segment =
        endpoint.substr(start, slash == std::string_view::npos ? slash : slash - start);
    // An empty segment is refused here too, which rules out "/RU//x" and a trailing slash: for
    // "/RU/" the last segment starts at the end of the text and is empty.
    if (!is_safe_path_segment(segment)) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::string lots_endpoint(std::string_view region, std::string_view item_id) {
  return build(region, item_id, "/lots");
}

std::string history_endpoint(std::string_view region, std::string_view item_id) {
  return build(region, item_id, "/history");
}

std::string quoted_for_message(std::string_view value) {
  return core::dump_pretty(core::Json(core::replace_invalid_utf8(value)));
}

}  // namespace kr::auction
