// The sales-history window's item search: the catalogue search's ranks (exact name, prefix, substring,
// each in catalogue order) cut to 50 items, copied so the window holds them on its own. Pure.
//
//   "  АПТ " over ["Антирад", "Аптечка", "Армейская аптечка"] -> ["Аптечка", "Армейская аптечка"]
#pragma once

#include <string_view>
#include <vector>

#include "catalogue/item_record.hpp"

namespace kr::history {

// True when the query has at least two characters after trimming.
bool is_searchable_query(std::string_view query_text);

// Empty for a query under two characters (after trimming) and while the catalogue is not ready.
std::vector<catalogue::ItemRecord> search_history_items(const catalogue::CatalogueState& state,
                                                        std::string_view query_text);

}  // namespace kr::history
