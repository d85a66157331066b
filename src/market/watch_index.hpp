// Finding an item in the watchlist by its id, the way opening an item and adding a search hit compare
// them: the stored `id` must be text equal to the id byte for byte (case kept, nothing trimmed); an id
// stored as a number never equals a text id, and a record without an id, or an entry that is not a
// record, matches nothing.
//
//   [{"id": "a1"}, {"id": 7}, {"id": "b2"}]:  "b2" -> 2   "7" -> none   "A1" -> none
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "core/json.hpp"

namespace kr::market {

// Index of the first entry whose id equals `item_id`, or no value.
std::optional<std::size_t> watch_index_of(std::span<const core::Json> watchlist, std::string_view item_id);

}  // namespace kr::market
