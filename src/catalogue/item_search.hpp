// The item search of the side bar: the typed text looked up among the catalogue's names in three ranks
// (exact, prefix, elsewhere in the name), each in catalogue order, at most 100 hits; and the rows the
// list box shows for them. Pure: the window operation reads the entry and fills the list box.
//
//   query "  АПТ " over ["Антирад", "Аптечка", "Армейская аптечка"]
//     -> hits ["Аптечка", "Армейская аптечка"], rows "Аптечка   [medicine]", ...
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/item_record.hpp"

namespace kr::catalogue {

inline constexpr const char* SEARCH_LOADING_TEXT = "База ещё загружается...";
inline constexpr const char* SEARCH_NOTHING_FOUND_TEXT = "Ничего не найдено";
inline constexpr std::size_t SEARCH_RESULT_LIMIT = 100;
inline constexpr std::size_t SEARCH_MIN_QUERY_LENGTH = 2;  // characters (code points) after lower-casing

// The entry's text trimmed of white space, then lower-cased (nothing else folded: ё stays ё).
std::string normalize_search_query(std::string_view entry_text);

// The hits for the entry's text (normalised here), best rank first, at most SEARCH_RESULT_LIMIT, as
// pointers to the catalogue's own records. Empty for a query shorter than 2 characters.
std::vector<const ItemRecord*> search_items(const Catalogue& catalogue, std::string_view entry_text);

// A hit's list-box row: the name as stored, then "   [category]" when the category is not empty.
std::string search_row_text(const ItemRecord& record);

// Everything one key release puts into the list box: `results` (becomes `search_results`) and the rows in
// order. A status row ("База ещё загружается..." or "Ничего не найдено") has no entry in `results`.
struct SearchView {
  std::vector<const ItemRecord*> results;
  std::vector<std::string> rows;
};
SearchView search_view(const CatalogueState& state, std::string_view entry_text);

}  // namespace kr::catalogue
