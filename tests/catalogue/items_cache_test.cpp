#include "catalogue/items_cache.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue_fixture.hpp"
#include "core/json.hpp"

namespace kr::catalogue {
namespace {

using testing_support::TempProgramFolder;
namespace fs = std::filesystem;

class ItemsCache : public TempProgramFolder {
 protected:
  // Puts the bytes where the cache belongs and loads them from there, so the rows pass through
  // real file reading as well as parsing.
  std::optional<std::vector<ItemRecord>> load(const std::string& bytes) {
    write_file(files_.items_cache_file, bytes);
    return load_database_cache(files_.items_cache_file);
  }
};

TEST_F(ItemsCache, WritesPythonsIndentedFormAndReadsItBack) {
  const std::vector<ItemRecord> records{{"a1", "Аптечка \"Б\"", "medicine"}, {"b2", "Бинт", ""}};
  write_items_cache(files_.items_cache_file, records);
  EXPECT_EQ(read_file(files_.items_cache_file),
            "[\n"
            "  {\n"
            "    \"id\": \"a1\",\n"
            "    \"name\": \"Аптечка \\\"Б\\\"\",\n"
            "    \"category\": \"medicine\"\n"
            "  },\n"
            "  {\n"
            "    \"id\": \"b2\",\n"
            "    \"name\": \"Бинт\",\n"
            "    \"category\": \"\"\n"
            "  }\n"
            "]");
  EXPECT_EQ(load_database_cache(files_.items_cache_file), records);
}

// The file is the program's pretty-printed JSON of the array of records, whatever the texts hold.
TEST_F(ItemsCache, WritesTheTextOfThePrettyPrintedArray) {
  const auto pretty = [](const std::vector<ItemRecord>& records) {
    core::Json array = core::Json::array();
    for (const ItemRecord& r : records) {
      core::Json object = core::Json::object();
      object["id"] = r.id;
      object["name"] = r.name;
      object["category"] = r.category;
      array.push_back(std::move(object));
    }
    return core::dump_pretty(array);
  };
  const std::vector<std::vector<ItemRecord>> cases{
      {},
      {{"a1", "Аптечка", "medicine"}},
      {{"", "", ""}, {"q\"\\/", "\n\r\t\b\f\x01\x1F\x7F", "ё 😀"}, {"bad", "\xD0 \xFF\xFE", "a/b"}},
  };
  for (const auto& records : cases) {
    write_items_cache(files_.items_cache_file, records);
    EXPECT_EQ(read_file(files_.items_cache_file), pretty(records)) << records.size() << " records";
  }
}

// All of these must give nullopt without throwing, including well-formed JSON that offers nothing
// to use.
TEST_F(ItemsCache, DamagedOrUnusableCacheIsNotUsed) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // An element is usable only as an object with a non-empty id and name. An id of 0 counts as
  // empty, and so does a name of false or []. The last element would be good by itself but is
  // wrapped in an array, so it is passed over.
  const Case cases[] = {
      {"empty file", ""},
      {"invalid JSON", "[{\"id\": \"a\", \"name\": \"b\"}"},
      {"cut short by a crash", "[\n  {\n    \"id\": \"a1\",\n    \"name\": \"Апт"},
      {"invalid UTF-8", "[{\"id\": \"a\", \"name\": \"\xFF\"}]"},
      {"byte-order mark", "\xEF\xBB\xBF[{\"id\": \"a\", \"name\": \"b\"}]"},
      {"an object, not an array", R"({"id": "a", "name": "b"})"},
      {"an empty array", "[]"},
      {"no usable element",
       R"([{"id": "", "name": "x"}, {"id": "a"}, {"name": "x"}, {"id": 0, "name": "x"}, {"id": "a", "name": []},
           {"id": "a", "name": false}, 5, "x", null, [{"id": "a", "name": "b"}]])"},
  };
  for (const Case& c : cases) EXPECT_EQ(load(c.bytes), std::nullopt) << c.name;
  EXPECT_EQ(load_database_cache(root_ / "missing.json"), std::nullopt);
  fs::create_directories(root_ / "folder.json");
  EXPECT_EQ(load_database_cache(root_ / "folder.json"), std::nullopt);
}

// The test for use is emptiness, not blankness: the name " " is kept, while the element with the
// id "" is dropped.
TEST_F(ItemsCache, KeepsUsableElementsAsStored) {
  const auto records = load(R"([
    {"id": "z", "name": " Я ", "category": "c", "extra": 1},
    {"id": 42, "name": "Число"},
    {"id": "", "name": "пропуск"},
    {"id": "z", "name": "Снова", "category": null},
    {"id": "a", "name": " ", "category": "  "}
  ])");
  // Not trimmed, not sorted, duplicates kept; a number id in its text form; a missing category empty.
  EXPECT_EQ(records, (std::vector<ItemRecord>{
                         {"z", " Я ", "c"}, {"42", "Число", ""}, {"z", "Снова", ""}, {"a", " ", "  "}}));
}

// The dropped record still counts as a usable element, so the first load gives an empty list,
// where a bare "[]" gives nullopt. The second load shows the record dropped under another
// capitalisation and without a category, while its neighbour stays.
TEST_F(ItemsCache, ProtoartefactAloneGivesAnEmptyButUsedCache) {
  EXPECT_EQ(load(R"([{"id": "pre001", "name": "ПротоАртефакт", "category": "other"}])"),
            std::vector<ItemRecord>{});
  EXPECT_EQ(load(R"([{"id": "pre001", "name": "Протоартефакт"}, {"id": "b", "name": "Б"}])"),
            (std::vector<ItemRecord>{{"b", "Б", ""}}));
}

TEST_F(ItemsCache, RewritesAnOlderFileInPlace) {
  // No temporary file takes the old one's place: the same file gets the new content, so a second name
  // of it (a hard link) reads the new catalogue too.
  write_file(files_.items_cache_file, "[\n  {\n    \"id\": \"old\",\n    \"na");
  // The old content is deliberately cut short, so the load through the second name can succeed
  // only if the new bytes reached the shared file.
  const fs::path second_name = root_ / "second_name.json";
  fs::create_hard_link(files_.items_cache_file, second_name);
  const std::vector<ItemRecord> records{{"a1", "Аптечка", "medicine"}};
  write_items_cache(files_.items_cache_file, records);
  EXPECT_EQ(read_file(second_name), read_file(files_.items_cache_file));
  EXPECT_EQ(load_database_cache(second_name), records);
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(root_))
    names.push_back(entry.path().filename().string());
  // A directory iterator promises no order, so the names are sorted before the comparison. Listing
  // the whole folder also shows that the write left no extra file behind.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"items_cache.json", "second_name.json"}));
}

TEST_F(ItemsCache, WriteFailureIsReported) {
  // A folder stands where the file should go.
  write_file(root_ / "items_cache.json" / "inside", "x");
  // The failure has to reach the caller as an exception; its type is left open.
  EXPECT_ANY_THROW(write_items_cache(root_ / "items_cache.json", {{"a", "b", "c"}}));
}

}  // namespace
}  // namespace kr::catalogue
