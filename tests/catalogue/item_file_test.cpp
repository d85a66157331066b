#include "catalogue/item_file.hpp"

#include <gtest/gtest.h>

#include "catalogue_fixture.hpp"
#include "core/user_file.hpp"
#include "support/special_files.hpp"

namespace kr::catalogue {
namespace {

using testing_support::TempProgramFolder;
namespace fs = std::filesystem;

class ItemFileRead : public TempProgramFolder {
 protected:
  // The record of `bytes` written as medicine/<file>, read in both modes, and in the fast mode also as a
  // file that the listing showed as regular (opened without a stat first); all must agree.
  std::optional<ItemRecord> read_both(const std::string& bytes, const std::string& file = "k1.json") {
    ItemFile item{write_item(fs::path("medicine") / file, bytes), file, "medicine"};
    ItemFileReader reader;
    std::optional<ItemRecord> fast = reader.read(item, ParseMode::fast);
    std::optional<ItemRecord> reference = reader.read(item, ParseMode::reference);
    item.listed_regular = true;
    std::optional<ItemRecord> listed = reader.read(item, ParseMode::fast);
    EXPECT_EQ(fast, reference) << "the two parse modes disagree on: " << bytes.substr(0, 300);
    EXPECT_EQ(listed, fast) << "a listed regular file reads otherwise: " << bytes.substr(0, 300);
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

// Damage after the keys that the record is made of (id, name and category first, as in the game data, and a
// long body after them): the file is still refused as a whole, however little of it the record needs.
TEST_F(ItemFileRead, RefusesDamageAfterTheKeysItReads) {
  const std::string head = R"({"id": "a1", "name": {"lines": {"ru": "Бинт"}}, "category": "medicine", )";
  std::string body = R"("infoBlocks": [)";
  for (int i = 0; i < 200; ++i)
    body +=
        R"({"type": "text", "text": {"lines": {"ru": "Описание", "en": "Text"}}, "v": [1, 2.5, -3e2, true, false, null]}, )";
  body += R"({"last": "x"}])";
  const std::string good = head + body + "}";
  ASSERT_EQ(read_both(good), (ItemRecord{"a1", "Бинт", "medicine"}));
  const std::string deep = std::string(MAX_ITEM_FILE_DEPTH, '[') + std::string(MAX_ITEM_FILE_DEPTH, ']');
  const std::string late = head + body;  // the last member of the object follows
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"cut after the needed keys", head},
      {"cut inside the body", head + body.substr(0, body.size() / 2)},
      {"cut inside a late string", late + R"(, "z": "abc)"},
      {"cut before the last brace", late},
      {"invalid UTF-8 late in a value", late + ", \"z\": \"ab\xFF\"}"},
      {"invalid UTF-8 late in a key", late + ", \"\xC3\": 1}"},
      {"overlong UTF-8 late", late + ", \"z\": \"\xC0\xAF\"}"},
      {"trailing garbage", good + " x"},
      {"a second value after the object", good + " {}"},
      {"a stray closing brace", good + "}"},
      {"a stray comma", good + ","},
      {"mismatched brackets late", late + R"(, "z": [1, 2}})"},
      {"a late object closed as an array", late + R"(, "z": {"a": 1]})"},
      {"a bad literal late", late + R"(, "z": tru})"},
      {"a capitalised literal late", late + R"(, "z": True})"},
      {"a bad number late", late + R"(, "z": 1.})"},
      {"a leading zero late", late + R"(, "z": 012})"},
      {"a bare minus late", late + R"(, "z": -})"},
      {"an exponent without digits late", late + R"(, "z": 1e})"},
      {"a bad escape late", late + R"(, "z": "\x41"})"},
      {"a bad unicode escape late", late + R"(, "z": "\u12G4"})"},
      {"a lone surrogate late", late + R"(, "z": "\udc00"})"},
      {"a raw control character late", late + ", \"z\": \"a\tb\"}"},
      {"a missing colon late", late + R"(, "z" 1})"},
      {"a missing comma late", late + R"(, "z": [1 2]})"},
      {"a trailing comma in a late array", late + R"(, "z": [1, 2,]})"},
      {"a trailing comma in the object", late + ", }"},
      {"a key that is not a string late", late + R"(, 5: 1})"},
      {"nested too deeply late", late + R"(, "z": )" + deep + "}"},
      {"a later name without usable text", late + R"(, "name": {"lines": {"ru": " "}}})"},
      {"a later name that is a number", late + R"(, "name": 5})"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_both(c.bytes), std::nullopt) << c.name;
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

TEST_F(ItemFileRead, SkipsWhatCannotBeRead) {
  ItemFileReader reader;
  EXPECT_EQ(reader.read({items() / "missing.json", "missing.json", "."}), std::nullopt);
  fs::create_directories(items() / "dir.json");
  EXPECT_EQ(reader.read({items() / "dir.json", "dir.json", "."}), std::nullopt);
  // A named pipe must not block the build (where pipes live in folders).
  const fs::path pipe = items() / "pipe.json";
  if (testing_files::plant(pipe, testing_files::Special::fifo, "", core::ITEM_FILE_BOUND)) {
    EXPECT_EQ(reader.read({pipe, "pipe.json", "."}), std::nullopt);
    // Also when the listing saw a regular file that a pipe has replaced since.
    EXPECT_EQ(reader.read({pipe, "pipe.json", ".", true}), std::nullopt);
  }
#ifndef _WIN32
  // A link put in place of a listed regular file is judged through its path: followed to its file.
  const fs::path target = write_item("target.json", R"({"name": "Цель"})");
  fs::create_symlink(target, items() / "swapped.json");
  EXPECT_EQ(reader.read({items() / "swapped.json", "swapped.json", ".", true}),
            (ItemRecord{"swapped", "Цель", "."}));
#endif
}

}  // namespace
}  // namespace kr::catalogue
