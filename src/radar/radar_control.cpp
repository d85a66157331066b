#include "radar/radar_control.hpp"

#include <algorithm>
#include <exception>

#include "core/numbers.hpp"
#include "domain/constants.hpp"
#include "radar/radar_check.hpp"
#include "radar/watchlist_file.hpp"

namespace kr::radar {

namespace {

constexpr int DEFAULT_THRESHOLD = 15;

// Runs one step; a failure is reported and the caller goes on.
template <class Step>
void guarded(const RadarPorts& ports, const char* name, Step step) {
  try {
    step();
  } catch (const std::exception& e) {
    // An empty std::function throws when called, and thrown from this handler that would escape
    // and skip the completion's remaining steps.
    if (ports.report_failure) ports.report_failure(name, e.what());
  } catch (...) {
    if (ports.report_failure) ports.report_failure(name, "unknown failure");
  }
}

// Callers test radar_busy beforehand; it is set here without a test and cleared by
// finish_radar_cycle.
void start_check(RadarState& state, const RadarPorts& ports, std::vector<RadarItem> items, bool scheduled) {
  state.radar_busy = true;
  try {
    ports.start_worker(std::move(items), scheduled);
  } catch (...) {
    state.radar_busy = false;  // no worker, so no completion would ever clear it
    throw;
  }
}

// An absent value becomes an explicit null, so a notification record keeps its full set of keys.
core::Json json_of(std::optional<double> value) {
  return value ? core::Json(*value) : core::Json(nullptr);
}

std::string deal_name(const std::vector<core::Json>& watchlist, const std::string& item_id) {
  for (const core::Json& record : watchlist) {
    if (watch_item_id(record) == item_id) return watch_item_name(record);
  }
  return item_id;
}

}  // namespace

int threshold_from_text(std::string_view text) {
  std::string digits(text);
  digits.erase(std::remove(digits.begin(), digits.end(), '%'), digits.end());
  const auto value = core::parse_python_int(digits);
  return value && *value >= -1000000 && *value <= 1000000 ? static_cast<int>(*value) : DEFAULT_THRESHOLD;
}

void on_threshold_change(RadarState& state, const RadarPorts& ports) {
  state.radar_threshold = threshold_from_text(ports.threshold_text());
}

void toggle_radar(RadarState& state, const RadarPorts& ports) {
  if (state.radar_enabled)
    stop_radar(state, ports);
  else
    start_radar(state, ports);
}

void start_radar(RadarState& state, const RadarPorts& ports) {
  if (state.radar_enabled) return;
  // Threshold, then switch, then cycle: the check reads the threshold from shared state, and
  // run_radar_cycle returns at once while the switch is off.
  on_threshold_change(state, ports);
  state.radar_enabled = true;
  ports.show_button(STOP_TEXT, STOP_BG);
  ports.show_status({"Запуск проверки...", RADAR_BUSY_COLOUR});
  ports.show_state_label({STATE_ON_TEXT, STATE_ON_COLOUR});
  run_radar_cycle(state, ports);
}

void stop_radar(RadarState& state, const RadarPorts& ports) {
  // A running check is not waited for: busy stays set until its completion, which finds the switch
  // off and arms no timer.
  state.radar_enabled = false;
  ports.show_button(START_TEXT, START_AGAIN_BG);
  ports.show_status({RADAR_OFF_STATUS, RADAR_OFF_COLOUR});
  ports.show_state_label({STATE_OFF_TEXT, STATE_OFF_COLOUR});
  if (state.radar_after_id) {
    ports.cancel_timer(*state.radar_after_id);
    state.radar_after_id.reset();
  }
}

void check_radar_now(RadarState& state, const RadarPorts& ports) {
  if (state.radar_busy) {
    ports.show_status({"Проверка уже выполняется...", RADAR_BUSY_COLOUR});
    return;
  }
  if (!state.radar_enabled) {
    on_threshold_change(state, ports);
    ports.show_status({"Разовая проверка...", RADAR_BUSY_COLOUR});
    // Passed as unscheduled, since a scheduled check ends before its next item while the radar is
    // off.
    start_check(state, ports, take_snapshot(state.watchlist), false);
    return;
  }
  // The completion of this check arms a new timer; the pending one, if left, could start an extra
  // cycle and a second chain.
  if (state.radar_after_id) {
    ports.cancel_timer(*state.radar_after_id);
    state.radar_after_id.reset();
  }
  run_radar_cycle(state, ports);
}

void run_radar_cycle(RadarState& state, const RadarPorts& ports) {
  // Returning while busy loses no cycle: the running check's completion arms the next timer if the
  // radar is on by then. This covers a radar started during a one-off check, or stopped and
  // restarted during a scheduled one.
  if (!state.radar_enabled || state.radar_busy) return;
  std::vector<RadarItem> items = take_snapshot(state.watchlist);
  ports.show_status({"Проверяю " + std::to_string(items.size()) + " предмет(ов)...", RADAR_BUSY_COLOUR});
  start_check(state, ports, std::move(items), true);
}

// Items absent from the outcome, as after a check that ended early, keep their earlier result and
// deal.
void keep_outcome(RadarState& state, const RadarOutcome& outcome) {
  for (const auto& [id, result] : outcome.results) {
    state.radar_results[id] = result;
    const auto found = std::find_if(state.radar_deals.begin(), state.radar_deals.end(),
                                    [&id = id](const RadarDeal& d) { return d.id == id; });
    // A failed item counts as having no signal, so its earlier deal is removed below.
    const bool signal =
        !result.artifact && !result.is_failure() && (result.percent_signal || result.limit_signal);
    if (!signal) {
      if (found != state.radar_deals.end()) state.radar_deals.erase(found);
      continue;
    }
    RadarDeal deal{id,
                   deal_name(state.watchlist, id),
                   result.cheapest,
                   result.median,
                   result.deviation,
                   result.amount,
                   result.total_buyout,
                   result.custom_limit,
                   result.percent_signal,
                   result.limit_signal};
    // Overwriting in place keeps the deal's position; one that lost its signal and regains it in a
    // later check goes to the end.
    if (found != state.radar_deals.end())
      *found = std::move(deal);
    else
      state.radar_deals.push_back(std::move(deal));
  }
}

RadarLook summary_line(const RadarOutcome& outcome, bool radar_enabled) {
  std::size_t artefacts = 0, failures = 0;
  for (const auto& [id, result] : outcome.results) {
    if (result.artifact) ++artefacts;
    if (result.is_failure()) ++failures;
  }
  std::string line = "Готово: " + std::to_string(outcome.checked) + " проверено";
  if (artefacts) line += ", " + std::to_string(artefacts) + " арт. без сигнала";
  if (failures) line += ", ошибок: " + std::to_string(failures);
  // The switch at completion decides, not outcome.scheduled, which matches the test for arming the
  // timer in finish_radar_cycle. The 60 is fixed text, separate from
  // domain::RADAR_INTERVAL_SECONDS.
  line += radar_enabled ? " • след. через 60 сек." : " • разовая проверка.";
  return {line, failures ? RADAR_BUSY_COLOUR : RADAR_DONE_COLOUR};
}

core::Json notification_record(const RadarAlert& alert) {
  core::Json record = core::Json::object();
  record["id"] = alert.item_id;
  record["name"] = alert.name;
  record["cheapest"] = alert.cheapest;
  record["median"] = json_of(alert.median);
  record["deviation"] = json_of(alert.deviation);
  record["amount"] = alert.amount;
  record["total_buyout"] = json_of(alert.total_buyout);
  record["custom_limit"] = json_of(alert.custom_limit);
  record["percent_signal"] = alert.percent_signal;
  record["limit_signal"] = alert.limit_signal;
  return record;
}

void finish_radar_cycle(RadarState& state, const RadarPorts& ports, const RadarOutcome& outcome) {
  state.radar_busy = false;
  guarded(ports, "results", [&] { keep_outcome(state, outcome); });
  guarded(ports, "lists", [&] { ports.refresh_lists(); });
  for (const RadarAlert& alert : outcome.alerts) {
    guarded(ports, "alert", [&] { ports.show_alert(alert); });
    // Guarded apart from the window, so an alert whose window fails to open can still be queued.
    guarded(ports, "telegram", [&] {
      if (ports.telegram_is_ready()) ports.queue_telegram(notification_record(alert));
    });
  }
  guarded(ports, "status", [&] { ports.show_status(summary_line(outcome, state.radar_enabled)); });
  if (state.radar_enabled) {
    guarded(ports, "next cycle",
            [&] { state.radar_after_id = ports.arm_next_cycle(domain::RADAR_INTERVAL_SECONDS * 1000); });
  }
}

}  // namespace kr::radar
