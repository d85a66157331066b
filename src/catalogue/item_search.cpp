/*
 * Finds the records whose lower-cased name contains the normalised query and turns them into list
 * rows. search_view tests the query length, then readiness, and only then calls search_items,
 * which normalises and tests the length again for direct callers. The hits point into the
 * catalogue and are valid only as long as its records.
 */
#include "catalogue/item_search.hpp"

#include "core/text.hpp"

namespace kr::catalogue {
namespace {

std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  // "ап" is four bytes, two of them continuation bytes of the form 10xxxxxx, so it counts as 2 and
  // reaches the minimum length.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;  // lead bytes; the text is valid UTF-8
  return count;
}

}  // namespace

std::string normalize_search_query(std::string_view entry_text) {
  return core::to_lower(core::strip(entry_text));
}

std::vector<const ItemRecord*> search_items(const Catalogue& catalogue, std::string_view entry_text) {
  const std::string query = normalize_search_query(entry_text);
  std::vector<const ItemRecord*> exact, prefix, substring;
  if (code_points(query) < SEARCH_MIN_QUERY_LENGTH) return exact;
  const std::vector<ItemRecord>& records = catalogue.item_database();
  const std::vector<std::string>& keys = catalogue.lower_names();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string& key = keys[i];
    // Byte search is character search here: both are valid UTF-8, whose sequences cannot match mid-way.
    const std::size_t at = key.find(query);
    if (at == std::string::npos) continue;
    if (at == 0 && key.size() == query.size())
      exact.push_back(&records[i]);
    else if (at == 0) {
      // A full rank drops later records, which could not be shown anyway, but the scan goes on
      // because a better-ranked hit may still follow.
      if (prefix.size() < SEARCH_RESULT_LIMIT) prefix.push_back(&records[i]);
    } else if (substring.size() < SEARCH_RESULT_LIMIT) {
      substring.push_back(&records[i]);
    }
  }
  // With 3 exact, 60 prefix and 80 substring hits, the result takes the 3, the 60 and the first 37
  // of the last rank.
  std::vector<const ItemRecord*> hits = std::move(exact);
  for (const auto* rank : {&prefix, &substring})
    for (const ItemRecord* record : *rank) {
      if (hits.size() >= SEARCH_RESULT_LIMIT) break;
      hits.push_back(record);
    }
  // Exact hits are collected without a cap, so they alone can exceed the limit.
  if (hits.size() > SEARCH_RESULT_LIMIT) hits.resize(SEARCH_RESULT_LIMIT);
  return hits;
}

std::string search_row_text(const ItemRecord& record) {
  if (record.category.empty()) return record.name;
  return record.name + "   [" + record.category + "]";
}

SearchView search_view(const CatalogueState& state, std::string_view entry_text) {
  SearchView view;
  // A short query gives no rows, not even the loading text, whether or not the catalogue is ready.
  if (code_points(normalize_search_query(entry_text)) < SEARCH_MIN_QUERY_LENGTH) return view;
  if (!state.database_ready()) {
    view.rows.emplace_back(SEARCH_LOADING_TEXT);
    return view;
  }
  view.results = search_items(state.catalogue(), entry_text);
  if (view.results.empty()) {
    view.rows.emplace_back(SEARCH_NOTHING_FOUND_TEXT);
    return view;
  }
  view.rows.reserve(view.results.size());
  for (const ItemRecord* record : view.results) view.rows.push_back(search_row_text(*record));
  return view;
}

}  // namespace kr::catalogue
