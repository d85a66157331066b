/*
 * Header lookup by linear scan over the stored field list; both getters share one name comparison,
 * and repeated fields stay separate in arrival order.
 */
#include "net/http.hpp"

namespace kr::net {
namespace {

// Does not depend on the C locale, unlike std::tolower; bytes outside A-Z come back unchanged.
char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool same_header_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

std::optional<std::string> Headers::get(std::string_view name) const {
  for (const auto& [n, v] : fields_)
    if (same_header_name(n, name)) return v;
  return std::nullopt;
}

std::vector<std::string> Headers::get_all(std::string_view name) const {
  std::vector<std::string> out;
  for (const auto& [n, v] : fields_)
    if (same_header_name(n, name)) out.push_back(v);
  return out;
}

}  // namespace kr::net
