// The whole-auction scan: starting, stopping and finishing scans, the coordinator thread with its pool of
// six evaluation threads, the scan's settings and flags, the seen-deal memory, automatic repeat scans and
// the snapshot line of every scan that ran to its end. No Tk: the GUI thread and the scanner window are
// reached through scan_seam.hpp, so the engine runs in tests without a display.
//
// Threads: every operation of this class runs on the GUI thread. A coordinator thread per scan evaluates
// the candidates on its pool, consumes the outcomes in completion order and posts every deal, every
// progress step and the completion to the GUI thread with its scan's generation; a callback of a scan that
// is no longer current does nothing. What a coordinator reads while the GUI thread may write it lives in
// ScanShared (atomics, and the seen-deal set under its lock); everything else it gets as copies at start.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "auction/client/facts.hpp"
#include "catalogue/item_record.hpp"
#include "core/dialogs.hpp"
#include "scan/engine/category_groups.hpp"
#include "scan/engine/item_evaluation.hpp"
#include "scan/engine/scan_seam.hpp"
#include "scan/engine/scan_texts.hpp"

namespace kr::scan::engine {

inline constexpr std::size_t SCAN_POOL_SIZE = 6;

// Single values the GUI thread writes and coordinators read, and the seen-deal set with its lock.
struct ScanShared {
  std::atomic<bool> global_scan_stop{false};
  std::atomic<std::uint64_t> global_scan_generation{0};
  std::atomic<double> global_min_daily_sales{0.0};
  std::atomic<bool> global_only_reliable{false};
  std::atomic<bool> global_auto_enabled{false};

  std::mutex seen_lock;
  std::unordered_set<DealFingerprint> global_seen_deals;  // under seen_lock
};

// The scan state of the main window (GUI thread, apart from `shared`).
struct GlobalScanState {
  bool global_scan_running = false;
  std::vector<GlobalDeal> global_scan_results;  // stored by the scanner table, emptied at each start
  std::optional<TimerId> global_auto_after_id;
  int global_auto_interval_minutes = DEFAULT_AUTO_MINUTES;
  bool settings_read = false;  // global_min_daily_sales and global_only_reliable are set from the first start
  GlobalFilters filters;       // global_filter_vars
  std::shared_ptr<ScanShared> shared = std::make_shared<ScanShared>();
};

struct GlobalScanSetup {
  std::shared_ptr<GuiThread> gui;
  core::Dialogs* dialogs = nullptr;
  std::shared_ptr<const catalogue::CatalogueState> catalogue;
  // api_request (paced, thread-safe) and the region; set_tradeability is filled from `facts`.
  EvaluationContext evaluation;
  // The fact files; must outlive the engine (it waits for its coordinators when it goes).
  auction::AuctionFacts* facts = nullptr;
  std::filesystem::path snapshots_file;  // MARKET_SNAPSHOTS_FILE
  std::filesystem::path errors_file;     // AUCTION_ERRORS_FILE, shown in the summary
  // queue_global_deal_telegram; called on a coordinator thread for each deal not seen before while
  // automatic scanning is on. Must outlive the engine.
  std::function<void(const GlobalDeal&)> queue_deal;
  std::function<std::chrono::system_clock::time_point()> wall_clock = [] {
    return std::chrono::system_clock::now();
  };
  std::size_t pool_size = SCAN_POOL_SIZE;
};

class GlobalScan {
 public:
  explicit GlobalScan(GlobalScanSetup setup);
  // Stops every coordinator and waits for it (at most the evaluations in progress).
  ~GlobalScan();
  GlobalScan(const GlobalScan&) = delete;
  GlobalScan& operator=(const GlobalScan&) = delete;

  GlobalScanState state;

  // ---- the scanner window ----
  // The window hands itself over when it opens; closing switches automatic scans off, stops the scan and
  // clears the running flag at once (a new scan may start while the old coordinator drains).
  void attach_window(ScanWindowSeam* window) { window_ = window; }
  void scanner_window_closed();
  ScanWindowSeam* window() const { return window_; }

  // ---- category switches ----
  void ensure_global_filter_vars() { state.filters.ensure(); }
  FilterSwitches& filter_switches() { return state.filters.ensure(); }
  bool global_item_enabled(const catalogue::ItemRecord& item);
  void global_filter_select_all() { filter_switches().select_all(); }
  void global_filter_clear_all() { filter_switches().clear_all(); }
  void global_filter_defaults() { filter_switches().defaults(); }
  std::size_t count_global_filtered_items();

  // ---- scans ----
  void start_global_scan();
  void stop_global_scan();
  void _update_global_progress(std::size_t current, std::size_t total, std::size_t found,
                               const std::string& name);
  void _finish_global_scan(const ScanTotals& totals);
  void save_scan_snapshot(std::size_t processed, std::size_t found);

  // ---- automatic scans ----
  void toggle_global_auto_scan();
  void _schedule_next_global_auto_scan();
  void _run_global_auto_scan();

 private:
  struct Job;
  static void _global_scan_worker(std::shared_ptr<Job> job);
  void set_status(const std::string& text, const std::string& colour);
  void cancel_auto_timer();
  void reap_coordinators(bool all);

  GlobalScanSetup setup_;
  ScanWindowSeam* window_ = nullptr;
  struct Coordinator {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
  };
  std::vector<Coordinator> coordinators_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // GUI thread: false once destroyed
};

}  // namespace kr::scan::engine
