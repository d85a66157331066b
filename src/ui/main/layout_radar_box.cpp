// The side bar's auto-radar box (threshold, personal limit, radar control and the feature buttons) and
// its deals box.
#include "app/kovra_auction_radar.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/widgets.hpp"
#include "ui/main/layout_names.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {

using namespace ui::layout_names;

namespace {
// Fills two side bar frames, radar_box and deals_box, which _make_search_section creates and
// packs, so that method has to run first. Settings rows come first in the radar box, followed by a
// table of buttons that one loop turns into widgets. User input leaves through commands registered
// with scope.action, each of which calls a method of the window object. The threshold and the
// limit live in Tcl variables tied to their fields.
const char* const BOX = ui::palette::PANEL;
}  // namespace

// Rows stack downwards in the order they are packed. Where two widgets share a line, a frame of
// their own holds them, and inside it they are packed to the left or right.
void KovraAuctionRadar::_make_radar_box() {
  const std::string box(paths::radar_box);
  gui.call({"label", paths::radar_title, "-text", "АВТО-РАДАР", "-font", font(9, Weight::bold), "-fg",
            "white", "-bg", BOX});
  gui.call({"pack", paths::radar_title, "-anchor", "w", "-padx", 9, "-pady", pair(8, 4)});

  gui.call({"frame", paths::threshold_row, "-bg", BOX});
  gui.call({"pack", paths::threshold_row, "-fill", "x", "-padx", 9});
  gui.call({"label", paths::threshold_label, "-text", "Сигнал при скидке:", "-font", font(8), "-fg",
            ui::palette::TEXT_MUTED, "-bg", BOX});
  gui.call({"pack", paths::threshold_label, "-side", "left"});
  const std::string threshold_var(ui::vars::threshold_var);
  // Set before the combobox exists, so the box shows 15% as soon as it is made. The value is one
  // of the three in its list, and the read-only state lets the user pick only from that list.
  gui.set_var(threshold_var, "15%");
  gui.call({"ttk::combobox", paths::threshold, "-style", "TCombobox", "-values",
            Obj::list({"10%", "15%", "20%"}), "-textvariable", threshold_var, "-width", 5, "-state",
            "readonly"});
  gui.call({"pack", paths::threshold, "-side", "right"});
  // The event comes when the user picks an entry, not when the variable is written, so the
  // starting value above does not run on_threshold_change.
  gui.call({"bind", paths::threshold, "<<ComboboxSelected>>",
            scope.action("on_threshold_change", [this] { on_threshold_change(); })});

  gui.call({"frame", paths::limit_row, "-bg", BOX});
  gui.call({"pack", paths::limit_row, "-fill", "x", "-padx", 9, "-pady", pair(7, 0)});
  gui.call({"label", paths::limit_label, "-text", "Личный лимит:", "-font", font(8), "-fg",
            ui::palette::TEXT_MUTED, "-bg", BOX});
  gui.call({"pack", paths::limit_label, "-side", "left"});
  const std::string custom_limit_var(ui::vars::custom_limit_var);
  gui.set_var(custom_limit_var, "");
  // The field does not export its selection, so marking text here does not take the selection away
  // from another widget that does export its own.
  gui.call({"entry", paths::custom_limit_entry, "-textvariable", custom_limit_var, "-width", 10, "-font",
            font(8), "-bg", ui::palette::GRAPH_CANVAS, "-fg", "white", "-insertbackground", "white",
            "-relief", "flat", "-exportselection", 0});
  gui.call({"pack", paths::custom_limit_entry, "-side", "right"});

  gui.call({"frame", paths::limit_buttons, "-bg", BOX});
  gui.call({"pack", paths::limit_buttons, "-fill", "x", "-padx", 9, "-pady", pair(4, 0)});
  // Typing changes only the Tcl variable; save_custom_limit runs when this button is pressed.
  ui::make_button(
      gui, paths::save_limit_button, scope.action("save_custom_limit", [this] { save_custom_limit(); }),
      {"-text", "СОХРАНИТЬ ЛИМИТ", "-font", font(8, Weight::bold), "-bg", ui::palette::BUTTON_LIMIT, "-fg",
       "white", "-activebackground", ui::palette::BUTTON_LIMIT, "-activeforeground", "white"});
  // This button expands and the clear button does not, so spare width goes here while the other
  // keeps its natural size, 4 pixels away.
  gui.call({"pack", paths::save_limit_button, "-side", "left", "-fill", "x", "-expand", 1});
  ui::make_button(gui, paths::clear_limit_button,
                  scope.action("clear_custom_limit", [this] { clear_custom_limit(); }),
                  {"-text", "СБРОСИТЬ", "-font", font(8, Weight::bold), "-bg", ui::palette::BUTTON_DANGER,
                   "-fg", ui::palette::TEXT_DANGER, "-activebackground", ui::palette::BUTTON_DANGER,
                   "-activeforeground", ui::palette::TEXT_DANGER});
  gui.call({"pack", paths::clear_limit_button, "-side", "left", "-padx", pair(4, 0)});

  // The feature buttons: fill x, padx 9; text, colours, inner pady and outer pady per row.
  struct Row {
    std::string_view path;
    const char* text;
    const char* bg;
    const char* fg;
    int inner_pady;
    // Outer space in pixels. Neighbouring values add up: the check-now button has 6 below and the
    // next row 0 above, so the gap is 6.
    int above, below;
    // The name under which the action is registered. It need not match the method that runs:
    // "open_support" calls open_support_contact.
    const char* command;
    // Each lambda has its own type; std::function lets them all sit in one array.
    std::function<void()> run;
  };
  // The order of the rows is the order on screen, so moving an entry moves its button.
  const Row rows[] = {
      {paths::radar_button, "ЗАПУСТИТЬ РАДАР", ui::palette::ACCENT, "white", 5, 7, 4, "toggle_radar",
       [this] { toggle_radar(); }},
      {paths::check_now_button, "ПРОВЕРИТЬ СЕЙЧАС", ui::palette::BUTTON, ui::palette::TEXT_PLAIN, 4, 0, 6,
       "check_radar_now", [this] { check_radar_now(); }},
      {paths::global_scan_button, "🌐 СКАНИРОВАТЬ ВЕСЬ АУКЦИОН", ui::palette::ACCENT, "white", 5, 0, 4,
       "open_global_scanner", [this] { open_global_scanner(); }},
      {paths::sales_history_button, "📊 ИСТОРИЯ ПРОДАЖ", ui::palette::BUTTON, ui::palette::TEXT_PLAIN, 5, 0, 8,
       "open_sales_history", [this] { open_sales_history(); }},
      {paths::calculator_button, "🧮 КАЛЬКУЛЯТОР ЗАКУПКИ", ui::palette::BUTTON,
       ui::palette::TEXT_PLAIN, 5, 0, 8, "open_calculator", [this] { open_calculator(); }},
      {paths::journal_button, "📒 ЖУРНАЛ ПЕРЕКУПА", ui::palette::BUTTON, ui::palette::TEXT_PLAIN, 5, 0, 8,
       "open_trade_journal", [this] { open_trade_journal(); }},
      {paths::support_button, "💬 ПОДДЕРЖКА", ui::palette::BUTTON, ui::palette::TEXT_PLAIN, 5, 0, 5,
       "open_support", [this] { open_support_contact(); }},
      {paths::telegram_button, "✈ НАСТРОИТЬ TELEGRAM", ui::palette::BUTTON_TELEGRAM, "white", 5, 0, 8,
       "open_telegram_settings", [this] { open_telegram_settings(); }},
  };
  for (const Row& row : rows) {
    // The status label sits between the radar button and the check-now button.
    if (row.path == paths::check_now_button) {
      // Pack stacks in call order, so the label must be packed before the check-now button is. It
      // is tied to that row by its path: it moves along with the row, and without the row it would
      // not be made at all. Text wider than 250 pixels wraps onto another line.
      gui.call({"label", paths::radar_status, "-text", "Выключен • интервал 60 сек.", "-font", font(8), "-fg",
                ui::palette::TEXT_OFF, "-bg", BOX, "-anchor", "w", "-justify", "left", "-wraplength", 250});
      gui.call({"pack", paths::radar_status, "-fill", "x", "-padx", 9, "-pady", pair(0, 6)});
    }
    // The active colours repeat the normal ones, so a button keeps its look under the pointer.
    ui::make_button(gui, row.path, scope.action(row.command, row.run),
                    {"-text", row.text, "-font", font(9, Weight::bold), "-bg", row.bg, "-fg", row.fg,
                     "-activebackground", row.bg, "-activeforeground", row.fg, "-pady", row.inner_pady});
    gui.call({"pack", row.path, "-fill", "x", "-padx", 9, "-pady", pair(row.above, row.below)});
  }
}

// Stacks title, list and hint in a frame separate from the radar box. The hint is a label of its
// own below the list, so its text never counts as a list row.
void KovraAuctionRadar::_make_deals_box() {
  gui.call({"label", paths::deals_title, "-text", "🔥 НАЙДЕННЫЕ СДЕЛКИ", "-font", font(9, Weight::bold), "-fg",
            ui::palette::CYAN, "-bg", ui::palette::DEALS_STRIP});
  gui.call({"pack", paths::deals_title, "-anchor", "w", "-padx", 8, "-pady", pair(7, 4)});
  // The height is in text lines, not pixels: five deals show at once and further ones need
  // scrolling.
  ui::make_listbox(
      gui, paths::deals_listbox,
      {"-height", 5, "-font", font(8), "-bg", ui::palette::DEALS_LIST, "-fg", ui::palette::TEXT_DEALS_LIST,
       "-selectbackground", ui::palette::DEALS_SELECTED, "-highlightthickness", 0});
  gui.call({"pack", paths::deals_listbox, "-fill", "x", "-padx", 8, "-pady", pair(0, 5)});
  // The first press of a double click already selects the row through the listbox's own bindings,
  // so a selection is in place when open_selected_deal runs.
  gui.call({"bind", paths::deals_listbox, "<Double-Button-1>",
            scope.action("open_selected_deal", [this] { open_selected_deal(); })});
  gui.call({"label", paths::deals_hint, "-text", "Пока выгодных предложений нет.", "-font", font(7), "-fg",
            ui::palette::SCANNER_NOTE, "-bg", BOX, "-anchor", "w"});
  gui.call({"pack", paths::deals_hint, "-fill", "x", "-padx", 8, "-pady", pair(0, 7)});
}

}  // namespace kr
