// Fixture of the market view's GUI tests: the main window over the fake service (real HTTPS on 127.0.0.1),
// a watchlist chosen by the test, and readers of the panel and the lots table.
#pragma once

#include <string>
#include <vector>

#include "app/window_fixture.hpp"
#include "support/fake/fake_service.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr::test {

// One lots-table row as the widget holds it.
struct TableRow {
  std::vector<std::string> values;
  std::string tag;
  bool operator==(const TableRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TableRow& row) {
  out << "{";
  for (const std::string& v : row.values) out << '"' << v << "\" ";
  return out << row.tag << "}";
}

// The worked example: lots A to G and seven sales, of which four give a price.
inline const char* const EXAMPLE_LOTS = R"([
  {"buyoutPrice": 1300, "amount": 2, "currentPrice": 0, "startPrice": 400},
  {"buyoutPrice": "520", "amount": "1", "currentPrice": "500"},
  {"buyoutPrice": 0},
  {"buyoutPrice": 1500, "amount": 2},
  {"buyoutPrice": 520, "currentPrice": "no number"},
  {"buyoutPrice": 900, "amount": "2.5"},
  {"buyoutPrice": 520}])";
inline const char* const EXAMPLE_SALES = R"([
  {"price": 1000, "amount": 2},
  {"buyoutPrice": "900"},
  {"price": 0, "finalPrice": 700, "amount": 1},
  {"price": null, "amount": 3},
  {"price": "1 200"},
  {"price": 800, "amount": -1},
  {"price": 600, "amount": 0}])";

class MarketViewTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The proxy answers lots in the order they were set: the fake's own buyout sort puts numeric texts
    // last, which would part B and G, equal at 520, from the order the example lists them in.
    svc.add_route("POST", "/stalzone/proxy", [this](const RecordedRequest& r) {
      RecordedRequest unsorted = r;
      if (auto body = r.json();
          body && body->is_object() && body->contains("params") && (*body)["params"].is_object()) {
        (*body)["params"].erase("sort");
        unsorted.body = body->dump();
      }
      return svc.proxy_answer(unsorted);
    });
  }

  void serve_example(const std::string& item_id) {
    svc.set_lots(item_id, core::Json::parse(EXAMPLE_LOTS));
    svc.set_sales(item_id, core::Json::parse(EXAMPLE_SALES));
  }

  // Watches `items` ({id, name} pairs, the first opens 250 ms after start) and opens the window over the
  // fake service. Waits until the first item's load has ended.
  KovraAuctionRadar& open_market_window(const std::vector<std::pair<std::string, std::string>>& items) {
    core::Json list = core::Json::array();
    for (const auto& [id, name] : items) list.push_back({{"id", id}, {"name", name}});
    write_data("watchlist.json", list.dump());
    KovraAuctionRadar& w = open_window(svc.base_url(), svc.ca_pem());
    EXPECT_TRUE(pump_until([&] { return w.market.current_item_id.has_value(); }));
    EXPECT_TRUE(wait_until_idle(w));
    return w;
  }

  // Pumps until no load runs any more.
  bool wait_until_idle(KovraAuctionRadar& w, int timeout_ms = 10000) {
    return pump_until([&] { return !w.market.is_loading; }, timeout_ms);
  }

  std::vector<TableRow> table() {
    std::vector<TableRow> rows;
    for (const tk::Obj& id : gui.call({std::string(ui::paths::tree), "children", ""}).elements()) {
      TableRow row;
      for (const tk::Obj& v : gui.call({std::string(ui::paths::tree), "item", id, "-values"}).elements())
        row.values.push_back(v.str());
      row.tag = gui.call({std::string(ui::paths::tree), "item", id, "-tags"}).str();
      rows.push_back(std::move(row));
    }
    return rows;
  }

  // One column of the table, top to bottom.
  std::vector<std::string> column(std::size_t position) {
    std::vector<std::string> out;
    for (const TableRow& row : table()) out.push_back(row.values.at(position));
    return out;
  }

  std::string text(std::string_view widget) { return cget(std::string(widget), "-text"); }
  std::string colour(std::string_view widget) { return cget(std::string(widget), "-fg"); }

  // The auction proxy's requests received so far, in order (the window also asks the notification relay).
  std::vector<RecordedRequest> proxy_requests() {
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : svc.requests())
      if (r.path == "/stalzone/proxy") out.push_back(r);
    return out;
  }
  std::vector<std::string> endpoints() {
    std::vector<std::string> out;
    for (const RecordedRequest& r : proxy_requests()) out.push_back(r.key());
    return out;
  }

  // Clicks the heading of column `key` (its own -command).
  void click_heading(const std::string& key) {
    gui.call({"eval", gui.call({std::string(ui::paths::tree), "heading", key, "-command"})});
  }

  FakeService svc;
};

}  // namespace kr::test
