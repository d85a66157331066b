// The main window's construction: initial state, the small data files, styles, layout, the three start-up
// timers and the catalogue thread. Its destruction closes the scope (declared after every member its
// callbacks use), which silences every command, timer and late post of the window.
#include "app/kovra_auction_radar.hpp"

#include "app/config.hpp"
#include "catalogue/database_loader.hpp"
#include "domain/constants.hpp"
#include "platform/memory.hpp"
#include "radar/watchlist_file.hpp"
#include "scan/engine/global_scan.hpp"
#include "scan/window/scanner_window.hpp"
#include "ui/kit/palette.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {

namespace {

constexpr const char* WINDOW_SIZE = "1500x860";
constexpr int MIN_WIDTH = 1100;
constexpr int MIN_HEIGHT = 650;
constexpr const char* WINDOW_BACKGROUND = ui::palette::WINDOW;

constexpr int FIRST_ITEM_DELAY_MS = 250;
constexpr int TELEGRAM_STATUS_DELAY_MS = 700;
constexpr int UPDATE_CHECK_DELAY_MS = 2500;

auction::AuctionFactsPaths facts_paths(const app::WindowSetup& setup) {
  return {setup.tradeability_cache_file, setup.market_items_file, setup.auction_errors_file};
}

}  // namespace

KovraAuctionRadar::KovraAuctionRadar(tk::Tk& tk, app::WindowSetup window_setup, core::Dialogs& dialog_box)
    : gui(tk),
      dialogs(dialog_box),
      setup(std::move(window_setup)),
      clients(setup.ca_pem, setup.service_base_url),
      facts(facts_paths(setup)),
      scope(tk, "main") {
  // A step that throws leaves a half-built object whose members, the scope among them, are destroyed
  // as usual: what the steps so far have registered or scheduled goes with them.
  run_startup_sequence();
}

KovraAuctionRadar::~KovraAuctionRadar() {
  // The side bar's wheel binding on "all" names a command of the scope, which goes with the object.
  if (!ui_built_) return;
  try {
    unbind_wheel();
  } catch (const tk::TclError&) {
  }
}

void KovraAuctionRadar::run_startup_sequence() {
  // The root window: title, size, background. "." exists with the interpreter; its look is set before
  // anything is built in it.
  gui.call({"wm", "title", ".", std::string("Kovra Auction Radar v") + domain::APP_VERSION});
  gui.call({"wm", "geometry", ".", WINDOW_SIZE});
  gui.call({"wm", "minsize", ".", MIN_WIDTH, MIN_HEIGHT});
  gui.call({".", "configure", "-background", WINDOW_BACKGROUND});

  // The initial state beyond the members' initial values: the calculator entries from their file (the
  // calculator window comes only later, from its button), then the installation's secret and the deal queue,
  // which must exist before anything can queue a deal.
  calculator.calculator_items = load_calculator_items();
  _init_telegram();

  // The small data files: tradeability cache, region, watchlist. The layout reads the region, so they come
  // before it; an empty watchlist gets the default item, saved at once.
  facts.load_tradeability_cache();
  region = app::load_config(setup.config_file, dialogs);
  load_watchlist();
  if (radar.watchlist.empty()) {
    radar.watchlist.push_back(radar::make_watch_item(domain::DEFAULT_ITEM_ID, domain::DEFAULT_ITEM_NAME));
    save_watchlist();
  }

  // The widgets: the named styles before the layout that uses them, then the watch list's rows.
  make_styles();
  make_ui();
  refresh_watchlist_ui();

  // The Telegram link state and the silent update check, on timers, so that neither holds up the window;
  // until the status answer the label says not linked. A link lost with a damaged secret is said at once,
  // before any answer of the relay.
  if (telegram.lost_link) _set_telegram_state(false, "", "");
  after(TELEGRAM_STATUS_DELAY_MS, [this] { refresh_telegram_status_async(); });
  after(UPDATE_CHECK_DELAY_MS, [this] { check_for_updates_async(true); });

  // The item catalogue, on its own thread, once the window is on screen (the first map needs none of it).
  gui.after_first_map(".", [this, token = scope.token()] {
    if (token.open()) start_catalogue_thread();
  });

  // The first watched item, taken now and opened after 250 ms, the first of the three timers to fire (it
  // needs no catalogue). A later change of the watchlist does not change it; an entry without an id opens
  // nothing.
  if (!radar.watchlist.empty()) {
    const auto id = radar::watch_item_id(radar.watchlist.front());
    const std::string name = radar::watch_item_name(radar.watchlist.front());
    if (id && !id->empty()) {
      after(FIRST_ITEM_DELAY_MS, [this, item_id = *id, name] { select_item(item_id, name); });
    }
  }
}

void KovraAuctionRadar::start_catalogue_thread() {
  // The hooks run only inside posts, so `this` and `dialogs` are touched only while the window lives.
  const catalogue::LoaderHooks hooks =
      catalogue::posting_hooks([post = scope.poster()](std::function<void()> fn) { post(std::move(fn)); },
                               [this](const catalogue::StatusText& status) {
                                 set_label(ui::paths::database_status, status.text, status.colour);
                               },
                               dialogs, [this] { on_search(); });
  tk::start_worker([files = catalogue::CatalogueFiles{setup.database_folder, setup.items_cache_file},
                    state = catalogue.catalogue_state, hooks, post = scope.poster()] {
    catalogue::load_item_database(files, *state, hooks);
    // Once the GUI thread has handled the loader's posts: what it freed meanwhile, between the build's
    // pages, goes back to the system too.
    post([] { platform::release_free_memory(); });
  });
}

void KovraAuctionRadar::set_label(std::string_view path, const std::string& text, const std::string& colour) {
  if (!ui_built_) return;
  gui.call({path, "configure", "-text", text, "-fg", colour});
}

}  // namespace kr
