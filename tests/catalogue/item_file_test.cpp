/*
 * Runs item files from disk through ItemFileReader and compares the record, or its absence, with
 * what the rules demand. The fixture writes given bytes into the items folder and reads them in
 * the fast and in the reference parse mode, so a row checks both the expected result and the
 * agreement of the two modes. Files that are malformed, too deeply nested, missing or not regular
 * files must give nullopt and not an exception.
 */
#include "catalogue/item_file.hpp"

#include <gtest/gtest.h>

#include "catalogue_fixture.hpp"
#include "core/user_file.hpp"
#include "support/special_files.hpp"

namespace kr::catalogue {
namespace {

using testing_support::TempProgramFolder;
namespace fs = std::filesystem;

// The default file name and the folder supply the fallbacks that the rows expect: id "k1" from
// k1.json, and category "medicine" when the document has no usable one.
class ItemFileRead : public TempProgramFolder {
 protected:
  // The record of `bytes` written as medicine/<file>, read in both modes; they must agree.
  std::optional<ItemRecord> read_both(const std::string& bytes, const std::string& file = "k1.json") {
    const ItemFile item{write_item(fs::path("medicine") / file, bytes), file, "medicine"};
    // One reader does both reads, so the reference read also runs on a reader that has already
    // been used.
    ItemFileReader reader;
    std::optional<ItemRecord> fast = reader.read(item, ParseMode::fast);
    std::optional<ItemRecord> reference = reader.read(item, ParseMode::reference);
    // A disagreement is recorded but does not stop the helper; the caller still compares the fast
    // result with its own expectation.
    EXPECT_EQ(fast, reference) << "the two parse modes disagree on: " << bytes;
    return fast;
  }
};

// Two kinds of row end in nullopt: sound JSON that holds no usable item, and broken JSON. Broken
// JSON costs the whole file even where the damage lies outside the fields that are used, as with
// the number 01 under "v" beside a good name.
TEST_F(ItemFileRead, ReadsWhatTheRulesAccept) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<ItemRecord> expected;
  };
  // nested(2) gives "[[]]", that is, as many levels as the argument says. The object around the
  // value adds one more, so nested(MAX_ITEM_FILE_DEPTH - 1) lands exactly on the limit and is
  // accepted, while nested(MAX_ITEM_FILE_DEPTH) is one level over.
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  const std::string deep = nested(2000);
  // Numbers used as ids must keep their text form: 18446744073709551615 is the largest unsigned
  // 64-bit value, and longer integers must come out digit for digit instead of rounded through a
  // double. Repeated keys are settled before the name rules apply: with "ru": "A" followed by
  // "ru": " " in lines, the blank one counts, so the outer ru "B" is used. Rows with raw bytes are
  // ordinary literals, because a raw literal would leave \x escapes undecoded.
  const Case cases[] = {
      {"name object with lines.ru", R"({"id": "a1", "name": {"lines": {"ru": " Бинт "}}})",
       ItemRecord{"a1", "Бинт", "medicine"}},
      {"last of repeated keys wins", R"({"id": "x", "name": "Первый", "id": "y", "name": "Второй"})",
       ItemRecord{"y", "Второй", "medicine"}},
      {"repeated key inside the name object", R"({"name": {"lines": {"ru": "A", "ru": " "}, "ru": "B"}})",
       ItemRecord{"k1", "B", "medicine"}},
      {"id 0 from the file name", R"({"id": 0, "name": "Н"})", ItemRecord{"k1", "Н", "medicine"}},
      {"id -0 counts as zero", R"({"id": -0, "name": "Н"})", ItemRecord{"k1", "Н", "medicine"}},
      {"id false", R"({"id": false, "name": "Н"})", ItemRecord{"k1", "Н", "medicine"}},
      {"id {}", R"({"id": {}, "name": "Н"})", ItemRecord{"k1", "Н", "medicine"}},
      {"id true", R"({"id": true, "name": "Н"})", ItemRecord{"True", "Н", "medicine"}},
      {"id 2^64-1", R"({"id": 18446744073709551615, "name": "Н"})",
       ItemRecord{"18446744073709551615", "Н", "medicine"}},
      {"id 1e2 is a float", R"({"id": 1E2, "name": "Н"})", ItemRecord{"100.0", "Н", "medicine"}},
      {"id array in its JSON text", R"({"id": ["a", 1], "name": "Н"})",
       ItemRecord{R"(["a", 1])", "Н", "medicine"}},
      {"integer beyond 64 bits in its decimal digits",
       R"({"id": 123456789012345678901234567890, "name": "Н"})",
       ItemRecord{"123456789012345678901234567890", "Н", "medicine"}},
      {"negative integer beyond 64 bits", R"({"id": -9223372036854775809, "name": "Н"})",
       ItemRecord{"-9223372036854775809", "Н", "medicine"}},
      {"the last of repeated big ids", R"({"id": 123456789012345678901234567890, "name": "Н", "id": 2.5})",
       ItemRecord{"2.5", "Н", "medicine"}},
      {"a nested id is not the item's",
       R"({"v": {"id": 99999999999999999999999}, "id": 1e30, "w": [{"id": 5}], "name": "Н"})",
       ItemRecord{"1e+30", "Н", "medicine"}},
      {"category with spaces kept", R"({"name": "Н", "category": " weapon "})",
       ItemRecord{"k1", "Н", " weapon "}},
      {"spaces-only category: folder", R"({"name": "Н", "category": "\t "})",
       ItemRecord{"k1", "Н", "medicine"}},
      {"escapes decoded", R"({"id": "\u0061\n", "name": "\u0411\u0438\u043d\u0442 \ud83d\ude00"})",
       ItemRecord{"a\n", "Бинт 😀", "medicine"}},
      {"escaped keys",
       R"({"\u0069d": "a1", "n\u0061me": {"\u006cines": {"r\u0075": "Бинт"}}, "c\u0061tegory": "x"})",
       ItemRecord{"a1", "Бинт", "x"}},
      {"surrounding white space of the document", " \r\n{\"name\": \"Н\"}\n\t",
       ItemRecord{"k1", "Н", "medicine"}},
      {"no usable name", R"({"id": "a", "name": {"lines": {"en": "Kit"}}})", std::nullopt},
      {"not an object", R"([{"id": "a", "name": "Н"}])", std::nullopt},
      {"a bare string", R"("Бинт")", std::nullopt},
      {"truncated", R"({"id": "a", "name": "Н")", std::nullopt},
      {"trailing content", R"({"id": "a", "name": "Н"} {})", std::nullopt},
      {"empty file", "", std::nullopt},
      {"byte-order mark", "\xEF\xBB\xBF{\"name\": \"Н\"}", std::nullopt},
      {"invalid UTF-8 in a name", "{\"name\": \"\xD0\"}", std::nullopt},
      {"invalid UTF-8 elsewhere", "{\"name\": \"Н\", \"x\": \"\xFF\xFE\"}", std::nullopt},
      {"UTF-8 surrogate bytes", "{\"name\": \"\xED\xA0\x80\"}", std::nullopt},
      {"lone surrogate escape", R"({"name": "\ud800"})", std::nullopt},
      {"raw control character in a string", "{\"name\": \"a\x01\"}", std::nullopt},
      {"NaN", R"({"name": "Н", "v": NaN})", std::nullopt},
      {"single quotes", R"({'name': 'Н'})", std::nullopt},
      {"leading zero", R"({"name": "Н", "v": 01})", std::nullopt},
      {"nested too deeply", R"({"name": "Н", "v": )" + deep + "}", std::nullopt},
      {"nested as deep as allowed", R"({"name": "Н", "v": )" + nested(MAX_ITEM_FILE_DEPTH - 1) + "}",
       ItemRecord{"k1", "Н", "medicine"}},
      {"nested one deeper than allowed", R"({"name": "Н", "v": )" + nested(MAX_ITEM_FILE_DEPTH) + "}",
       std::nullopt},
  };
  // Each row goes to the same path, medicine/k1.json, so a row sees only its own bytes if the
  // write replaces the earlier content.
  for (const Case& c : cases) EXPECT_EQ(read_both(c.bytes), c.expected) << c.name;
}

TEST_F(ItemFileRead, ReadsLargeFilesWhole) {
  // The name comes before three million bytes of padding, and the closing quote and brace come
  // last. A read that stopped early would leave broken JSON and give nullopt, not a record that
  // looks right.
  std::string big = R"({"name": "Большой", "pad": ")" + std::string(3'000'000, 'x') + R"("})";
  EXPECT_EQ(read_both(big), (ItemRecord{"k1", "Большой", "medicine"}));
  // The reader's buffer shrinks for nothing: a small file after a big one is read alone.
  EXPECT_EQ(read_both(R"({"name": "Малый"})"), (ItemRecord{"k1", "Малый", "medicine"}));
}

// The paths are handed to the reader directly, without a folder walk before it, so the reader
// itself has to cope with a path that is gone or is no regular file.
TEST_F(ItemFileRead, SkipsWhatCannotBeRead) {
  ItemFileReader reader;
  EXPECT_EQ(reader.read({items() / "missing.json", "missing.json", "."}), std::nullopt);
  // The folder's name has the ending of an item file, so the name alone would not rule it out.
  fs::create_directories(items() / "dir.json");
  EXPECT_EQ(reader.read({items() / "dir.json", "dir.json", "."}), std::nullopt);
  // A named pipe must not block the build (where pipes live in folders).
  const fs::path pipe = items() / "pipe.json";
  // Where the pipe cannot be planted, this part is passed over and the test still succeeds.
  if (testing_files::plant(pipe, testing_files::Special::fifo, "", core::ITEM_FILE_BOUND)) {
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // reader that waited would hang the test instead of failing it.
    EXPECT_EQ(reader.read({pipe, "pipe.json", "."}), std::nullopt);
  }
}

}  // namespace
}  // namespace kr::catalogue
