// What the scan engine needs of the world around it, as two interfaces: the GUI thread (posting from any
// thread, one-shot timers) and the scanner window (its settings fields, status line, progress display and
// results table). The main window implements the first over its scope; the scanner window implements the
// second and hands itself to the engine while it is open. Tests implement both without a display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "scan/engine/global_deal.hpp"

namespace kr::scan::engine {

using TimerId = std::uint64_t;

class GuiThread {
 public:
  virtual ~GuiThread() = default;
  // Runs `fn` on the GUI thread, after every earlier post, in posting order. Callable from any thread; a
  // post after the owner has gone is dropped.
  virtual void post(std::function<void()> fn) = 0;
  // GUI thread: a one-shot timer; cancelling a fired or unknown id is ignored.
  virtual TimerId after(int milliseconds, std::function<void()> fn) = 0;
  virtual void cancel(TimerId id) = 0;
};

// The texts of the scanner window's setting fields, read at each scan start.
struct ScanSettingsTexts {
  std::string threshold = "20%";      // global_threshold_var
  std::string min_profit = "100000";  // global_min_profit_var
  std::string min_daily = "0";        // global_min_daily_var
  bool reliable_only = false;         // global_reliable_only_var
};

// The open scanner window, as the engine sees it. GUI thread only. Every write goes to a widget only when
// it exists, so the engine never has to ask.
class ScanWindowSeam {
 public:
  virtual ~ScanWindowSeam() = default;
  // The toplevel still exists (a failing query counts as gone).
  virtual bool is_open() = 0;

  virtual ScanSettingsTexts scan_settings() = 0;
  virtual void set_min_profit_text(const std::string& text) = 0;
  virtual void set_min_daily_text(const std::string& text) = 0;
  // The check button "АВТО" and the interval combo box; setting the button runs no command.
  virtual bool auto_checked() = 0;
  virtual void set_auto_checked(bool on) = 0;
  virtual std::string auto_minutes_text() = 0;
  virtual void set_auto_minutes_text(const std::string& text) = 0;

  virtual void set_status(const std::string& text, const std::string& colour) = 0;
  virtual void clear_results_table() = 0;
  virtual void _set_global_progress_visual(std::size_t current, std::size_t total, std::size_t found) = 0;
  // One deal of the current scan: the window stores it in global_scan_results (when its table exists)
  // and shows it.
  virtual void _add_global_result(const GlobalDeal& result) = 0;
};

}  // namespace kr::scan::engine
