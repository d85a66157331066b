// The scan history window on real Tk: opened from the scanner window, one more on every press, a read-only
// listing read once at opening, and the message for a missing file.
#include <gtest/gtest.h>

#include "app/window_fixture.hpp"
#include "scan/window/scan_history.hpp"
#include "scan/window/scanner_window.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr::test {
namespace {

class ScanHistoryWindowTest : public WindowTest {
 protected:
  std::string listing(const std::string& top) {
    return gui.call({top + ".text", "get", "1.0", "end-1c"}).str();
  }
  void press_history() { gui.call({std::string(scan::window::paths::history), "invoke"}); }
};

TEST_F(ScanHistoryWindowTest, EveryPressOpensAnotherReadOnlyListingReadOnce) {
  open_window();
  gui.call({std::string(ui::paths::global_scan_button), "invoke"});
  press_history();
  const std::string first = ".scan_history1";
  ASSERT_TRUE(gui.call({"winfo", "exists", first}).as_bool());
  EXPECT_EQ(gui.call({"wm", "title", first}).str(), "История сканов — Kovra Radar");
  EXPECT_EQ(gui.call({first + ".title", "cget", "-text"}).str(), "ИСТОРИЯ СКАНОВ");
  EXPECT_EQ(listing(first), scan::window::SCAN_HISTORY_EMPTY);
  EXPECT_EQ(gui.call({first + ".text", "cget", "-state"}).str(), "disabled");

  write_data("market_snapshots.jsonl",
             R"({"time": "2024-05-01T12:00:00+00:00", "region": "RU", "checked": 8, "deals": 1, "top": [)"
             R"({"name": "Бинт", "id": "b", "quality": "", "buy": 600000.0, "profit": 300000.0}]})"
             "\n");
  press_history();
  const std::string second = ".scan_history2";
  ASSERT_TRUE(gui.call({"winfo", "exists", second}).as_bool());
  EXPECT_EQ(
      listing(second),
      "2024-05-01 12:00 UTC | RU | проверено 8 | сделок 1\n  Бинт : 600 000 ₽ → оценка 300 000 ₽\n\n");
  EXPECT_EQ(listing(first), scan::window::SCAN_HISTORY_EMPTY);  // the older window keeps what it read

  // Closing one leaves the other; the next press takes the free name again.
  gui.call({"destroy", first});
  press_history();
  EXPECT_EQ(listing(first), listing(second));
  gui.call({"destroy", first});
  gui.call({"destroy", second});
}

}  // namespace
}  // namespace kr::test
