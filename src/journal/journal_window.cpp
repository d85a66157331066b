/*
 * Runs the trade journal window: it loads the list, builds the widgets and carries out adding,
 * pricing a sale and removing. rows_ holds the stored elements and row_index_ maps each table row
 * back to its element. Every change follows the same path: alter rows_, save() the whole list,
 * then refresh() the table and summary. Buttons and the table's double click reach these methods
 * through actions registered with scope_.
 */
#include "journal/journal_window.hpp"

#include <algorithm>
#include <string_view>

#include "core/calculator_number.hpp"
#include "journal/journal_file.hpp"
#include "journal/journal_paths.hpp"
#include "journal/journal_table.hpp"
#include "platform/random_id.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/widget_names.hpp"
#include "ui/kit/widgets.hpp"

namespace kr::journal {

using namespace ui::widget_names;

namespace {

constexpr const char* TITLE = "Журнал";

// The caption's path is not stored here: build() appends ".caption" to `frame`, while `entry` must
// name a child of that frame.
struct Field {
  std::string_view frame;
  std::string_view entry;
  const char* caption;
  int width;
};
constexpr Field FIELDS[] = {
    {paths::name_field, paths::name_entry, "Предмет", 25},
    {paths::qty_field, paths::qty_entry, "Кол-во", 8},
    {paths::buy_field, paths::buy_entry, "Купил за 1 шт.", 13},
    {paths::sell_field, paths::sell_entry, "Продал за 1 шт.", 13},
};

struct Column {
  const char* key;
  const char* heading;
  int width;
  const char* anchor;
};
// The order must match JournalRow::cells, because refresh() passes the cells to the table by
// position.
constexpr Column COLUMNS[] = {
    {"date", "Дата", 125, "center"},        {"name", "Предмет", 300, "w"},
    {"qty", "Кол-во", 75, "center"},        {"buy", "Покупка/шт.", 130, "center"},
    {"sell", "Продажа/шт.", 130, "center"}, {"profit", "Разница до комиссии", 150, "center"},
};

// `n` counts table rows, not list elements. refresh() assigns these ids and selected_row()
// rebuilds them to find a row, so both must use this one function.
std::string row_id(std::size_t n) {
  return "e" + std::to_string(n);
}

}  // namespace

// make_toplevel() runs inside the initialiser list and reads gui_ and top_, so both must be
// initialised before scope_; dialogs_ needs top_ as well.
JournalWindow::JournalWindow(tk::Tk& gui, core::Dialogs& main_dialogs, JournalSetup setup)
    : gui_(gui),
      main_dialogs_(main_dialogs),
      setup_(std::move(setup)),
      top_(paths::top),
      dialogs_(main_dialogs.owned_by(top_)),
      scope_(gui_, "journal", make_toplevel()) {
  // Empty hooks get their defaults here, before add() can call them.
  if (!setup_.today) setup_.today = local_date_text;
  if (!setup_.new_id) setup_.new_id = platform::random_uuid4_hex;
  JournalRead read = read_trade_journal(file_);
  rows_ = std::move(read.rows);
  build();
  // Needs the widgets from build() and the rows loaded above.
  refresh();
  // A file that is there but cannot be read is told once and left alone: every save is refused with its
  // reason, so the user's records are never written over unseen.
  if (read.failure && !read.damaged)
    dialogs_->show_error("Журнал", "Не удалось прочитать журнал:\n" + *read.failure);
}

// Creates the window and hands back its path, so that the constructor can pass it straight to
// scope_.
std::string JournalWindow::make_toplevel() {
  ui::make_toplevel(gui_, top_, palette::WINDOW, "Журнал перекупа — Kovra Radar", "990x620", 750, 450);
  return top_;
}

void JournalWindow::build() {
  gui_.call({"label", paths::heading, "-text", "ЖУРНАЛ ПЕРЕКУПА", "-font", font(16, Weight::bold), "-fg",
             "white", "-bg", palette::WINDOW});
  gui_.call({"pack", paths::heading, "-anchor", "w", "-padx", 16, "-pady", pair(14, 8)});

  gui_.call({"frame", paths::form, "-bg", palette::PANEL});
  gui_.call({"pack", paths::form, "-fill", "x", "-padx", 16, "-pady", pair(0, 10)});
  for (const Field& field : FIELDS) {
    const std::string frame(field.frame);
    gui_.call({"frame", frame, "-bg", palette::PANEL});
    gui_.call({"pack", frame, "-side", "left", "-padx", 7, "-pady", 8});
    gui_.call({"label", frame + ".caption", "-text", field.caption, "-font", font(8), "-fg",
               palette::SCANNER_LABEL, "-bg", palette::PANEL, "-anchor", "w"});
    gui_.call({"pack", frame + ".caption", "-anchor", "w"});
    gui_.call({"entry", field.entry, "-relief", "flat", "-font", font(10), "-fg", "white",
               "-insertbackground", "white", "-bg", palette::FIELD, "-width", field.width});
    gui_.call({"pack", field.entry, "-ipady", 5});
  }
  gui_.call({"label", paths::hint, "-text", "Продажу можно вписать позже", "-font", font(8), "-fg",
             palette::SCANNER_NOTE, "-bg", palette::PANEL});
  gui_.call({"pack", paths::hint, "-side", "left", "-padx", 6});

  // The button row and the summary are packed from the bottom first, so the table takes what is left.
  gui_.call({"frame", paths::buttons, "-bg", palette::WINDOW});
  gui_.call({"pack", paths::buttons, "-side", "bottom", "-fill", "x", "-padx", 16, "-pady", pair(0, 12)});
  struct Button {
    std::string_view path;
    const char* text;
    const char* bg;
    const char* purpose;
    void (JournalWindow::*run)();
  };
  const Button buttons[] = {
      {paths::add_button, "+ ЗАПИСАТЬ", palette::ACCENT, "add", &JournalWindow::add},
      {paths::sale_button, "УКАЗАТЬ ПРОДАЖУ", palette::BUTTON_TELEGRAM, "set_sale", &JournalWindow::set_sale},
      {paths::remove_button, "УДАЛИТЬ ЗАПИСЬ", palette::BUTTON_DANGER, "remove", &JournalWindow::remove},
  };
  for (const Button& b : buttons) {
    // `run` is captured by value because `b` refers to an array local to build(), while the action
    // is called long after build() has returned.
    const std::string command = scope_.action(b.purpose, [this, run = b.run] { (this->*run)(); });
    ui::make_button(
        gui_, b.path, command,
        {"-text", b.text, "-bg", b.bg, "-fg", "white", "-activebackground", b.bg, "-activeforeground",
         "white", "-font", font(9, Weight::bold), "-padx", 12, "-pady", 7, "-borderwidth", 0});
    gui_.call({"pack", b.path, "-side", "left", "-padx", pair(0, 8)});
  }
  gui_.call({"label", paths::summary, "-text", "", "-font", font(11, Weight::bold), "-fg", palette::CYAN,
             "-bg", palette::WINDOW, "-anchor", "w", "-justify", "left"});
  gui_.call({"pack", paths::summary, "-side", "bottom", "-fill", "x", "-padx", 16, "-pady", 7});

  std::vector<Obj> keys;
  for (const Column& c : COLUMNS) keys.emplace_back(c.key);
  gui_.call({"ttk::treeview", paths::table, "-columns", Obj::list(keys), "-show", "headings", "-selectmode",
             "browse"});
  // Where "Segoe UI" is missing a wider font stands in: a heading that would be clipped takes the room it
  // needs (12 px padding a side) from the name column, so the table keeps its width.
  const Obj heading_font = font(10, Weight::bold);
  // `taken` sums the pixels the columns gain over their set widths. If "Кол-во" measures 60, it
  // needs 84 instead of 75, and the name column shrinks from 300 to 291. That column stops at 150,
  // so beyond that the table does grow.
  long long taken = 0;
  std::vector<long long> widths;
  for (const Column& c : COLUMNS) {
    const auto needed = gui_.call({"font", "measure", heading_font, c.heading}).as_int() + 24;
    widths.push_back(std::max<long long>(c.width, needed));
    taken += widths.back() - c.width;
  }
  for (std::size_t i = 0; i < std::size(COLUMNS); ++i) {
    const Column& c = COLUMNS[i];
    const long long width =
        std::string_view(c.key) == "name" ? std::max<long long>(150, c.width - taken) : widths[i];
    gui_.call({paths::table, "heading", c.key, "-text", c.heading});
    gui_.call({paths::table, "column", c.key, "-width", width, "-anchor", c.anchor});
  }
  gui_.call({"pack", paths::table, "-fill", "both", "-expand", 1, "-padx", 16, "-pady", 5});
  // The first press of the double click has already selected the row under the pointer, so
  // set_sale() finds it through the selection.
  gui_.call(
      {"bind", paths::table, "<Double-Button-1>", scope_.action("double_click", [this] { set_sale(); })});
  ui::blend_focus_rings(gui_, top_);
}

bool JournalWindow::is_open() const {
  return ui::window_open(gui_, scope_, top_);
}

// Does nothing once the window is closed; the owner then has to create a new one.
void JournalWindow::raise() {
  if (!is_open()) return;
  ui::raise_window(gui_, top_);
}

// Rebuilds the table from rows_ rather than patching it. Old items go first, since their ids are
// used again, and the selection goes with them. If element 1 of three does not read, e0 maps to 0
// and e1 to 2.
void JournalWindow::refresh() {
  const auto children = gui_.call({paths::table, "children", ""});
  gui_.call({paths::table, "delete", children});
  const JournalTable table = journal_table(rows_);
  row_index_.clear();
  for (const JournalRow& row : table.rows) {
    std::vector<Obj> cells(row.cells.begin(), row.cells.end());
    gui_.call(
        {paths::table, "insert", "", "end", "-id", row_id(row_index_.size()), "-values", Obj::list(cells)});
    row_index_.push_back(row.index);
  }
  gui_.call({paths::summary, "configure", "-text", table.summary});
}

// Goes from the selected item's id through row_index_ to a position in rows_. "browse" mode allows
// one selected item at most, so the first is enough; none selected gives no value.
std::optional<std::size_t> JournalWindow::selected_row() const {
  const auto selection = gui_.call({paths::table, "selection"}).elements();
  if (selection.empty()) return std::nullopt;
  const std::string id = selection.front().str();
  for (std::size_t n = 0; n < row_index_.size(); ++n) {
    if (row_id(n) == id && row_index_[n] < rows_.size()) return row_index_[n];
  }
  return std::nullopt;
}

// The outcome is not passed on: after a failed write the user is told, rows_ keeps the change, and
// the next save that succeeds writes it along with the rest.
void JournalWindow::save() {
  save_trade_journal(file_, rows_, main_dialogs_);
}

void JournalWindow::add() {
  const auto text = [this](std::string_view entry) { return gui_.call({entry, "get"}).str(); };
  const JournalForm form{text(paths::name_entry), text(paths::qty_entry), text(paths::buy_entry),
                         text(paths::sell_entry)};
  const auto input = read_journal_form(form);
  // A refused form returns before the fields are cleared, so what was typed stays there to be
  // corrected.
  if (!input) {
    dialogs_->show_info(TITLE, "Укажи предмет, количество и положительные цены.");
    return;
  }
  rows_.push_back(
      make_journal_entry(setup_.new_id(), setup_.today(), input->name, input->qty, input->buy, input->sell));
  save();
  refresh();
  for (const Field& field : FIELDS) gui_.call({field.entry, "delete", 0, "end"});
}

void JournalWindow::set_sale() {
  const auto index = selected_row();
  if (!index) return;
  // Use this reference only before the prompt: events handled while it is open may change rows_
  // and leave the reference dangling. The code after it indexes rows_ again.
  const core::Json& entry = rows_[*index];
  std::string current;
  // Offers the stored price for editing; an open purchase starts with an empty field.
  if (const auto it = entry.find("sell"); it != entry.end() && !it->is_null())
    current = it->is_string() ? it->get<std::string>() : core::text_form(*it);
  const auto answer = dialogs_->ask_string("Продажа", "Цена продажи за 1 шт.:", current);
  if (!answer) return;
  // The prompt runs an event loop of its own: the window may have been closed meanwhile.
  if (!scope_.open() || *index >= rows_.size()) return;
  const core::Decimal amount = core::calculator_number(std::string_view(*answer));
  // Zero is refused along with negative prices, and the entry keeps its former "sell".
  if (amount <= core::Decimal()) {
    dialogs_->show_info(TITLE, "Укажи положительную цену.");
    return;
  }
  // Adds the key or replaces its value and leaves the entry's other keys alone. The element is an
  // object, because journal_table() gives no row to anything else.
  rows_[*index]["sell"] = amount.to_string();
  save();
  refresh();
}

void JournalWindow::remove() {
  const auto index = selected_row();
  if (!index) return;
  if (!dialogs_->ask_yes_no(TITLE, "Удалить выбранную запись?")) return;
  // Same recheck as in set_sale(): the index was taken before the question, and erase() needs a
  // position that still exists.
  if (!scope_.open() || *index >= rows_.size()) return;
  // Later elements move down by one, so row_index_ is out of step until refresh() rebuilds it.
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(*index));
  save();
  refresh();
}

}  // namespace kr::journal
