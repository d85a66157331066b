// Tk paths of the main window's widgets, shared by the layout code and the tests. The layout stores the
// ones other subsystems change on the main window object (database_status, tree, ...); the rest are named
// here so tests can read their look back.
#pragma once

#include <string_view>

namespace kr::ui::paths {

using P = std::string_view;

// Header: logo, the two title lines, the database state and the update button.
inline constexpr P header = ".header";
// The constant's name and the last part of its path can differ: this one is called logo, yet its
// path ends in "mark". Tk knows just the path text, so a rename has to look for both.
inline constexpr P logo = ".header.mark";
inline constexpr P brand = ".header.brand";
// Tk reads a path as parent, dot, child. The parent .header.brand must exist before this widget
// can be created, and destroying that parent takes both title lines with it.
inline constexpr P brand_title = ".header.brand.title";
inline constexpr P brand_subtitle = ".header.brand.subtitle";
inline constexpr P database_status = ".header.database_status";
inline constexpr P update_button = ".header.update_button";

// Status strip.
inline constexpr P status_strip = ".status_strip";
inline constexpr P ui_api_state = ".status_strip.api";
// The last parts "telegram" and "radar" occur again in the side bar. Tk wants a name to be unique
// only among the children of one parent, so the paths stay distinct.
inline constexpr P ui_telegram_state = ".status_strip.telegram";
inline constexpr P ui_radar_state = ".status_strip.radar";
inline constexpr P ui_update_state = ".status_strip.update";

// Main area and the scrollable side bar.
inline constexpr P main = ".main";
inline constexpr P sidebar_outer = ".main.side";
inline constexpr P upper = ".main.side.upper";
inline constexpr P sidebar_canvas = ".main.side.upper.canvas";
inline constexpr P sidebar_scroll = ".main.side.upper.scroll";
// The bar is a child of the canvas, so Tk clips it to the canvas area, while the scroll bar is the
// canvas's sibling. This path is written out again in the constants from search_title to
// deals_hint; a part changed here must be changed in each of them, as the compiler cannot notice a
// mismatch.
inline constexpr P sidebar = ".main.side.upper.canvas.bar";

// The four search widgets are direct children of the bar. The watch, radar and deals groups have a
// parent widget of their own, so those can be removed through one path and the search group
// cannot.
inline constexpr P search_title = ".main.side.upper.canvas.bar.search_title";
inline constexpr P search_entry = ".main.side.upper.canvas.bar.search_entry";
inline constexpr P search_listbox = ".main.side.upper.canvas.bar.search_list";
inline constexpr P add_button = ".main.side.upper.canvas.bar.add";

// Destroying this parent also destroys its rule, title, list and remove button. A Tcl command sent
// to one of their paths afterwards fails, because the widget command is gone.
inline constexpr P watch_panel = ".main.side.upper.canvas.bar.watch";
inline constexpr P watch_rule = ".main.side.upper.canvas.bar.watch.rule";
inline constexpr P watch_title = ".main.side.upper.canvas.bar.watch.title";
inline constexpr P watchlist_listbox = ".main.side.upper.canvas.bar.watch.list";
inline constexpr P remove_button = ".main.side.upper.canvas.bar.watch.remove";

inline constexpr P radar_box = ".main.side.upper.canvas.bar.radar";
inline constexpr P radar_title = ".main.side.upper.canvas.bar.radar.title";
inline constexpr P threshold_row = ".main.side.upper.canvas.bar.radar.row";
inline constexpr P threshold_label = ".main.side.upper.canvas.bar.radar.row.label";
// The path of the widget, not the name of its variable: vars::threshold_var is a separate string.
// Both are string views, so passing one in place of the other still compiles.
inline constexpr P threshold = ".main.side.upper.canvas.bar.radar.row.threshold";
inline constexpr P limit_row = ".main.side.upper.canvas.bar.radar.limit_row";
inline constexpr P limit_label = ".main.side.upper.canvas.bar.radar.limit_row.label";
inline constexpr P custom_limit_entry = ".main.side.upper.canvas.bar.radar.limit_row.entry";
inline constexpr P limit_buttons = ".main.side.upper.canvas.bar.radar.limit_buttons";
inline constexpr P save_limit_button = ".main.side.upper.canvas.bar.radar.limit_buttons.save";
inline constexpr P clear_limit_button = ".main.side.upper.canvas.bar.radar.limit_buttons.clear";
inline constexpr P radar_button = ".main.side.upper.canvas.bar.radar.toggle";
inline constexpr P radar_status = ".main.side.upper.canvas.bar.radar.status";
inline constexpr P check_now_button = ".main.side.upper.canvas.bar.radar.check_now";
inline constexpr P global_scan_button = ".main.side.upper.canvas.bar.radar.scan";
inline constexpr P sales_history_button = ".main.side.upper.canvas.bar.radar.history";
inline constexpr P calculator_button = ".main.side.upper.canvas.bar.radar.calculator";
inline constexpr P journal_button = ".main.side.upper.canvas.bar.radar.journal";
inline constexpr P support_button = ".main.side.upper.canvas.bar.radar.support";
inline constexpr P telegram_button = ".main.side.upper.canvas.bar.radar.telegram";

inline constexpr P deals_box = ".main.side.upper.canvas.bar.deals";
inline constexpr P deals_title = ".main.side.upper.canvas.bar.deals.title";
inline constexpr P deals_listbox = ".main.side.upper.canvas.bar.deals.list";
inline constexpr P deals_hint = ".main.side.upper.canvas.bar.deals.hint";

// Content area: item panel, statistics cards, signal line, lots table.
inline constexpr P content = ".main.content";
inline constexpr P item_panel = ".main.content.item";
inline constexpr P left_panel = ".main.content.item.left_panel";
inline constexpr P accent_bar = ".main.content.item.left_panel.accent";
inline constexpr P item_text = ".main.content.item.left_panel.left";
inline constexpr P item_caption = ".main.content.item.left_panel.left.caption";
inline constexpr P item_name_label = ".main.content.item.left_panel.left.name";
inline constexpr P item_info_label = ".main.content.item.left_panel.left.info";
inline constexpr P art_panel = ".main.content.item.art";
// Equal to art_panel followed by banner_suffix: ".main.content.item.art" + ".banner". If either of
// those changes, this literal must change with them.
inline constexpr P art_banner = ".main.content.item.art.banner";
inline constexpr P refresh_button = ".main.content.item.art.refresh";
inline constexpr P add_calculator_button = ".main.content.item.art.calculator";
inline constexpr P stats = ".main.content.stats";
// Card numbers start at 0 and follow the grid column, so the four value paths fix the order of the
// cards: the deviation in the third column is card2. Moving a card to another column means
// changing its number here.
inline constexpr P cheapest_value = ".main.content.stats.card0.value";
inline constexpr P median_value = ".main.content.stats.card1.value";
inline constexpr P deviation_value = ".main.content.stats.card2.value";
inline constexpr P difference_value = ".main.content.stats.card3.value";
inline constexpr P signal_label = ".main.content.signal";
inline constexpr P table_frame = ".main.content.table";
inline constexpr P table_title = ".main.content.table.title";
inline constexpr P table_holder = ".main.content.table.holder";
// The table and its scroll bar are siblings in the holder, while the table title sits one level
// up, outside it.
inline constexpr P tree = ".main.content.table.holder.tree";
inline constexpr P tree_scroll = ".main.content.table.holder.scroll";

// A statistics card in column N of the stats grid is "<stats>.cardN", with children ".title", ".value".
// zone_banner puts its label at "<parent>.banner".
inline constexpr P banner_suffix = ".banner";

}  // namespace kr::ui::paths

namespace kr::ui::vars {

// Tcl variables of the radar box.
inline constexpr std::string_view threshold_var = "kr_threshold";
// A Tcl variable name has no leading dot and no parent. Used at global level, it means one
// variable for the whole interpreter, so a second use of the same name would share its value.
inline constexpr std::string_view custom_limit_var = "kr_custom_limit";

}  // namespace kr::ui::vars
