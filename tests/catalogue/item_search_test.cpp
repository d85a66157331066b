/*
 * Checks the search over a catalogue and the rows shown for it. Hits are ranked as exact, then
 * prefix, then substring matches, keep catalogue order within a rank, and are cut to the limit
 * after ranking. The view tests run the same search through CatalogueState, first before a
 * catalogue is published and then after, and check that the result rows match the records behind
 * them.
 */
#include "catalogue/item_search.hpp"

#include <gtest/gtest.h>

namespace kr::catalogue {
namespace {

// Reduces hits to their names in the order found, so that a comparison checks ranking as well as
// content.
std::vector<std::string> names(const std::vector<const ItemRecord*>& hits) {
  std::vector<std::string> out;
  for (const ItemRecord* r : hits) out.push_back(r->name);
  return out;
}

// In catalogue order (as a build sorts them, with one out-of-order name to show that order is kept).
const std::vector<ItemRecord> RECORDS = {
    {"1", "Армейская аптечка", "medicine"},
    {"2", "Аптечка", "medicine"},
    {"3", "Аптечка научная", ""},
    {"4", "аптечка", "other"},
    {"5", "Антирад", "medicine"},
    {"6", "Ёж-рюкзак", "backpacks"},
    {"7", "Еж", ""},
    {"8", "Патроны 5.45x39", "bullet"},
    {"9", "Детектор Отклик", "device"},
};

// For "ап" record 1, "Армейская аптечка", is first in the catalogue but only a substring hit, so
// it comes after records 2, 3 and 4, which start with the query. The minimum length counts
// characters, not bytes: "а" takes two bytes in UTF-8 and is still too short.
TEST(SearchItems, RanksExactThenPrefixThenSubstringInCatalogueOrder) {
  // The catalogue gets a copy, as RECORDS is constant and shared with the view test.
  const Catalogue catalogue{std::vector<ItemRecord>(RECORDS)};
  struct Case {
    const char* name;
    const char* query;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"exact hits first, both cases, then prefix, then substring",
       "аптечка",
       {"Аптечка", "аптечка", "Аптечка научная", "Армейская аптечка"}},
      {"capitals and surrounding spaces fold",
       "  АПТЕЧКА\t",
       {"Аптечка", "аптечка", "Аптечка научная", "Армейская аптечка"}},
      {"prefix before an earlier substring hit",
       "ап",
       {"Аптечка", "Аптечка научная", "аптечка", "Армейская аптечка"}},
      {"ё and е stay different", "ёж", {"Ёж-рюкзак"}},
      {"е does not find ё", "еж", {"Еж"}},
      {"punctuation and inner spaces count", "5.45x", {"Патроны 5.45x39"}},
      {"inner space as typed", "тор отк", {"Детектор Отклик"}},
      {"two spaces do not match one", "тор  отк", {}},
      {"nothing found", "гравиядро", {}},
      {"one character is too short", "а", {}},
      {"one character after trimming", "  а  ", {}},
      {"empty", "", {}},
      {"spaces only", "     ", {}},
      {"two characters suffice", "ек", {"Детектор Отклик"}},
  };
  for (const Case& c : cases) EXPECT_EQ(names(search_items(catalogue, c.query)), c.expected) << c.name;
}

TEST(SearchItems, CutsToOneHundredByRankThenOrder) {
  std::vector<ItemRecord> records;
  for (int i = 0; i < 150; ++i) records.push_back({"p" + std::to_string(i), "бинт " + std::to_string(i), ""});
  for (int i = 0; i < 20; ++i) records.push_back({"s" + std::to_string(i), "старый бинт", ""});
  // These follow 150 prefix and 20 substring records, so they sit at indexes 170 to 172. Cutting
  // to the limit before ranking would lose them.
  for (int i = 0; i < 3; ++i)
    records.push_back({"e" + std::to_string(i), "Бинт", ""});  // exact, last in order
  const Catalogue catalogue{std::move(records)};
  // The hits point into the catalogue's records, so the catalogue has to outlive them.
  const std::vector<const ItemRecord*> hits = search_items(catalogue, "бинт");
  // An assertion that ends the test, because the lines below index up to hits[99].
  ASSERT_EQ(hits.size(), SEARCH_RESULT_LIMIT);
  EXPECT_EQ(hits[0]->id, "e0");
  EXPECT_EQ(hits[2]->id, "e2");
  EXPECT_EQ(hits[3]->id, "p0");
  EXPECT_EQ(hits[99]->id, "p96");  // 3 exact and the first 97 prefix hits, no substring hit
  EXPECT_EQ(hits[0], &catalogue.item_database()[170]);  // the catalogue's own records
}

// A status row is text only: results stays empty beside it, so code that picks a record by row
// number must check results and not rows.
TEST(SearchView, RowsAndStatusRows) {
  CatalogueState state;
  EXPECT_EQ(search_view(state, "ап").rows, std::vector<std::string>{"База ещё загружается..."});
  EXPECT_TRUE(search_view(state, "ап").results.empty());
  EXPECT_TRUE(search_view(state, "а").rows.empty());  // too short: no status row either

  state.publish(Catalogue{std::vector<ItemRecord>(RECORDS)});
  // Rows and results now run in parallel: row 2 is "Аптечка научная", without brackets because its
  // category is empty, and results[2] is that record, id 3.
  const SearchView view = search_view(state, "аптечка");
  EXPECT_EQ(view.rows, (std::vector<std::string>{"Аптечка   [medicine]", "аптечка   [other]",
                                                 "Аптечка научная", "Армейская аптечка   [medicine]"}));
  ASSERT_EQ(view.results.size(), 4u);
  EXPECT_EQ(view.results[2]->id, "3");
  const SearchView none = search_view(state, "zz");
  EXPECT_EQ(none.rows, std::vector<std::string>{"Ничего не найдено"});
  EXPECT_TRUE(none.results.empty());
  EXPECT_TRUE(search_view(state, " ").rows.empty());
}

}  // namespace
}  // namespace kr::catalogue
