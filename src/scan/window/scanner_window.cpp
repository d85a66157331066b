#include "scan/window/scanner_window.hpp"

#include <cstdint>
#include <cstdlib>

#include "domain/constants.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/widget_names.hpp"
#include "ui/kit/widgets.hpp"

namespace kr::scan::window {

using namespace ui::widget_names;
namespace pal = ui::palette;

namespace {

constexpr const char* kTitleBar = ".global_scanner.title_bar";
constexpr const char* kTitleInfo = ".global_scanner.title_bar.title_info";
constexpr const char* kControlsBar = ".global_scanner.controls_bar";
constexpr const char* kControls = ".global_scanner.controls_bar.controls";
constexpr const char* kActions = ".global_scanner.actions_bar";
constexpr const char* kSignals = ".global_scanner.signals_bar";
constexpr const char* kInfo = ".global_scanner.info";
constexpr const char* kProgressRow = ".global_scanner.info.progress_row";
constexpr const char* kArtifactFilters = ".global_scanner.artifact_filters";
constexpr const char* kTableFrame = ".global_scanner.table_frame";
constexpr const char* kScrollY = ".global_scanner.table_frame.scroll_y";
constexpr const char* kScrollX = ".global_scanner.table_frame.scroll_x";
constexpr const char* kLegend = ".global_scanner.legend";
constexpr const char* kBottom = ".global_scanner.bottom";

struct Column {
  const char* id;
  const char* heading;
  int width;
  const char* anchor;
};
constexpr Column kColumns[RESULT_COLUMN_COUNT] = {
    {"name", "Предмет", 280, "w"},
    {"quality", "Качество", 130, "center"},
    {"upgrade", "Заточка", 75, "center"},
    {"buyout", "Выкуп за 1 шт.", 130, "center"},
    {"same_price", "Лотов", 125, "center"},
    {"median", "Медиана", 130, "center"},
    {"history_count", "Продаж в истории", 115, "center"},
    {"daily", "Продаж/день", 110, "center"},
    {"confidence", "Надёжность", 105, "center"},
    {"resale", "Оценка перепродажи", 145, "center"},
    {"discount", "Скидка", 90, "center"},
    {"amount", "Кол-во", 80, "center"},
    {"total", "Выкуп всего", 130, "center"},
    {"difference", "Разница до комиссии", 170, "center"},
};

std::string child(const char* parent, const char* name) {
  return std::string(parent) + "." + name;
}

// A bar across the window in the side bar's colour, 16 px in from its sides and `pady` above and below.
void make_side_bar(tk::Tk& gui, const char* bar, const Obj& pady) {
  gui.call({"frame", bar, "-background", pal::sidebar});
  gui.call({"pack", bar, "-fill", "x", "-padx", 16, "-pady", pady});
}

// The tree's id of the table's row n.
std::string row_id(std::size_t row) {
  return "r" + std::to_string(row);
}

}  // namespace

ScannerWindow::ScannerWindow(tk::Tk& gui, engine::GlobalScan& engine, Hooks hooks)
    : gui_(gui), engine_(engine), hooks_(std::move(hooks)), scope_(gui_, "scanner", make_toplevel()) {
  auto_var_ = scope_.action("auto_var", [] {});  // a unique name for the check buttons' variables
  reliable_var_ = auto_var_ + "_reliable";
  auto_var_ += "_auto";
  gui_.call({"set", auto_var_, 0});
  gui_.call({"set", reliable_var_, 0});
  engine_.ensure_global_filter_vars();
  build();
  gui_.call({"wm", "protocol", paths::TOP, "WM_DELETE_WINDOW",
             scope_.action("close", [this] { close_global_scanner(); })});
  engine_.attach_window(this);
}

ScannerWindow::~ScannerWindow() {
  if (engine_.window() == this) engine_.attach_window(nullptr);
  filter_dialogs_.clear();
  scope_.close();
  try {
    if (exists(paths::TOP)) gui_.call({"destroy", paths::TOP});
  } catch (const tk::TclError&) {
  }
}

std::string ScannerWindow::make_toplevel() {
  ui::make_toplevel(gui_, paths::TOP, pal::window, SCANNER_TITLE, "1280x780", 1000, 610);
  return paths::TOP;
}

void ScannerWindow::build() {
  build_title();
  build_controls();
  build_actions();
  build_info();
  build_artifact_filters();
  build_footer();  // packed at the bottom before the table takes the rest
  build_table();
  ui::blend_focus_rings(gui_, paths::TOP);
}

void ScannerWindow::build_title() {
  gui_.call({"frame", kTitleBar, "-background", pal::header, "-height", 112});
  gui_.call({"pack", kTitleBar, "-fill", "x"});
  gui_.call({"pack", "propagate", kTitleBar, 0});
  gui_.call({"frame", kTitleInfo, "-background", pal::header, "-width", 390});
  gui_.call({"pack", kTitleInfo, "-side", "left", "-fill", "y"});
  gui_.call({"pack", "propagate", kTitleInfo, 0});
  const std::string big = child(kTitleInfo, "big");
  gui_.call({"label", big, "-text", "ГЛОБАЛЬНЫЙ РАДАР", "-font", font(18, Weight::bold), "-fg", "white", "-bg",
             pal::header});
  gui_.call({"pack", big, "-anchor", "w", "-padx", 22, "-pady", pair(27, 3)});
  const std::string small = child(kTitleInfo, "small");
  gui_.call({"label", small, "-text", "ПОИСК СДЕЛОК ПО АУКЦИОНУ", "-font", font(9, Weight::bold), "-fg", pal::cyan,
             "-bg", pal::header});
  gui_.call({"pack", small, "-anchor", "w", "-padx", 22});
  gui_.call({"frame", paths::TITLE_ART, "-background", pal::header});
  gui_.call({"pack", paths::TITLE_ART, "-side", "left", "-fill", "both", "-expand", 1});
  if (hooks_.zone_banner) hooks_.zone_banner(paths::TITLE_ART);
}

void ScannerWindow::build_controls() {
  gui_.call({"frame", kControlsBar, "-background", pal::sidebar, "-height", 63});
  gui_.call({"pack", kControlsBar, "-fill", "x"});
  gui_.call({"pack", "propagate", kControlsBar, 0});
  gui_.call({"frame", kControls, "-background", pal::sidebar});
  gui_.call({"pack", kControls, "-anchor", "w", "-padx", 16, "-pady", 9});
  int n = 0;
  const auto label = [&](const char* text, int points, int before, int after) {
    const std::string path = child(kControls, ("l" + std::to_string(n++)).c_str());
    gui_.call({"label", path, "-text", text, "-font", font(points), "-fg", pal::text_idle, "-bg", pal::sidebar});
    gui_.call({"pack", path, "-side", "left", "-padx", pair(before, after)});
  };
  const auto button = [&](const char* path, const char* text, int points, const char* bg, int px,
                          std::function<void()> fn, const char* purpose, int after) {
    ui::make_button(gui_, path, scope_.action(purpose, std::move(fn)),
                    {"-text", text, "-font", font(points, Weight::bold), "-fg", "white", "-bg", bg,
                     "-activebackground", bg, "-activeforeground", "white", "-padx", px, "-pady", 6});
    gui_.call({"pack", path, "-side", "left", "-padx", pair(0, after)});
  };
  label("Скидка:", 9, 0, 6);
  gui_.call({"ttk::combobox", paths::THRESHOLD, "-style", "TCombobox", "-state", "readonly", "-width", 6,
             "-values", Obj::list({"15%", "20%", "25%", "30%"})});
  gui_.call({paths::THRESHOLD, "set", "20%"});
  gui_.call({"pack", paths::THRESHOLD, "-side", "left", "-padx", pair(0, 14)});
  label("Мин. прибыль:", 9, 0, 6);
  gui_.call({"entry", paths::MIN_PROFIT, "-width", 11, "-justify", "center", "-font", font(9), "-bg", pal::field,
             "-fg", "white", "-insertbackground", "white", "-relief", "flat"});
  gui_.call({paths::MIN_PROFIT, "insert", 0, "100000"});
  gui_.call({"pack", paths::MIN_PROFIT, "-side", "left", "-ipady", 5});
  label("₽", 9, 4, 14);
  button(paths::FILTERS, "⚙ ФИЛЬТРЫ", 9, pal::button, 11, [this] { open_global_filters(); },
         "filters", 7);
  button(paths::ARTIFACTS, "АРТЕФАКТЫ", 9, pal::scanner_artifacts, 11, [this] { scan_artifacts_only(); },
         "artifacts", 12);
  gui_.call({"checkbutton", paths::AUTO, "-text", "АВТО", "-variable", auto_var_, "-font", font(9, Weight::bold),
             "-bg", pal::sidebar, "-fg", "white", "-selectcolor", pal::field, "-activebackground", pal::sidebar,
             "-activeforeground", "white", "-cursor", "hand2", "-command",
             scope_.action("auto", [this] { engine_.toggle_global_auto_scan(); })});
  gui_.call({"pack", paths::AUTO, "-side", "left", "-padx", pair(0, 4)});
  gui_.call({"ttk::combobox", paths::AUTO_MINUTES, "-style", "TCombobox", "-state", "readonly", "-width", 4,
             "-values", Obj::list({"5", "10", "15", "20", "30"})});
  gui_.call({paths::AUTO_MINUTES, "set", "10"});
  gui_.call({"pack", paths::AUTO_MINUTES, "-side", "left"});
  label("мин", 8, 3, 14);
  button(paths::TELEGRAM, "✈ TELEGRAM", 8, pal::button_telegram, 9,
         [this] { if (hooks_.open_telegram) hooks_.open_telegram(); }, "telegram", 12);
  button(paths::HISTORY, "ИСТОРИЯ СКАНОВ", 8, pal::button, 8,
         [this] { if (hooks_.open_history) hooks_.open_history(); }, "history", 8);
}

void ScannerWindow::build_actions() {
  make_side_bar(gui_, kActions, pair(0, 7));
  const std::string note = child(kActions, "note");
  gui_.call({"label", note, "-text", "Сканирование использует выбранные фильтры и пороги", "-font", font(9), "-fg",
             pal::text_idle, "-bg", pal::sidebar});
  gui_.call({"pack", note, "-side", "left", "-padx", pair(8, 0)});
  ui::make_button(gui_, paths::STOP, scope_.action("stop", [this] { engine_.stop_global_scan(); }),
                  {"-text", "ОСТАНОВИТЬ", "-font", font(9, Weight::bold), "-fg", "white", "-bg", pal::scanner_stop,
                   "-activebackground", pal::scanner_stop, "-activeforeground", "white", "-padx", 13, "-pady", 6});
  gui_.call({"pack", paths::STOP, "-side", "right"});
  ui::make_button(gui_, paths::START, scope_.action("start", [this] { engine_.start_global_scan(); }),
                  {"-text", "НАЧАТЬ СКАНИРОВАНИЕ", "-font", font(10, Weight::bold), "-fg", "white", "-bg",
                   pal::accent, "-activebackground", pal::accent_active, "-activeforeground", "white", "-padx", 18,
                   "-pady", 8});
  gui_.call({"pack", paths::START, "-side", "right", "-padx", pair(0, 8)});

  make_side_bar(gui_, kSignals, pair(5, 0));
  const std::string daily_label = child(kSignals, "daily_label");
  gui_.call({"label", daily_label, "-text", "Мин. продаж/день (0 = любой):", "-font", font(9), "-fg",
             pal::scanner_label, "-bg", pal::sidebar});
  gui_.call({"pack", daily_label, "-side", "left", "-padx", pair(8, 5)});
  gui_.call({"entry", paths::MIN_DAILY, "-width", 6, "-bg", pal::field, "-fg", "white", "-insertbackground", "white",
             "-relief", "flat"});
  gui_.call({paths::MIN_DAILY, "insert", 0, "0"});
  gui_.call({"pack", paths::MIN_DAILY, "-side", "left", "-ipady", 4});
  gui_.call({"checkbutton", paths::RELIABLE, "-text", "Без низкой надёжности", "-variable", reliable_var_, "-bg",
             pal::sidebar, "-fg", "white", "-selectcolor", pal::field, "-activebackground", pal::sidebar,
             "-activeforeground", "white"});
  gui_.call({"pack", paths::RELIABLE, "-side", "left", "-padx", 15});
  const std::string hint = child(kSignals, "hint");
  gui_.call({"label", hint, "-text", "Если API не отдаёт время продаж, скорость неизвестна.", "-font", font(8), "-fg",
             pal::scanner_note, "-bg", pal::sidebar});
  gui_.call({"pack", hint, "-side", "left"});
}

void ScannerWindow::build_info() {
  gui_.call({"frame", kInfo, "-background", pal::panel, "-highlightthickness", 1, "-highlightbackground",
             pal::outline, "-highlightcolor", pal::outline});
  gui_.call({"pack", kInfo, "-fill", "x", "-padx", 16, "-pady", pair(12, 8)});
  gui_.call({"label", paths::STATUS, "-text", SCANNER_READY, "-font", font(9), "-fg", pal::text_idle, "-bg", pal::panel,
             "-anchor", "w"});
  gui_.call({"pack", paths::STATUS, "-fill", "x", "-padx", 10, "-pady", pair(8, 2)});
  gui_.call({"frame", kProgressRow, "-background", pal::panel});
  gui_.call({"pack", kProgressRow, "-fill", "x", "-padx", 10, "-pady", pair(3, 9)});
  gui_.call({"label", paths::PERCENT, "-text", "0%", "-width", 6, "-font", font(9, Weight::bold), "-fg", pal::cyan,
             "-bg", pal::panel, "-anchor", "e"});
  gui_.call({"pack", paths::PERCENT, "-side", "right", "-padx", pair(10, 0)});
  gui_.call({"ttk::progressbar", paths::PROGRESS_BAR, "-orient", "horizontal", "-mode", "determinate", "-maximum",
             100, "-value", 0, "-style", "Radar.Horizontal.TProgressbar"});
  gui_.call({"pack", paths::PROGRESS_BAR, "-side", "left", "-fill", "x", "-expand", 1, "-ipady", 3});
  gui_.call({"label", paths::PROGRESS, "-text", progress_counts_text(0, 0, 0), "-font", font(9, Weight::bold), "-fg",
             pal::cyan, "-bg", pal::panel, "-anchor", "w"});
  gui_.call({"pack", paths::PROGRESS, "-fill", "x", "-padx", 10, "-pady", pair(0, 8)});
}

void ScannerWindow::build_artifact_filters() {
  gui_.call({"frame", kArtifactFilters, "-background", pal::panel, "-highlightthickness", 1, "-highlightbackground",
             pal::outline, "-highlightcolor", pal::outline});
  gui_.call({"pack", kArtifactFilters, "-fill", "x", "-padx", 16, "-pady", pair(0, 8)});
  const auto label = [&](const char* name, const char* text, int points, const char* colour) {
    const std::string path = child(kArtifactFilters, name);
    gui_.call({"label", path, "-text", text, "-font", font(points), "-fg", colour, "-bg", pal::panel});
    return path;
  };
  const std::string rebuild = scope_.action("rebuild", [this] { _rebuild_global_results_view(); });
  std::vector<std::string> qualities{ALL};
  for (std::string_view q : domain::ARTIFACT_QUALITY_NAMES) qualities.emplace_back(q);
  std::vector<std::string> upgrades{ALL};
  for (int i = 0; i <= 15; ++i) upgrades.push_back("+" + std::to_string(i));
  gui_.call({"pack", label("ql", "АРТЕФАКТЫ  •  Качество:", 9, pal::text_idle), "-side", "left"});
  gui_.call({"ttk::combobox", paths::QUALITY, "-style", "TCombobox", "-state", "readonly", "-width", 16, "-values",
             Obj::list(qualities)});
  gui_.call({paths::QUALITY, "set", ALL});
  gui_.call({"pack", paths::QUALITY, "-side", "left", "-padx", pair(8, 18), "-pady", 9});
  gui_.call({"pack", label("ul", "Заточка:", 9, pal::text_idle), "-side", "left"});
  gui_.call({"ttk::combobox", paths::UPGRADE, "-style", "TCombobox", "-state", "readonly", "-width", 7, "-values",
             Obj::list(upgrades)});
  gui_.call({paths::UPGRADE, "set", ALL});
  gui_.call({"pack", paths::UPGRADE, "-side", "left", "-padx", pair(8, 14), "-pady", 9});
  gui_.call({"pack",
             label("note", "Фильтры меняют только показ результатов — сканируются все выбранные артефакты.", 8,
                   pal::scanner_note),
             "-side", "left", "-padx", pair(8, 0)});
  gui_.call({"bind", paths::QUALITY, "<<ComboboxSelected>>", rebuild});
  gui_.call({"bind", paths::UPGRADE, "<<ComboboxSelected>>", rebuild});
}

void ScannerWindow::build_table() {
  gui_.call({"frame", kTableFrame, "-background", pal::panel, "-highlightthickness", 1, "-highlightbackground",
             pal::outline, "-highlightcolor", pal::outline});
  gui_.call({"pack", kTableFrame, "-fill", "both", "-expand", 1, "-padx", 16, "-pady", pair(0, 12)});
  std::vector<std::string> ids;
  for (const Column& c : kColumns) ids.emplace_back(c.id);
  gui_.call({"ttk::treeview", paths::TREE, "-columns", Obj::list(ids), "-show", "headings", "-style", "Treeview"});
  const std::string sort = scope_.command("sort", [this](tk::Args args) {
    sort_global_tree(ui::arg(args, 0).str());
    return Obj();
  });
  for (const Column& c : kColumns) {
    gui_.call({paths::TREE, "heading", c.id, "-text", c.heading, "-command", sort + " " + c.id});
    gui_.call({paths::TREE, "column", c.id, "-width", c.width, "-anchor", c.anchor});
  }
  gui_.call({"ttk::scrollbar", kScrollY, "-orient", "vertical", "-style", "Vertical.TScrollbar", "-command",
             Obj::list({paths::TREE, "yview"})});
  gui_.call({"ttk::scrollbar", kScrollX, "-orient", "horizontal", "-style", "Horizontal.TScrollbar",
             "-command", Obj::list({paths::TREE, "xview"})});
  gui_.call({paths::TREE, "configure", "-yscrollcommand", Obj::list({kScrollY, "set"}), "-xscrollcommand",
             Obj::list({kScrollX, "set"})});
  gui_.call({"grid", paths::TREE, "-row", 0, "-column", 0, "-sticky", "nsew"});
  gui_.call({"grid", kScrollY, "-row", 0, "-column", 1, "-sticky", "ns"});
  gui_.call({"grid", kScrollX, "-row", 1, "-column", 0, "-sticky", "ew"});
  gui_.call({"grid", "rowconfigure", kTableFrame, 0, "-weight", 1});
  gui_.call({"grid", "columnconfigure", kTableFrame, 0, "-weight", 1});
  gui_.call({"bind", paths::TREE, "<Double-Button-1>", scope_.action("open", [this] { open_global_result(); })});
}

void ScannerWindow::build_footer() {
  gui_.call({"frame", kBottom, "-background", pal::header});
  gui_.call({"pack", kBottom, "-side", "bottom", "-fill", "x"});
  const std::string bottom = child(kBottom, "text");
  gui_.call({"label", bottom, "-text",
             "Только выгодные лоты с выкупом • АРТЕФАКТЫ = быстрый запуск всех артефактов • двойной клик открывает "
             "предмет",
             "-font", font(8), "-fg", pal::scanner_note, "-bg", pal::header});
  gui_.call({"pack", bottom, "-side", "left", "-padx", 14, "-pady", 8});
  gui_.call({"frame", kLegend, "-background", pal::window});
  gui_.call({"pack", kLegend, "-side", "bottom", "-fill", "x", "-padx", 18, "-pady", pair(0, 6)});
  const std::string dot = child(kLegend, "dot"), found = child(kLegend, "found"), hints = child(kLegend, "hints");
  gui_.call({"label", dot, "-text", "●", "-font", font(9, Weight::bold), "-fg", pal::cyan, "-bg", pal::window});
  gui_.call({"label", found, "-text", " выгодная находка", "-font", font(8), "-fg", pal::text_idle, "-bg", pal::window});
  gui_.call({"label", hints, "-text", "   •   Клик по заголовку = сортировка   •   Двойной клик = открыть предмет",
             "-font", font(8), "-fg", pal::scanner_note, "-bg", pal::window});
  for (const std::string& p : {dot, found, hints}) gui_.call({"pack", p, "-side", "left"});
}

// ---- operations ----

void ScannerWindow::raise() {
  gui_.call({"wm", "deiconify", paths::TOP});
  gui_.call({"raise", paths::TOP});
}

void ScannerWindow::close_global_scanner() {
  try {
    gui_.call({"set", auto_var_, 0});
  } catch (const tk::TclError&) {
  }
  if (engine_.window() == this) engine_.scanner_window_closed();
  scope_.close();
  try {
    if (exists(paths::TOP)) gui_.call({"destroy", paths::TOP});
  } catch (const tk::TclError&) {
  }
}

void ScannerWindow::scan_artifacts_only() {
  engine_.ensure_global_filter_vars();
  engine::FilterSwitches& switches = engine_.filter_switches();
  switches.clear_all();
  switches.set("artefact", true);
  update_global_filter_count();
  engine_.start_global_scan();
}

void ScannerWindow::open_global_filters() {
  if (!window_exists()) return;
  std::erase_if(filter_dialogs_, [](const std::unique_ptr<FilterDialog>& d) { return !d->is_open(); });
  const std::string top = std::string(paths::TOP) + ".filters" + std::to_string(++dialogs_made_);
  filter_dialogs_.push_back(
      std::make_unique<FilterDialog>(gui_, top, engine_, [this] { update_global_filter_count(); }));
}

void ScannerWindow::update_global_filter_count() {
  for (const auto& d : filter_dialogs_) d->show_switches();
  if (!filter_dialogs_.empty()) filter_dialogs_.back()->update_count();  // nothing once the newest has closed
}

bool ScannerWindow::artifact_result_visible(const engine::GlobalDeal& deal) {
  return artifact_view().shows(deal);
}

ArtifactView ScannerWindow::artifact_view() {
  ArtifactView view;
  if (exists(paths::QUALITY)) view.quality = get(paths::QUALITY);
  if (exists(paths::UPGRADE)) view.upgrade = get(paths::UPGRADE);
  return view;
}

// A new artefact choice: the rows it hides are detached from the tree and those it shows put back in
// order, in one call; the tree keeps every row's item. The selection and the focus row go, as they would
// with a rendering anew. A table that does not hold the stored deals (a reopened window) renders anew.
void ScannerWindow::_rebuild_global_results_view() {
  if (!exists(paths::TREE)) return;
  const std::vector<engine::GlobalDeal>& deals = engine_.state.global_scan_results;
  if (table_.stored() != deals.size()) {
    show_results_anew();
    return;
  }
  for (std::size_t row : table_.refilter(deals, visible_deals(), recorded_sort()))
    gui_.call({paths::TREE, "item", row_id(row), "-values", row_values(row)});
  show_row_order();
  forget_selection();
}

// Renders the regrouping of every stored deal once: what rendering it after each of them would leave.
void ScannerWindow::show_results_anew() {
  if (!exists(paths::TREE)) return;
  table_.reset(engine_.state.global_scan_results, visible_deals(), recorded_sort());
  show_all_rows();
}

std::vector<bool> ScannerWindow::visible_deals() {
  const std::vector<engine::GlobalDeal>& deals = engine_.state.global_scan_results;
  const ArtifactView view = artifact_view();
  std::vector<bool> visible(deals.size());
  for (std::size_t i = 0; i < deals.size(); ++i) visible[i] = view.shows(deals[i]);
  return visible;
}

void ScannerWindow::sort_global_tree(const std::string& column) {
  if (!exists(paths::TREE)) return;
  ResultSort& sort = hooks_.sort ? *hooks_.sort : own_sort_;
  sort.click(column);
  _apply_global_tree_sort(sort.column, sort.reverse);
}

void ScannerWindow::_apply_global_tree_sort(const std::string& column, bool reverse) {
  if (!exists(paths::TREE)) return;
  if (table_.sort(column, reverse)) show_row_order();
}

void ScannerWindow::show_all_rows() {
  delete_items();
  for (std::size_t row = 0; row < table_.rows().size(); ++row)
    gui_.call({paths::TREE, "insert", "", "end", "-id", row_id(row), "-values", row_values(row)});
  items_ = table_.rows().size();
  show_row_order();
}

// The detached items too: a detached item is no child of the tree, yet keeps its id.
void ScannerWindow::delete_items() {
  if (items_ == 0) return;
  std::vector<Obj> ids;
  ids.reserve(items_);
  for (std::size_t row = 0; row < items_; ++row) ids.emplace_back(row_id(row));
  gui_.call({paths::TREE, "delete", Obj::list(ids)});
  items_ = 0;
}

void ScannerWindow::show_row_order() {
  std::vector<Obj> ids;
  ids.reserve(table_.order().size());
  for (std::size_t row : table_.order()) ids.emplace_back(row_id(row));
  gui_.call({paths::TREE, "children", "", Obj::list(ids)});
}

tk::Obj ScannerWindow::row_values(std::size_t row) const {
  const auto& cells = table_.rows()[row].cells;
  std::vector<Obj> values(cells.begin(), cells.end());
  return Obj::list(values);
}

// A rendering anew deletes every row, and with them the selection and the focus row.
void ScannerWindow::forget_selection() {
  const Obj selected = gui_.call({paths::TREE, "selection"});
  if (!selected.elements().empty()) gui_.call({paths::TREE, "selection", "remove", selected});
  if (!gui_.call({paths::TREE, "focus"}).str().empty()) gui_.call({paths::TREE, "focus", ""});
}

void ScannerWindow::open_global_result() {
  if (!exists(paths::TREE)) return;
  const std::vector<Obj> selection = gui_.call({paths::TREE, "selection"}).elements();
  if (selection.empty()) return;
  // The row id is the window's own key of a row, never the item id, so any item id opens.
  const std::string row_id = selection.front().str();
  if (row_id.size() < 2 || row_id[0] != 'r') return;
  const std::size_t index = std::strtoul(row_id.c_str() + 1, nullptr, 10);
  if (index >= table_.rows().size()) return;
  const std::vector<engine::GlobalDeal>& deals = engine_.state.global_scan_results;
  const std::size_t first = table_.rows()[index].first_deal;
  if (first >= deals.size()) return;
  if (hooks_.open_item) hooks_.open_item(deals[first].id, deals[first].name);
}

// ---- the engine's view ----

bool ScannerWindow::exists(const char* path) {
  try {
    return gui_.call({"winfo", "exists", path}).as_bool();
  } catch (const tk::TclError&) {
    return false;
  }
}

std::string ScannerWindow::get(const char* path) {
  return gui_.call({path, "get"}).str();
}

void ScannerWindow::put(const char* path, const std::string& text) {
  if (!exists(path)) return;
  const bool readonly = gui_.call({"winfo", "class", path}).str() == "TCombobox";
  if (readonly) {
    gui_.call({path, "set", text});
    return;
  }
  gui_.call({path, "delete", 0, "end"});
  gui_.call({path, "insert", 0, text});
}

bool ScannerWindow::window_exists() {
  return scope_.open() && exists(paths::TOP);
}

engine::ScanSettingsTexts ScannerWindow::scan_settings() {
  engine::ScanSettingsTexts s;
  if (!window_exists()) return s;
  s.threshold = get(paths::THRESHOLD);
  s.min_profit = get(paths::MIN_PROFIT);
  s.min_daily = get(paths::MIN_DAILY);
  s.reliable_only = gui_.call({"set", reliable_var_}).as_bool();
  return s;
}

void ScannerWindow::set_min_profit_text(const std::string& text) { put(paths::MIN_PROFIT, text); }
void ScannerWindow::set_min_daily_text(const std::string& text) { put(paths::MIN_DAILY, text); }

bool ScannerWindow::auto_checked() {
  try {
    return gui_.call({"set", auto_var_}).as_bool();
  } catch (const tk::TclError&) {
    return false;
  }
}

void ScannerWindow::set_auto_checked(bool on) {
  gui_.call({"set", auto_var_, on ? 1 : 0});
}

std::string ScannerWindow::auto_minutes_text() {
  return exists(paths::AUTO_MINUTES) ? get(paths::AUTO_MINUTES) : "10";
}

void ScannerWindow::set_auto_minutes_text(const std::string& text) { put(paths::AUTO_MINUTES, text); }

void ScannerWindow::set_status(const std::string& text, const std::string& colour) {
  if (exists(paths::STATUS)) gui_.call({paths::STATUS, "configure", "-text", text, "-fg", colour});
}

void ScannerWindow::clear_results_table() {
  table_.clear();
  if (exists(paths::TREE)) delete_items();
}

void ScannerWindow::_set_global_progress_visual(std::size_t current, std::size_t total, std::size_t found) {
  if (exists(paths::PROGRESS))
    gui_.call({paths::PROGRESS, "configure", "-text", progress_counts_text(current, total, found)});
  const double percent = progress_percent(current, total);
  try {
    if (exists(paths::PROGRESS_BAR))
      gui_.call({paths::PROGRESS_BAR, "configure", "-maximum", 100, "-value",
                 percent < 0 ? 0.0 : percent > 100 ? 100.0 : percent});
  } catch (const tk::TclError&) {
  }
  try {
    if (exists(paths::PERCENT))
      gui_.call({paths::PERCENT, "configure", "-text", progress_percent_text(current, total)});
  } catch (const tk::TclError&) {
  }
}

// Stores the deal and shows the table as a regrouping of every stored deal would: only the row that the
// deal makes or changes is written (a hidden one detached), and the order is set whole only when more
// than that row moved.
void ScannerWindow::_add_global_result(const engine::GlobalDeal& result) {
  if (!exists(paths::TREE)) return;
  std::vector<engine::GlobalDeal>& deals = engine_.state.global_scan_results;
  deals.push_back(result);
  if (table_.stored() + 1 != deals.size()) {  // deals stored before this window's table (a reopened window)
    show_results_anew();
    return;
  }
  using Kind = ResultTable::Change::Kind;
  const ResultTable::Change change = table_.add(result, artifact_result_visible(result), recorded_sort());
  if (change.kind == Kind::added) {
    const Obj at = change.reordered || !change.shown ? Obj("end") : Obj(static_cast<long long>(change.position));
    gui_.call({paths::TREE, "insert", "", at, "-id", row_id(change.row), "-values", row_values(change.row)});
    ++items_;
    if (!change.shown) gui_.call({paths::TREE, "detach", Obj::list({row_id(change.row)})});
  } else if (change.kind == Kind::updated) {
    gui_.call({paths::TREE, "item", row_id(change.row), "-values", row_values(change.row)});
    if (change.shown && change.moved && !change.reordered)  // a detached row is put back by the move
      gui_.call({paths::TREE, "move", row_id(change.row), "", static_cast<long long>(change.position)});
  }
  if (change.reordered) show_row_order();
  forget_selection();
}

}  // namespace kr::scan::window
