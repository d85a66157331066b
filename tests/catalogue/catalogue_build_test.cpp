#include "catalogue/catalogue_build.hpp"

#include <gtest/gtest.h>

#include "catalogue_fixture.hpp"
#include "game_data/game_data.hpp"

namespace kr::catalogue {
namespace {

using testing_support::item_json;
using testing_support::TempProgramFolder;
namespace fs = std::filesystem;

std::vector<std::string> names_of(const std::vector<ItemRecord>& records) {
  std::vector<std::string> out;
  for (const ItemRecord& r : records) out.push_back(r.name);
  return out;
}

class CatalogueBuild : public TempProgramFolder {};

TEST_F(CatalogueBuild, LaterDuplicateWinsAtTheFirstPlace) {
  // Walk order is fixed by depth here: top files, then sub, then sub/deeper.
  write_item("x.json", item_json("dup", "Бинт"));
  write_item("sub/y.json", item_json("other", "бинт"));
  write_item("sub/deeper/z.json", item_json("dup", "БИНТ", "medicine/late"));
  const ItemsScan scan = scan_items_folder(items());
  EXPECT_EQ(scan.checked, 3u);
  EXPECT_EQ(scan.found, 3u);
  // "dup" keeps the later record (БИНТ) at its first place, so it sorts before "other" among equal names.
  EXPECT_EQ(scan.records,
            (std::vector<ItemRecord>{{"dup", "БИНТ", "medicine/late"}, {"other", "бинт", "sub"}}));
  EXPECT_EQ(scan.lower_names, (std::vector<std::string>{"бинт", "бинт"}));
}

TEST_F(CatalogueBuild, SortsByLowerCasedCodePoints) {
  const char* names[] = {"ёж", "Яблоко", "яд", "Zeta", "alpha", "10 патронов", "Ärger", "😀 смайл", "Ωмега"};
  int i = 0;
  for (const char* name : names) write_item("i" + std::to_string(i++) + ".json", item_json("", name));
  const ItemsScan scan = scan_items_folder(items());
  // Digits, then Latin, Latin-1, Greek, Cyrillic (ё after я), then characters beyond the BMP.
  EXPECT_EQ(names_of(scan.records), (std::vector<std::string>{"10 патронов", "alpha", "Zeta", "Ärger",
                                                              "Ωмега", "Яблоко", "яд", "ёж", "😀 смайл"}));
}

TEST_F(CatalogueBuild, LeavesOutTheProtoartefactOnly) {
  write_item("p.json", item_json("pre001", "ПРОТОАРТЕФАКТ"));
  write_item("q.json", item_json("pre001", "Протоартефакт 2"));
  write_item("r.json", item_json("pre002", "Протоартефакт"));
  const ItemsScan scan = scan_items_folder(items());
  EXPECT_EQ(scan.found, 3u);
  EXPECT_EQ(names_of(scan.records), (std::vector<std::string>{"Протоартефакт", "Протоартефакт 2"}));

  std::vector<ItemRecord> items_in{{"a", "Б", ""}, {"pre001", "протоартефакт", "x"}, {"c", "А", ""}};
  EXPECT_EQ(add_known_market_items(items_in), (std::vector<ItemRecord>{{"a", "Б", ""}, {"c", "А", ""}}));
}

TEST_F(CatalogueBuild, CountsCheckedAndFoundAndReportsEvery250thFile) {
  for (int i = 0; i < 620; ++i)
    write_item("n" + std::to_string(i) + ".json", item_json("", "Н" + std::to_string(i)));
  write_item("skip.txt", "{}");
  // Damage the 250th file of the walk and one before the 500th.
  const std::vector<ItemFile> order = list_item_files(items());
  ASSERT_EQ(order.size(), 620u);
  write_file(order[249].path, "{broken");
  write_file(order[300].path, R"({"name": "  "})");
  std::vector<std::pair<std::size_t, std::size_t>> reports;
  const ItemsScan scan = scan_items_folder(
      items(), {}, [&](std::size_t checked, std::size_t found) { reports.emplace_back(checked, found); });
  EXPECT_EQ(scan.checked, 620u);
  EXPECT_EQ(scan.found, 618u);
  EXPECT_EQ(scan.records.size(), 618u);
  // No report for 250 (that file was skipped); 500 counts the two skipped files out of `found`.
  EXPECT_EQ(reports, (std::vector<std::pair<std::size_t, std::size_t>>{{500, 498}}));
}

TEST_F(CatalogueBuild, ParallelParsingGivesExactlyTheOneThreadResult) {
  game_data::make_bench_database(files_.database_folder,
                                 {.files = 1500, .ids = 400, .average_bytes = 3000, .seed = 7});
  // Damaged and odd files among them, at several depths.
  write_item("weapon/pistol/broken.json", "{\"id\": \"zz01\", \"name\": ");
  write_item("weapon/pistol/variants/v0/array.json", "[1, 2]");
  write_item("medicine/latin1.json", "{\"id\": \"zz02\", \"name\": \"\xE9\"}");
  write_item("medicine/nameless.JSON", R"({"id": "zz03", "name": {"lines": {"en": "Kit"}}})");
  write_item("medicine/fromfile.json", R"({"id": 0, "name": "Из имени файла", "category": " "})");
  write_item("medicine/pre.json", R"({"id": "pre001", "name": "Протоартефакт"})");

  const ItemsScan one = scan_items_folder(items(), {.threads = 1});
  std::vector<std::pair<std::size_t, std::size_t>> reports_one, reports_many;
  const ItemsScan many = scan_items_folder(
      items(), {.threads = 12}, [&](std::size_t c, std::size_t f) { reports_many.emplace_back(c, f); });
  (void)scan_items_folder(items(), {.threads = 1},
                          [&](std::size_t c, std::size_t f) { reports_one.emplace_back(c, f); });
  const ItemsScan reference = scan_items_folder(items(), {.threads = 5, .mode = ParseMode::reference});

  EXPECT_EQ(one.checked, 1506u);
  EXPECT_EQ(one.found, 1502u);              // the protoartefact counts as found
  EXPECT_EQ(one.records.size(), 400u + 1);  // the generated ids and the id taken from a file name
  EXPECT_EQ(many.records, one.records);
  EXPECT_EQ(many.lower_names, one.lower_names);
  EXPECT_EQ(many.found, one.found);
  EXPECT_EQ(reports_many, reports_one);
  EXPECT_GE(reports_one.size(), 5u);
  EXPECT_EQ(reference.records, one.records);
  EXPECT_EQ(reference.found, one.found);
}

TEST(ParsingThreads, BoundedByTheWork) {
  EXPECT_EQ(parsing_threads({.threads = 4}, 1000), 4u);
  EXPECT_EQ(parsing_threads({.threads = 4}, 9), 2u);
  EXPECT_EQ(parsing_threads({.threads = 4}, 0), 1u);
  EXPECT_GE(parsing_threads({}, 100000), 1u);
}

}  // namespace
}  // namespace kr::catalogue
