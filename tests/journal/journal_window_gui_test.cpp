// The trade journal window on real Tk, opened from the main window.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/window_fixture.hpp"
#include "journal/journal_paths.hpp"
#include "support/unreplaceable_file.hpp"

namespace kr::test {
namespace {

namespace fs = std::filesystem;
namespace paths = journal::paths;
using Kind = core::RecordingDialogs::Kind;

// Drives the journal through its Tk widgets and looks at the result in three places: the table,
// the recorded dialogs and the file in the data folder. The helpers go through gui.call with the
// shared widget paths, so a test acts on the same fields and buttons as a user.
class JournalWindowTest : public WindowTest {
 protected:
  // Opens the main window if there is none yet and reuses it afterwards, so a second call within a
  // test checks reopening the journal and not a second main window. The returned reference is to
  // whatever trade_journal_window holds at that moment.
  journal::JournalWindow& open() {
    KovraAuctionRadar& w = window_ ? *window_ : open_window();
    w.open_trade_journal();
    EXPECT_TRUE(w.trade_journal_window);
    return *w.trade_journal_window;
  }
  // Clears the entry first; otherwise the text would be put in front of what a refused record left
  // behind.
  void type(std::string_view entry, const std::string& text) {
    gui.call({entry, "delete", 0, "end"});
    gui.call({entry, "insert", 0, text});
  }
  // Adding can be refused, and this helper does not report it; the caller has to look at the table
  // or the dialogs.
  void record(const std::string& name, const std::string& qty, const std::string& buy,
              const std::string& sell) {
    type(paths::name_entry, name);
    type(paths::qty_entry, qty);
    type(paths::buy_entry, buy);
    type(paths::sell_entry, sell);
    gui.call({paths::add_button, "invoke"});
  }
  // Reads the rows back from the widget in display order, so it shows what the user sees and not
  // what the journal holds in memory.
  std::vector<std::vector<std::string>> table() {
    std::vector<std::vector<std::string>> out;
    for (const tk::Obj& id : gui.call({paths::table, "children", ""}).elements()) {
      std::vector<std::string> cells;
      for (const tk::Obj& cell : gui.call({paths::table, "item", id, "-values"}).elements())
        cells.push_back(cell.str());
      out.push_back(cells);
    }
    return out;
  }
  // The item ids are fetched anew on each call, so a row number counts from 0 in the present
  // table. A row past the end throws from at().
  void select(int row) {
    const auto ids = gui.call({paths::table, "children", ""}).elements();
    gui.call({paths::table, "selection", "set", ids.at(std::size_t(row))});
  }
  std::vector<core::RecordingDialogs::Shown> journal_dialogs() {
    auto shown = other_dialogs();
    return shown;
  }
};

TEST_F(JournalWindowTest, APurchaseThenItsSaleShowTheDifferenceAndAreSaved) {
  journal::JournalWindow& j = open();
  EXPECT_EQ(cget(std::string(paths::top), "-background"), "#06131c");
  EXPECT_EQ(gui.call({"wm", "title", paths::top}).str(), "Журнал перекупа — Kovra Radar");
  EXPECT_EQ(gui.call({"wm", "minsize", paths::top}).str(), "750 450");
  EXPECT_TRUE(table().empty());
  EXPECT_EQ(
      cget(std::string(paths::summary), "-text"),
      "Разница по продажам до комиссии: 0 ₽   •   Открытых покупок: 0   •   Вложено: 0 ₽");

  record("  Аптечка ", "2,5", "1 500,5", "  ");
  ASSERT_EQ(table().size(), 1u);
  const std::string date = table()[0][0];
  EXPECT_EQ(table()[0], (std::vector<std::string>{date, "Аптечка", "2.5", "1 500 ₽", "Не продано", "—"}));
  EXPECT_EQ(
      cget(std::string(paths::summary), "-text"),
      "Разница по продажам до комиссии: 0 ₽   •   Открытых покупок: 1   •   Вложено: 3 751 ₽");
  for (auto entry : {paths::name_entry, paths::qty_entry, paths::buy_entry, paths::sell_entry})
    EXPECT_EQ(gui.call({entry, "get"}).str(), "") << entry;
  const core::Json stored = core::parse_json(read_data("trade_journal.json"));
  ASSERT_EQ(stored.size(), 1u);
  const std::string id = stored[0]["id"];
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id[12], '4') << "a version 4 uuid";
  EXPECT_EQ(stored[0].dump(), R"({"id":")" + id + R"(","date":")" + date +
                                  R"(","name":"Аптечка","qty":"2.5","buy":"1500.5","sell":null})");

  select(0);
  dialogs_.script_prompt("1 400");
  gui.call({"update"});
  for (int click = 0; click < 2; ++click) {  // two quick clicks are a double click
    gui.call({"event", "generate", paths::table, "<ButtonPress-1>", "-x", 5, "-y", 5});
    gui.call({"event", "generate", paths::table, "<ButtonRelease-1>", "-x", 5, "-y", 5});
  }
  EXPECT_EQ(table()[0][4], "1 400 ₽");
  EXPECT_EQ(table()[0][5], "-251 ₽") << "(1400 - 1500.5) x 2.5 = -251.25";
  EXPECT_EQ(
      cget(std::string(paths::summary), "-text"),
      "Разница по продажам до комиссии: -251 ₽   •   Открытых покупок: 0   •   Вложено: 0 ₽");
  EXPECT_EQ(core::parse_json(read_data("trade_journal.json"))[0]["sell"], "1400");
  EXPECT_EQ(j.rows().size(), 1u);

  // The prompt starts with the stored price; an empty answer changes nothing.
  select(0);
  dialogs_.script_prompt("");
  gui.call({paths::sale_button, "invoke"});
  auto shown = other_dialogs();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[shown.size() - 2].initial, "1400");
  EXPECT_EQ(shown.back().message, "Укажи положительную цену.");
  EXPECT_EQ(shown.back().owner, std::string(paths::top));
  EXPECT_EQ(table()[0][4], "1 400 ₽");
}

TEST_F(JournalWindowTest, RejectedInputChangesNothingAndKeepsTheFields) {
  open();
  record("Аптечка", "0", "10", "");
  record("", "1", "10", "");
  record("Аптечка", "1", "10", "0");
  const auto shown = other_dialogs();
  ASSERT_EQ(shown.size(), 3u);
  for (const auto& s : shown) {
    EXPECT_EQ(s.kind, Kind::info);
    EXPECT_EQ(s.title, "Журнал");
    EXPECT_EQ(s.message, "Укажи предмет, количество и положительные цены.");
    EXPECT_EQ(s.owner, std::string(paths::top));
  }
  EXPECT_EQ(gui.call({paths::sell_entry, "get"}).str(), "0");
  EXPECT_TRUE(table().empty());
  // Neither opening the journal nor a refused entry creates the file.
  EXPECT_FALSE(std::filesystem::exists(data_dir_ / "trade_journal.json"));
  // Nothing selected: the sale and remove buttons do nothing and say nothing.
  gui.call({paths::sale_button, "invoke"});
  gui.call({paths::remove_button, "invoke"});
  EXPECT_EQ(other_dialogs().size(), 3u);
}

TEST_F(JournalWindowTest, ElementsThatDoNotReadSurviveARemovalAndBrokenIdsKeepTheirRows) {
  write_data(
      "trade_journal.json",
      R"([5, {"id": "x", "qty": "abc", "buy": "1"}, {"qty": "1", "buy": "10", "name": "без id"},)"
      R"( {"id": "d", "qty": "1", "buy": "20", "name": "A"}, {"id": "d", "qty": "2", "buy": "30", "name": "B"}])");
  open();
  // Five elements are stored but three can be read, so table row 2 stands for file element 4.
  // Removal has to go by that position, because the id d is shared and one row has no id.
  ASSERT_EQ(table().size(), 3u);
  select(2);  // the second record with the id "d"
  dialogs_.script_yes_no(false);
  gui.call({paths::remove_button, "invoke"});
  EXPECT_EQ(table().size(), 3u) << "answered no";
  select(2);
  dialogs_.script_yes_no(true);
  gui.call({paths::remove_button, "invoke"});
  ASSERT_EQ(table().size(), 2u);
  EXPECT_EQ(table()[1][1], "A") << "the record that was selected went, not the first of its id";
  EXPECT_EQ(other_dialogs().back().message, "Удалить выбранную запись?");
  const core::Json stored = core::parse_json(read_data("trade_journal.json"));
  // One of five elements is gone; the two without a row are written back.
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored[0], core::Json(5));
  EXPECT_EQ(stored[1]["qty"], "abc");
}

TEST_F(JournalWindowTest, ADamagedFileIsKeptAsideBeforeTheFirstWrite) {
  write_data("trade_journal.json", "[{\"id\": \"a\", \"qty\": ");
  open();
  EXPECT_TRUE(table().empty());
  record("Аптечка", "1", "10", "");
  EXPECT_EQ(read_data("trade_journal.json.damaged"), "[{\"id\": \"a\", \"qty\": ");
  EXPECT_EQ(core::parse_json(read_data("trade_journal.json")).size(), 1u);
}

TEST_F(JournalWindowTest, ADamagedFileReopenedKeepsOneCopy) {
  const std::string damaged = "[{\"id\": \"b\", \"qty\": ";
  write_data("trade_journal.json", damaged);
  for (int opening = 0; opening < 3; ++opening) {
    open();
    EXPECT_TRUE(table().empty());
    gui.call({"destroy", paths::top});
  }
  EXPECT_EQ(read_data("trade_journal.json.damaged"), damaged);
  EXPECT_FALSE(fs::exists(data_dir_ / "trade_journal.json.damaged.2"));
  EXPECT_EQ(read_data("trade_journal.json"), damaged) << "nothing written yet";
  EXPECT_TRUE(other_dialogs().empty());
}

// A number too large for a double costs its entry its row, nothing else: the other entries show, and a
// save keeps the entry with a number that reads the same way again.
TEST_F(JournalWindowTest, AHugeNumberCostsOnlyItsOwnEntry) {
  write_data(
      "trade_journal.json",
      R"([{"id": "a", "date": "01.02.2025", "name": "Бинт", "qty": "2", "buy": "5", "sell": null},)"
      R"( {"id": "h", "date": "01.02.2025", "name": "Огромное", "qty": 1e400, "buy": "5", "sell": null}])");
  open();
  ASSERT_EQ(table().size(), 1u);
  EXPECT_EQ(table()[0][1], "Бинт");
  record("Аптечка", "1", "10", "");
  const core::Json stored = core::parse_json(read_data("trade_journal.json"), core::HugeNumbers::infinite);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[1]["name"], "Огромное");
  EXPECT_TRUE(std::isinf(stored[1]["qty"].get<double>()));
  EXPECT_FALSE(fs::exists(data_dir_ / "trade_journal.json.damaged"));
  EXPECT_TRUE(other_dialogs().empty());
}

TEST_F(JournalWindowTest, AFileThatCannotBeReplacedShowsTheErrorAndTheWindowKeepsTheChange) {
  const std::string before = R"([{"id": "a", "qty": "1", "buy": "5", "name": "Старое"}])";
  write_data("trade_journal.json", before);
  open();
  // Set up after open(), so the journal was already read and the save is what fails.
  testing_files::UnreplaceableFile guard(data_dir_ / "trade_journal.json");
  ASSERT_TRUE(guard.active()) << "this file system holds no read-only file for root";
  record("Новое", "1", "10", "");
  const auto shown = other_dialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, Kind::error);
  EXPECT_EQ(shown[0].title, "Журнал");
  EXPECT_EQ(shown[0].owner, "") << "the main window's box";
  EXPECT_EQ(shown[0].message.rfind("Не удалось сохранить журнал:\n", 0), 0u) << shown[0].message;
  EXPECT_EQ(table().size(), 2u);
  EXPECT_EQ(read_data("trade_journal.json"), before);
}

TEST_F(JournalWindowTest, OneWindowIsRaisedWhenOpenedAgainAndANewOneAfterClosing) {
  journal::JournalWindow& first = open();
  record("Аптечка", "1", "10", "");
  journal::JournalWindow& again = open();
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(table().size(), 1u);
  gui.call({"destroy", paths::top});
  // The Tk window is gone but the object can still be asked; this happens before the next open(),
  // which may put another object in its place.
  EXPECT_FALSE(first.is_open());
  journal::JournalWindow& fresh = open();
  EXPECT_TRUE(fresh.is_open());
  EXPECT_EQ(table().size(), 1u) << "read anew from the file";
}

// A picture for people to look at: build/artifacts/journal_window.png.
TEST_F(JournalWindowTest, Screenshot) {
  open();
  record("Детектор «Эльбрус»", "1", "2 150 000", "2 600 000");
  record("Аптечка", "10", "1 500,5", "");
  record("Бинт", "3", "900", "750");
  gui.call({"wm", "geometry", paths::top, "990x620+0+0"});
  gui.call({"update"});
  // The folder is found from the running program's own path, so the working directory does not
  // matter. /proc/self/exe ties this test to Linux.
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "artifacts";
  std::filesystem::create_directories(dir);
  save_screenshot(std::string(paths::top), dir / "journal_window.png");
  EXPECT_TRUE(std::filesystem::exists(dir / "journal_window.png"));
}

}  // namespace
}  // namespace kr::test
