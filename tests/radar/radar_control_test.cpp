/*
 * Drives the radar's control functions through a recorded window, without threads or real timers.
 * RadarState holds whether the radar is on, whether a check is busy and which timer is pending,
 * and RadarPorts carries each effect to FakeWindow. A test plays the missing parts itself:
 * fire_timer stands for the timer, and finish hands in the outcome a worker would deliver.
 * Starting, checking and finishing must therefore be called in the order the real program would
 * reach them. The remaining tests cover merging outcomes, the summary line, the Telegram record
 * and the threshold text.
 */
#include "radar/radar_control.hpp"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace kr::radar {
namespace {

using core::Json;

// The window as the control sees it: a fake timer, the worker starts and every look, recorded.
struct FakeWindow {
  std::string threshold = "15%";
  struct Start {
    std::vector<RadarItem> items;
    bool scheduled;
  };
  std::vector<Start> starts;
  std::map<std::uint64_t, int> timers;  // pending: id -> delay
  // Raised before use, so ids begin at 1 and are not reused. A test can therefore tell a cancelled
  // timer from one armed later.
  std::uint64_t last_timer = 0;
  std::vector<std::uint64_t> cancelled;
  std::pair<std::string, std::string> button;
  RadarLook status, state_label;
  int list_refreshes = 0;
  std::vector<RadarAlert> alerts;
  bool telegram = false;
  std::vector<Json> queued;
  std::vector<std::string> failures;
  bool failing_lists = false;

  // The ports refer to this object, so it must stay at its address and outlive them.
  RadarPorts ports() {
    RadarPorts p;
    p.threshold_text = [this] { return threshold; };
    p.start_worker = [this](std::vector<RadarItem> items, bool scheduled) {
      starts.push_back({std::move(items), scheduled});
    };
    // Only the delay is noted and nothing runs by itself. A cycle follows only when the test calls
    // for it.
    p.arm_next_cycle = [this](int ms) {
      timers[++last_timer] = ms;
      return last_timer;
    };
    p.cancel_timer = [this](std::uint64_t id) {
      cancelled.push_back(id);
      timers.erase(id);
    };
    p.show_button = [this](const std::string& text, const std::string& bg) { button = {text, bg}; };
    p.show_status = [this](const RadarLook& look) { status = look; };
    p.show_state_label = [this](const RadarLook& look) { state_label = look; };
    // The call is counted before it can throw, so a failed refresh still shows in the count.
    p.refresh_lists = [this] {
      ++list_refreshes;
      if (failing_lists) throw std::runtime_error("list gone");
    };
    p.show_alert = [this](const RadarAlert& a) { alerts.push_back(a); };
    p.telegram_is_ready = [this] { return telegram; };
    p.queue_telegram = [this](const Json& deal) { queued.push_back(deal); };
    p.report_failure = [this](const std::string& step, const std::string& message) {
      failures.push_back(step + ": " + message);
    };
    return p;
  }
};

class RadarControl : public ::testing::Test {
 protected:
  void SetUp() override {
    state.watchlist = {Json::parse(R"({"id": "a1", "name": "Аптечка", "max_buy_price": 900})"),
                       Json::parse(R"({"id": "b2", "name": "Бинт"})")};
  }
  // The timer fires: the control's run_radar_cycle, as the window's timer calls it.
  void fire_timer() {
    ASSERT_EQ(window.timers.size(), 1u);
    // A timer that has fired is no longer pending, so it is removed before the cycle runs.
    // Otherwise it would be counted beside the next one.
    window.timers.clear();
    run_radar_cycle(state, ports);
  }
  // Called without an argument, it completes a check that found nothing.
  void finish(const RadarOutcome& outcome = {}) { finish_radar_cycle(state, ports, outcome); }

  RadarState state;
  FakeWindow window;
  // Initialised from window, so it must be declared after it: members are initialised in the order
  // of their declaration.
  RadarPorts ports = window.ports();
};

// Follows one full round: start, check, completion, timer, next check. The threshold text is read
// when the radar starts, so "20%" becomes 20 in the state. No timer exists while a check runs; the
// 60000 ms begin at its completion, so two checks do not overlap.
TEST_F(RadarControl, StartChecksAtOnceAndReArmsSixtySecondsAfterEachCycle) {
  window.threshold = "20%";
  start_radar(state, ports);
  EXPECT_TRUE(state.radar_enabled);
  EXPECT_TRUE(state.radar_busy);
  EXPECT_EQ(state.radar_threshold, 20);
  EXPECT_EQ(window.button, (std::pair<std::string, std::string>{"ОСТАНОВИТЬ РАДАР", "#6b3030"}));
  EXPECT_EQ(window.state_label, (RadarLook{"● Авто-радар: включён", "#32d9e6"}));
  EXPECT_EQ(window.status, (RadarLook{"Проверяю 2 предмет(ов)...", "#e6c75c"}));
  ASSERT_EQ(window.starts.size(), 1u);
  EXPECT_TRUE(window.starts[0].scheduled);
  EXPECT_EQ(window.starts[0].items,
            (std::vector<RadarItem>{{"a1", "Аптечка", 900}, {"b2", "Бинт", std::nullopt}}));

  start_radar(state, ports);  // already on: nothing
  EXPECT_EQ(window.starts.size(), 1u);

  RadarOutcome outcome;
  outcome.checked = 2;
  finish(outcome);
  EXPECT_FALSE(state.radar_busy);
  EXPECT_EQ(window.status, (RadarLook{"Готово: 2 проверено • след. через 60 сек.", "#32d9e6"}));
  ASSERT_EQ(window.timers.size(), 1u);
  EXPECT_EQ(window.timers.begin()->second, 60000);
  EXPECT_EQ(state.radar_after_id, window.timers.begin()->first);

  fire_timer();
  EXPECT_EQ(window.starts.size(), 2u);
  EXPECT_TRUE(state.radar_busy);
}

// Stopping does not interrupt the worker, so busy stays set until the outcome arrives. The
// completion looks at whether the radar is on at that moment: it is off, so the line speaks of a
// one-off check and no timer is armed.
TEST_F(RadarControl, StopMidCycleLetsTheCycleEndWithoutANextOne) {
  start_radar(state, ports);
  stop_radar(state, ports);
  EXPECT_FALSE(state.radar_enabled);
  EXPECT_TRUE(state.radar_busy) << "the running check goes on to its completion";
  EXPECT_EQ(window.button, (std::pair<std::string, std::string>{"ЗАПУСТИТЬ РАДАР", "#245c39"}));
  EXPECT_EQ(window.status, (RadarLook{"Выключен • интервал 60 сек.", "#8d99a8"}));
  EXPECT_EQ(window.state_label, (RadarLook{"● Авто-радар: выключен", "#91a4b5"}));
  RadarOutcome outcome;
  outcome.checked = 1;
  finish(outcome);
  EXPECT_EQ(window.status.text, "Готово: 1 проверено • разовая проверка.");
  EXPECT_TRUE(window.timers.empty());
  EXPECT_FALSE(state.radar_after_id.has_value());
}

TEST_F(RadarControl, StopWhileWaitingCancelsTheNextCycle) {
  start_radar(state, ports);
  finish();
  // The id is copied first because stopping clears radar_after_id. Reading it is valid only after
  // finish() has armed a timer.
  const std::uint64_t pending = *state.radar_after_id;
  toggle_radar(state, ports);
  EXPECT_EQ(window.cancelled, std::vector<std::uint64_t>{pending});
  EXPECT_FALSE(state.radar_after_id.has_value());
  EXPECT_TRUE(window.timers.empty());
}

TEST_F(RadarControl, CheckNowWhileBusyOnlySaysSo) {
  check_radar_now(state, ports);  // off: a one-off check
  ASSERT_EQ(window.starts.size(), 1u);
  EXPECT_FALSE(window.starts[0].scheduled);
  EXPECT_EQ(window.status, (RadarLook{"Разовая проверка...", "#e6c75c"}));
  check_radar_now(state, ports);
  EXPECT_EQ(window.status, (RadarLook{"Проверка уже выполняется...", "#e6c75c"}));
  // The radar is switched on although its first cycle cannot start, because only one check may run
  // at a time. The running check then serves it: its completion finds the radar on and arms the
  // next cycle.
  start_radar(state, ports);  // during the one-off check: refused cycle, radar on
  EXPECT_EQ(window.starts.size(), 1u);
  EXPECT_EQ(window.status.text, "Запуск проверки...");
  check_radar_now(state, ports);
  EXPECT_EQ(window.starts.size(), 1u);
  finish();
  EXPECT_EQ(window.status.text, "Готово: 0 проверено • след. через 60 сек.");
  EXPECT_EQ(window.timers.size(), 1u) << "the one-off check's completion arms the radar's next cycle";
}

// The waiting timer is cancelled before the check starts, or it would fire a second cycle later.
// With the radar on the check counts as scheduled, so its completion arms a timer again.
TEST_F(RadarControl, CheckNowWhileWaitingStartsTheCycleAtOnce) {
  start_radar(state, ports);
  finish();
  const std::uint64_t pending = *state.radar_after_id;
  check_radar_now(state, ports);
  EXPECT_EQ(window.cancelled, std::vector<std::uint64_t>{pending});
  EXPECT_EQ(window.starts.size(), 2u);
  EXPECT_TRUE(window.starts[1].scheduled);
  EXPECT_TRUE(window.timers.empty());
}

// A step that throws during completion is reported under its name, and the steps after it still
// run, so the alert is shown and the timer armed.
TEST_F(RadarControl, AFailingStepNeitherLeavesTheRadarBusyNorUnarmed) {
  start_radar(state, ports);
  window.failing_lists = true;
  RadarOutcome outcome;
  outcome.alerts.push_back({"a1", "Аптечка", 800, 1000, -20.0, 1, 800, 900, true, true});
  finish(outcome);
  EXPECT_FALSE(state.radar_busy);
  EXPECT_EQ(window.failures, std::vector<std::string>{"lists: list gone"});
  EXPECT_EQ(window.alerts.size(), 1u);
  EXPECT_EQ(window.timers.size(), 1u);

  RadarPorts broken = ports;
  // Here the error does reach the caller, but the busy mark is taken back first. If it stayed set,
  // every later check would be turned away as already running.
  broken.start_worker = [](std::vector<RadarItem>, bool) { throw std::runtime_error("no thread"); };
  window.timers.clear();
  EXPECT_THROW(run_radar_cycle(state, broken), std::runtime_error);
  EXPECT_FALSE(state.radar_busy) << "no worker, so not busy";
}

// Outcomes are merged by item id into what is already kept. A signal adds a deal or replaces it
// where it stands, while a calm result, a failure or an artefact removes it. Items absent from a
// check keep both their result and their deal.
TEST(RadarCompletion, KeepsResultsAndDealsInPlace) {
  RadarState state;
  state.watchlist = {Json::parse(R"({"id": "a", "name": "A"})"), Json::parse(R"({"id": "b", "name": "B"})"),
                     Json::parse(R"({"id": "c"})")};
  RadarResult deal;
  deal.cheapest = 800;
  deal.median = 1000;
  deal.deviation = -20;
  deal.percent_signal = true;
  RadarResult calm;
  calm.cheapest = 990;
  RadarResult failed;
  failed.error = "RuntimeError: Proxy HTTP 502";
  RadarResult artefact;
  artefact.artifact = true;

  RadarOutcome first;
  first.results = {{"a", deal}, {"b", deal}, {"c", deal}, {"gone", deal}};
  keep_outcome(state, first);
  std::vector<std::string> names;
  for (const auto& d : state.radar_deals) names.push_back(d.id + "=" + d.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a=A", "b=B", "c=", "gone=gone"}))
      << "a removed item's deal is named by its id; a record without a name gives the empty name";

  RadarResult deeper = deal;
  deeper.cheapest = 700;
  RadarOutcome second;
  // From a, b, c, gone the failure removes b, the artefact removes c, and a is updated, which
  // leaves a, gone.
  second.results = {{"b", failed}, {"c", artefact}, {"a", deeper}};
  keep_outcome(state, second);
  ASSERT_EQ(state.radar_deals.size(), 2u);
  EXPECT_EQ(state.radar_deals[0].id, "a");
  EXPECT_EQ(state.radar_deals[0].cheapest, 700) << "replaced in its place";
  EXPECT_EQ(state.radar_deals[1].id, "gone") << "items outside this check keep their deals";
  EXPECT_TRUE(state.radar_results.at("b").is_failure());
  EXPECT_TRUE(state.radar_results.at("gone").percent_signal);

  RadarOutcome third;
  // The calm result removes a, and b comes back as a new entry behind gone, since its old place
  // was lost with its removal.
  third.results = {{"a", calm}, {"b", deal}};
  keep_outcome(state, third);
  ASSERT_EQ(state.radar_deals.size(), 2u);
  EXPECT_EQ(state.radar_deals[0].id, "gone");
  EXPECT_EQ(state.radar_deals[1].id, "b") << "a deal put in again goes to the end";
}

TEST(RadarCompletion, SummaryLineCountsArtefactsAndFailuresOfThisCheck) {
  RadarResult artefact;
  artefact.artifact = true;
  RadarResult failed;
  failed.error = "RuntimeError: x";
  RadarOutcome five;
  five.checked = 3;
  // The number checked is taken from the outcome and not counted from the results. The empty
  // results are neither artefacts nor failures, so they add nothing to the line.
  five.results = {{"a", artefact}, {"b", failed}, {"c", {}}, {"d", {}}, {"e", {}}};
  EXPECT_EQ(
      summary_line(five, true),
      (RadarLook{"Готово: 3 проверено, 1 арт. без сигнала, ошибок: 1 • след. через 60 сек.", "#e6c75c"}));
  RadarOutcome clean;
  clean.checked = 1;
  // A count of zero leaves its part out of the line, and without failures the colour is the
  // ordinary one instead of the warning yellow.
  clean.results = {{"a", artefact}, {"c", {}}};
  EXPECT_EQ(summary_line(clean, false),
            (RadarLook{"Готово: 1 проверено, 1 арт. без сигнала • разовая проверка.", "#32d9e6"}));
}

// The text itself is compared, so the order of keys counts. Missing values are written as null
// instead of being dropped, and numbers are doubles, so 800 appears as 800.0.
TEST(RadarCompletion, NotificationRecordHasTheTenKeysInOrder) {
  const RadarAlert alert{"a1", "Аптечка", 800, std::nullopt, std::nullopt, 3, 2400, 900, false, true};
  EXPECT_EQ(notification_record(alert).dump(),
            R"({"id":"a1","name":"Аптечка","cheapest":800.0,"median":null,"deviation":null,"amount":3.0,)"
            R"("total_buyout":2400.0,"custom_limit":900.0,"percent_signal":false,"limit_signal":true})");
}

// Blanks and the percent sign are ignored, and what is left must be a whole number. "12.5%" is
// therefore not cut to 12 but falls back to 15, while a negative number is taken as it is.
TEST(RadarThreshold, ReadsTheWholeNumberOrFifteen) {
  const std::pair<const char*, int> cases[] = {{"10%", 10}, {"20%", 20}, {" 15 % ", 15}, {"-5%", -5},
                                               {"abc", 15}, {"", 15},    {"12.5%", 15}};
  for (const auto& [text, value] : cases) EXPECT_EQ(threshold_from_text(text), value) << text;
}

TEST_F(RadarControl, CompletionQueuesAlertsForTelegramOnlyWhenLinked) {
  RadarOutcome outcome;
  outcome.alerts.push_back({"a1", "Аптечка", 800, 1000, -20.0, 1, 800, std::nullopt, true, false});
  finish(outcome);
  EXPECT_EQ(window.alerts.size(), 1u);
  EXPECT_TRUE(window.queued.empty());
  // Readiness is asked at each completion. The alert finished before the link was shown in the
  // window only and is not queued afterwards, so the queue holds one record, not two.
  window.telegram = true;
  finish(outcome);
  ASSERT_EQ(window.queued.size(), 1u);
  EXPECT_EQ(window.queued[0]["id"], "a1");
}

}  // namespace
}  // namespace kr::radar
