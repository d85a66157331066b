// Pictures of the sales history for people to look at: build/artifacts/sales_history_table.png (the
// mixed fixture, sorted by price) and sales_history_graph.png (a long history with the read-out shown).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/window_fixture.hpp"
#include "history/history_paths.hpp"
#include "support/artifacts_dir.hpp"
#include "support/fake/fake_service.hpp"
#include "support/fake/history_scripts.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr::test {
namespace {

namespace hp = history::paths;

// Fixture for the pictures. The fake service is a member of the derived class, so it outlives
// TearDown but is destroyed before the WindowTest part.
class HistoryScreenshotTest : public WindowTest {
 protected:
  FakeService svc;
};

TEST_F(HistoryScreenshotTest, TableAndGraph) {
  // The scripted sales are dated from the present clock.
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  add_history_scripts(svc, now);
  svc.set_sales(DEMO_LONG_HISTORY_ID,
                long_sale_history(DEMO_LONG_HISTORY_ID, DEMO_LONG_HISTORY_SALES, now, 60));
  // The item list has to be on disk before the window opens, and the wait below lets the catalogue
  // load before anything is searched.
  write_file(app_dir_ / "items_cache.json", R"([
    {"id": "hist_mixed", "name": "Гравиядро", "category": "artefact"},
    {"id": "blt6", "name": "Патроны 9x39 СП-6", "category": "bullet"}])");
  KovraAuctionRadar& w = open_window(svc.base_url(), svc.ca_pem());
  ASSERT_TRUE(pump_until([&] { return w.catalogue.catalogue_state->database_ready(); }));

  gui.call({std::string(ui::paths::sales_history_button), "invoke"});
  history::HistoryWindow& h = *w.history.windows.back();
  gui.call({"wm", "geometry", h.top(), "1380x780+0+0"});
  gui.call({h.path(hp::query_entry), "insert", 0, "Грав"});
  gui.call({h.path(hp::show_button), "invoke"});
  ASSERT_TRUE(pump_until([&] { return !h.loading(); }, 10000));
  h.sort_by("unit");
  pump_for(300);  // the new size drawn
  const auto table = artifacts_dir() / "sales_history_table.png";
  save_screenshot(h.top(), table);
  EXPECT_GT(std::filesystem::file_size(table), 10000u);

  // Without this the new text would go in front of the old and the query would read "9x39Грав".
  gui.call({h.path(hp::query_entry), "delete", 0, "end"});
  gui.call({h.path(hp::query_entry), "insert", 0, "9x39"});
  gui.call({h.path(hp::show_button), "invoke"});
  ASSERT_TRUE(pump_until([&] { return !h.loading(); }, 20000));
  h.open_graph();
  history::GraphWindow& g = *h.graphs().back();
  gui.call({"wm", "geometry", g.top(), "1050x620+40+40"});
  // Waits for the layout at the new width: the last point must lie beyond 900 of about 1050
  // pixels.
  ASSERT_TRUE(pump_until([&] { return g.coords().size() > 100 && g.coords().back().x > 900; }, 5000));
  pump_for(150);
  // A point two thirds along: with 150 points, index 100. The wait above ensures that the list is
  // not empty.
  const history::PlotPoint& p = g.coords()[g.coords().size() * 2 / 3];
  gui.call({"event", "generate", g.canvas(), "<Motion>", "-x", static_cast<int>(p.x), "-y",
            static_cast<int>(p.y)});
  // Tk handles a generated event at once, so the guide, dot, box and text exist without another
  // wait.
  EXPECT_EQ(g.tooltip().size(), 4u);
  const auto graph = artifacts_dir() / "sales_history_graph.png";
  save_screenshot(g.top(), graph);
  // A size floor is the only automatic check of the picture; its look is left to people.
  EXPECT_GT(std::filesystem::file_size(graph), 10000u);
}

}  // namespace
}  // namespace kr::test
