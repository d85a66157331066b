// Adding the market view's item to the calculator from the main window.
#include <gtest/gtest.h>

#include "app/window_fixture.hpp"
#include "core/user_file.hpp"
#include "support/file_size_limit.hpp"
#include "support/special_files.hpp"

namespace kr::test {
namespace {

using CalculatorAdd = WindowTest;

TEST_F(CalculatorAdd, WithoutAnOpenItemItAsksForOne) {
  write_data("watchlist.json", R"([5])");  // a first entry without an id opens nothing
  KovraAuctionRadar& w = open_window();
  // The refusal is a dialog and nothing else: the list stays empty and no file is created.
  w.add_current_to_calculator();
  const auto shown = other_dialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Калькулятор");
  EXPECT_EQ(shown[0].message, "Сначала выберите предмет.");
  EXPECT_TRUE(w.calculator.calculator_items.empty());
  EXPECT_FALSE(std::filesystem::exists(data_dir_ / "calculator.json"));
}

TEST_F(CalculatorAdd, TheOpenItemIsAddedOnceByIdOrCaseFoldedName) {
  // The stored name is in capitals and its id is x1, so the later "аптечка" with id x2 can match
  // it by case-folded name alone.
  write_data("calculator.json", R"([{"id": "x1", "name": "АПТЕЧКА", "price": "120"}])");
  KovraAuctionRadar& w = open_window();
  ASSERT_EQ(w.calculator.calculator_items.size(), 1u);
  // The open item is set while the event loop runs. Adding before that would end in the "choose an
  // item" dialog.
  ASSERT_TRUE(pump_until([&] { return w.market.current_item_id.has_value(); }));
  w.add_current_to_calculator();
  ASSERT_EQ(w.calculator.calculator_items.size(), 2u);
  EXPECT_EQ(w.calculator.calculator_items[1],
            (calculator::CalculatorEntry{"gdj6", "Детектор узкого диапазона «Эльбрус»", "gdj6", "0"}));
  const std::string file = read_data("calculator.json");
  EXPECT_NE(file.find("\"image_id\": \"gdj6\""), std::string::npos);

  // Two rejected adds: the first repeats the id gdj6, the second repeats a name under a new id.
  // Both are silent, and the unchanged file text shows that neither altered the saved data.
  w.add_current_to_calculator();
  w.select_item("x2", "аптечка");
  w.add_current_to_calculator();
  EXPECT_EQ(w.calculator.calculator_items.size(), 2u);
  EXPECT_EQ(read_data("calculator.json"), file);
  EXPECT_TRUE(other_dialogs().empty());
}

TEST_F(CalculatorAdd, WithoutAFileTheFirstAddedEntryCreatesIt) {
  KovraAuctionRadar& w = open_window();
  EXPECT_TRUE(w.calculator.calculator_items.empty());
  ASSERT_TRUE(pump_until([&] { return w.market.current_item_id.has_value(); }));
  w.add_current_to_calculator();
  EXPECT_EQ(read_data("calculator.json"),
            "[\n  {\n    \"id\": \"gdj6\",\n    \"name\": \"Детектор узкого диапазона «Эльбрус»\",\n"
            "    \"image_id\": \"gdj6\",\n    \"price\": \"0\"\n  }\n]");
}

TEST_F(CalculatorAdd, AFailedSaveShowsItsDialogAndKeepsTheNewEntry) {
  KovraAuctionRadar& w = open_window();
  ASSERT_TRUE(pump_until([&] { return w.market.current_item_id.has_value(); }));
  {
    // The block keeps the limit's lifetime to the one add, so the checks below run without it.
    const testing_files::FileSizeLimit full_disk(8);
    w.add_current_to_calculator();
  }
  // The entry joins the list even though its save fails, so the user's addition is still there in
  // memory.
  ASSERT_EQ(w.calculator.calculator_items.size(), 1u);
  EXPECT_EQ(w.calculator.calculator_items[0].id, "gdj6");
  const auto shown = other_dialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, core::RecordingDialogs::Kind::error);
  EXPECT_EQ(shown[0].title, "Калькулятор");
  const std::string prefix = "Не удалось сохранить цены:\n";
  // rfind with position 0 tests for a prefix; the rest of the message depends on the system's
  // error.
  EXPECT_EQ(shown[0].message.rfind(prefix, 0), 0u) << shown[0].message;
  EXPECT_GT(shown[0].message.size(), prefix.size()) << "the failure's description follows";
  // A failed save must not leave a partly written file behind, which the next start would read as
  // damaged.
  EXPECT_FALSE(std::filesystem::exists(data_dir_ / "calculator.json"));
}

TEST_F(CalculatorAdd, AFileThatCannotBeReadIsToldAtStartAndNeverReplaced) {
  const std::filesystem::path file = data_dir_ / "calculator.json";
  // The pipe has to be in place before the window opens, since the prices are read at that point.
  // A plain blocking open of a pipe for reading would wait for a writer and hang the start.
  ASSERT_TRUE(testing_files::plant(file, testing_files::Special::fifo, "", core::DATA_FILE_BOUND));
  KovraAuctionRadar& w = open_window();
  const std::string failure = "Not a regular file (a named pipe): '" + file.string() + "'";
  auto shown = other_dialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Калькулятор");
  EXPECT_EQ(shown[0].message, "Не удалось прочитать цены:\n" + failure);
  EXPECT_TRUE(w.calculator.calculator_items.empty());
  ASSERT_TRUE(pump_until([&] { return w.market.current_item_id.has_value(); }));
  // The read failure is remembered: the add still works in memory, but the save is refused with
  // the same failure text.
  w.add_current_to_calculator();
  ASSERT_EQ(w.calculator.calculator_items.size(), 1u);
  shown = other_dialogs();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].message,
            "Не удалось сохранить цены:\nФайл оставлен как есть до перезапуска программы: " + failure);
  // Renaming a new file over the pipe would succeed, so the file's type, not its content, shows
  // that it was left alone.
  EXPECT_TRUE(std::filesystem::is_fifo(file));
}

TEST_F(CalculatorAdd, ADamagedFileIsKeptAsACopyBeforeTheFirstChangeReplacesIt) {
  // The JSON stops inside a string. Unlike the unreadable pipe above, this is not reported at
  // start.
  write_data("calculator.json", R"([{"id": "x1", "name": "A", "price": "1)");
  KovraAuctionRadar& w = open_window();
  EXPECT_TRUE(w.calculator.calculator_items.empty());
  EXPECT_TRUE(other_dialogs().empty());
  ASSERT_TRUE(pump_until([&] { return w.market.current_item_id.has_value(); }));
  w.add_current_to_calculator();
  // The old bytes are kept exactly under the added suffix, while calculator.json now holds the new
  // list.
  EXPECT_EQ(read_data("calculator.json.damaged"), R"([{"id": "x1", "name": "A", "price": "1)");
  EXPECT_NE(read_data("calculator.json").find("\"gdj6\""), std::string::npos);
}

}  // namespace
}  // namespace kr::test
