#include "auction/client/endpoints.hpp"

#include "core/failure.hpp"
#include "core/json.hpp"
#include "core/text.hpp"
#include "core/utf8.hpp"

namespace kr::auction {
namespace {

bool refused_code_point(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;  // C0, DEL, C1 controls
  switch (cp) {
    case U'/':
    case U'\\':
    case U'?':
    case U'#':
    case U'%':
      return true;
    default:
      return core::is_space(cp);
  }
}

std::string build(std::string_view region, std::string_view item_id, std::string_view tail) {
  if (!is_safe_path_segment(region))
    throw core::runtime_error("Недопустимый регион: " + quoted_for_message(region));
  if (!is_safe_path_segment(item_id))
    throw core::runtime_error("Недопустимый идентификатор предмета: " + quoted_for_message(item_id));
  std::string out;
  out.reserve(region.size() + item_id.size() + 20);
  out.append("/").append(region).append("/auction/").append(item_id).append(tail);
  return out;
}

}  // namespace

bool is_safe_path_segment(std::string_view segment) {
  if (segment.empty() || segment == "." || segment == "..") return false;
  for (std::size_t pos = 0; pos < segment.size();) {
    const core::Utf8Step step = core::decode_utf8_step(segment, pos);
    if (!step.valid || refused_code_point(step.code_point)) return false;
    pos += step.length;
  }
  return true;
}

bool is_safe_endpoint(std::string_view endpoint) {
  if (endpoint.size() < 2 || endpoint.front() != '/') return false;
  std::size_t start = 1;
  while (true) {
    const std::size_t slash = endpoint.find('/', start);
    const std::string_view segment =
        endpoint.substr(start, slash == std::string_view::npos ? slash : slash - start);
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
