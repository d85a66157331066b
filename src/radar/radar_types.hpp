// The radar's records and the watchlist and radar state on the main window. The GUI thread owns the state;
// what a radar check reads while it runs (the switch, the threshold, the alerted keys) lives in RadarShared,
// which the check holds by shared_ptr, so a check still running when the window goes touches no freed
// state. No Tk here.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/json.hpp"

namespace kr::radar {

// One watched item as a check sees it: taken on the GUI thread when the check starts.
struct RadarItem {
  std::string id{};
  std::string name{};                     // the id when the record has no name
  std::optional<double> max_buy_price{};  // the personal limit; none when missing, empty, zero or no number

  bool operator==(const RadarItem&) const = default;
};

// The last check of one watched item, in one of three forms: artefact (`artifact` true, nothing else),
// failure (`error` "<kind>: <message>", nothing else) or checked (the rest).
struct RadarResult {
  bool artifact = false;
  std::string error{};                   // non-empty in the failure form only
  std::optional<double> median{};        // per unit, of the recent sales
  std::optional<double> cheapest{};      // per unit, of the active lots
  std::optional<double> deviation{};     // percent of the cheapest lot against the median, negative below it
  double amount = 1;                     // units of the cheapest lot
  std::optional<double> total_buyout{};  // buyout of the whole cheapest lot
  std::optional<double> custom_limit{};  // the personal limit this check applied
  bool percent_signal = false;
  bool limit_signal = false;

  bool is_failure() const { return !error.empty(); }
  bool operator==(const RadarResult&) const = default;
};

// The ten values of one new alert, in the order show_radar_alert takes them.
struct RadarAlert {
  std::string item_id{};
  std::string name{};
  double cheapest = 0;
  std::optional<double> median{};
  std::optional<double> deviation{};
  double amount = 1;
  std::optional<double> total_buyout{};
  std::optional<double> custom_limit{};
  bool percent_signal = false;
  bool limit_signal = false;

  bool operator==(const RadarAlert&) const = default;
};

// One current deal of the radar.
struct RadarDeal {
  std::string id{};
  std::string name{};
  std::optional<double> cheapest{};  // per unit
  std::optional<double> median{};    // per unit
  std::optional<double> deviation{};
  std::optional<double> amount{};  // units of the cheapest lot
  std::optional<double> total_buyout{};
  std::optional<double> custom_limit{};
  bool percent_signal = false;
  bool limit_signal = false;  // the lot is at or below the personal limit

  bool operator==(const RadarDeal&) const = default;
};

// The key under which a deal alerts once per run: item id, cheapest and limit rounded to cents (ties to
// even), and the threshold in force.
struct AlertKey {
  std::string item_id{};
  double cheapest = 0;
  int threshold = 0;
  std::optional<double> custom_limit{};

  auto operator<=>(const AlertKey&) const = default;
  bool operator==(const AlertKey&) const = default;
};

// What one check hands to the completion. `results` keeps the order of the check, one entry per id.
struct RadarOutcome {
  std::vector<std::pair<std::string, RadarResult>> results;
  std::vector<RadarAlert> alerts;
  int checked = 0;
  bool scheduled = true;
};

// Read by the check's thread while the GUI thread writes the switch and the threshold. `radar_alerted` is
// read and extended by the check alone; one check runs at a time and the next starts only after the
// completion of the last (which the check posts as its final act), so it needs no lock.
struct RadarShared {
  std::atomic<bool> radar_enabled{false};
  std::atomic<int> radar_threshold{15};  // percent
  std::set<AlertKey> radar_alerted;
};

struct RadarState {
  std::vector<core::Json> watchlist;  // WatchItem records exactly as stored in watchlist.json
  std::shared_ptr<RadarShared> shared = std::make_shared<RadarShared>();  // never replaced: named below
  std::atomic<bool>& radar_enabled = shared->radar_enabled;               // written on the GUI thread only
  std::atomic<int>& radar_threshold = shared->radar_threshold;            // written on the GUI thread only
  bool radar_busy = false;                                                // a check runs; GUI thread only
  std::map<std::string, RadarResult> radar_results;                       // item id -> last result
  std::vector<RadarDeal> radar_deals;  // current deals in the order they were first put in, one per id
  std::optional<std::uint64_t> radar_after_id;  // the next-cycle timer (a tk::TimerId); it may have fired
  std::vector<RadarDeal> _deal_rows;            // the deals in the order of the deals list's rows
  int alert_close_ms = 15000;                   // an alert window's life; tests shorten it
  std::uint64_t alerts_opened = 0;              // names each alert window's toplevel
  std::deque<RadarAlert> waiting_alerts;        // shown, to open one per turn of the event loop
  bool alert_opened_this_turn = false;          // an alert opened and the next turn has not come yet

  RadarState() = default;
  RadarState(const RadarState&) = delete;
  RadarState& operator=(const RadarState&) = delete;
};

}  // namespace kr::radar
