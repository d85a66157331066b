// The side bar's watchlist operations on the real window: personal limits, selecting and removing watched
// items, the deals list and the threshold.
#include <gtest/gtest.h>

#include "app/window_fixture.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr::test {
namespace {

using core::Json;
using Kind = core::RecordingDialogs::Kind;

// Each test writes its own watchlist file, opens a window over it, sets widget state through Tk
// and then calls the window's handler directly. Setting a listbox selection from code does not
// raise Tk's selection event, so a test that needs the handler has to call it.
class WatchlistView : public WindowTest {
 protected:
  // A window over `file`, after the start-up timer has opened the first entry.
  KovraAuctionRadar& open_with(const std::string& file) {
    // The file must exist before the window opens, because the window takes its entries from it.
    write_data("watchlist.json", file);
    KovraAuctionRadar& w = open_window();
    // Without this wait the start-up timer could open the first entry in the middle of a test and
    // change the current item. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    EXPECT_TRUE(pump_until([&] { return w.market.current_item_id.has_value(); }));
    return w;
  }
  // Tk's "selection set" adds to what is already selected, so the old selection is cleared first.
  // A negative row leaves nothing selected.
  void select_row(int row) {
    gui.call({std::string(ui::paths::watchlist_listbox), "selection", "clear", 0, "end"});
    if (row >= 0) gui.call({std::string(ui::paths::watchlist_listbox), "selection", "set", row});
  }
  std::string limit_text() { return gui.get_var(std::string(ui::vars::custom_limit_var)).str(); }
  void type_limit(const std::string& text) { gui.set_var(std::string(ui::vars::custom_limit_var), text); }
  // Tk's "curselection" returns a list of row indices, so its length is the number of selected
  // rows.
  std::size_t selected_rows() {
    return gui.call({std::string(ui::paths::watchlist_listbox), "curselection"}).elements().size();
  }
};

// The first entry has no limit and the second a fractional one, which lets tests tell rounding
// from truncation and notice an overwritten value.
const char* TWO =
    R"([{"id": "a1", "name": "Аптечка"}, {"id": "b7", "name": "Бинт", "max_buy_price": 1500.75}])";

TEST_F(WatchlistView, SavingALimitStoresItWritesTheFileAndShowsIt) {
  KovraAuctionRadar& w = open_with(TWO);
  select_row(0);
  type_limit("25 000 000 ₽");
  w.save_custom_limit();
  EXPECT_EQ(w.radar.watchlist[0]["max_buy_price"], 25000000.0);
  EXPECT_NE(read_data("watchlist.json").find("\"max_buy_price\": 25000000.0"), std::string::npos);
  // The field is rewritten as bare digits, without the spaces and currency sign that were typed,
  // while the list row groups the same number.
  EXPECT_EQ(limit_text(), "25000000");
  EXPECT_EQ(rows(std::string(ui::paths::watchlist_listbox))[0],
            "Аптечка  [лимит ≤ 25 000 000 ₽]");
  EXPECT_EQ(selected_rows(), 0u) << "a rebuilt list has no selection";
  EXPECT_TRUE(other_dialogs().empty());
}

TEST_F(WatchlistView, AnUnusableLimitChangesNothing) {
  // The first three inputs do not parse as a number; the last two parse but are not above zero,
  // and so get a different message.
  struct Case {
    const char* name;
    std::string typed;
    std::string message;
  };
  const Case cases[] = {
      {"commas are never thousands separators", "25,000,000", "Введи цену числом, например: 25000000"},
      {"a word", "дорого", "Введи цену числом, например: 25000000"},
      {"empty", "", "Введи цену числом, например: 25000000"},
      {"zero", "0", "Цена должна быть больше нуля."},
      {"negative", "-5", "Цена должна быть больше нуля."},
  };
  KovraAuctionRadar& w = open_with(TWO);
  // Read after the window has opened, so the comparison at the end covers just the rejected saves.
  const std::string file = read_data("watchlist.json");
  for (const auto& c : cases) {
    // All cases share one window, so earlier dialogs are dropped to make the count of one belong
    // to this case.
    dialogs_.clear();
    select_row(1);
    type_limit(c.typed);
    w.save_custom_limit();
    const auto shown = other_dialogs();
    ASSERT_EQ(shown.size(), 1u) << c.name;
    EXPECT_EQ(shown[0].kind, Kind::error) << c.name;
    EXPECT_EQ(shown[0].title, "Личный лимит") << c.name;
    EXPECT_EQ(shown[0].message, c.message) << c.name;
    EXPECT_EQ(w.radar.watchlist[1]["max_buy_price"], 1500.75) << c.name;
    // The rejected text stays in the field, so the user can correct it.
    EXPECT_EQ(limit_text(), c.typed) << c.name;
  }
  EXPECT_EQ(read_data("watchlist.json"), file);
}

TEST_F(WatchlistView, SaveAndResetWithoutASelectionAskForOne) {
  KovraAuctionRadar& w = open_with(TWO);
  select_row(-1);
  w.save_custom_limit();
  w.clear_custom_limit();
  const auto shown = other_dialogs();
  // Each of the two calls shows its own dialog, and it is an info message rather than the error
  // used for a bad number.
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& s : shown) {
    EXPECT_EQ(s.kind, Kind::info);
    EXPECT_EQ(s.title, "Личный лимит");
    EXPECT_EQ(s.message, "Сначала выбери предмет в «Отслеживаемые».");
  }
}

TEST_F(WatchlistView, ResettingRemovesTheLimit) {
  KovraAuctionRadar& w = open_with(TWO);
  select_row(1);
  // The typed text plays no part in a reset: it is neither parsed nor stored, and the field ends
  // up empty.
  type_limit("1500");
  w.clear_custom_limit();
  // The key itself is removed, not set to null or zero, and the saved file loses it as well.
  EXPECT_FALSE(w.radar.watchlist[1].contains("max_buy_price"));
  EXPECT_EQ(read_data("watchlist.json").find("max_buy_price"), std::string::npos);
  EXPECT_EQ(limit_text(), "");
  EXPECT_EQ(rows(std::string(ui::paths::watchlist_listbox))[1], "Бинт");
}

TEST_F(WatchlistView, SelectingARowOpensItsItemAndShowsItsLimit) {
  KovraAuctionRadar& w = open_with(TWO);
  ASSERT_EQ(w.market.current_item_id, "a1");
  select_row(1);
  w.on_watchlist_select();
  EXPECT_EQ(w.market.current_item_id, "b7");
  EXPECT_EQ(w.market.current_item_name, "Бинт");
  // The field drops the fraction of 1500.75 and shows 1500, whereas the list row rounds the same
  // value to 1 501.
  EXPECT_EQ(limit_text(), "1500");
  select_row(0);
  w.on_watchlist_select();
  // Opening an item without a limit must empty the field, or the previous item's 1500 would seem
  // to belong to this one.
  EXPECT_EQ(limit_text(), "");
  select_row(-1);
  type_limit("kept");
  w.on_watchlist_select();  // a cleared selection does nothing
  EXPECT_EQ(limit_text(), "kept");
}

// A limit too large for a double is no limit; the list keeps every record, and a save writes it back as
// a number that reads the same way.
TEST_F(WatchlistView, AHugeLimitKeepsEveryRecord) {
  // 1e400 is beyond the largest double, about 1.8e308, so the first row shows no limit although
  // its record still holds the value.
  KovraAuctionRadar& w = open_with(
      R"([{"id": "a1", "name": "Аптечка", "max_buy_price": 1e400}, {"id": "b7", "name": "Бинт", "max_buy_price": 1500.75}])");
  ASSERT_EQ(w.radar.watchlist.size(), 2u);
  EXPECT_EQ(w.market.current_item_id, "a1");
  EXPECT_EQ(rows(std::string(ui::paths::watchlist_listbox)),
            (std::vector<std::string>{"Аптечка", "Бинт  [лимит ≤ 1 501 ₽]"}));
  select_row(0);
  w.on_watchlist_select();
  EXPECT_EQ(limit_text(), "");
  select_row(1);
  // Resetting the second item's limit is what triggers the save, which has to write the untouched
  // first record back with its huge number.
  w.clear_custom_limit();
  const std::string file = read_data("watchlist.json");
  EXPECT_NE(file.find("\"max_buy_price\": 1e400"), std::string::npos) << file;
  EXPECT_EQ(core::parse_json(file, core::HugeNumbers::infinite).size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(data_dir_ / "watchlist.json.damaged"));
  EXPECT_TRUE(other_dialogs().empty());
}

TEST_F(WatchlistView, RemovingAsksFirstAndAnswerNoKeepsTheEntry) {
  KovraAuctionRadar& w = open_with(TWO);
  select_row(1);
  w.remove_selected_watchlist();  // the recorder answers "no"
  const auto shown = other_dialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, Kind::yes_no);
  EXPECT_EQ(shown[0].title, "Удаление");
  EXPECT_EQ(shown[0].message, "Удалить из отслеживания?\n\nБинт");
  EXPECT_EQ(w.radar.watchlist.size(), 2u);
}

TEST_F(WatchlistView, RemovingAnotherItemKeepsTheMarketView) {
  KovraAuctionRadar& w = open_with(TWO);
  // The answer is scripted before the call because the removal asks its question while it runs.
  dialogs_.script_yes_no(true);
  select_row(1);
  w.remove_selected_watchlist();
  EXPECT_EQ(rows(std::string(ui::paths::watchlist_listbox)), std::vector<std::string>{"Аптечка"});
  EXPECT_EQ(read_data("watchlist.json").find("b7"), std::string::npos);
  // The removed entry is b7 while a1 is on show, so the market view has no reason to change.
  EXPECT_EQ(w.market.current_item_id, "a1");
  EXPECT_EQ(selected_rows(), 0u);
}

TEST_F(WatchlistView, RemovingTheShownItemOpensTheNextOrEmptiesThePanel) {
  KovraAuctionRadar& w = open_with(TWO);
  dialogs_.script_yes_no(true);
  select_row(0);
  w.remove_selected_watchlist();
  EXPECT_EQ(w.market.current_item_id, "b7");

  dialogs_.script_yes_no(true);
  // After the first removal b7 has moved up to row 0, so the same index now selects the last
  // entry.
  select_row(0);
  w.remove_selected_watchlist();
  EXPECT_TRUE(w.radar.watchlist.empty());
  // An emptied watchlist is saved as an empty array; the file is not deleted.
  EXPECT_EQ(read_data("watchlist.json"), "[]");
  EXPECT_FALSE(w.market.current_item_id.has_value());
  EXPECT_FALSE(w.market.current_item_name.has_value());
  EXPECT_EQ(cget(std::string(ui::paths::item_name_label), "-text"), "Выберите предмет");
  EXPECT_EQ(cget(std::string(ui::paths::item_info_label), "-text"), "Регион: RU");
}

TEST_F(WatchlistView, TheDealsListShowsTheDealsDeepestFirstAndOpensOne) {
  KovraAuctionRadar& w = open_with(TWO);
  w.refresh_deals_ui();
  EXPECT_TRUE(rows(std::string(ui::paths::deals_listbox)).empty());
  EXPECT_EQ(cget(std::string(ui::paths::deals_hint), "-text"), "Пока выгодных предложений нет.");
  EXPECT_EQ(cget(std::string(ui::paths::deals_hint), "-fg"), "#7f8a97");
  w.open_selected_deal();  // nothing selected, nothing shown: nothing happens
  EXPECT_EQ(w.market.current_item_id, "a1");

  radar::RadarDeal shallow{
      .id = "a1", .name = "Аптечка", .cheapest = 900, .median = 1000, .deviation = -10.0, .amount = 1};
  radar::RadarDeal deep{
      .id = "x9", .name = "Бронежилет", .cheapest = 700, .median = 1000, .deviation = -30.0, .amount = 1};
  // Stored shallowest first, the reverse of the expected display order. Row 0 must therefore be
  // looked up in the sorted list: indexing radar_deals directly would open a1 instead of x9.
  w.radar.radar_deals = {shallow, deep};
  w.refresh_deals_ui();
  EXPECT_EQ(
      rows(std::string(ui::paths::deals_listbox)),
      (std::vector<std::string>{"Бронежилет | 700 ₽ | -30.0% | разница 300 ₽/шт.",
                                "Аптечка | 900 ₽ | -10.0% | разница 100 ₽/шт."}));
  EXPECT_EQ(cget(std::string(ui::paths::deals_hint), "-text"), "Найдено: 2 • двойной клик — открыть предмет");
  EXPECT_EQ(cget(std::string(ui::paths::deals_hint), "-fg"), "#32d9e6");
  gui.call({std::string(ui::paths::deals_listbox), "selection", "set", 0});
  w.open_selected_deal();
  // This id is not in the watchlist, so opening a deal does not depend on the item being watched.
  EXPECT_EQ(w.market.current_item_id, "x9");
  EXPECT_EQ(w.market.current_item_name, "Бронежилет");
}

TEST_F(WatchlistView, TheThresholdIsTheWholeNumberOfTheComboBox) {
  KovraAuctionRadar& w = open_with(TWO);
  for (const auto& [text, value] : std::vector<std::pair<std::string, int>>{
           {"10%", 10}, {"20%", 20}, {"15%", 15}, {"abc", 15}, {"", 15}}) {
    // The -1 cannot come from any of the inputs, so a handler that left the threshold alone would
    // fail even where 15 is expected. Text without a number falls back to 15.
    w.radar.radar_threshold = -1;
    gui.set_var(std::string(ui::vars::threshold_var), text);
    w.on_threshold_change();
    EXPECT_EQ(w.radar.radar_threshold, value) << text;
  }
}

TEST_F(WatchlistView, AFailedSaveShowsItsDialogAndKeepsTheChangeInMemory) {
  KovraAuctionRadar& w = open_with(TWO);
  std::filesystem::remove(data_dir_ / "watchlist.json");
  // A directory with something in it takes the file's name, so the save cannot put a file there.
  // This is done after the window has loaded its entries.
  std::filesystem::create_directories(data_dir_ / "watchlist.json" / "blocked");
  select_row(0);
  type_limit("100");
  w.save_custom_limit();
  // The new limit is not rolled back when the write fails, so memory and disk differ from here on.
  EXPECT_EQ(w.radar.watchlist[0]["max_buy_price"], 100.0);
  const auto shown = other_dialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Ошибка");
  // Only the start of the message is compared, since the text after it describes the failure and
  // can differ between systems.
  EXPECT_EQ(shown[0].message.rfind("Не удалось сохранить watchlist.json:\n\n", 0), 0u) << shown[0].message;
}

}  // namespace
}  // namespace kr::test
