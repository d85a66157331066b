/*
 * Builds and runs the calculator window: a search line over the catalogue, a scrolled table of
 * entries and a total. build lays out the fixed widgets once, and refresh remakes the rows from
 * the host's list. Row callbacks carry a generation and a row number, so calls from replaced rows
 * are ignored. Entries belong to the host and are edited through its pointer, while quantities
 * stay in the window. Additions go out through host_.add_item, and the main window answers by
 * raising and refreshing this one. Icons are cached by image id.
 */
#include "calculator/calculator_window.hpp"

#include <algorithm>

#include "calculator/calculator_paths.hpp"
#include "calculator/calculator_search.hpp"
#include "core/calculator_number.hpp"
#include "core/json.hpp"
#include "core/text.hpp"
#include "core/utf16.hpp"
#include "domain/money.hpp"
#include "platform/random_id.hpp"
#include "tk/photo.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/widget_names.hpp"
#include "ui/kit/widgets.hpp"

namespace kr::calculator {

using namespace ui::widget_names;

namespace {

constexpr const char* TITLE = "Калькулятор";
constexpr const char* HEADER_BG = palette::SIDEBAR;

// Gives each window object its own prefix for Tcl variables and photo names, so a new window
// cannot collide with leftovers of an earlier one.
int window_counter = 0;

std::string money(const core::Decimal& value) {
  return domain::money(value.to_string());
}

std::string row_path(std::size_t n) {
  return std::string(paths::rows) + ".r" + std::to_string(n);
}

long long arg_int(tk::Args args, std::size_t i) {
  return static_cast<long long>(ui::arg(args, i).as_int());
}

}  // namespace

// make_toplevel uses gui_ and top_, and the variable names are built from var_prefix_. Members are
// initialised in the order of their declaration, so these must be declared ahead of the members
// that need them.
CalculatorWindow::CalculatorWindow(tk::Tk& gui, core::Dialogs& main_dialogs, CalculatorHost host)
    : gui_(gui),
      main_dialogs_(main_dialogs),
      host_(std::move(host)),
      top_(paths::top),
      dialogs_(main_dialogs.owned_by(top_)),
      var_prefix_("::kr_calculator" + std::to_string(++window_counter) + "_"),
      query_var_(var_prefix_ + "query"),
      rarity_var_(var_prefix_ + "rarity"),
      scope_(gui_, "calculator", make_toplevel()) {
  if (!host_.new_id) host_.new_id = platform::random_uuid4_hex;
  // A variable trace appends the variable's name, index and operation after the two arguments
  // given in refresh; they are left unread.
  price_command_ = scope_.command("price", [this](tk::Args args) {
    price_changed(static_cast<long>(arg_int(args, 0)), static_cast<std::size_t>(arg_int(args, 1)));
    return Obj();
  });
  qty_command_ = scope_.command("qty", [this](tk::Args args) {
    qty_changed(static_cast<long>(arg_int(args, 0)), static_cast<std::size_t>(arg_int(args, 1)));
    return Obj();
  });
  remove_command_ = scope_.command("remove", [this](tk::Args args) {
    const long generation = static_cast<long>(arg_int(args, 0));
    const auto line = static_cast<std::size_t>(arg_int(args, 1));
    // A command of a replaced row has an older generation. Without this test its row number could
    // point at a different entry.
    if (generation == generation_ && line < lines_.size()) remove(lines_[line].id);
    return Obj();
  });
  // refresh puts its rows into a frame and writes to the total label that build creates, so this
  // order is fixed.
  build();
  refresh();
}

// Exceptions are swallowed because one that left a destructor would end the program. Photos are
// deleted by name since Tk keeps them after their labels are gone, and each has its own try so
// that one failure does not keep the rest.
CalculatorWindow::~CalculatorWindow() {
  try {
    clear_row_variables();
    gui_.call({"unset", "-nocomplain", query_var_, rarity_var_});
  } catch (...) {
  }
  for (const auto& [id, photo] : icons_) {
    if (!photo) continue;
    try {
      gui_.call({"image", "delete", *photo});
    } catch (...) {
    }
  }
}

std::string CalculatorWindow::make_toplevel() {
  ui::make_toplevel(gui_, top_, palette::WINDOW, "Калькулятор закупки — Kovra Radar", "960x650", 700, 430);
  return top_;
}

std::string CalculatorWindow::var(const std::string& purpose) const {
  return var_prefix_ + purpose;
}

void CalculatorWindow::build() {
  gui_.call({"frame", paths::header, "-bg", HEADER_BG});
  gui_.call({"pack", paths::header, "-fill", "x", "-padx", 14, "-pady", 12});
  gui_.call({"label", paths::title, "-text", "КАЛЬКУЛЯТОР ЗАКУПКИ", "-fg", "white", "-bg", HEADER_BG, "-font",
             font(15, Weight::bold), "-anchor", "w"});
  gui_.call({"pack", paths::title, "-fill", "x", "-padx", 10, "-pady", pair(9, 3)});
  gui_.call({"label", paths::hint, "-text",
             "Предметы и цены сохраняются. Количество при запуске начинается с нуля.", "-fg",
             palette::SCANNER_LABEL, "-bg", HEADER_BG, "-font", font(9), "-anchor", "w"});
  gui_.call({"pack", paths::hint, "-fill", "x", "-padx", 10, "-pady", pair(0, 9)});

  gui_.call({"frame", paths::lookup, "-bg", palette::WINDOW});
  gui_.call({"pack", paths::lookup, "-fill", "x", "-padx", 15});
  // Both variables get their values before the trace at the end of build is set, so this does not
  // start a search.
  gui_.set_var(query_var_, Obj(""));
  gui_.set_var(rarity_var_, Obj(NO_QUALITY));
  gui_.call({"entry", paths::query, "-textvariable", query_var_, "-font", font(11), "-fg", "white",
             "-insertbackground", "white", "-bg", palette::FIELD, "-relief", "flat"});
  gui_.call({"ttk::combobox", paths::choices, "-state", "readonly", "-width", 38});
  gui_.call({"ttk::combobox", paths::rarity, "-state", "readonly", "-textvariable", rarity_var_, "-values",
             Obj::list(rarity_choices()), "-width", 16});
  ui::make_button(gui_, paths::add_button, scope_.action("add", [this] { add(); }),
                  {"-text", "+ ДОБАВИТЬ", "-fg", "white", "-bg", palette::ACCENT, "-activebackground",
                   palette::ACCENT, "-activeforeground", "white", "-font", font(9, Weight::bold), "-padx", 10,
                   "-pady", 7, "-borderwidth", 0});
  ui::make_button(gui_, paths::custom_button, scope_.action("add_custom", [this] { add_custom(); }),
                  {"-text", "+ СВОЙ ПРЕДМЕТ", "-fg", "white", "-bg", palette::BUTTON, "-activebackground",
                   palette::BUTTON, "-activeforeground", "white", "-font", font(9, Weight::bold), "-padx", 9,
                   "-pady", 7, "-borderwidth", 0});
  // Packed from the right, so the search field takes the width that is left.
  gui_.call({"pack", paths::custom_button, "-side", "right", "-padx", pair(8, 0)});
  // Widgets packed to the right fill inwards, so from left to right the line reads query, choices,
  // rarity, add, custom.
  gui_.call({"pack", paths::add_button, "-side", "right"});
  gui_.call({"pack", paths::rarity, "-side", "right", "-padx", pair(0, 8)});
  gui_.call({"pack", paths::choices, "-side", "right", "-padx", 8});
  gui_.call({"pack", paths::query, "-side", "left", "-fill", "x", "-expand", 1, "-ipady", 6});

  gui_.call({"label", paths::total, "-text", "ИТОГО: 0 ₽", "-fg", palette::CYAN, "-bg", HEADER_BG,
             "-font", font(15, Weight::bold), "-anchor", "e", "-padx", 16, "-pady", 12});
  // Packed before the table area: pack hands out space in order, so a low window shrinks the table
  // and not the total.
  gui_.call({"pack", paths::total, "-side", "bottom", "-fill", "x"});

  gui_.call({"frame", paths::area, "-bg", palette::WINDOW});
  gui_.call({"pack", paths::area, "-fill", "both", "-expand", 1, "-padx", 15, "-pady", 12});
  gui_.call({"canvas", paths::canvas, "-bg", palette::WINDOW, "-highlightthickness", 0});
  gui_.call({"ttk::scrollbar", paths::scrollbar, "-orient", "vertical", "-command",
             Obj::list({paths::canvas, "yview"})});
  gui_.call({paths::canvas, "configure", "-yscrollcommand", Obj::list({paths::scrollbar, "set"})});
  gui_.call({"pack", paths::scrollbar, "-side", "right", "-fill", "y"});
  gui_.call({"pack", paths::canvas, "-side", "left", "-fill", "both", "-expand", 1});
  gui_.call({"frame", paths::rows, "-bg", palette::WINDOW});
  const auto window_item =
      gui_.call({paths::canvas, "create", "window", 0, 0, "-window", paths::rows, "-anchor", "nw"}).as_int();
  // The rows frame changes size as rows come and go, and the scroll region has to follow it or the
  // lower rows could not be reached.
  gui_.call(
      {"bind", paths::rows, "<Configure>", scope_.action("rows_configure", [this] {
         gui_.call({paths::canvas, "configure", "-scrollregion", gui_.call({paths::canvas, "bbox", "all"})});
       })});
  // A window item in a canvas does not stretch by itself, so its width is set to the canvas width.
  // The height is left to the rows, which lets the table grow past the visible part and scroll.
  const std::string canvas_configure = scope_.command("canvas_configure", [this, window_item](tk::Args args) {
    gui_.call(
        {paths::canvas, "itemconfigure", static_cast<long long>(window_item), "-width", ui::arg(args, 0)});
    return Obj();
  });
  // Tk replaces %w with the new width in pixels, which arrives as argument 0.
  gui_.call({"bind", paths::canvas, "<Configure>", canvas_configure + " %w"});

  gui_.call(
      {"bind", paths::choices, "<<ComboboxSelected>>", scope_.action("on_choice", [this] { on_choice(); })});
  // Runs on every write to the variable, so the results follow each keystroke.
  gui_.call({"trace", "add", "variable", query_var_, "write", scope_.action("search", [this] { search(); })});
  ui::blend_focus_rings(gui_, top_);
}

bool CalculatorWindow::is_open() const {
  return ui::window_open(gui_, scope_, top_);
}

// The rebuild matters as much as the raising: it is how an entry added by the main window appears
// in an open table.
void CalculatorWindow::raise() {
  if (!is_open()) return;
  ui::raise_window(gui_, top_);
  refresh();
}

// choices_ and the combobox values are filled in the same order, so the box's index can be used
// directly in choices_. Both must be replaced together.
void CalculatorWindow::search() {
  choices_ = calculator_search(host_.catalogue->catalogue().item_database(), gui_.get_var(query_var_).str());
  std::vector<std::string> names;
  for (const auto& item : choices_) names.push_back(item.name);
  gui_.call({paths::choices, "configure", "-values", Obj::list(names)});
  // Clears the text of the previous pick, so that it does not look chosen in the new results.
  gui_.call({paths::choices, "set", ""});
}

void CalculatorWindow::on_choice() {
  // The index is -1 when nothing is picked. The null record then makes quality_for_choice offer
  // the full quality list.
  const auto index = gui_.call({paths::choices, "current"}).as_int();
  const catalogue::ItemRecord* chosen = index >= 0 && static_cast<std::size_t>(index) < choices_.size()
                                            ? &choices_[std::size_t(index)]
                                            : nullptr;
  const QualityBox box = quality_for_choice(chosen, gui_.get_var(rarity_var_).str());
  gui_.call({paths::rarity, "configure", "-values", Obj::list(box.values)});
  gui_.set_var(rarity_var_, Obj(box.current));
}

void CalculatorWindow::add() {
  const auto index = gui_.call({paths::choices, "current"}).as_int();
  if (index < 0 || static_cast<std::size_t>(index) >= choices_.size()) {
    main_dialogs_.show_info(TITLE, "Найдите и выберите предмет из списка.");
    return;
  }
  // The record is complete before the call, which comes back into this window through raise and
  // refresh. Nothing after it relies on the old rows.
  host_.add_item(record_for_add(choices_[std::size_t(index)], gui_.get_var(rarity_var_).str()));
}

void CalculatorWindow::add_custom() {
  const std::string initial = core::strip(gui_.get_var(query_var_).str());
  // The trimmed search text is offered as the name, so a search that found nothing can be turned
  // into an item directly.
  const auto answer = dialogs_->ask_string("Свой предмет", "Название предмета:", initial);
  if (!scope_.open()) return;  // closed while the prompt was up
  // Catalogue, quality and entries are read after the prompt, so changes made while it was up
  // count in the duplicate check.
  const CustomAdd custom =
      record_for_custom(answer, gui_.get_var(rarity_var_).str(), host_.catalogue->catalogue().item_database(),
                        *host_.items, host_.new_id);
  if (custom.outcome == CustomAdd::Outcome::duplicate) {
    dialogs_->show_info(TITLE, "Этот предмет уже добавлен.");
    return;
  }
  // A cancelled or blank answer has the outcome `nothing` and ends here without a message.
  if (custom.outcome == CustomAdd::Outcome::add) host_.add_item(custom.record);
}

// The names are known only from lines_, so the variables are unset before the list is cleared.
// Unsetting a Tcl variable also removes its traces.
void CalculatorWindow::clear_row_variables() {
  for (const Line& line : lines_) {
    gui_.call({"unset", "-nocomplain", line.price_var, line.qty_var});
  }
  lines_.clear();
}

void CalculatorWindow::refresh() {
  if (!is_open()) return;
  // The entry widgets go before their variables, because a live Tk entry sets its text variable
  // again when that is unset.
  for (const Obj& child : gui_.call({"winfo", "children", paths::rows}).elements())
    gui_.call({"destroy", child});
  clear_row_variables();
  // Raised before any new row exists, so that each command made below carries the new number and
  // those of the old rows stop matching.
  ++generation_;

  const std::string head(paths::header_row);
  gui_.call({"frame", head, "-bg", HEADER_BG});
  gui_.call({"pack", head, "-fill", "x", "-pady", pair(0, 5)});
  const std::pair<const char*, int> headings[] = {
      {"ПРЕДМЕТ", 34}, {"ЦЕНА / ШТ.", 13}, {"КОЛИЧЕСТВО", 13}, {"СУММА", 16}};
  int column = 0;
  for (const auto& [text, width] : headings) {
    const std::string label = head + ".c" + std::to_string(column++);
    gui_.call({"label", label, "-text", text, "-fg", palette::TEXT_COLUMN, "-bg", HEADER_BG, "-font",
               font(9, Weight::bold), "-width", width, "-anchor", "w"});
    gui_.call({"pack", label, "-side", "left", "-padx", 5, "-pady", 8});
  }

  const auto& items = *host_.items;
  for (std::size_t n = 0; n < items.size(); ++n) {
    const CalculatorEntry& entry = items[n];
    const std::string row = row_path(n);
    gui_.call({"frame", row, "-bg", palette::PANEL});
    gui_.call({"pack", row, "-fill", "x", "-pady", 2});

    const std::string block = row + ".name";
    gui_.call({"frame", block, "-bg", palette::PANEL, "-width", 290, "-height", 52});
    // Turns off fitting to the content: the block stays 290 x 52 however long the name is, which
    // keeps the columns in line.
    gui_.call({"pack", "propagate", block, 0});
    gui_.call({"pack", block, "-side", "left", "-padx", 6});
    const std::string slot = block + ".icon";
    gui_.call({"frame", slot, "-bg", palette::PANEL, "-width", 44, "-height", 44});
    // The slot stays 44 x 44 as well, which leaves 4 pixels on each side of a 36-pixel icon.
    gui_.call({"pack", "propagate", slot, 0});
    gui_.call({"pack", slot, "-side", "left", "-padx", pair(0, 5), "-pady", 4});
    // No value means that no picture was found or decoded; the row then shows a sign in its place.
    const auto icon = calculator_image(row_image_id(entry));
    if (icon) {
      gui_.call({"label", slot + ".picture", "-image", *icon, "-bg", palette::PANEL, "-borderwidth", 0});
    } else {
      gui_.call(
          {"label", slot + ".picture", "-text", "◈", "-fg", palette::SCANNER_LABEL, "-bg", palette::PANEL});
    }
    gui_.call({"pack", slot + ".picture", "-expand", 1});
    gui_.call({"label", block + ".label", "-text", entry.name, "-fg", "white", "-bg", palette::PANEL, "-font",
               font(9), "-anchor", "w", "-justify", "left", "-wraplength", 220});
    gui_.call({"pack", block + ".label", "-side", "left", "-fill", "both", "-expand", 1});

    Line line;
    line.item = n;
    line.id = entry.id;
    line.price_var = var("price" + std::to_string(n));
    line.qty_var = var("qty" + std::to_string(n));
    line.sum_label = row + ".sum";
    // Quantities are looked up by id, so a typed "3" survives a rebuild even if the row has moved.
    // They are not part of the saved entry, and an id not yet in the map starts at "0".
    const auto quantity = quantities_.find(entry.id);
    gui_.set_var(line.price_var, Obj(entry.price));
    gui_.set_var(line.qty_var, Obj(quantity == quantities_.end() ? std::string("0") : quantity->second));
    for (const auto& [suffix, variable] :
         {std::pair{".price", line.price_var}, std::pair{".qty", line.qty_var}}) {
      const std::string field = row + suffix;
      gui_.call({"entry", field, "-textvariable", variable, "-width", 14, "-fg", "white", "-insertbackground",
                 "white", "-bg", palette::FIELD, "-relief", "flat", "-font", font(10)});
      gui_.call({"pack", field, "-side", "left", "-padx", 7, "-ipady", 5});
    }
    gui_.call({"label", line.sum_label, "-text", "0 ₽", "-width", 16, "-fg", palette::CYAN, "-bg",
               palette::PANEL, "-font", font(10, Weight::bold), "-anchor", "w"});
    gui_.call({"pack", line.sum_label, "-side", "left", "-padx", 5});
    // Made without a command, which is set next because it needs the generation and the row number
    // as arguments.
    ui::make_button(gui_, row + ".remove", "",
                    {"-text", "✕", "-fg", "white", "-bg", palette::BUTTON_DANGER, "-activebackground",
                     palette::BUTTON_DANGER, "-activeforeground", "white", "-padx", 8, "-borderwidth", 0});
    // A Tcl list keeps command, generation and row number as separate words; row 2 in generation 5
    // calls the command with 5 and 2.
    gui_.call({row + ".remove", "configure", "-command",
               Obj::list({remove_command_, Obj(generation_), Obj(static_cast<long>(n))})});
    gui_.call({"pack", row + ".remove", "-side", "right", "-padx", 8});

    // The traces come after the first values, so building a row triggers neither.
    gui_.call({"trace", "add", "variable", line.price_var, "write",
               Obj::list({price_command_, Obj(generation_), Obj(static_cast<long>(n))})});
    gui_.call({"trace", "add", "variable", line.qty_var, "write",
               Obj::list({qty_command_, Obj(generation_), Obj(static_cast<long>(n))})});
    // Each item adds one line to a list that was emptied above, so lines_[n] belongs to row n. The
    // callbacks depend on that.
    lines_.push_back(std::move(line));
  }
  ui::blend_focus_rings(gui_, std::string(paths::rows));
  // The sum labels start at "0 ₽", so the real sums are filled in once all lines exist.
  recalculate();
}

void CalculatorWindow::price_changed(long generation, std::size_t n) {
  // Besides the generation, the item index is checked against the host's list, which code outside
  // this window can also change.
  if (generation != generation_ || n >= lines_.size() || lines_[n].item >= host_.items->size()) return;
  (*host_.items)[lines_[n].item].price = gui_.get_var(lines_[n].price_var).str();
  // The price is stored as typed and saved on each change. Saving can report a failure in a
  // dialog, and the window may be closed meanwhile, hence the check before the labels are touched.
  host_.save_items();
  if (scope_.open()) recalculate();
}

// Only the window's map and the sums change; a quantity causes no save.
void CalculatorWindow::qty_changed(long generation, std::size_t n) {
  if (generation != generation_ || n >= lines_.size()) return;
  quantities_[lines_[n].id] = gui_.get_var(lines_[n].qty_var).str();
  recalculate();
}

// Reads the texts from the Tcl variables, so it also covers quantities, which the entries do not
// have. A price of 1500 and a quantity of 3 add 4500, and a row with quantity 0 adds nothing. The
// total adds the Decimal values, not the formatted sums.
void CalculatorWindow::recalculate() {
  core::Decimal total;
  for (const Line& line : lines_) {
    const core::Decimal sum = core::calculator_number(gui_.get_var(line.price_var).str()) *
                              core::calculator_number(gui_.get_var(line.qty_var).str());
    total += sum;
    gui_.call({line.sum_label, "configure", "-text", money(sum)});
  }
  gui_.call({paths::total, "configure", "-text", "ИТОГО: " + money(total)});
}

// Drops every entry with this id, should the file hold it twice. item_id may refer to the id
// inside lines_, which refresh clears, so it must not be used after that call.
void CalculatorWindow::remove(const std::string& item_id) {
  auto& items = *host_.items;
  std::vector<CalculatorEntry> kept;
  for (const auto& entry : items) {
    if (entry.id != item_id) kept.push_back(entry);
  }
  items = std::move(kept);
  // Forgetting the quantity makes the item start from "0" if it is added again.
  quantities_.erase(item_id);
  host_.save_items();
  refresh();
}

// Drops the leading "::", so prefix "::kr_calculator1_" gives "kr_calculator1_icon1". The count
// only goes up, so a name is not reused within a window even when making its photo failed.
std::string CalculatorWindow::next_photo_name() {
  return var_prefix_.substr(2) + "icon" + std::to_string(++photo_count_);
}

// Tries the image library first: decode, crop to the item's box, resize to ICON_SIZE. If the
// library is absent or any step throws, the toolkit route below is used, and if that fails too
// there is no icon.
std::optional<std::string> CalculatorWindow::built_in_icon(const BuiltinIcon& icon) {
  if (host_.library.available()) {
    try {
      const std::string png = decode_base64(icon.base64_png);
      const RgbaPixels picture =
          host_.library.resize(crop(host_.library.decode(png), icon.box), ICON_SIZE, ICON_SIZE);
      return tk::make_photo(gui_, next_photo_name(), picture.width, picture.height, picture.pixels);
    } catch (const std::exception&) {
    }
  }
  // The toolkit decodes the same text and keeps every third pixel of the whole picture.
  try {
    const std::string source = next_photo_name();
    gui_.call({"image", "create", "photo", source, "-format", "png", "-data", Obj(icon.base64_png)});
    const std::string shrunk = next_photo_name();
    gui_.call({"image", "create", "photo", shrunk});
    gui_.call({shrunk, "copy", source, "-subsample", 3, 3});
    // The copy has its own pixels, so the full-size photo can go; left alone it would stay in Tk
    // under a name that nobody keeps.
    gui_.call({"image", "delete", source});
    return shrunk;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// An icon file is small; anything larger is no icon.
constexpr std::size_t ICON_FILE_BOUND = std::size_t{8} << 20;

// Goes from the best result to the simplest: the library decodes and resizes, or Tk decodes and
// the library resizes, or Tk does both by dropping pixels. Each step is tried only when the one
// before it was not possible or threw.
std::optional<std::string> CalculatorWindow::file_icon(const std::filesystem::path& file) {
  std::string bytes;
  try {
    bytes = core::read_file_bytes(file, ICON_FILE_BOUND);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // Reads the size from the header alone, so a small file that claims a huge picture is turned
  // away before a decoder allocates memory for it. Data that is neither PNG nor GIF ends here as
  // well, whatever the file is called.
  const auto size = picture_dimensions(bytes);
  if (!size || !fits_pixel_cap(*size)) return std::nullopt;
  if (host_.library.available()) {
    try {
      const RgbaPixels picture = host_.library.resize(host_.library.decode(bytes), ICON_SIZE, ICON_SIZE);
      return tk::make_photo(gui_, next_photo_name(), picture.width, picture.height, picture.pixels);
    } catch (const std::exception&) {
    }
  }
  // Declared outside the try so that the handler at the end can still delete the photo.
  std::string source;
  try {
    source = next_photo_name();
    gui_.call({"image", "create", "photo", source, "-file", core::path_utf8(file)});
    // A picture the library cannot decode (a GIF) but Tk can is still resized by the library.
    if (host_.library.resize) {
      try {
        tk::PhotoPixels decoded = tk::photo_pixels(gui_, source);
        const RgbaPixels picture = host_.library.resize(
            {decoded.width, decoded.height, std::move(decoded.rgba)}, ICON_SIZE, ICON_SIZE);
        gui_.call({"image", "delete", source});
        return tk::make_photo(gui_, next_photo_name(), picture.width, picture.height, picture.pixels);
      } catch (const std::exception&) {
      }
    }
    // One factor serves both directions, which keeps the proportions: a width of 100 gives factor
    // 3 and a picture 34 pixels wide.
    const int factor =
        fallback_shrink_factor(static_cast<int>(gui_.call({"image", "width", source}).as_int()));
    const std::string shrunk = next_photo_name();
    gui_.call({"image", "create", "photo", shrunk});
    gui_.call({shrunk, "copy", source, "-subsample", factor, factor});
    gui_.call({"image", "delete", source});
    return shrunk;
  } catch (const std::exception&) {
    try {
      // The name is set before the image is created, so the image may not exist and the deletion
      // can fail in turn; that error is dropped.
      if (!source.empty()) gui_.call({"image", "delete", source});
    } catch (const std::exception&) {
    }
    return std::nullopt;
  }
}

std::optional<std::string> CalculatorWindow::calculator_image(const std::string& item_id) {
  // A stored empty value is a hit too, so an id without a usable icon is not looked up or decoded
  // again at each refresh.
  if (const auto found = icons_.find(item_id); found != icons_.end()) return found->second;
  std::optional<std::string> photo;
  if (const auto icon = builtin_icon(item_id)) {
    photo = built_in_icon(*icon);
  } else {
    // Walking the folders is put off until an id needs a file. The index is stored through the
    // host's pointer, so it is built once and outlives this window.
    if (!*host_.icon_paths) *host_.icon_paths = build_icon_index(host_.icon_bases);
    const auto& index = **host_.icon_paths;
    // The index keys are lower-cased, so the id has to be lower-cased the same way to match.
    if (const auto file = index.find(core::to_lower(item_id)); file != index.end())
      photo = file_icon(file->second);
  }
  // Success and failure are both recorded. The destructor deletes the photos named here.
  icons_.emplace(item_id, photo);
  return photo;
}

}  // namespace kr::calculator
