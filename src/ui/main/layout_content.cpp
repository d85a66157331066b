// The content area right of the side bar: the item panel with the banner and its two buttons, the four
// statistics cards, the signal line and the table of active lots.
#include <array>

#include "app/kovra_auction_radar.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/widgets.hpp"
#include "ui/main/layout_names.hpp"
#include "ui/main/sort_keys.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {

using namespace ui::layout_names;

namespace {

const char* const CONTENT = ui::palette::WINDOW;
// Within this file's helpers the plain name PANEL is the header colour; the cards use
// ui::palette::PANEL, which is a lighter shade.
const char* const PANEL = ui::palette::HEADER;

struct ColumnLook {
  std::string_view key;
  int width;
};
// _make_lots_table reads the widths by position, not by key, so the order and the number of
// entries must match ui::LOTS_COLUMNS.
constexpr std::array<ColumnLook, 6> COLUMN_WIDTHS = {
    {{"number", 50}, {"amount", 90}, {"bid", 160}, {"buyout", 170}, {"per_item", 170}, {"deviation", 120}}};

struct RowTag {
  const char* name;
  const char* background;
  const char* foreground;  // nullptr: the style's text colour
};
constexpr std::array<RowTag, 5> ROW_TAGS = {
    {{"odd", ui::palette::TABLE, nullptr},
     {"even", ui::palette::TABLE_EVEN, nullptr},
     {"expensive", ui::palette::ROW_EXPENSIVE, ui::palette::ROW_EXPENSIVE_TEXT},
     {"good", ui::palette::ROW_GOOD, ui::palette::ROW_GOOD_TEXT},
     {"very_good", ui::palette::ROW_VERY_GOOD, ui::palette::ROW_VERY_GOOD_TEXT}}};

}  // namespace

// The packer hands out space in the order of the calls, so item panel, cards, signal line and
// table stack from top to bottom in just this order. The first three fill only the width; the
// table, packed last with "-expand", takes the height that is left.
void KovraAuctionRadar::_make_content() {
  gui.call({"frame", paths::content, "-bg", CONTENT});
  gui.call({"pack", paths::content, "-side", "left", "-fill", "both", "-expand", 1});
  _make_item_panel();

  gui.call({"frame", paths::stats, "-bg", CONTENT});
  // Equal weights share out the extra width evenly among the four columns. Each column still
  // starts from the width its own card asks for.
  for (int col = 0; col < 4; ++col) gui.call({"grid", "columnconfigure", paths::stats, col, "-weight", 1});
  gui.call({"pack", paths::stats, "-fill", "x", "-padx", 15, "-pady", 5});
  const std::string stats(paths::stats);
  card(stats, 0, "САМЫЙ ДЕШЁВЫЙ ЛОТ");
  card(stats, 1, "МЕДИАНА ПРОДАЖ");
  card(stats, 2, "ОТКЛОНЕНИЕ ОТ МЕДИАНЫ");
  card(stats, 3, "РАЗНИЦА С МЕДИАНОЙ");

  gui.call({"label", paths::signal_label, "-text", "Выберите предмет.", "-font", font(9, Weight::bold), "-fg",
            ui::palette::TEXT_IDLE, "-bg", CONTENT, "-anchor", "w"});
  gui.call({"pack", paths::signal_label, "-fill", "x", "-padx", 22, "-pady", pair(10, 13)});
  _make_lots_table();
}

void KovraAuctionRadar::_make_item_panel() {
  gui.call({"frame", paths::item_panel, "-bg", PANEL, "-height", 230, "-highlightthickness", 1,
            "-highlightbackground", ui::palette::OUTLINE, "-highlightcolor", ui::palette::OUTLINE});
  // With propagation off the panel keeps its 230 pixels; otherwise it would shrink or grow to fit
  // its children.
  gui.call({"pack", "propagate", paths::item_panel, 0});
  gui.call({"pack", paths::item_panel, "-fill", "x", "-padx", 20, "-pady", pair(20, 12)});

  gui.call({"frame", paths::left_panel, "-bg", PANEL, "-width", 480});
  // The fixed 480 pixels keep a long item name from pushing the banner aside. After the 3 pixel
  // bar and 24 pixels of padding on both sides 429 remain, so the name, wrapped at 405, fits.
  gui.call({"pack", "propagate", paths::left_panel, 0});
  gui.call({"pack", paths::left_panel, "-side", "left", "-fill", "y"});
  gui.call({"frame", paths::accent_bar, "-bg", ui::palette::ACCENT_BAR, "-width", 3});
  gui.call({"pack", paths::accent_bar, "-side", "left", "-fill", "y"});
  gui.call({"frame", paths::item_text, "-bg", PANEL});
  gui.call({"pack", paths::item_text, "-side", "left", "-fill", "x", "-padx", 24, "-pady", 56});
  gui.call({"label", paths::item_caption, "-text", "ПРЕДМЕТ АУКЦИОНА", "-font", font(9, Weight::bold), "-fg",
            ui::palette::CYAN, "-bg", PANEL});
  gui.call({"pack", paths::item_caption, "-anchor", "w", "-pady", pair(0, 10)});
  gui.call({"label", paths::item_name_label, "-text", "Выберите предмет", "-font", font(17, Weight::bold),
            "-fg", ui::palette::TEXT_ITEM_NAME, "-bg", PANEL, "-anchor", "w", "-wraplength", 405, "-justify",
            "left"});
  gui.call({"pack", paths::item_name_label, "-anchor", "w"});
  // The text is put together once, here, so `region` must already hold its value when the panel is
  // built.
  gui.call({"label", paths::item_info_label, "-text", "Регион: " + region, "-font", font(9), "-fg",
            ui::palette::TEXT_ITEM_INFO, "-bg", PANEL});
  gui.call({"pack", paths::item_info_label, "-anchor", "w", "-pady", pair(2, 0)});

  const std::string art(paths::art_panel);
  gui.call({"frame", art, "-bg", PANEL});
  // The art panel gets what the left panel leaves: in height 230 less the 1 pixel outline at top
  // and bottom, so 228. The banner follows this frame's size, so changing the panel's height also
  // changes the picture's.
  gui.call({"pack", art, "-side", "left", "-fill", "both", "-expand", 1});
  zone_banner(art);  // first, so the buttons below lie above the picture
  ui::make_button(gui, paths::refresh_button, scope.action("refresh", [this] { refresh(); }),
                  {"-text", "ОБНОВИТЬ", "-font", font(9, Weight::bold), "-bg", ui::palette::ACCENT, "-fg",
                   "white", "-activebackground", ui::palette::ACCENT_ACTIVE, "-activeforeground", "white",
                   "-padx", 18, "-pady", 7});
  // Packed to the right first, this button takes the outer edge and the calculator button lands on
  // its left. The two 4 pixel paddings between them add up to a gap of 8.
  gui.call({"pack", paths::refresh_button, "-side", "right", "-padx", pair(4, 20), "-pady", 15});
  // The active background equals the normal one, so this button does not change colour under the
  // pointer, unlike the refresh button.
  ui::make_button(
      gui, paths::add_calculator_button,
      scope.action("add_current_to_calculator", [this] { add_current_to_calculator(); }),
      {"-text", "+ В КАЛЬКУЛЯТОР", "-font", font(8, Weight::bold), "-bg", ui::palette::BUTTON, "-fg", "white",
       "-activebackground", ui::palette::BUTTON, "-activeforeground", "white", "-padx", 10, "-pady", 7});
  gui.call({"pack", paths::add_calculator_button, "-side", "right", "-padx", 4, "-pady", 15});
}

// Builds one card in row 0 and returns the path of its value label, which shows a dash until
// another text is set. `col` is both the grid column and part of the path: column 2 gives
// "<parent>.card2.value". A column used twice under one parent would fail, as Tk refuses a second
// window of the same path.
std::string KovraAuctionRadar::card(const std::string& parent, int col, const std::string& title) {
  const std::string frame = parent + ".card" + std::to_string(col);
  gui.call({"frame", frame, "-bg", ui::palette::PANEL, "-padx", 18, "-pady", 17, "-highlightthickness", 1,
            "-highlightbackground", ui::palette::OUTLINE, "-highlightcolor", ui::palette::OUTLINE});
  gui.call({"grid", frame, "-row", 0, "-column", col, "-sticky", "nsew", "-padx", 4});
  gui.call({"label", frame + ".title", "-text", title, "-font", font(9, Weight::bold), "-fg",
            ui::palette::TEXT_CARD_TITLE, "-bg", ui::palette::PANEL});
  gui.call({"pack", frame + ".title", "-anchor", "w"});
  const std::string value = frame + ".value";
  gui.call({"label", value, "-text", "—", "-font", font(19, Weight::bold), "-fg", ui::palette::TEXT_BRIGHT,
            "-bg", ui::palette::PANEL});
  gui.call({"pack", value, "-anchor", "w", "-pady", pair(9, 0)});
  return value;
}

void KovraAuctionRadar::_make_lots_table() {
  gui.call({"frame", paths::table_frame, "-bg", CONTENT});
  gui.call({"pack", paths::table_frame, "-fill", "both", "-expand", 1, "-padx", 20, "-pady", pair(0, 20)});
  gui.call({"label", paths::table_title, "-text", "АКТИВНЫЕ ЛОТЫ", "-font", font(12, Weight::bold), "-fg",
            ui::palette::TEXT_SECTION_TITLE, "-bg", CONTENT});
  gui.call({"pack", paths::table_title, "-anchor", "w", "-pady", pair(0, 10)});
  // The holder keeps the tree and its scroll bar side by side below the title, apart from the
  // title's own top-down packing.
  gui.call({"frame", paths::table_holder, "-bg", CONTENT});
  gui.call({"pack", paths::table_holder, "-fill", "both", "-expand", 1});

  std::vector<Obj> keys;
  for (const ui::LotsColumn& column : ui::LOTS_COLUMNS) keys.emplace_back(column.key);
  // "-columns" takes all the keys as one list word. "-show headings" leaves out the tree column
  // "#0", so only the named columns appear.
  gui.call({"ttk::treeview", paths::tree, "-columns", Obj::list(keys), "-show", "headings"});

  // Emptied first, so that building the table again does not double the entries. The keys and
  // titles are stored as strings of their own, in column order.
  lots_table.main_tree_headings.clear();
  for (const ui::LotsColumn& column : ui::LOTS_COLUMNS)
    lots_table.main_tree_headings.emplace_back(std::string(column.key), std::string(column.title));
  // One command serves all the headings; the key of the clicked column arrives as its first
  // argument.
  const std::string sort = scope.command("sort_main_table", [this](tk::Args args) {
    sort_main_table(ui::arg(args, 0).str());
    return Obj();
  });
  for (std::size_t i = 0; i < ui::LOTS_COLUMNS.size(); ++i) {
    const ui::LotsColumn& column = ui::LOTS_COLUMNS[i];
    // Each heading's command carries its own key as a separate word.
    gui.call({paths::tree, "heading", column.key, "-text", column.title, "-command",
              Obj::list({sort, column.key})});
    // The widths add up to 760 pixels and are only a start: treeview columns stretch by default
    // when the table is wider.
    gui.call({paths::tree, "column", column.key, "-width", COLUMN_WIDTHS[i].width, "-anchor", "center"});
  }

  // The two widgets drive each other, and each script is a list to which Tk appends words.
  // Dragging the slider calls the tree's "yview" with a position; a scrolled tree calls the bar's
  // "set" with the first and last visible fractions.
  gui.call({"ttk::scrollbar", paths::tree_scroll, "-orient", "vertical", "-style", "Vertical.TScrollbar",
            "-command", Obj::list({paths::tree, "yview"})});
  gui.call({paths::tree, "configure", "-yscrollcommand", Obj::list({paths::tree_scroll, "set"})});
  gui.call({"pack", paths::tree, "-side", "left", "-fill", "both", "-expand", 1});
  gui.call({"pack", paths::tree_scroll, "-side", "right", "-fill", "y"});

  for (const RowTag& tag : ROW_TAGS) {
    // For "odd" and "even" no "-foreground" is passed at all, so the tag sets only the background
    // and the style's text colour stays in force.
    if (tag.foreground)
      gui.call({paths::tree, "tag", "configure", tag.name, "-background", tag.background, "-foreground",
                tag.foreground});
    else
      gui.call({paths::tree, "tag", "configure", tag.name, "-background", tag.background});
  }
}

}  // namespace kr
