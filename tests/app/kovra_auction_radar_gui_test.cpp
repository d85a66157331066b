// The main window's start-up sequence on real Tk: look of the root window, the watchlist at first and
// later starts, the config dialog before the layout, a server that cannot be reached, and timers and
// worker results that must not outlive the window.
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "app/kovra_auction_radar.hpp"
#include "app/window_fixture.hpp"
#include "auction/client/api_client.hpp"
#include "core/clock.hpp"
#include "domain/version.hpp"
#include "support/fake/fake_service.hpp"
#include "support/file_size_limit.hpp"
#include "support/special_files.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr::test {
namespace {

using Clock = std::chrono::steady_clock;
namespace paths = ui::paths;

const std::string ELBRUS = "Детектор узкого диапазона «Эльбрус»";
const std::string DEFAULT_FILE =
    "[\n  {\n    \"id\": \"gdj6\",\n    \"name\": \"Детектор узкого диапазона «Эльбрус»\"\n  }\n]";

using MainWindow = WindowTest;

TEST_F(MainWindow, HasItsTitleSizeSmallestSizeAndBackground) {
  open_window();
  EXPECT_EQ(gui.call({"wm", "title", "."}).str(), std::string("Kovra Auction Radar v") + domain::APP_VERSION);
  EXPECT_EQ(gui.call({"wm", "minsize", "."}).str(), "1100 650");
  EXPECT_EQ(gui.call({".", "cget", "-background"}).str(), "#06131c");
  ASSERT_TRUE(pump_until([&] { return gui.call({"winfo", "ismapped", "."}).as_bool(); }));
  gui.call({"update", "idletasks"});
  EXPECT_EQ(gui.call({"winfo", "width", "."}).as_int(), 1500);
  EXPECT_EQ(gui.call({"winfo", "height", "."}).as_int(), 860);
  // The window manager may not shrink it below the smallest size.
  gui.call({"wm", "geometry", ".", "800x500"});
  gui.call({"update"});
  EXPECT_GE(gui.call({"winfo", "width", "."}).as_int(), 1100);
  EXPECT_GE(gui.call({"winfo", "height", "."}).as_int(), 650);
}

TEST_F(MainWindow, FirstStartWritesTheDefaultItemAndOpensItAfter250Ms) {
  const auto started = Clock::now();
  KovraAuctionRadar& w = open_window();
  ASSERT_EQ(w.radar.watchlist.size(), 1u);
  EXPECT_EQ(read_data("watchlist.json"), DEFAULT_FILE);
  EXPECT_EQ(rows(std::string(ui::paths::watchlist_listbox)), std::vector<std::string>{ELBRUS});
  EXPECT_FALSE(w.market.current_item_id.has_value()) << "opened before the event loop ran";

  ASSERT_TRUE(pump_until([&] { return w.market.current_item_id.has_value(); }));
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
  EXPECT_GE(waited, 245);
  EXPECT_EQ(w.market.current_item_id, "gdj6");
  EXPECT_EQ(w.market.current_item_name, ELBRUS);
  EXPECT_TRUE(other_dialogs().empty());
}

TEST_F(MainWindow, AWatchlistThatGivesNoEntriesGetsTheDefaultItem) {
  struct Case {
    const char* name;
    std::string content;
    bool keeps_copy;
  };
  const Case cases[] = {
      {"an empty array behaves as a missing file", "[]", false},
      {"an object is not used", R"({"id": "x", "name": "X"})", true},
      {"damaged JSON", "[{\"id\": ", true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(data_dir_ / "watchlist.json.damaged");
    write_data("watchlist.json", c.content);
    KovraAuctionRadar& w = open_window();
    EXPECT_EQ(w.radar.watchlist.size(), 1u) << c.name;
    EXPECT_EQ(read_data("watchlist.json"), DEFAULT_FILE) << c.name;
    EXPECT_EQ(std::filesystem::exists(data_dir_ / "watchlist.json.damaged"), c.keeps_copy) << c.name;
    if (c.keeps_copy) {
      EXPECT_EQ(read_data("watchlist.json.damaged"), c.content) << c.name;
    }
    close_window();
    destroy_root_children();
  }
  EXPECT_TRUE(other_dialogs().empty());
}

TEST_F(MainWindow, AWatchlistWithEntriesIsNotRewrittenAndItsFirstEntryOpens) {
  const std::string file =
      R"([{"id":"b7","name":"Бинт","max_buy_price":1500.75,"note":1},{"id":"gdj6","name":"E"}])";
  write_data("watchlist.json", file);
  KovraAuctionRadar& w = open_window();
  EXPECT_EQ(read_data("watchlist.json"), file);
  EXPECT_EQ(rows(std::string(ui::paths::watchlist_listbox)),
            (std::vector<std::string>{"Бинт  [лимит ≤ 1 501 ₽]", "E"}));
  ASSERT_TRUE(pump_until([&] { return w.market.current_item_id.has_value(); }));
  EXPECT_EQ(w.market.current_item_id, "b7");
  EXPECT_EQ(w.market.current_item_name, "Бинт");
}

TEST_F(MainWindow, AWatchlistFirstEntryWithoutAnIdOpensNothing) {
  write_data("watchlist.json", R"([{"name": "A"}, {"id": "gdj6", "name": "E"}])");
  KovraAuctionRadar& w = open_window();
  EXPECT_EQ(rows(std::string(ui::paths::watchlist_listbox)), (std::vector<std::string>{"A", "E"}));
  pump_for(400);
  EXPECT_FALSE(w.market.current_item_id.has_value());
}

TEST_F(MainWindow, AFailedWriteOfTheDefaultWatchlistIsShownAndStartUpGoesOn) {
  KovraAuctionRadar* opened = nullptr;
  {
    const testing_files::FileSizeLimit full_disk(8);  // no watchlist.json yet; its write fails
    opened = &open_window();
  }
  KovraAuctionRadar& w = *opened;
  const auto shown = other_dialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, core::RecordingDialogs::Kind::error);
  EXPECT_EQ(shown[0].title, "Ошибка");
  EXPECT_EQ(shown[0].message.rfind("Не удалось сохранить watchlist.json:\n\n", 0), 0u) << shown[0].message;
  ASSERT_EQ(w.radar.watchlist.size(), 1u);
  EXPECT_EQ(rows(std::string(ui::paths::watchlist_listbox)), std::vector<std::string>{ELBRUS});
  ASSERT_TRUE(pump_until([&] { return w.market.current_item_id.has_value(); }));
  EXPECT_EQ(w.market.current_item_id, "gdj6");
}

// Anything in place of watchlist.json that cannot be read is told once and left as it is: the window works
// with the default item, and a change is refused in the save dialog rather than written over the file.
TEST_F(MainWindow, AWatchlistThatCannotBeReadIsToldAndNeverReplaced) {
  using testing_files::Special;
  const std::filesystem::path file = data_dir_ / "watchlist.json";
  // Every kind the reader refuses; an unreadable file is readable to the root this test may run as.
  for (const testing_files::SpecialFile& c : testing_files::SPECIAL_FILES) {
    if (c.read() || c.kind == Special::unreadable) continue;
    SCOPED_TRACE(testing_files::special_name(c.kind));
    std::filesystem::remove_all(file);
    if (!testing_files::plant(file, c.kind, DEFAULT_FILE, core::DATA_FILE_BOUND))
      continue;  // a kind of POSIX only
    const std::string before = testing_files::snapshot(file);
    std::string failure = c.failure;  // P for the path
    for (std::size_t at; (at = failure.find("'P")) != std::string::npos;)
      failure.replace(at, 2, "'" + file.string());
    dialogs_.clear();
    KovraAuctionRadar& w = open_window();
    auto shown = other_dialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, core::RecordingDialogs::Kind::error);
    EXPECT_EQ(shown[0].title, "Ошибка");
    EXPECT_EQ(shown[0].message, "Не удалось прочитать watchlist.json:\n\n" + failure);
    EXPECT_EQ(rows(std::string(ui::paths::watchlist_listbox)), std::vector<std::string>{ELBRUS});
    ASSERT_TRUE(pump_until([&] { return w.market.current_item_id.has_value(); }));
    EXPECT_EQ(w.market.current_item_id, "gdj6");

    gui.call({std::string(ui::paths::watchlist_listbox), "selection", "set", 0});
    gui.set_var(std::string(ui::vars::custom_limit_var), "100");
    w.save_custom_limit();
    shown = other_dialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].message,
              "Не удалось сохранить watchlist.json:\n\nФайл оставлен как есть до перезапуска программы: " +
                  failure);
    EXPECT_EQ(w.radar.watchlist[0]["max_buy_price"], 100.0) << "the change stays in memory";
    EXPECT_EQ(testing_files::snapshot(file), before);
    close_window();
    destroy_root_children();
  }
}

// The constructor makes no request; the three timers then fire in the order 250, 700, 2500 ms, each no
// earlier than its delay: the first item's lots and sales, the Telegram state, the update manifest.
TEST_F(MainWindow, StartUpTimersFireInOrderAfterTheirDelays) {
  FakeService svc;
  const double before = core::system_clock().now();
  KovraAuctionRadar& w = open_window(svc.base_url(), svc.ca_pem());
  EXPECT_EQ(svc.request_count(), 0u) << "the constructor asked the network";
  ASSERT_TRUE(pump_until([&] { return svc.request_count() >= 4 && !w.update_check.running(); }, 10000));
  // Where each request came, and when (the sales follow the lots, whenever their answer came).
  std::map<std::string, std::pair<std::size_t, double>> seen;
  const std::vector<RecordedRequest> requests = svc.requests();
  ASSERT_EQ(requests.size(), 4u);
  for (std::size_t i = 0; i < requests.size(); ++i) seen[requests[i].key()] = {i, requests[i].time - before};
  const auto lots = seen.at("/RU/auction/gdj6/lots"), sales = seen.at("/RU/auction/gdj6/history"),
             telegram = seen.at("/telegram/status"), update = seen.at("/updates/windows/latest");
  EXPECT_LT(lots.first, sales.first);
  EXPECT_LT(lots.first, telegram.first);
  EXPECT_LT(telegram.first, update.first);
  EXPECT_GE(lots.second, 0.25);
  EXPECT_GE(telegram.second, 0.7);
  EXPECT_GE(update.second, 2.5);
  EXPECT_EQ(w.market.current_item_id, "gdj6");
  close_window();  // before the service, which otherwise waits for the window's kept-alive connections
}

TEST_F(MainWindow, WithTheServerUnreachableTheMarketViewReportsTheFirstItemsFailure) {
  KovraAuctionRadar& w = open_window();
  ASSERT_TRUE(pump_until([&] { return !dialogs_.shown().empty(); }, 10000));
  const auto shown = dialogs_.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Kovra Auction Radar");
  EXPECT_EQ(shown[0].message,
            std::string("Не удалось получить данные:\n\nRuntimeError: ") + auction::API_UNREACHABLE_MESSAGE);
  EXPECT_FALSE(w.market.is_loading);
  EXPECT_EQ(cget(std::string(ui::paths::ui_api_state), "-text"), "● API: ошибка");
  EXPECT_EQ(cget(std::string(ui::paths::signal_label), "-text"), "Не удалось получить данные.");
  EXPECT_EQ(cget(std::string(ui::paths::item_info_label), "-text"), "ID: gdj6   |   Регион: RU");
}

// Records, with each dialog, whether the layout already stood.
class LayoutProbeDialogs : public core::RecordingDialogs {
 public:
  explicit LayoutProbeDialogs(tk::Tk& gui) : gui_(gui) {}
  void show_error(const std::string& title, const std::string& message) override {
    layout_existed = gui_.call({"winfo", "exists", std::string(paths::main)}).as_bool();
    RecordingDialogs::show_error(title, message);
  }
  bool layout_existed = true;

 private:
  tk::Tk& gui_;
};

TEST_F(MainWindow, ADamagedConfigShowsItsDialogBeforeTheLayoutAndKeepsRU) {
  write_data("config.ini", "region = EU\n[STALZONE]\nregion = EU\n");
  LayoutProbeDialogs probe(gui);
  KovraAuctionRadar& w = open_window_with(probe);
  const auto shown = probe.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "config.ini");
  EXPECT_EQ(shown[0].message.rfind("Не удалось прочитать config.ini:\n\n", 0), 0u) << shown[0].message;
  EXPECT_FALSE(probe.layout_existed);
  EXPECT_EQ(w.region, "RU");
  EXPECT_TRUE(gui.call({"winfo", "exists", std::string(paths::main)}).as_bool());
}

TEST_F(MainWindow, ReadsTheRegionFromConfig) {
  write_data("config.ini", "[STALZONE]\nregion = eu\n");
  EXPECT_EQ(open_window().region, "EU");
}

TEST_F(MainWindow, StaysUsableWithTheServerUnreachable) {
  KovraAuctionRadar& w = open_window();
  EXPECT_EQ(cget(std::string(ui::paths::ui_update_state), "-text"), "Обновления: ожидание");
  ASSERT_TRUE(pump_until(
      [&] { return cget(std::string(ui::paths::ui_update_state), "-text") == "Обновления: недоступны"; },
      10000));
  EXPECT_FALSE(w.update_check.running());
  EXPECT_EQ(cget(std::string(ui::paths::ui_telegram_state), "-text"), "● Telegram: выключен");
  EXPECT_EQ(cget(std::string(ui::paths::ui_telegram_state), "-fg"), "#91a4b5");
  EXPECT_FALSE(w.telegram_is_ready());
  EXPECT_TRUE(other_dialogs().empty());
  // Still answers: the threshold reads back and the list box is alive.
  gui.set_var(std::string(ui::vars::threshold_var), "20%");
  w.on_threshold_change();
  EXPECT_EQ(w.radar.radar_threshold, 20);
  EXPECT_EQ(rows(std::string(ui::paths::watchlist_listbox)).size(), 1u);
}

TEST_F(MainWindow, AManualCheckWithTheServerUnreachableShowsTheFailure) {
  KovraAuctionRadar& w = open_window();
  w.check_for_updates_async();
  EXPECT_EQ(cget(std::string(ui::paths::ui_update_state), "-text"), "Обновления: проверка…");
  w.check_for_updates_async();  // a second click while the check runs does nothing
  ASSERT_TRUE(pump_until([&] { return !w.update_check.running(); }, 10000));
  EXPECT_EQ(cget(std::string(ui::paths::ui_update_state), "-text"), "Обновления: недоступны");
  const auto shown = other_dialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Обновления");
  EXPECT_EQ(shown[0].message.rfind("Не удалось проверить обновления:\n", 0), 0u) << shown[0].message;
}

TEST_F(MainWindow, NoTimerOrWorkerResultReachesAClosedWindow) {
  KovraAuctionRadar& w = open_window();
  bool called = false;
  w.refresh_telegram_status_async(
      [&](std::optional<core::Json>, std::optional<std::string>) { called = true; });
  close_window();
  destroy_root_children();
  pump_for(3000);  // past every start-up timer; the refused connection has answered long before
  EXPECT_FALSE(called);
  EXPECT_TRUE(other_dialogs().empty());
}

// The window object can go while its widgets stay (secondary windows do it all the time): every button,
// binding and heading that named one of its commands then runs nothing of it. Under the sanitizer build a
// late call into the freed object would be reported here.
TEST_F(MainWindow, TheWidgetsOfADestroyedWindowObjectReachNothingOfIt) {
  open_window();
  ASSERT_TRUE(
      pump_until([&] { return window_->market.current_item_id && !window_->market.is_loading; }, 8000));
  close_window();
  pump_for(50);
  (void)test::take_background_errors();
  for (std::string_view button : {paths::refresh_button, paths::add_button, paths::remove_button,
                                  paths::radar_button, paths::update_button, paths::add_calculator_button})
    EXPECT_THROW(gui.call({button, "invoke"}), tk::TclError) << button;
  gui.call({"event", "generate", paths::search_entry, "<KeyRelease>", "-keysym", "a"});
  gui.call({"event", "generate", paths::upper, "<Enter>"});
  gui.call({"event", "generate", paths::watchlist_listbox, "<<ListboxSelect>>"});
  const std::string heading_command = gui.call({paths::tree, "heading", "per_item", "-command"}).str();
  EXPECT_NE(gui.call({"catch", heading_command}).as_int(), 0);
  pump_for(50);
  // Each late event is a background error of Tk's ("invalid command name"), and nothing more.
  for (const std::string& e : test::take_background_errors())
    EXPECT_NE(e.find("invalid command name"), std::string::npos) << e;
  destroy_root_children();
}

TEST_F(MainWindow, ACancelledTimerNeverRuns) {
  KovraAuctionRadar& w = open_window();
  int fired = 0, cancelled = 0;
  const tk::TimerId id = w.after(20, [&] { ++cancelled; });
  w.after(40, [&] { ++fired; });
  w.cancel_timer(id);
  w.cancel_timer(id);  // twice is harmless
  ASSERT_TRUE(pump_until([&] { return fired == 1; }));
  pump_for(50);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace kr::test
