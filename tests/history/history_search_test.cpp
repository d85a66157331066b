/*
 * Checks the item search of the sales history: no hits before a catalogue is published, then the
 * ranking, the limit on hits and the shortest query allowed.
 */
#include "history/history_search.hpp"

#include <gtest/gtest.h>

namespace kr::history {
namespace {

using catalogue::ItemRecord;

std::vector<std::string> names(const std::vector<ItemRecord>& items) {
  std::vector<std::string> out;
  for (const ItemRecord& i : items) out.push_back(i.name);
  return out;
}

TEST(HistorySearch, RanksLimitAndReadiness) {
  catalogue::CatalogueState state;
  EXPECT_TRUE(search_history_items(state, "Аптечка").empty());  // not ready yet

  std::vector<ItemRecord> records = {{"1", "Армейская аптечка", ""},
                                     {"2", "Аптечка научная", ""},
                                     {"3", "Аптечка", ""},
                                     {"4", "Антирад", ""}};
  // Sixty more records that all match "ящик", so that the limit of 50 hits takes effect.
  for (int i = 0; i < 60; ++i) records.push_back({"x" + std::to_string(i), "Ящик " + std::to_string(i), ""});
  state.publish(catalogue::Catalogue(records));

  // Case and outer blanks are ignored. The exact name comes first, then the name that starts with
  // the query, then the one that contains it, although the catalogue lists them in another order.
  EXPECT_EQ(names(search_history_items(state, "  АПТЕЧКА ")),
            (std::vector<std::string>{"Аптечка", "Аптечка научная", "Армейская аптечка"}));
  // Length counts after trimming: one letter is too short, two are enough.
  EXPECT_TRUE(search_history_items(state, " а ").empty());
  EXPECT_EQ(search_history_items(state, "ящик").size(), 50u);
  EXPECT_TRUE(is_searchable_query(" ап "));
  EXPECT_FALSE(is_searchable_query("  а  "));
}

}  // namespace
}  // namespace kr::history
