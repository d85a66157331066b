// Radar control and the end of every check: the switch, the threshold, the busy guard, the status texts
// and colours, and the completion (results and deals kept, lists refreshed, alerts raised, the summary
// line and the re-arm of the next cycle). Pure: what it does to the window goes through RadarPorts, so the
// state machine runs against a fake timer in tests. GUI thread only.
//
//   Off --start--> On, checking --completion--> On, waiting --60 s--> On, checking ...
//   Off --check now--> One-off check --completion--> Off ("... • разовая проверка.")
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "radar/radar_types.hpp"
#include "ui/kit/palette.hpp"

namespace kr::radar {

struct RadarLook {
  std::string text;
  std::string colour;
  bool operator==(const RadarLook&) const = default;
};

// The looks of the radar's widgets.
inline constexpr const char* RADAR_OFF_STATUS = "Выключен • интервал 60 сек.";
inline constexpr const char* RADAR_OFF_COLOUR = ui::palette::TEXT_OFF;
// A check runs, or one ended with failures.
inline constexpr const char* RADAR_BUSY_COLOUR = ui::palette::YELLOW;
inline constexpr const char* RADAR_DONE_COLOUR = ui::palette::CYAN;
inline constexpr const char* START_TEXT = "ЗАПУСТИТЬ РАДАР";
inline constexpr const char* STOP_TEXT = "ОСТАНОВИТЬ РАДАР";
inline constexpr const char* START_AGAIN_BG = ui::palette::BUTTON_RESTART;
inline constexpr const char* STOP_BG = ui::palette::FILTER_NONE;
inline constexpr const char* STATE_ON_TEXT = "● Авто-радар: включён";
inline constexpr const char* STATE_ON_COLOUR = ui::palette::CYAN;
inline constexpr const char* STATE_OFF_TEXT = "● Авто-радар: выключен";
inline constexpr const char* STATE_OFF_COLOUR = ui::palette::TEXT_IDLE;

// What the control does to the world. Every member must be set.
struct RadarPorts {
  std::function<std::string()> threshold_text;  // the threshold combo box's text
  std::function<void(std::vector<RadarItem> items, bool scheduled)> start_worker;
  std::function<std::uint64_t(int milliseconds)> arm_next_cycle;  // a timer that calls run_radar_cycle
  std::function<void(std::uint64_t timer)> cancel_timer;          // a fired or unknown one is ignored
  std::function<void(const std::string& text, const std::string& background)> show_button;
  std::function<void(const RadarLook&)> show_status;
  std::function<void(const RadarLook&)> show_state_label;
  // The completion's window steps.
  std::function<void()> refresh_lists;  // the watch list, then the deals list
  std::function<void(const RadarAlert&)> show_alert;
  std::function<bool()> telegram_is_ready;
  std::function<void(const core::Json& deal)> queue_telegram;
  // A completion step that failed (it is skipped; the completion goes on).
  std::function<void(const std::string& step, const std::string& message)> report_failure;
};

// The threshold combo box's text without its "%", read as a whole number; 15 when it does not read.
int threshold_from_text(std::string_view text);

void on_threshold_change(RadarState& state, const RadarPorts& ports);
void toggle_radar(RadarState& state, const RadarPorts& ports);
void start_radar(RadarState& state, const RadarPorts& ports);
void stop_radar(RadarState& state, const RadarPorts& ports);
void check_radar_now(RadarState& state, const RadarPorts& ports);
void run_radar_cycle(RadarState& state, const RadarPorts& ports);

// The completion of a check (`_finish_radar_cycle`). The radar is idle first; then the steps run, each on
// its own, so a failing one neither stops the others nor leaves the radar without its next cycle.
void finish_radar_cycle(RadarState& state, const RadarPorts& ports, const RadarOutcome& outcome);

// Its pure steps. Merges the results and updates the deals (named after the watch record with the id,
// else by the id itself).
void keep_outcome(RadarState& state, const RadarOutcome& outcome);
// "Готово: 3 проверено, 1 арт. без сигнала, ошибок: 1 • след. через 60 сек.", in yellow when any failed.
RadarLook summary_line(const RadarOutcome& outcome, bool radar_enabled);
// The record the notification queue takes for an alert: the ten keys of a deal, in order.
core::Json notification_record(const RadarAlert& alert);

}  // namespace kr::radar
