// The sales-history window: its widgets, the item search, the chosen item and the download. The table,
// filters and graph opening are history_table.cpp.
#include "history/history_window.hpp"

#include <chrono>

#include "history/history_paths.hpp"
#include "history/history_search.hpp"
#include "history/history_texts.hpp"
#include "ui/kit/widget_names.hpp"

namespace kr::history {

using namespace ui::widget_names;

namespace {

double system_now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// Members are initialised in declaration order, so gui_ and top_ are ready when make_toplevel runs
// inside the initialiser of scope_. An empty `now` is replaced by the system clock, so now_ can be
// called without a check. build() waits for the constructor body because it registers callbacks on
// scope_, and by then downloads_ exists as well.
HistoryWindow::HistoryWindow(tk::Tk& gui, core::Dialogs& dialogs, int number,
                             std::shared_ptr<const catalogue::CatalogueState> catalogue, std::string region,
                             ApiRequest api_request, WallClock now)
    : gui_(gui),
      dialogs_(dialogs),
      number_(number),
      top_(".history" + std::to_string(number)),
      catalogue_(std::move(catalogue)),
      region_(std::move(region)),
      api_request_(std::move(api_request)),
      now_(now ? std::move(now) : WallClock(system_now)),
      scope_(gui_, "history", make_toplevel()) {
  build();
}

HistoryWindow::~HistoryWindow() {
  // downloads_ is built on scope_, so it is stopped while the scope is still open. The graphs go
  // next, and the toplevel is destroyed last, after the scope with the callbacks that capture
  // `this` has closed.
  downloads_.stop();
  graphs_.clear();
  scope_.close();
  // A destructor is noexcept by default, so an exception leaving it would end the process.
  // Catching it here also lets the window destruction below still run.
  try {
    for (const char* purpose : {"query", "result", "quality", "upgrade", "period"})
      gui_.call({"unset", "-nocomplain", var(purpose)});
  } catch (const std::exception&) {
    // The interpreter is shutting down; nothing of the window is left to tidy.
  }
  ui::destroy_window(gui_, top_);
}

std::string HistoryWindow::make_toplevel() {
  gui_.call({"toplevel", top_, "-background", palette::WINDOW});
  return top_;
}

// The Tcl variable behind one control: global, named after this window's number.
std::string HistoryWindow::var(std::string_view purpose) const {
  // Window 3 with purpose "query" gives "kr_history3_query". The number keeps two open windows
  // from sharing the text of a control.
  return "kr_history" + std::to_string(number_) + "_" + std::string(purpose);
}

void HistoryWindow::build() {
  gui_.call({"wm", "title", top_, WINDOW_TITLE});
  gui_.call({"wm", "geometry", top_, "1380x780"});
  gui_.call({"wm", "minsize", top_, 1080, 620});

  const std::string header = path(paths::header);
  gui_.call({"frame", header, "-background", palette::STRIP_DARK});
  gui_.call({"pack", header, "-fill", "x"});
  gui_.call({"label", path(paths::header_label), "-text", HEADER_TEXT, "-font", font(17, Weight::bold),
             "-foreground", "white", "-background", palette::STRIP_DARK});
  gui_.call({"pack", path(paths::header_label), "-side", "left", "-padx", 16, "-pady", 14});

  build_search_strip();

  const std::string stats = path(paths::stats_label);
  gui_.call({"label", stats, "-text", OPENED_TEXT, "-foreground", OPENED_COLOUR, "-background",
             palette::WINDOW, "-font", font(12, Weight::bold), "-anchor", "w", "-justify", "left"});
  gui_.call({"pack", stats, "-fill", "x", "-padx", 16, "-pady", pair(4, 8)});

  // The bottom bar is packed before the table, so a small window shrinks the table and keeps the button.
  const std::string bottom = path(paths::bottom_bar);
  gui_.call({"frame", bottom, "-background", palette::WINDOW});
  gui_.call({"pack", bottom, "-side", "bottom", "-fill", "x", "-padx", 14, "-pady", pair(0, 12)});
  ui::make_button(gui_, path(paths::graph_button), scope_.action("open_graph", [this] { open_graph(); }),
                  {"-text",
                   GRAPH_BUTTON_TEXT,
                   "-font",
                   font(9, Weight::bold),
                   "-background",
                   palette::SLATE,
                   "-foreground",
                   "white",
                   "-activebackground",
                   palette::SLATE,
                   "-activeforeground",
                   "white",
                   "-padx",
                   14,
                   "-pady",
                   7,
                   "-borderwidth",
                   0,
                   "-highlightthickness",
                   0});
  gui_.call({"pack", path(paths::graph_button), "-side", "right"});

  build_table();
  gui_.call({"focus", path(paths::query_entry)});
}

void HistoryWindow::build_search_strip() {
  const std::string strip = path(paths::search_strip);
  gui_.call({"frame", strip, "-background", palette::SIDEBAR});
  gui_.call({"pack", strip, "-fill", "x", "-padx", 14, "-pady", pair(14, 7)});

  gui_.call({"label", path(paths::item_label), "-text", ITEM_LABEL_TEXT, "-font", font(9, Weight::bold),
             "-foreground", "white", "-background", palette::SIDEBAR});
  gui_.call({"pack", path(paths::item_label), "-side", "left", "-padx", pair(10, 6), "-pady", 10});

  // The right-hand controls are packed from the right end inwards, so the entry takes what is left.
  ui::make_button(gui_, path(paths::show_button), scope_.action("load_history", [this] { load_history(); }),
                  {"-text",
                   SHOW_BUTTON_TEXT,
                   "-font",
                   font(9, Weight::bold),
                   "-background",
                   palette::ACCENT,
                   "-foreground",
                   "white",
                   "-activebackground",
                   palette::ACCENT_ACTIVE,
                   "-activeforeground",
                   "white",
                   "-padx",
                   12,
                   "-pady",
                   5,
                   "-borderwidth",
                   0,
                   "-highlightthickness",
                   0});
  gui_.call({"pack", path(paths::show_button), "-side", "right", "-padx", pair(0, 10)});

  const std::string on_filter = scope_.action("filter", [this] { on_filter_change(); });
  struct Box {
    std::string_view suffix;
    const char* variable;
    int width;
    std::vector<std::string> values;
    Obj padx;
  };
  std::vector<std::string> periods;
  for (const Period& p : PERIODS) periods.emplace_back(p.label);
  const Box boxes[] = {{paths::period_box, "period", 11, periods, pair(0, 8)},
                       {paths::upgrade_box, "upgrade", 7, upgrade_choices(), pair(0, 6)},
                       {paths::quality_box, "quality", 14, quality_choices(), pair(0, 6)}};
  gui_.set_var(var("quality"), Obj(ALL));
  gui_.set_var(var("upgrade"), Obj(ALL));
  gui_.set_var(var("period"), Obj(ALL_TIME));
  for (const Box& box : boxes) {
    const std::string cb = path(box.suffix);
    gui_.call({"ttk::combobox", cb, "-state", "readonly", "-width", box.width, "-textvariable",
               var(box.variable), "-values", Obj::list(box.values)});
    gui_.call({"pack", cb, "-side", "right", "-padx", box.padx, "-pady", 8});
    gui_.call({"bind", cb, "<<ComboboxSelected>>", on_filter});
  }

  gui_.set_var(var("result"), Obj(""));
  gui_.call({"ttk::combobox", path(paths::result_box), "-state", "readonly", "-width", 42, "-textvariable",
             var("result")});
  gui_.call({"pack", path(paths::result_box), "-side", "right", "-padx", 8, "-pady", 8});

  gui_.set_var(var("query"), Obj(""));
  const std::string entry = path(paths::query_entry);
  gui_.call({"entry", entry, "-textvariable", var("query"), "-background", palette::ENTRY_DARK, "-foreground",
             "white", "-insertbackground", "white", "-relief", "flat", "-font", font(10),
             "-highlightthickness", 0});
  gui_.call({"pack", entry, "-side", "left", "-fill", "x", "-expand", 1, "-ipady", 6, "-pady", 8});
  // Every change of the text (typing, paste, deletion) writes the variable; the trace's extra words
  // (variable name, index, operation) are ignored.
  gui_.call({"trace", "add", "variable", var("query"), "write", scope_.command("search", [this](tk::Args) {
               search_items();
               return Obj();
             })});
}

void HistoryWindow::set_stats(const std::string& text, const char* colour) {
  gui_.call({path(paths::stats_label), "configure", "-text", text, "-foreground", colour});
}

void HistoryWindow::search_items() {
  const std::string query = gui_.get_var(var("query")).str();
  state_.items = search_history_items(*catalogue_, query);
  const std::string box = path(paths::result_box);
  std::vector<std::string> names;
  names.reserve(state_.items.size());
  for (const catalogue::ItemRecord& item : state_.items) names.push_back(item.name);
  gui_.call({box, "configure", "-values", Obj::list(names)});
  if (!names.empty())
    gui_.call({box, "current", 0});
  else if (!catalogue_->database_ready() || !is_searchable_query(query))
    gui_.set_var(var("result"), Obj(""));
  // A searched query without hits keeps the text shown, which then names no entry of the list.
}

std::optional<catalogue::ItemRecord> HistoryWindow::selected_item() {
  const std::int64_t index = gui_.call({path(paths::result_box), "current"}).as_int();
  if (index < 0 || static_cast<std::size_t>(index) >= state_.items.size()) return std::nullopt;
  return state_.items[static_cast<std::size_t>(index)];
}

void HistoryWindow::load_history() {
  const std::optional<catalogue::ItemRecord> item = selected_item();
  if (!item) return set_stats(NO_ITEM_TEXT, WARNING_COLOUR);
  state_.selected = *item;
  set_stats(LOADING_PREFIX + item->name + "...", WARNING_COLOUR);
  const std::string table = path(paths::table);
  gui_.call({table, "delete", gui_.call({table, "children", ""})});
  state_.raw = core::Json::array();
  state_.rows.clear();
  downloads_.start(
      [api = api_request_, region = region_, id = item->id](const tk::StopToken& stop) {
        return download_history(api, region, id, [&stop] { return stop.stop_requested(); });
      },
      [this, item = *item](HistoryDownload outcome) { finish_download(item, std::move(outcome)); },
      tk::Background::Replace::yes);
}

// Ends a download in one of three ways: an error replaces the loading text, sales are stored and
// shown, and an outcome with neither changes nothing.
void HistoryWindow::finish_download(const catalogue::ItemRecord& item, HistoryDownload outcome) {
  if (state_.selected != item) return;  // not the latest press (Replace::yes drops those already)
  if (outcome.error) return set_stats(*outcome.error, FAILED_COLOUR);
  if (!outcome.sales) return;
  // The sales are stored first because render() takes no argument and works from the window's
  // state.
  state_.raw = std::move(*outcome.sales);
  render();
}

}  // namespace kr::history
