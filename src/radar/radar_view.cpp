// Radar control and the radar check on the main window: the thin entry points of the side bar's radar
// buttons over radar_control.hpp, the check's thread over radar_check.hpp through the window's one paced
// auction client, and the deal alert windows. The check reads only copies and RadarShared; its outcome
// comes back through radar_checks and is dropped once the window has gone.
#include <utility>

#include "app/kovra_auction_radar.hpp"
#include "core/clock.hpp"
#include "radar/radar_check.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {

namespace paths = ui::paths;

void KovraAuctionRadar::toggle_radar() {
  radar::toggle_radar(radar, _radar_ports());
}

void KovraAuctionRadar::start_radar() {
  radar::start_radar(radar, _radar_ports());
}

void KovraAuctionRadar::stop_radar() {
  radar::stop_radar(radar, _radar_ports());
}

void KovraAuctionRadar::check_radar_now() {
  radar::check_radar_now(radar, _radar_ports());
}

void KovraAuctionRadar::run_radar_cycle() {
  radar::run_radar_cycle(radar, _radar_ports());
}

void KovraAuctionRadar::_finish_radar_cycle(const radar::RadarOutcome& outcome) {
  radar::finish_radar_cycle(radar, _radar_ports(), outcome);
}

void KovraAuctionRadar::_start_radar_worker(std::vector<radar::RadarItem> items, bool scheduled) {
  radar::RadarCheckContext context;
  context.api_request = _market_api_request();
  context.region = region;
  context.is_artifact = [catalogue = catalogue.catalogue_state](const std::string& item_id) {
    return radar::is_artifact_item(catalogue->catalogue(), item_id);
  };
  context.shared = radar.shared;
  context.pause = [](double seconds) { core::system_clock().sleep(seconds); };
  radar_checks.start(
      [items = std::move(items), scheduled, context = std::move(context)](const tk::StopToken& stop) mutable {
        context.abandoned = [&stop] { return stop.stop_requested(); };
        try {
          return radar::_radar_worker(items, scheduled, context);
        } catch (...) {
          // Never without an outcome: the completion is what makes the radar idle again.
          radar::RadarOutcome nothing;
          nothing.scheduled = scheduled;
          return nothing;
        }
      },
      [this](radar::RadarOutcome outcome) { _finish_radar_cycle(outcome); });
}

void KovraAuctionRadar::show_radar_alert(const radar::RadarAlert& alert) {
  radar.waiting_alerts.push_back(alert);
  if (!radar.alert_opened_this_turn) open_next_radar_alert();
}

// Building an alert window and working out its size costs a few milliseconds; a check with many new deals
// would otherwise freeze the window for all of them at once.
void KovraAuctionRadar::open_next_radar_alert() {
  radar.alert_opened_this_turn = false;
  if (radar.waiting_alerts.empty()) return;
  const radar::RadarAlert alert = std::move(radar.waiting_alerts.front());
  radar.waiting_alerts.pop_front();
  radar.alert_opened_this_turn = true;
  after(0, [this] { open_next_radar_alert(); });  // a timer: the next turn, after the events waiting now
  try {
    gui.call({"bell", "-displayof", "."});
  } catch (const std::exception&) {
    // No bell: the window still opens.
  }
  const std::string top = ".radar_alert" + std::to_string(++radar.alerts_opened);
  radar_alerts.add(
      gui, top,
      std::make_shared<radar::RadarAlertWindow>(
          gui, top, alert,
          [this](const std::string& item_id, const std::string& name) { select_item(item_id, name); },
          radar.alert_close_ms));
}

radar::RadarPorts KovraAuctionRadar::_radar_ports() {
  radar::RadarPorts ports;
  ports.threshold_text = [this] {
    return ui_built_ ? gui.get_var(std::string(ui::vars::threshold_var)).str() : std::string();
  };
  ports.start_worker = [this](std::vector<radar::RadarItem> items, bool scheduled) {
    _start_radar_worker(std::move(items), scheduled);
  };
  ports.arm_next_cycle = [this](int milliseconds) {
    return after(milliseconds, [this] { run_radar_cycle(); });
  };
  ports.cancel_timer = [this](std::uint64_t timer) { cancel_timer(timer); };
  ports.show_button = [this](const std::string& text, const std::string& background) {
    if (!ui_built_) return;
    gui.call({paths::radar_button, "configure", "-text", text, "-bg", background, "-activebackground",
              background});
  };
  ports.show_status = [this](const radar::RadarLook& look) {
    set_label(paths::radar_status, look.text, look.colour);
  };
  ports.show_state_label = [this](const radar::RadarLook& look) {
    set_label(paths::ui_radar_state, look.text, look.colour);
  };
  ports.refresh_lists = [this] {
    refresh_watchlist_ui();
    refresh_deals_ui();
  };
  ports.show_alert = [this](const radar::RadarAlert& alert) { show_radar_alert(alert); };
  ports.telegram_is_ready = [this] { return telegram_is_ready(); };
  ports.queue_telegram = [this](const core::Json& deal) { queue_global_deal_telegram(deal); };
  ports.report_failure = [this](const std::string& step, const std::string& message) {
    gui.report_background_error("radar completion, " + step + ": " + message);
  };
  return ports;
}

}  // namespace kr
