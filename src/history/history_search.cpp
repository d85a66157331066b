/*
 * Decides whether a query is long enough to search and cuts the catalogue's ranked hits to the
 * window's limit.
 */
#include "history/history_search.hpp"

#include "catalogue/item_search.hpp"
#include "history/history_texts.hpp"

namespace kr::history {

bool is_searchable_query(std::string_view query_text) {
  std::size_t count = 0;
  // Counts characters, not bytes: UTF-8 continuation bytes look like 10xxxxxx and are skipped, so
  // "АП" is four bytes but counts as 2.
  for (unsigned char c : catalogue::normalize_search_query(query_text)) count += (c & 0xC0) != 0x80;
  return count >= catalogue::SEARCH_MIN_QUERY_LENGTH;
}

std::vector<catalogue::ItemRecord> search_history_items(const catalogue::CatalogueState& state,
                                                        std::string_view query_text) {
  std::vector<catalogue::ItemRecord> items;
  // The readiness test comes before state.catalogue() is touched.
  if (!state.database_ready()) return items;
  // The catalogue's ranking keeps its 100 best; the first 50 of those are the 50 best.
  for (const catalogue::ItemRecord* record : catalogue::search_items(state.catalogue(), query_text)) {
    if (items.size() == SEARCH_LIMIT) break;
    items.push_back(*record);
  }
  return items;
}

}  // namespace kr::history
