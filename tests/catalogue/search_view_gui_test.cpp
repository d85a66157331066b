// The side bar's item search on the real main window: typing runs the search (three ranks, the 100-row
// cut, the status rows), a catalogue build searches the typed text again, and adding a hit writes the
// watchlist with exactly `id` and `name` before the item opens. The window talks to the fake service, so
// opening an item loads without a dialog.
#include <gtest/gtest.h>

#include "market/market_view_fixture.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr::test {
namespace {

namespace paths = ui::paths;

class SearchViewTest : public MarketViewTest {
 protected:
  // Replaces the one-record items cache of the fixture.
  void write_items_cache(const core::Json& records) {
    write_file(app_dir_ / "items_cache.json", records.dump());
  }

  KovraAuctionRadar& open() {
    KovraAuctionRadar& w = open_window(svc.base_url(), svc.ca_pem());
    EXPECT_TRUE(pump_until([&] { return w.catalogue.catalogue_state->database_ready(); }));
    // Key events reach the entry once the window is on screen.
    EXPECT_TRUE(pump_until([&] { return gui.call({"winfo", "viewable", "."}).as_bool(); }));
    return w;
  }

  // Types into the search entry as the user does: the text changes, then a key is released in it.
  void type(const std::string& text) {
    const std::string entry(paths::search_entry);
    gui.call({entry, "delete", 0, "end"});
    gui.call({entry, "insert", 0, text});
    // Key events go to the focus once the window system has handed it over; the window's first focus-in
    // may still move Tk's focus to "." after a forced focus, so force it until it stays on the entry.
    for (int tries = 0; tries < 30 && gui.call({"focus"}).str() != entry; ++tries) {
      gui.call({"focus", "-force", entry});
      pump_for(100);
    }
    ASSERT_EQ(gui.call({"focus"}).str(), entry);
    gui.call({"event", "generate", entry, "<KeyRelease>", "-keysym", "a"});
    gui.call({"update"});
  }

  std::vector<std::string> hits() { return rows(std::string(paths::search_listbox)); }

  void add_row(int index) {
    const std::string list(paths::search_listbox);
    gui.call({list, "selection", "clear", 0, "end"});
    gui.call({list, "selection", "set", index});
    gui.call({std::string(paths::add_button), "invoke"});
  }
};

core::Json item(const std::string& id, const std::string& name, const std::string& category = "") {
  return {{"id", id}, {"name", name}, {"category", category}};
}

TEST_F(SearchViewTest, RanksExactThenPrefixThenSubstringInCatalogueOrder) {
  write_items_cache(core::Json::array({item("1", "Армейская аптечка", "medicine"),
                                       item("2", "Антирад", "medicine"), item("3", "аптечка научная"),
                                       item("4", "Аптечка", "medicine"), item("5", "АПТЕЧКА", "other")}));
  KovraAuctionRadar& w = open();
  type("  АпТеЧкА ");
  EXPECT_EQ(hits(), (std::vector<std::string>{"Аптечка   [medicine]", "АПТЕЧКА   [other]", "аптечка научная",
                                              "Армейская аптечка   [medicine]"}));
  ASSERT_EQ(w.catalogue.search_results.size(), 4u);
  EXPECT_EQ(w.catalogue.search_results[0]->id, "4");
  EXPECT_EQ(w.catalogue.search_results[3]->id, "1");

  type("ё");  // one character: an empty list, no status row
  EXPECT_TRUE(hits().empty());
  EXPECT_TRUE(w.catalogue.search_results.empty());
  type("   ");
  EXPECT_TRUE(hits().empty());
  type("ёж");
  EXPECT_EQ(hits(), std::vector<std::string>{"Ничего не найдено"});
  EXPECT_TRUE(w.catalogue.search_results.empty());
}

TEST_F(SearchViewTest, ShowsAtMost100HitsByRank) {
  core::Json records = core::Json::array();
  for (int i = 0; i < 40; ++i)
    records.push_back(item("s" + std::to_string(i), "Большой ящик " + std::to_string(i)));
  for (int i = 0; i < 150; ++i) records.push_back(item("p" + std::to_string(i), "Ящик " + std::to_string(i)));
  for (int i = 0; i < 3; ++i) records.push_back(item("e" + std::to_string(i), "ящик"));
  write_items_cache(records);
  KovraAuctionRadar& w = open();
  type("ящик");
  const std::vector<std::string> shown = hits();
  ASSERT_EQ(shown.size(), 100u);
  ASSERT_EQ(w.catalogue.search_results.size(), 100u);
  EXPECT_EQ(shown[0], "ящик");
  EXPECT_EQ(shown[2], "ящик");
  EXPECT_EQ(shown[3], "Ящик 0");
  EXPECT_EQ(shown[99], "Ящик 96");
  EXPECT_EQ(w.catalogue.search_results[99]->id, "p96");
}

TEST_F(SearchViewTest, UntilTheCatalogueIsReadyOnlyTheLoadingRowShowsAndCannotBeAdded) {
  std::filesystem::remove(app_dir_ / "items_cache.json");  // and no game-data folder: the load fails
  KovraAuctionRadar& w = open_window(svc.base_url(), svc.ca_pem());
  ASSERT_TRUE(pump_until([&] { return !dialogs_.shown().empty(); }));
  EXPECT_EQ(dialogs_.shown()[0].title, "База предметов");
  ASSERT_TRUE(pump_until([&] { return w.market.current_item_id.has_value(); }));
  const std::string watchlist_before = read_data("watchlist.json");
  type("ап");
  EXPECT_EQ(hits(), std::vector<std::string>{"База ещё загружается..."});
  EXPECT_TRUE(w.catalogue.search_results.empty());
  add_row(0);
  EXPECT_EQ(w.radar.watchlist.size(), 1u);
  EXPECT_EQ(read_data("watchlist.json"), watchlist_before);
  EXPECT_EQ(w.market.current_item_id, "gdj6");
}

TEST_F(SearchViewTest, ABuildFromTheGameDataSearchesTheTypedTextAgain) {
  std::filesystem::remove(app_dir_ / "items_cache.json");
  const auto folder = app_dir_ / "stalzone-database-main" / "ru" / "items" / "medicine";
  std::filesystem::create_directories(folder);
  write_file(folder / "medkit.json", R"({"id": "medkit", "name": "Аптечка"})");
  write_file(folder / "bandage.json", R"({"id": "bandage", "name": "Бинт"})");
  KovraAuctionRadar& w = open_window(svc.base_url(), svc.ca_pem());
  // Typed before the build has been handed to the GUI thread: no key is released afterwards.
  gui.call({std::string(paths::search_entry), "insert", 0, "апт"});
  ASSERT_TRUE(pump_until([&] { return !hits().empty() && hits()[0] != "База ещё загружается..."; }));
  EXPECT_EQ(hits(), std::vector<std::string>{"Аптечка   [medicine]"});
  EXPECT_EQ(w.catalogue.search_results.size(), 1u);
}

TEST_F(SearchViewTest, AddingAHitAppendsIdAndNameSavesAndOpensIt) {
  write_items_cache(core::Json::parse(
      R"([{"id": "gdj6", "name": "Детектор узкого диапазона «Эльбрус»", "category": "device"},
          {"id": "medkit", "name": "Аптечка", "category": "medicine", "rarity": "common"}])"));
  KovraAuctionRadar& w = open();
  ASSERT_TRUE(pump_until([&] { return w.market.current_item_id == "gdj6" && !w.market.is_loading; }, 10000));
  type("апт");
  ASSERT_EQ(hits(), std::vector<std::string>{"Аптечка   [medicine]"});
  add_row(0);
  const std::string expected =
      "[\n  {\n    \"id\": \"gdj6\",\n    \"name\": \"Детектор узкого диапазона «Эльбрус»\"\n  },\n"
      "  {\n    \"id\": \"medkit\",\n    \"name\": \"Аптечка\"\n  }\n]";
  EXPECT_EQ(read_data("watchlist.json"), expected);
  ASSERT_EQ(w.radar.watchlist.size(), 2u);
  EXPECT_EQ(w.radar.watchlist[1].dump(), R"({"id":"medkit","name":"Аптечка"})");
  EXPECT_EQ(rows(std::string(paths::watchlist_listbox)).back(), "Аптечка");
  EXPECT_EQ(w.market.current_item_id, "medkit");
  EXPECT_EQ(w.market.current_item_name, "Аптечка");
  EXPECT_EQ(cget(std::string(paths::item_name_label), "-text"), "Аптечка");
  EXPECT_EQ(gui.call({std::string(paths::watchlist_listbox), "curselection"}).str(), "1");
  ASSERT_TRUE(wait_until_idle(w));
  EXPECT_EQ(proxy_requests().back().key(), "/RU/auction/medkit/history");

  // Choosing it again changes nothing, writes nothing and opens it again.
  std::filesystem::remove(data_dir_ / "watchlist.json");
  w.select_item("gdj6", "Детектор узкого диапазона «Эльбрус»");
  ASSERT_TRUE(wait_until_idle(w));
  type("апт");
  add_row(0);
  EXPECT_FALSE(std::filesystem::exists(data_dir_ / "watchlist.json"));
  EXPECT_EQ(w.radar.watchlist.size(), 2u);
  EXPECT_EQ(w.market.current_item_id, "medkit");
  EXPECT_TRUE(dialogs_.shown().empty());
}

TEST_F(SearchViewTest, AFailedSaveKeepsTheNewEntryRefillsTheListAndOpensTheItem) {
  write_items_cache(core::Json::parse(
      R"([{"id": "gdj6", "name": "Детектор узкого диапазона «Эльбрус»"}, {"id": "medkit", "name": "Аптечка"}])"));
  KovraAuctionRadar& w = open();
  ASSERT_TRUE(pump_until([&] { return w.market.current_item_id == "gdj6" && !w.market.is_loading; }, 10000));
  std::filesystem::remove(data_dir_ / "watchlist.json");
  std::filesystem::create_directory(data_dir_ / "watchlist.json");  // the file cannot be written
  type("апт");
  add_row(0);
  const auto shown = dialogs_.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Ошибка");
  EXPECT_EQ(shown[0].message.rfind("Не удалось сохранить watchlist.json:\n\n", 0), 0u) << shown[0].message;
  ASSERT_EQ(w.radar.watchlist.size(), 2u);
  EXPECT_EQ(w.radar.watchlist[1].dump(), R"({"id":"medkit","name":"Аптечка"})");
  EXPECT_EQ(rows(std::string(paths::watchlist_listbox)).back(), "Аптечка");
  EXPECT_EQ(w.market.current_item_id, "medkit");
  EXPECT_EQ(gui.call({std::string(paths::watchlist_listbox), "curselection"}).str(), "1");
  ASSERT_TRUE(wait_until_idle(w));
}

TEST_F(SearchViewTest, TheButtonWithoutASelectedRowDoesNothing) {
  KovraAuctionRadar& w = open();
  ASSERT_TRUE(pump_until([&] { return w.market.current_item_id.has_value(); }));
  type("де");
  ASSERT_EQ(hits().size(), 1u);
  gui.call({std::string(paths::search_listbox), "selection", "clear", 0, "end"});
  gui.call({std::string(paths::add_button), "invoke"});
  EXPECT_EQ(w.radar.watchlist.size(), 1u);
}

}  // namespace
}  // namespace kr::test
