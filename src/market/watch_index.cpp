/*
 * Linear search that skips entries it cannot compare instead of failing on them; when an id occurs
 * twice, the lower index wins.
 */
#include "market/watch_index.hpp"

namespace kr::market {

std::optional<std::size_t> watch_index_of(std::span<const core::Json> watchlist, std::string_view item_id) {
  for (std::size_t i = 0; i < watchlist.size(); ++i) {
    const core::Json& entry = watchlist[i];
    if (!entry.is_object()) continue;
    const auto id = entry.find("id");
    if (id != entry.end() && id->is_string() && id->get_ref<const std::string&>() == item_id) return i;
  }
  return std::nullopt;
}

}  // namespace kr::market
