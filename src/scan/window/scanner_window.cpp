/*
 * Builds the scanner window in Tk, feeds the engine the settings typed into it and shows the deals
 * the engine finds. The constructor makes the toplevel, builds the widgets from the title down and
 * attaches itself to the engine last, so that the engine's calls find widgets in place. Button and
 * heading commands go through scope_, which closes with the window. A new deal is appended to the
 * engine's result list, filed in table_, and the change table_ reports is copied to the tree. Tree
 * items are named after row numbers, and items_ counts them, detached ones included, so rows can
 * be hidden and shown without being made again.
 */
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

// A Tk path contains its parent's path, and Tk refuses a widget whose parent does not exist yet,
// so the build steps create the outer frame before anything inside it.
constexpr const char* TITLE_BAR = ".global_scanner.title_bar";
constexpr const char* TITLE_INFO = ".global_scanner.title_bar.title_info";
constexpr const char* CONTROLS_BAR = ".global_scanner.controls_bar";
constexpr const char* CONTROLS = ".global_scanner.controls_bar.controls";
constexpr const char* ACTIONS = ".global_scanner.actions_bar";
constexpr const char* SIGNALS = ".global_scanner.signals_bar";
constexpr const char* INFO = ".global_scanner.info";
constexpr const char* PROGRESS_ROW = ".global_scanner.info.progress_row";
constexpr const char* ARTIFACT_FILTERS = ".global_scanner.artifact_filters";
constexpr const char* TABLE_FRAME = ".global_scanner.table_frame";
constexpr const char* SCROLL_Y = ".global_scanner.table_frame.scroll_y";
constexpr const char* SCROLL_X = ".global_scanner.table_frame.scroll_x";
constexpr const char* LEGEND = ".global_scanner.legend";
constexpr const char* BOTTOM = ".global_scanner.bottom";

// One column of the tree: the id Tk and the sort know it by, the heading the user reads, the width
// in pixels and the Tk anchor of its text.
struct Column {
  const char* id;
  const char* heading;
  int width;
  const char* anchor;
};
// The order must match the cells of ResultRow, because row_values hands them to the tree by
// position. The ids must be ones ResultTable::sort knows, since a heading click passes its id
// there and an unknown one leaves the order as it was. Too few entries would still compile and
// leave a null id, which build_table would turn into a std::string.
constexpr Column COLUMNS[RESULT_COLUMN_COUNT] = {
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
  gui.call({"frame", bar, "-background", pal::SIDEBAR});
  gui.call({"pack", bar, "-fill", "x", "-padx", 16, "-pady", pady});
}

// The tree's id of the table's row n.
std::string row_id(std::size_t row) {
  // Row 7 becomes "r7", and open_global_result turns that back into 7. A row's number stays the
  // same when the table is sorted or filtered, so no item needs a new id then.
  return "r" + std::to_string(row);
}

}  // namespace

// make_toplevel runs inside the initialiser list, while scope_ is being made, so it may use gui_
// but no member that is set up later.
ScannerWindow::ScannerWindow(tk::Tk& gui, engine::GlobalScan& engine, Hooks hooks)
    : gui_(gui), engine_(engine), hooks_(std::move(hooks)), scope_(gui_, "scanner", make_toplevel()) {
  auto_var_ = scope_.action("auto_var", [] {});  // a unique name for the check buttons' variables
  reliable_var_ = auto_var_ + "_reliable";
  auto_var_ += "_auto";
  // Both variables get a value before the check buttons exist: the window opens with both off, and
  // scan_settings and auto_checked read them with Tcl's "set", which fails on a variable that was
  // never set.
  gui_.call({"set", auto_var_, 0});
  gui_.call({"set", reliable_var_, 0});
  engine_.ensure_global_filter_vars();
  build();
  // Sends the window manager's close button through close_global_scanner; Tk's default would
  // destroy the toplevel without telling the engine or closing scope_.
  gui_.call({"wm", "protocol", paths::top, "WM_DELETE_WINDOW",
             scope_.action("close", [this] { close_global_scanner(); })});
  engine_.attach_window(this);
}

// Detaches from the engine only while the engine still points at this window, so another window
// attached since then stays attached. Unlike close_global_scanner, it does not report a closing to
// the engine.
ScannerWindow::~ScannerWindow() {
  if (engine_.window() == this) engine_.attach_window(nullptr);
  // The dialogs go first: their toplevels lie under this one's path, and their callbacks hold a
  // pointer to this object.
  filter_dialogs_.clear();
  scope_.close();
  // A destructor must not let an exception out, or the program ends; a Tcl error here is dropped
  // because there is nothing left to undo.
  try {
    if (exists(paths::top)) gui_.call({"destroy", paths::top});
  } catch (const tk::TclError&) {
  }
}

std::string ScannerWindow::make_toplevel() {
  ui::make_toplevel(gui_, paths::top, pal::WINDOW, SCANNER_TITLE, "1280x780", 1000, 610);
  return paths::top;
}

// Packing hands out space in call order, so the order of these calls is the layout from top to
// bottom, except for the footer, which claims the bottom edge. The focus rings come last, when all
// the widgets exist.
void ScannerWindow::build() {
  build_title();
  build_controls();
  build_actions();
  build_info();
  build_artifact_filters();
  build_footer();  // packed at the bottom before the table takes the rest
  build_table();
  ui::blend_focus_rings(gui_, paths::top);
}

void ScannerWindow::build_title() {
  gui_.call({"frame", TITLE_BAR, "-background", pal::HEADER, "-height", 112});
  gui_.call({"pack", TITLE_BAR, "-fill", "x"});
  // Without this the frame would shrink to fit its labels and the height of 112 would have no
  // effect. The same holds for the width of title_info below.
  gui_.call({"pack", "propagate", TITLE_BAR, 0});
  gui_.call({"frame", TITLE_INFO, "-background", pal::HEADER, "-width", 390});
  gui_.call({"pack", TITLE_INFO, "-side", "left", "-fill", "y"});
  gui_.call({"pack", "propagate", TITLE_INFO, 0});
  const std::string big = child(TITLE_INFO, "big");
  gui_.call({"label", big, "-text", "ГЛОБАЛЬНЫЙ РАДАР", "-font", font(18, Weight::bold), "-fg", "white",
             "-bg", pal::HEADER});
  gui_.call({"pack", big, "-anchor", "w", "-padx", 22, "-pady", pair(27, 3)});
  const std::string small = child(TITLE_INFO, "small");
  gui_.call({"label", small, "-text", "ПОИСК СДЕЛОК ПО АУКЦИОНУ", "-font", font(9, Weight::bold), "-fg",
             pal::CYAN, "-bg", pal::HEADER});
  gui_.call({"pack", small, "-anchor", "w", "-padx", 22});
  gui_.call({"frame", paths::title_art, "-background", pal::HEADER});
  gui_.call({"pack", paths::title_art, "-side", "left", "-fill", "both", "-expand", 1});
  // The banner is drawn into title_art by the hook, so the frame has to exist by now. With no hook
  // the frame stays an empty strip in the header colour.
  if (hooks_.zone_banner) hooks_.zone_banner(paths::title_art);
}

void ScannerWindow::build_controls() {
  gui_.call({"frame", CONTROLS_BAR, "-background", pal::SIDEBAR, "-height", 63});
  gui_.call({"pack", CONTROLS_BAR, "-fill", "x"});
  gui_.call({"pack", "propagate", CONTROLS_BAR, 0});
  gui_.call({"frame", CONTROLS, "-background", pal::SIDEBAR});
  gui_.call({"pack", CONTROLS, "-anchor", "w", "-padx", 16, "-pady", 9});
  // Numbers the labels l0, l1 and so on, since sibling widgets need different names; the lambda
  // below advances it through its reference.
  int n = 0;
  const auto label = [&](const char* text, int points, int before, int after) {
    const std::string path = child(CONTROLS, ("l" + std::to_string(n++)).c_str());
    gui_.call(
        {"label", path, "-text", text, "-font", font(points), "-fg", pal::TEXT_IDLE, "-bg", pal::SIDEBAR});
    gui_.call({"pack", path, "-side", "left", "-padx", pair(before, after)});
  };
  // Packs to the left like the labels and fields, so the order of the calls below is the order on
  // the bar. The gap is put after the button, and fn is moved into the scope's action.
  const auto button = [&](const char* path, const char* text, int points, const char* bg, int px,
                          std::function<void()> fn, const char* purpose, int after) {
    ui::make_button(gui_, path, scope_.action(purpose, std::move(fn)),
                    {"-text", text, "-font", font(points, Weight::bold), "-fg", "white", "-bg", bg,
                     "-activebackground", bg, "-activeforeground", "white", "-padx", px, "-pady", 6});
    gui_.call({"pack", path, "-side", "left", "-padx", pair(0, after)});
  };
  label("Скидка:", 9, 0, 6);
  // A read-only combobox still accepts "set" from a script while the user can only pick from the
  // list. The text keeps its "%" sign and reaches the engine that way through scan_settings.
  gui_.call({"ttk::combobox", paths::threshold, "-style", "TCombobox", "-state", "readonly", "-width", 6,
             "-values", Obj::list({"15%", "20%", "25%", "30%"})});
  gui_.call({paths::threshold, "set", "20%"});
  gui_.call({"pack", paths::threshold, "-side", "left", "-padx", pair(0, 14)});
  label("Мин. прибыль:", 9, 0, 6);
  gui_.call({"entry", paths::min_profit, "-width", 11, "-justify", "center", "-font", font(9), "-bg",
             pal::FIELD, "-fg", "white", "-insertbackground", "white", "-relief", "flat"});
  gui_.call({paths::min_profit, "insert", 0, "100000"});
  gui_.call({"pack", paths::min_profit, "-side", "left", "-ipady", 5});
  label("₽", 9, 4, 14);
  button(
      paths::filters, "⚙ ФИЛЬТРЫ", 9, pal::BUTTON, 11, [this] { open_global_filters(); }, "filters", 7);
  button(
      paths::artifacts, "АРТЕФАКТЫ", 9, pal::SCANNER_ARTIFACTS, 11, [this] { scan_artifacts_only(); },
      "artifacts", 12);
  // Tk flips the variable before it runs the command, so auto_checked() already gives the new
  // state when toggle_global_auto_scan is called.
  gui_.call({"checkbutton",
             paths::auto_check,
             "-text",
             "АВТО",
             "-variable",
             auto_var_,
             "-font",
             font(9, Weight::bold),
             "-bg",
             pal::SIDEBAR,
             "-fg",
             "white",
             "-selectcolor",
             pal::FIELD,
             "-activebackground",
             pal::SIDEBAR,
             "-activeforeground",
             "white",
             "-cursor",
             "hand2",
             "-command",
             scope_.action("auto", [this] { engine_.toggle_global_auto_scan(); })});
  gui_.call({"pack", paths::auto_check, "-side", "left", "-padx", pair(0, 4)});
  gui_.call({"ttk::combobox", paths::auto_minutes, "-style", "TCombobox", "-state", "readonly", "-width", 4,
             "-values", Obj::list({"5", "10", "15", "20", "30"})});
  gui_.call({paths::auto_minutes, "set", "10"});
  gui_.call({"pack", paths::auto_minutes, "-side", "left"});
  label("мин", 8, 3, 14);
  button(
      paths::telegram, "✈ TELEGRAM", 8, pal::BUTTON_TELEGRAM, 9,
      [this] {
        // Hooks are optional; calling an empty std::function would throw std::bad_function_call.
        if (hooks_.open_telegram) hooks_.open_telegram();
      },
      "telegram", 12);
  button(
      paths::history, "ИСТОРИЯ СКАНОВ", 8, pal::BUTTON, 8,
      [this] {
        if (hooks_.open_history) hooks_.open_history();
      },
      "history", 8);
}

void ScannerWindow::build_actions() {
  make_side_bar(gui_, ACTIONS, pair(0, 7));
  const std::string note = child(ACTIONS, "note");
  gui_.call({"label", note, "-text", "Сканирование использует выбранные фильтры и пороги", "-font", font(9),
             "-fg", pal::TEXT_IDLE, "-bg", pal::SIDEBAR});
  gui_.call({"pack", note, "-side", "left", "-padx", pair(8, 0)});
  ui::make_button(
      gui_, paths::stop, scope_.action("stop", [this] { engine_.stop_global_scan(); }),
      {"-text", "ОСТАНОВИТЬ", "-font", font(9, Weight::bold), "-fg", "white", "-bg", pal::SCANNER_STOP,
       "-activebackground", pal::SCANNER_STOP, "-activeforeground", "white", "-padx", 13, "-pady", 6});
  // With right-side packing the first widget takes the outer edge: stop ends up at the far right
  // and start to the left of it.
  gui_.call({"pack", paths::stop, "-side", "right"});
  ui::make_button(
      gui_, paths::start, scope_.action("start", [this] { engine_.start_global_scan(); }),
      {"-text", "НАЧАТЬ СКАНИРОВАНИЕ", "-font", font(10, Weight::bold), "-fg", "white", "-bg", pal::ACCENT,
       "-activebackground", pal::ACCENT_ACTIVE, "-activeforeground", "white", "-padx", 18, "-pady", 8});
  gui_.call({"pack", paths::start, "-side", "right", "-padx", pair(0, 8)});

  make_side_bar(gui_, SIGNALS, pair(5, 0));
  const std::string daily_label = child(SIGNALS, "daily_label");
  gui_.call({"label", daily_label, "-text", "Мин. продаж/день (0 = любой):", "-font", font(9), "-fg",
             pal::SCANNER_LABEL, "-bg", pal::SIDEBAR});
  gui_.call({"pack", daily_label, "-side", "left", "-padx", pair(8, 5)});
  gui_.call({"entry", paths::min_daily, "-width", 6, "-bg", pal::FIELD, "-fg", "white", "-insertbackground",
             "white", "-relief", "flat"});
  gui_.call({paths::min_daily, "insert", 0, "0"});
  gui_.call({"pack", paths::min_daily, "-side", "left", "-ipady", 4});
  // Has no command of its own: the tick is just stored in reliable_var_ and is read when
  // scan_settings is called.
  gui_.call({"checkbutton", paths::reliable, "-text", "Без низкой надёжности", "-variable", reliable_var_,
             "-bg", pal::SIDEBAR, "-fg", "white", "-selectcolor", pal::FIELD, "-activebackground",
             pal::SIDEBAR, "-activeforeground", "white"});
  gui_.call({"pack", paths::reliable, "-side", "left", "-padx", 15});
  const std::string hint = child(SIGNALS, "hint");
  gui_.call({"label", hint, "-text", "Если API не отдаёт время продаж, скорость неизвестна.", "-font",
             font(8), "-fg", pal::SCANNER_NOTE, "-bg", pal::SIDEBAR});
  gui_.call({"pack", hint, "-side", "left"});
}

void ScannerWindow::build_info() {
  gui_.call({"frame", INFO, "-background", pal::PANEL, "-highlightthickness", 1, "-highlightbackground",
             pal::OUTLINE, "-highlightcolor", pal::OUTLINE});
  gui_.call({"pack", INFO, "-fill", "x", "-padx", 16, "-pady", pair(12, 8)});
  gui_.call({"label", paths::status, "-text", SCANNER_READY, "-font", font(9), "-fg", pal::TEXT_IDLE, "-bg",
             pal::PANEL, "-anchor", "w"});
  gui_.call({"pack", paths::status, "-fill", "x", "-padx", 10, "-pady", pair(8, 2)});
  gui_.call({"frame", PROGRESS_ROW, "-background", pal::PANEL});
  gui_.call({"pack", PROGRESS_ROW, "-fill", "x", "-padx", 10, "-pady", pair(3, 9)});
  gui_.call({"label", paths::percent, "-text", "0%", "-width", 6, "-font", font(9, Weight::bold), "-fg",
             pal::CYAN, "-bg", pal::PANEL, "-anchor", "e"});
  // Packed before the bar so that it gets its width first; the bar then expands into what is left.
  // The fixed width of 6 characters keeps the bar from changing length as "0%" grows to "100%".
  gui_.call({"pack", paths::percent, "-side", "right", "-padx", pair(10, 0)});
  gui_.call({"ttk::progressbar", paths::progress_bar, "-orient", "horizontal", "-mode", "determinate",
             "-maximum", 100, "-value", 0, "-style", "Radar.Horizontal.TProgressbar"});
  gui_.call({"pack", paths::progress_bar, "-side", "left", "-fill", "x", "-expand", 1, "-ipady", 3});
  // The starting text comes from the same function as the later ones, so the label has one format
  // from the start.
  gui_.call({"label", paths::progress, "-text", progress_counts_text(0, 0, 0), "-font", font(9, Weight::bold),
             "-fg", pal::CYAN, "-bg", pal::PANEL, "-anchor", "w"});
  gui_.call({"pack", paths::progress, "-fill", "x", "-padx", 10, "-pady", pair(0, 8)});
}

void ScannerWindow::build_artifact_filters() {
  gui_.call({"frame", ARTIFACT_FILTERS, "-background", pal::PANEL, "-highlightthickness", 1,
             "-highlightbackground", pal::OUTLINE, "-highlightcolor", pal::OUTLINE});
  gui_.call({"pack", ARTIFACT_FILTERS, "-fill", "x", "-padx", 16, "-pady", pair(0, 8)});
  // Creates the label and returns its path without packing it, so the caller can nest the call
  // inside its own "pack": the argument is evaluated first, and the label exists by the time Tk
  // packs it.
  const auto label = [&](const char* name, const char* text, int points, const char* colour) {
    const std::string path = child(ARTIFACT_FILTERS, name);
    gui_.call({"label", path, "-text", text, "-font", font(points), "-fg", colour, "-bg", pal::PANEL});
    return path;
  };
  const std::string rebuild = scope_.action("rebuild", [this] { _rebuild_global_results_view(); });
  std::vector<std::string> qualities{ALL};
  for (std::string_view q : domain::ARTIFACT_QUALITY_NAMES) qualities.emplace_back(q);
  // Gives 17 choices: the one that lets everything through, then "+0" to "+15". ArtifactView drops
  // the plus sign, so "+12" is compared as 12.
  std::vector<std::string> upgrades{ALL};
  for (int i = 0; i <= 15; ++i) upgrades.push_back("+" + std::to_string(i));
  gui_.call({"pack", label("ql", "АРТЕФАКТЫ  •  Качество:", 9, pal::TEXT_IDLE), "-side", "left"});
  gui_.call({"ttk::combobox", paths::quality, "-style", "TCombobox", "-state", "readonly", "-width", 16,
             "-values", Obj::list(qualities)});
  gui_.call({paths::quality, "set", ALL});
  gui_.call({"pack", paths::quality, "-side", "left", "-padx", pair(8, 18), "-pady", 9});
  gui_.call({"pack", label("ul", "Заточка:", 9, pal::TEXT_IDLE), "-side", "left"});
  gui_.call({"ttk::combobox", paths::upgrade, "-style", "TCombobox", "-state", "readonly", "-width", 7,
             "-values", Obj::list(upgrades)});
  gui_.call({paths::upgrade, "set", ALL});
  gui_.call({"pack", paths::upgrade, "-side", "left", "-padx", pair(8, 14), "-pady", 9});
  gui_.call({"pack",
             label("note", "Фильтры меняют только показ результатов — сканируются все выбранные артефакты.",
                   8, pal::SCANNER_NOTE),
             "-side", "left", "-padx", pair(8, 0)});
  // Tk sends this event when the user picks from the list, not when a script uses "set", so giving
  // the boxes their starting value causes no rebuild.
  gui_.call({"bind", paths::quality, "<<ComboboxSelected>>", rebuild});
  gui_.call({"bind", paths::upgrade, "<<ComboboxSelected>>", rebuild});
}

void ScannerWindow::build_table() {
  gui_.call({"frame", TABLE_FRAME, "-background", pal::PANEL, "-highlightthickness", 1,
             "-highlightbackground", pal::OUTLINE, "-highlightcolor", pal::OUTLINE});
  gui_.call({"pack", TABLE_FRAME, "-fill", "both", "-expand", 1, "-padx", 16, "-pady", pair(0, 12)});
  std::vector<std::string> ids;
  for (const Column& c : COLUMNS) ids.emplace_back(c.id);
  // Showing only the headings hides the tree's own first column, where the item labels would
  // stand, so the first visible column is "name".
  gui_.call(
      {"ttk::treeview", paths::tree, "-columns", Obj::list(ids), "-show", "headings", "-style", "Treeview"});
  // One Tcl command serves all headings. Each heading adds a space and its column id, so the id
  // arrives as argument 0; this works because no column id contains a space.
  const std::string sort = scope_.command("sort", [this](tk::Args args) {
    sort_global_tree(ui::arg(args, 0).str());
    return Obj();
  });
  for (const Column& c : COLUMNS) {
    gui_.call({paths::tree, "heading", c.id, "-text", c.heading, "-command", sort + " " + c.id});
    gui_.call({paths::tree, "column", c.id, "-width", c.width, "-anchor", c.anchor});
  }
  // The wiring runs both ways: a scrollbar calls the tree's yview or xview, and the tree reports
  // its position to the scrollbar's "set". Each command is a two-word list to which Tk adds its
  // own arguments.
  gui_.call({"ttk::scrollbar", SCROLL_Y, "-orient", "vertical", "-style", "Vertical.TScrollbar", "-command",
             Obj::list({paths::tree, "yview"})});
  gui_.call({"ttk::scrollbar", SCROLL_X, "-orient", "horizontal", "-style", "Horizontal.TScrollbar",
             "-command", Obj::list({paths::tree, "xview"})});
  gui_.call({paths::tree, "configure", "-yscrollcommand", Obj::list({SCROLL_Y, "set"}), "-xscrollcommand",
             Obj::list({SCROLL_X, "set"})});
  gui_.call({"grid", paths::tree, "-row", 0, "-column", 0, "-sticky", "nsew"});
  gui_.call({"grid", SCROLL_Y, "-row", 0, "-column", 1, "-sticky", "ns"});
  gui_.call({"grid", SCROLL_X, "-row", 1, "-column", 0, "-sticky", "ew"});
  // Row 0 and column 0 hold the tree, and the weight gives them all the spare room; the
  // scrollbars, outside them, keep their thickness.
  gui_.call({"grid", "rowconfigure", TABLE_FRAME, 0, "-weight", 1});
  gui_.call({"grid", "columnconfigure", TABLE_FRAME, 0, "-weight", 1});
  gui_.call(
      {"bind", paths::tree, "<Double-Button-1>", scope_.action("open", [this] { open_global_result(); })});
}

// Packed from the bottom edge upwards: the text bar comes first and lies lowest, the legend sits
// directly above it.
void ScannerWindow::build_footer() {
  gui_.call({"frame", BOTTOM, "-background", pal::HEADER});
  gui_.call({"pack", BOTTOM, "-side", "bottom", "-fill", "x"});
  const std::string bottom = child(BOTTOM, "text");
  gui_.call(
      {"label", bottom, "-text",
       "Только выгодные лоты с выкупом • АРТЕФАКТЫ = быстрый запуск всех артефактов • двойной клик открывает "
       "предмет",
       "-font", font(8), "-fg", pal::SCANNER_NOTE, "-bg", pal::HEADER});
  gui_.call({"pack", bottom, "-side", "left", "-padx", 14, "-pady", 8});
  gui_.call({"frame", LEGEND, "-background", pal::WINDOW});
  gui_.call({"pack", LEGEND, "-side", "bottom", "-fill", "x", "-padx", 18, "-pady", pair(0, 6)});
  const std::string dot = child(LEGEND, "dot"), found = child(LEGEND, "found"),
                    hints = child(LEGEND, "hints");
  gui_.call(
      {"label", dot, "-text", "●", "-font", font(9, Weight::bold), "-fg", pal::CYAN, "-bg", pal::WINDOW});
  gui_.call({"label", found, "-text", " выгодная находка", "-font", font(8), "-fg", pal::TEXT_IDLE, "-bg",
             pal::WINDOW});
  gui_.call({"label", hints, "-text",
             "   •   Клик по заголовку = сортировка   •   Двойной клик = открыть предмет", "-font", font(8),
             "-fg", pal::SCANNER_NOTE, "-bg", pal::WINDOW});
  for (const std::string& p : {dot, found, hints}) gui_.call({"pack", p, "-side", "left"});
}

// ---- operations ----

void ScannerWindow::raise() {
  // A minimised window has to be restored first; "raise" alone changes the stacking order and
  // would leave it minimised.
  gui_.call({"wm", "deiconify", paths::top});
  gui_.call({"raise", paths::top});
}

// Clears the auto variable before reporting to the engine, so auto_checked() answers false during
// that call. The toplevel goes last and takes its child widgets with it. The object itself lives
// on with is_open() false, and open_global_scanner drops it at the next opening.
void ScannerWindow::close_global_scanner() {
  try {
    gui_.call({"set", auto_var_, 0});
  } catch (const tk::TclError&) {
  }
  if (engine_.window() == this) engine_.scanner_window_closed();
  scope_.close();
  try {
    if (exists(paths::top)) gui_.call({"destroy", paths::top});
  } catch (const tk::TclError&) {
  }
}

// Replaces the user's filter switches rather than adding to them: all are cleared, then "artefact"
// alone is set, and they stay that way after the scan. Open filter dialogs are refreshed before
// the scan starts.
void ScannerWindow::scan_artifacts_only() {
  engine_.ensure_global_filter_vars();
  engine::FilterSwitches& switches = engine_.filter_switches();
  switches.clear_all();
  switches.set("artefact", true);
  update_global_filter_count();
  engine_.start_global_scan();
}

void ScannerWindow::open_global_filters() {
  if (!is_open()) return;
  // Closed dialogs are dropped here, not when they close. Erasing keeps the others in the order
  // they were opened, so the last element remains the newest.
  std::erase_if(filter_dialogs_, [](const std::unique_ptr<FilterDialog>& d) { return !d->is_open(); });
  // The counter never goes back, so a path is not used twice within one window: ".filters1", then
  // ".filters2", even if the first has closed.
  const std::string top = std::string(paths::top) + ".filters" + std::to_string(++dialogs_made_);
  filter_dialogs_.push_back(
      std::make_unique<FilterDialog>(gui_, top, engine_, [this] { update_global_filter_count(); }));
}

// Runs when a dialog reports a change and after scan_artifacts_only. The loop also reaches dialogs
// that have closed but are not yet dropped from the list.
void ScannerWindow::update_global_filter_count() {
  for (const auto& d : filter_dialogs_) d->show_switches();
  if (!filter_dialogs_.empty()) filter_dialogs_.back()->update_count();  // nothing once the newest has closed
}

bool ScannerWindow::artifact_result_visible(const engine::GlobalDeal& deal) {
  return artifact_view().shows(deal);
}

// A box that does not exist leaves its field at ALL, so without the widgets no deal is hidden.
ArtifactView ScannerWindow::artifact_view() {
  ArtifactView view;
  if (exists(paths::quality)) view.quality = get(paths::quality);
  if (exists(paths::upgrade)) view.upgrade = get(paths::upgrade);
  return view;
}

// A new artefact choice: the rows it hides are detached from the tree and those it shows put back in
// order, in one call; the tree keeps every row's item. The selection and the focus row go, as they would
// with a rendering anew. A table that does not hold the stored deals (a reopened window) renders anew.
void ScannerWindow::_rebuild_global_results_view() {
  if (!exists(paths::tree)) return;
  const std::vector<engine::GlobalDeal>& deals = engine_.state.global_scan_results;
  // stored() counts hidden deals too, so equal sizes mean the table has taken in the whole list.
  // Only the counts are compared: a change to the list that keeps its length needs
  // show_results_anew.
  if (table_.stored() != deals.size()) {
    show_results_anew();
    return;
  }
  // refilter also works out the new order, so it must come before show_row_order. Cells can be
  // written to detached items as well, since they keep their id.
  for (std::size_t row : table_.refilter(deals, visible_deals(), recorded_sort()))
    gui_.call({paths::tree, "item", row_id(row), "-values", row_values(row)});
  show_row_order();
  forget_selection();
}

// Renders the regrouping of every stored deal once: what rendering it after each of them would leave.
void ScannerWindow::show_results_anew() {
  if (!exists(paths::tree)) return;
  table_.reset(engine_.state.global_scan_results, visible_deals(), recorded_sort());
  show_all_rows();
}

std::vector<bool> ScannerWindow::visible_deals() {
  const std::vector<engine::GlobalDeal>& deals = engine_.state.global_scan_results;
  // The choice is read once for the whole list, because each artifact_view() can cost four Tcl
  // calls.
  const ArtifactView view = artifact_view();
  // With no deals this is an empty vector, which the table reads as "all visible"; for an empty
  // list both mean the same.
  std::vector<bool> visible(deals.size());
  for (std::size_t i = 0; i < deals.size(); ++i) visible[i] = view.shows(deals[i]);
  return visible;
}

void ScannerWindow::sort_global_tree(const std::string& column) {
  if (!exists(paths::tree)) return;
  // A reference, so the click is recorded in place: in the main window's record, which outlives
  // this window, or in own_sort_, which goes with it.
  ResultSort& sort = hooks_.sort ? *hooks_.sort : own_sort_;
  sort.click(column);
  _apply_global_tree_sort(sort.column, sort.reverse);
}

void ScannerWindow::_apply_global_tree_sort(const std::string& column, bool reverse) {
  if (!exists(paths::tree)) return;
  // An unknown column gives false, and the tree is left alone.
  if (table_.sort(column, reverse)) show_row_order();
}

// Inserts hidden rows too, in row order, to give each row its item; show_row_order then sets the
// real order and detaches the hidden ones. Afterwards the tree holds exactly r0 to r(items_ - 1).
void ScannerWindow::show_all_rows() {
  delete_items();
  for (std::size_t row = 0; row < table_.rows().size(); ++row)
    gui_.call({paths::tree, "insert", "", "end", "-id", row_id(row), "-values", row_values(row)});
  items_ = table_.rows().size();
  show_row_order();
}

// The detached items too: a detached item is no child of the tree, yet keeps its id.
void ScannerWindow::delete_items() {
  // Goes by items_ and not by table_.rows(), because callers have already reset or cleared the
  // table and its row count no longer says what the tree holds.
  if (items_ == 0) return;
  std::vector<Obj> ids;
  ids.reserve(items_);
  for (std::size_t row = 0; row < items_; ++row) ids.emplace_back(row_id(row));
  // Tk raises an error for an id it does not know, so items_ must match the items made. One call
  // with a list replaces a call per row.
  gui_.call({paths::tree, "delete", Obj::list(ids)});
  items_ = 0;
}

void ScannerWindow::show_row_order() {
  std::vector<Obj> ids;
  ids.reserve(table_.order().size());
  for (std::size_t row : table_.order()) ids.emplace_back(row_id(row));
  // Sets the whole child list of the root: listed items are attached in this order, the others are
  // detached but kept. With three rows and the order 2, 0 the list is "r2 r0", and r1 disappears
  // from view.
  gui_.call({paths::tree, "children", "", Obj::list(ids)});
}

// Takes a row number, not a position on screen. Building a Tcl list keeps a cell that contains
// spaces as one value.
tk::Obj ScannerWindow::row_values(std::size_t row) const {
  const auto& cells = table_.rows()[row].cells;
  std::vector<Obj> values(cells.begin(), cells.end());
  return Obj::list(values);
}

// A rendering anew deletes every row, and with them the selection and the focus row.
void ScannerWindow::forget_selection() {
  // Both are read before anything is changed, so with no selection and no focus row this costs two
  // queries.
  const Obj selected = gui_.call({paths::tree, "selection"});
  if (!selected.elements().empty()) gui_.call({paths::tree, "selection", "remove", selected});
  if (!gui_.call({paths::tree, "focus"}).str().empty()) gui_.call({paths::tree, "focus", ""});
}

void ScannerWindow::open_global_result() {
  if (!exists(paths::tree)) return;
  const std::vector<Obj> selection = gui_.call({paths::tree, "selection"}).elements();
  if (selection.empty()) return;
  // The row id is the window's own key of a row, never the item id, so any item id opens.
  const std::string row_id = selection.front().str();
  // Needs the letter and at least one character after it. "r12" gives 12, which is then checked
  // against the rows the table holds now.
  if (row_id.size() < 2 || row_id[0] != 'r') return;
  const std::size_t index = std::strtoul(row_id.c_str() + 1, nullptr, 10);
  if (index >= table_.rows().size()) return;
  const std::vector<engine::GlobalDeal>& deals = engine_.state.global_scan_results;
  // For a shown row this is its first visible deal, so the item opened belongs to a deal the
  // filter lets through. The index points into the engine's list, which the table does not own,
  // hence the check that follows.
  const std::size_t first = table_.rows()[index].first_deal;
  if (first >= deals.size()) return;
  if (hooks_.open_item) hooks_.open_item(deals[first].id, deals[first].name);
}

// ---- the engine's view ----

bool ScannerWindow::exists(const char* path) {
  // "winfo exists" answers 0 for a missing widget; an error means that Tcl cannot run the command
  // at all, as after the application is destroyed, and counts as missing too.
  try {
    return gui_.call({"winfo", "exists", path}).as_bool();
  } catch (const tk::TclError&) {
    return false;
  }
}

// Does no check of its own: a missing widget raises a TclError, so callers test exists() or
// is_open() first.
std::string ScannerWindow::get(const char* path) {
  return gui_.call({path, "get"}).str();
}

void ScannerWindow::put(const char* path, const std::string& text) {
  if (!exists(path)) return;
  // A read-only combobox ignores "delete" and "insert", so it needs "set"; a plain entry has no
  // "set" and is emptied and refilled instead.
  const bool readonly = gui_.call({"winfo", "class", path}).str() == "TCombobox";
  if (readonly) {
    gui_.call({path, "set", text});
    return;
  }
  gui_.call({path, "delete", 0, "end"});
  gui_.call({path, "insert", 0, text});
}

// Two tests, because the window can end in two ways: closed through close_global_scanner, which
// closes scope_, or with its toplevel destroyed from elsewhere.
bool ScannerWindow::is_open() {
  return scope_.open() && exists(paths::top);
}

// Hands over the texts as they stand in the widgets, such as "20%" and "100000", without parsing
// them. A closed window gives the default-constructed settings.
engine::ScanSettingsTexts ScannerWindow::scan_settings() {
  engine::ScanSettingsTexts s;
  if (!is_open()) return s;
  s.threshold = get(paths::threshold);
  s.min_profit = get(paths::min_profit);
  s.min_daily = get(paths::min_daily);
  s.reliable_only = gui_.call({"set", reliable_var_}).as_bool();
  return s;
}

void ScannerWindow::set_min_profit_text(const std::string& text) {
  put(paths::min_profit, text);
}
void ScannerWindow::set_min_daily_text(const std::string& text) {
  put(paths::min_daily, text);
}

bool ScannerWindow::auto_checked() {
  try {
    return gui_.call({"set", auto_var_}).as_bool();
  } catch (const tk::TclError&) {
    return false;
  }
}

// Writing the variable moves the tick but does not run the check button's command, so the engine
// can call this without setting off toggle_global_auto_scan.
void ScannerWindow::set_auto_checked(bool on) {
  gui_.call({"set", auto_var_, on ? 1 : 0});
}

std::string ScannerWindow::auto_minutes_text() {
  // The fallback is the same "10" the box starts with.
  return exists(paths::auto_minutes) ? get(paths::auto_minutes) : "10";
}

void ScannerWindow::set_auto_minutes_text(const std::string& text) {
  put(paths::auto_minutes, text);
}

void ScannerWindow::set_status(const std::string& text, const std::string& colour) {
  if (exists(paths::status)) gui_.call({paths::status, "configure", "-text", text, "-fg", colour});
}

void ScannerWindow::clear_results_table() {
  // The engine's result list is not touched. If it kept its deals, the next _add_global_result
  // would find the counts apart and render them all again.
  table_.clear();
  if (exists(paths::tree)) delete_items();
}

void ScannerWindow::_set_global_progress_visual(std::size_t current, std::size_t total, std::size_t found) {
  if (exists(paths::progress))
    gui_.call({paths::progress, "configure", "-text", progress_counts_text(current, total, found)});
  // The bar gets the exact value, held between 0 and 100, while the label gets rounded text: 1 of
  // 8 puts the bar at 12.5 and the label at "12%".
  const double percent = progress_percent(current, total);
  try {
    if (exists(paths::progress_bar))
      gui_.call({paths::progress_bar, "configure", "-maximum", 100, "-value",
                 percent < 0     ? 0.0
                 : percent > 100 ? 100.0
                                 : percent});
  } catch (const tk::TclError&) {
  }
  // A separate try, so an error from the bar does not keep the percentage from being updated.
  try {
    if (exists(paths::percent))
      gui_.call({paths::percent, "configure", "-text", progress_percent_text(current, total)});
  } catch (const tk::TclError&) {
  }
}

// Stores the deal and shows the table as a regrouping of every stored deal would: only the row that the
// deal makes or changes is written (a hidden one detached), and the order is set whole only when more
// than that row moved.
void ScannerWindow::_add_global_result(const engine::GlobalDeal& result) {
  if (!exists(paths::tree)) return;
  std::vector<engine::GlobalDeal>& deals = engine_.state.global_scan_results;
  // Stored before the table sees it, so the next test adds one: 3 in the table and 4 in the list
  // is a normal arrival, 0 and 4 is not. The deal is read again further down, so the argument must
  // not refer to an element of this list: growing it could move the elements.
  deals.push_back(result);
  if (table_.stored() + 1 != deals.size()) {  // deals stored before this window's table (a reopened window)
    show_results_anew();
    return;
  }
  using Kind = ResultTable::Change::Kind;
  const ResultTable::Change change = table_.add(result, artifact_result_visible(result), recorded_sort());
  if (change.kind == Kind::added) {
    // The tree's children are the shown rows in order, so a position in order() is also an index
    // in the tree. For a hidden row, or when the whole order is set below, "end" is just a place
    // to put the item for now.
    const Obj at =
        change.reordered || !change.shown ? Obj("end") : Obj(static_cast<long long>(change.position));
    gui_.call({paths::tree, "insert", "", at, "-id", row_id(change.row), "-values", row_values(change.row)});
    // Keeps items_ equal to the number of rows; the new row's number was the old count.
    ++items_;
    if (!change.shown) gui_.call({paths::tree, "detach", Obj::list({row_id(change.row)})});
  } else if (change.kind == Kind::updated) {
    gui_.call({paths::tree, "item", row_id(change.row), "-values", row_values(change.row)});
    if (change.shown && change.moved && !change.reordered)  // a detached row is put back by the move
      gui_.call({paths::tree, "move", row_id(change.row), "", static_cast<long long>(change.position)});
  }
  // Has to follow the insert, because the list may name the new item and Tk rejects an id that
  // does not exist.
  if (change.reordered) show_row_order();
  // Done for every arrival, even one that changed no row, since a full rendering would lose the
  // selection as well.
  forget_selection();
}

}  // namespace kr::scan::window
