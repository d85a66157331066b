/*
 * Exercises reading and writing of user files that hold one JSON array, on real files in temporary
 * folders. Unusable content does not throw on reading: it comes back as a status, and the bytes
 * are first copied aside under a .damaged name. Reading and writing share the UserFile, so a read
 * that could not keep its copy blocks later writes through the same object. The final test covers
 * the wrapper that turns a failed save into an error box.
 */
#include "core/json_array_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "core/failure.hpp"
#include "support/temp_folder.hpp"

namespace kr::core {
namespace {

namespace fs = std::filesystem;
using Status = JsonArrayRead::Status;
using testing_files::read_file;
using testing_files::TempFolder;
using testing_files::write_file;

TEST(JsonArrayFile, ReadsEachKindOfContent) {
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // no value: no file
    Status status;
    std::size_t elements;
  };
  const Case cases[] = {
      {"no file", std::nullopt, Status::missing, 0},
      {"an array, elements unchecked", R"([{"id": "a"}, 5, null, "x"])", Status::loaded, 4},
      {"a huge number is an infinity, not damage",
       R"([{"id": "x", "name": "A", "max_buy_price": 1e400}, {"id": "y", "name": "B"}])", Status::loaded, 2},
      {"an object", R"({"id": "x"})", Status::not_array, 0},
      {"bad JSON", "[{", Status::damaged, 0},
      {"bad UTF-8", "[\"\xff\"]", Status::damaged, 0},
  };
  for (const auto& c : cases) {
    // Made anew for every row, as a .damaged copy left by an earlier row would upset the check for
    // the copy below.
    TempFolder dir;
    const fs::path path = dir.path() / "watchlist.json";
    if (c.bytes) write_file(path, *c.bytes);
    UserFile file(path);
    const JsonArrayRead read = read_json_array_file(file);
    EXPECT_EQ(read.status, c.status) << c.name;
    EXPECT_EQ(read.elements.size(), c.elements) << c.name;
    EXPECT_FALSE(read.failure) << c.name;
    // A missing or readable file has nothing to rescue, so a copy is expected just for the two
    // statuses whose content cannot be used.
    const bool copied = c.status == Status::not_array || c.status == Status::damaged;
    EXPECT_EQ(fs::exists(dir.path() / "watchlist.json.damaged"), copied) << c.name;
    if (c.bytes) {
      EXPECT_EQ(read_file(path), *c.bytes) << c.name << ": reading leaves the file alone";
    }
  }
}

TEST(JsonArrayFile, AHugeNumberIsWrittenBackSoThatItReadsTheSameWay) {
  TempFolder dir;
  const fs::path path = dir.path() / "trade_journal.json";
  write_file(path, R"([{"qty": 1e400, "buy": -2e999}, {"qty": "2"}])");
  UserFile file(path);
  const JsonArrayRead read = read_json_array_file(file);
  ASSERT_EQ(read.elements.size(), 2u);
  EXPECT_TRUE(std::isinf(read.elements[0]["qty"].get<double>()));
  write_json_array_file(file, read.elements);
  // The original digits are not kept: -2e999 was read as minus infinity and is written as -1e400.
  // What counts is that the new text reads as the same infinity, which the second read confirms.
  EXPECT_EQ(read_file(path),
            "[\n  {\n    \"qty\": 1e400,\n    \"buy\": -1e400\n  },\n  {\n    \"qty\": \"2\"\n  }\n]");
  UserFile again(path);
  EXPECT_EQ(read_json_array_file(again).elements, read.elements);
}

TEST(JsonArrayFile, ACopyThatCannotBeKeptHoldsTheFile) {
  TempFolder dir;
  const fs::path path = dir.path() / "calculator.json";
  write_file(path, "[{");
  // The names run from calculator.json.damaged through .damaged.2 up to .damaged.1000. Folders
  // serve as well as files, since a name merely has to be taken.
  for (int n = 1; n <= 1000; ++n)  // every name a copy could take is in use
    fs::create_directories(dir.path() /
                           ("calculator.json.damaged" + (n == 1 ? "" : "." + std::to_string(n))));
  UserFile file(path);
  const JsonArrayRead read = read_json_array_file(file);
  EXPECT_EQ(read.status, Status::damaged);
  ASSERT_TRUE(read.failure);
  EXPECT_TRUE(file.held());
  // With no copy kept, the file holds the sole remaining version of the user's bytes, so the write
  // must throw before touching it.
  EXPECT_THROW(write_json_array_file(file, {}), Failure);
  EXPECT_EQ(read_file(path), "[{");
}

TEST(JsonArrayFile, SaveOrTellShowsTheBoxOnlyWhenTheSaveFails) {
  RecordingDialogs dialogs;
  EXPECT_TRUE(save_or_tell(dialogs, "Ошибка", "Не удалось сохранить watchlist.json:\n\n", [] {}));
  EXPECT_TRUE(dialogs.shown().empty());
  // The failure's message is appended directly to the given text, so the caller supplies the line
  // break between them. The false result tells the caller that nothing was saved.
  EXPECT_FALSE(save_or_tell(dialogs, "Калькулятор", "Не удалось сохранить цены:\n",
                            [] { throw Failure("OSError", "[Errno 28] No space left on device"); }));
  const auto shown = dialogs.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, RecordingDialogs::Kind::error);
  EXPECT_EQ(shown[0].title, "Калькулятор");
  EXPECT_EQ(shown[0].message, "Не удалось сохранить цены:\n[Errno 28] No space left on device");
}

}  // namespace
}  // namespace kr::core
