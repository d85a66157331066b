// The scanner window: the scan settings, the status and progress display, the buttons that drive the scan
// engine, and the grouped results table. One object per opening; it hands itself to the engine while its
// toplevel is open and takes itself back when it closes. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scan/engine/global_scan.hpp"
#include "scan/engine/scan_seam.hpp"
#include "scan/window/filter_dialog.hpp"
#include "scan/window/scan_rows.hpp"
#include "tk/scope.hpp"
#include "tk/tk.hpp"

namespace kr::scan::window {

// Widget paths below the toplevel.
namespace paths {
inline constexpr const char* top = ".global_scanner";
inline constexpr const char* title_art = ".global_scanner.title_bar.title_art";
inline constexpr const char* threshold = ".global_scanner.controls_bar.controls.cb";
inline constexpr const char* min_profit = ".global_scanner.controls_bar.controls.profit_entry";
inline constexpr const char* filters = ".global_scanner.controls_bar.controls.filters";
inline constexpr const char* artifacts = ".global_scanner.controls_bar.controls.artifacts";
inline constexpr const char* auto_check = ".global_scanner.controls_bar.controls.auto_cb";
inline constexpr const char* auto_minutes = ".global_scanner.controls_bar.controls.auto_minutes";
inline constexpr const char* telegram = ".global_scanner.controls_bar.controls.telegram";
inline constexpr const char* history = ".global_scanner.controls_bar.controls.history";
inline constexpr const char* start = ".global_scanner.actions_bar.start";
inline constexpr const char* stop = ".global_scanner.actions_bar.stop";
inline constexpr const char* min_daily = ".global_scanner.signals_bar.min_daily";
inline constexpr const char* reliable = ".global_scanner.signals_bar.reliable";
inline constexpr const char* status = ".global_scanner.info.status";
inline constexpr const char* progress_bar = ".global_scanner.info.progress_row.bar";
inline constexpr const char* percent = ".global_scanner.info.progress_row.percent";
inline constexpr const char* progress = ".global_scanner.info.progress";
inline constexpr const char* quality = ".global_scanner.artifact_filters.qcb";
inline constexpr const char* upgrade = ".global_scanner.artifact_filters.pcb";
inline constexpr const char* tree = ".global_scanner.table_frame.tree";
}  // namespace paths

inline constexpr const char* SCANNER_TITLE = "Kovra Auction Radar — Весь аукцион";
inline constexpr const char* SCANNER_READY = "Готов к сканированию. Порог по умолчанию: −20%.";

class ScannerWindow final : public engine::ScanWindowSeam {
 public:
  struct Hooks {
    std::function<std::string(const std::string& frame)> zone_banner;  // fills the header art frame
    std::function<void()> open_telegram, open_history;
    std::function<void(const std::string& item_id, const std::string& name)> open_item;
    ResultSort* sort = nullptr;  // the user's sort, kept by the owner across openings
  };

  // Builds the toplevel (a child of ".") and attaches itself to `engine`.
  ScannerWindow(tk::Tk& gui, engine::GlobalScan& engine, Hooks hooks);
  ~ScannerWindow() override;
  ScannerWindow(const ScannerWindow&) = delete;
  ScannerWindow& operator=(const ScannerWindow&) = delete;

  // Restores and raises the toplevel.
  void raise();
  // The close button: automatic scans off, the scan stopped, the toplevel destroyed.
  void close_global_scanner();
  void scan_artifacts_only();
  // "⚙ ФИЛЬТРЫ": a new filter dialog over the same switches on every press.
  void open_global_filters();
  // The newest open dialog's count; every open dialog's boxes show the switches.
  void update_global_filter_count();
  const std::vector<std::unique_ptr<FilterDialog>>& filter_dialogs() const { return filter_dialogs_; }
  // A new artefact choice shown: the rows it hides detached, those it shows in order.
  void _rebuild_global_results_view();
  // Renders every stored deal anew, as a reopened window does at its first arrival.
  void show_results_anew();
  bool artifact_result_visible(const engine::GlobalDeal& deal);
  // Opens the first selected row's item in the main window.
  void open_global_result();
  void sort_global_tree(const std::string& column);
  void _apply_global_tree_sort(const std::string& column, bool reverse);

  // engine::ScanWindowSeam
  bool is_open() override;
  engine::ScanSettingsTexts scan_settings() override;
  void set_min_profit_text(const std::string& text) override;
  void set_min_daily_text(const std::string& text) override;
  bool auto_checked() override;
  void set_auto_checked(bool on) override;
  std::string auto_minutes_text() override;
  void set_auto_minutes_text(const std::string& text) override;
  void set_status(const std::string& text, const std::string& colour) override;
  void clear_results_table() override;
  void _set_global_progress_visual(std::size_t current, std::size_t total, std::size_t found) override;
  void _add_global_result(const engine::GlobalDeal& result) override;

 private:
  std::string make_toplevel();
  void build();
  void build_title();
  void build_controls();
  void build_actions();
  void build_info();
  void build_artifact_filters();
  void build_table();
  void build_footer();
  std::string get(const char* path);
  ArtifactView artifact_view();
  const ResultSort& recorded_sort() const { return hooks_.sort ? *hooks_.sort : own_sort_; }
  // Which stored deals the artefact choice lets through.
  std::vector<bool> visible_deals();
  // The table's rows: all of them anew (the hidden ones detached), their order, the cells of one; every
  // item deleted; no row stays selected.
  void show_all_rows();
  void delete_items();
  void show_row_order();
  tk::Obj row_values(std::size_t row) const;
  void forget_selection();
  void put(const char* path, const std::string& text);
  bool exists(const char* path);

  tk::Tk& gui_;
  engine::GlobalScan& engine_;
  Hooks hooks_;
  std::string auto_var_, reliable_var_;
  ResultTable table_;      // what the table shows; row id "r<n>" is table_.rows()[n]
  std::size_t items_ = 0;  // the tree's items: r0 .. r<items_ - 1>, attached or detached
  ResultSort own_sort_;
  std::vector<std::unique_ptr<FilterDialog>> filter_dialogs_;  // closed ones are dropped at the next opening
  int dialogs_made_ = 0;
  tk::Scope scope_;  // after what its callbacks use
};

}  // namespace kr::scan::window
