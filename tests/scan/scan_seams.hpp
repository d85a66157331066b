// Test stand-ins for the engine's seams: a GUI thread that is the test's own thread (posts are queued and
// run by pump_until; timers are recorded and fired by hand), and a scanner window that records what the
// engine shows and stores deals as the results table does.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "scan/engine/global_scan.hpp"

namespace kr::scan::engine::testing {

class ManualGui final : public GuiThread {
 public:
  void post(std::function<void()> fn) override {
    {
      std::lock_guard l(lock_);
      posted_.push_back(std::move(fn));
    }
    changed_.notify_all();
  }
  TimerId after(int milliseconds, std::function<void()> fn) override {
    timers[++last_] = {milliseconds, std::move(fn)};
    return last_;
  }
  void cancel(TimerId id) override { timers.erase(id); }

  // Runs posted callbacks in order until `done` holds; false after `timeout` of real time.
  bool pump_until(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      std::function<void()> fn;
      {
        std::unique_lock l(lock_);
        if (!changed_.wait_until(l, end, [this] { return !posted_.empty(); })) return done();
        fn = std::move(posted_.front());
        posted_.pop_front();
      }
      fn();
    }
    return true;
  }
  // Runs the next posted callback, waiting up to `wait` for one; false when none came. `ms`: how long the
  // callback itself ran.
  bool run_one(std::chrono::milliseconds wait, double* ms = nullptr) {
    std::function<void()> fn;
    {
      std::unique_lock l(lock_);
      if (!changed_.wait_for(l, wait, [this] { return !posted_.empty(); })) return false;
      fn = std::move(posted_.front());
      posted_.pop_front();
    }
    const auto start = std::chrono::steady_clock::now();
    fn();
    if (ms) *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return true;
  }
  // Fires the one pending timer; false when there is none.
  bool fire_timer() {
    if (timers.empty()) return false;
    auto fn = std::move(timers.begin()->second.second);
    timers.erase(timers.begin());
    fn();
    return true;
  }

  std::map<TimerId, std::pair<int, std::function<void()>>> timers;

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> posted_;
  TimerId last_ = 0;
};

struct FakeWindow final : ScanWindowSeam {
  explicit FakeWindow(GlobalScanState& s) : state(s) {}
  GlobalScanState& state;
  bool exists = true;
  ScanSettingsTexts settings{"20%", "0", "0", false};
  bool auto_on = false;
  std::string minutes = "10";
  std::vector<std::pair<std::string, std::string>> statuses;
  struct Progress {
    std::size_t current, total, found;
  };
  std::vector<Progress> progress;
  int table_clears = 0;

  bool is_open() override { return exists; }
  ScanSettingsTexts scan_settings() override { return settings; }
  void set_min_profit_text(const std::string& t) override { settings.min_profit = t; }
  void set_min_daily_text(const std::string& t) override { settings.min_daily = t; }
  bool auto_checked() override { return auto_on; }
  void set_auto_checked(bool on) override { auto_on = on; }
  std::string auto_minutes_text() override { return minutes; }
  void set_auto_minutes_text(const std::string& t) override { minutes = t; }
  void set_status(const std::string& text, const std::string& colour) override {
    statuses.emplace_back(text, colour);
  }
  void clear_results_table() override { ++table_clears; }
  void _set_global_progress_visual(std::size_t c, std::size_t t, std::size_t f) override {
    progress.push_back({c, t, f});
  }
  void _add_global_result(const GlobalDeal& result) override { state.global_scan_results.push_back(result); }

  const std::string& last_status() const {
    static const std::string none;
    return statuses.empty() ? none : statuses.back().first;
  }
};

}  // namespace kr::scan::engine::testing
