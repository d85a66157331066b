// The main window's entry points of the whole-auction scan: the engine is made on first use over the
// window's scope (posts, timers), its catalogue, auction client and fact files; every entry point hands
// over to it. The scanner window attaches itself to the engine while it is open.
#include "app/kovra_auction_radar.hpp"
#include "core/failure.hpp"
#include "scan/engine/global_scan.hpp"

namespace kr {
namespace {

// The GUI thread as the engine sees it: the main window's scope. Posts are dropped once the scope has
// closed; timers never fire after it.
class ScopeGuiThread final : public scan::engine::GuiThread {
 public:
  explicit ScopeGuiThread(tk::Scope& scope) : scope_(scope), poster_(scope.poster()) {}
  void post(std::function<void()> fn) override { poster_(std::move(fn)); }
  scan::engine::TimerId after(int milliseconds, std::function<void()> fn) override {
    return scope_.after(milliseconds, std::move(fn));
  }
  void cancel(scan::engine::TimerId id) override { scope_.cancel(id); }

 private:
  tk::Scope& scope_;
  tk::ScopePoster poster_;
};

}  // namespace

scan::engine::GlobalScan& KovraAuctionRadar::global_scan_engine() {
  if (global_scan) return *global_scan;
  scan::engine::GlobalScanSetup s;
  s.gui = std::make_shared<ScopeGuiThread>(scope);
  s.dialogs = &dialogs;
  s.catalogue = catalogue.catalogue_state;
  s.evaluation.region = region;
  s.evaluation.api_request = [connection = clients.auction](const std::string& endpoint,
                                                            const core::Json& params) {
    if (!connection) throw core::runtime_error(auction::API_UNREACHABLE_MESSAGE);
    return connection->api.api_request(endpoint, params);
  };
  s.facts = &facts;
  s.snapshots_file = setup.market_snapshots_file;
  s.errors_file = setup.auction_errors_file;
  // The engine waits for its coordinators when it goes, before the window's other members go.
  s.queue_deal = [this](const scan::engine::GlobalDeal& deal) { queue_global_deal_telegram(deal.to_json()); };
  global_scan = std::make_unique<scan::engine::GlobalScan>(std::move(s));
  return *global_scan;
}

void KovraAuctionRadar::start_global_scan() {
  global_scan_engine().start_global_scan();
}

void KovraAuctionRadar::stop_global_scan() {
  global_scan_engine().stop_global_scan();
}

void KovraAuctionRadar::toggle_global_auto_scan() {
  global_scan_engine().toggle_global_auto_scan();
}

void KovraAuctionRadar::ensure_global_filter_vars() {
  global_scan_engine().ensure_global_filter_vars();
}

std::size_t KovraAuctionRadar::count_global_filtered_items() {
  return global_scan_engine().count_global_filtered_items();
}

}  // namespace kr
