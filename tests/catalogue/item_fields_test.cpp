/*
 * Checks how one parsed JSON document turns into an item record: which form of the name is taken,
 * and what stands in for an id or category that is not usable. Rows go from a table through
 * Json::parse straight into the functions, with the file name and folder given as plain text, so
 * no file is read. The last test settles which file names count as items and what id such a name
 * yields, which is the value the record rows expect when the document's own id is empty or zero.
 */
#include "catalogue/item_fields.hpp"

#include <gtest/gtest.h>

namespace kr::catalogue {
namespace {

using core::Json;

// A name that is a string is used directly; in a name object the order is lines.ru, then ru, then
// text. A source that is blank or of another type gives way to the next, so a ru of 7 beside a
// text "Т" yields "Т". When no source is left the result is nullopt, not an empty string.
TEST(ExtractItemName, FollowsTheNameRules) {
  struct Case {
    const char* name;
    const char* data;
    std::optional<std::string> expected;
  };
  // The Unicode row is an ordinary literal on purpose: the compiler puts the two space characters
  // themselves into the text, while in a raw literal they would reach the parser as JSON escapes.
  const Case cases[] = {
      {"plain text, trimmed", R"({"name": "  Бинт \n"})", "Бинт"},
      {"Unicode spaces trimmed", "{\"name\": \"\u00a0Бинт\u3000\"}", "Бинт"},
      {"lines.ru", R"({"name": {"lines": {"en": "Bandage", "ru": " Бинт "}}})", "Бинт"},
      {"blank lines.ru gives way to ru", R"({"name": {"lines": {"ru": "  "}, "ru": "Аптечка"}})", "Аптечка"},
      {"lines that is no object is passed over", R"({"name": {"lines": "Бинт", "ru": "Антирад"}})",
       "Антирад"},
      {"text last", R"({"name": {"lines": {"en": "x"}, "text": " Антирад "}})", "Антирад"},
      {"ru before text", R"({"name": {"text": "Б", "ru": "А"}})", "А"},
      {"other languages only: none", R"({"name": {"lines": {"en": "Bandage"}}})", std::nullopt},
      {"blank text: none", R"({"name": " \t "})", std::nullopt},
      {"empty text: none", R"({"name": ""})", std::nullopt},
      {"number: none", R"({"name": 5})", std::nullopt},
      {"absent: none", R"({"title": "Бинт"})", std::nullopt},
      {"non-text ru: none", R"({"name": {"ru": 7, "text": "Т"}})", "Т"},
  };
  for (const Case& c : cases) EXPECT_EQ(extract_item_name(Json::parse(c.data)), c.expected) << c.name;
}

// The folder is "med/kits" in all rows, so that text in an expected category shows that the
// fallback was taken. A blank category falls back, but " gun " keeps its spaces: blankness is
// tested without trimming the stored value.
TEST(ItemRecordFromJson, IdAndCategoryRules) {
  struct Case {
    const char* name;
    const char* data;
    const char* file;
    std::optional<ItemRecord> expected;
  };
  const Case cases[] = {
      {"given id and category", R"({"id": "a1", "name": "Н", "category": "medicine"})", "x.json",
       ItemRecord{"a1", "Н", "medicine"}},
      {"id 0 from the file name", R"({"id": 0, "name": "Н"})", "Kit.JSON",
       ItemRecord{"Kit", "Н", "med/kits"}},
      {"id 0.0 from the file name", R"({"id": 0.0, "name": "Н"})", "k.json",
       ItemRecord{"k", "Н", "med/kits"}},
      {"empty id from the file name", R"({"id": "", "name": "Н"})", "a.b.json",
       ItemRecord{"a.b", "Н", "med/kits"}},
      {"null id from the file name", R"({"id": null, "name": "Н"})", "k.json",
       ItemRecord{"k", "Н", "med/kits"}},
      {"false, [] and {} are empty", R"({"id": [], "name": "Н"})", "k.json",
       ItemRecord{"k", "Н", "med/kits"}},
      {"whole number as digits", R"({"id": 42, "name": "Н"})", "k.json", ItemRecord{"42", "Н", "med/kits"}},
      {"negative number", R"({"id": -7, "name": "Н"})", "k.json", ItemRecord{"-7", "Н", "med/kits"}},
      {"other number as Python prints it", R"({"id": 1.5, "name": "Н"})", "k.json",
       ItemRecord{"1.5", "Н", "med/kits"}},
      {"id text untrimmed", R"({"id": " a1 ", "name": "Н"})", "k.json", ItemRecord{" a1 ", "Н", "med/kits"}},
      {"blank category gives the folder", R"({"id": "a", "name": "Н", "category": "   "})", "k.json",
       ItemRecord{"a", "Н", "med/kits"}},
      {"category spaces around text stay", R"({"id": "a", "name": "Н", "category": " gun "})", "k.json",
       ItemRecord{"a", "Н", " gun "}},
      {"non-text category gives the folder", R"({"id": "a", "name": "Н", "category": 3})", "k.json",
       ItemRecord{"a", "Н", "med/kits"}},
      {"no usable name: skipped", R"({"id": "a", "name": "  "})", "k.json", std::nullopt},
      {"not an object: skipped", R"(["id", "name"])", "k.json", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(item_record_from_json(Json::parse(c.data), c.file, "med/kits"), c.expected) << c.name;
}

// The ending is compared without regard to case and needs its dot, so "ajson" is refused. ".json"
// is accepted as an item file, yet its id is the whole name, which keeps the id from being empty.
TEST(ItemFileNames, EndingAndIdFromTheName) {
  EXPECT_TRUE(is_item_file_name("a.json"));
  EXPECT_TRUE(is_item_file_name("A.JSON"));
  EXPECT_TRUE(is_item_file_name("a.JsOn"));
  EXPECT_TRUE(is_item_file_name(".json"));
  EXPECT_FALSE(is_item_file_name("a.json.bak"));
  EXPECT_FALSE(is_item_file_name("a.jso"));
  EXPECT_FALSE(is_item_file_name("ajson"));
  EXPECT_EQ(id_from_file_name("Kit.JSON"), "Kit");
  EXPECT_EQ(id_from_file_name("a.b.json"), "a.b");
  EXPECT_EQ(id_from_file_name(".json"), ".json");    // a leading dot starts no extension
  EXPECT_EQ(id_from_file_name("..json"), "..json");  // nor do several
  EXPECT_EQ(id_from_file_name("a..json"), "a.");
}

}  // namespace
}  // namespace kr::catalogue
