// The side bar's auto-radar box (threshold, personal limit, radar control and the feature buttons) and
// its deals box.
#include "app/kovra_auction_radar.hpp"
#include "ui/main/widget_paths.hpp"
#include "ui/kit/widgets.hpp"

namespace kr {

using tk::Obj;
using ui::font;
using ui::pair;
using ui::Weight;
namespace paths = ui::paths;

namespace {
const char* const kBox = "#0d2431";
}  // namespace

void KovraAuctionRadar::_make_radar_box() {
  const std::string box(paths::radar_box);
  gui.call({"label", paths::radar_title, "-text", "АВТО-РАДАР", "-font", font(9, Weight::bold), "-fg",
            "white", "-bg", kBox});
  gui.call({"pack", paths::radar_title, "-anchor", "w", "-padx", 9, "-pady", pair(8, 4)});

  gui.call({"frame", paths::threshold_row, "-bg", kBox});
  gui.call({"pack", paths::threshold_row, "-fill", "x", "-padx", 9});
  gui.call({"label", paths::threshold_label, "-text", "Сигнал при скидке:", "-font", font(8), "-fg",
            "#9ca7b5", "-bg", kBox});
  gui.call({"pack", paths::threshold_label, "-side", "left"});
  threshold_var = std::string(ui::vars::threshold_var);
  gui.set_var(threshold_var, "15%");
  gui.call({"ttk::combobox", paths::threshold, "-style", "TCombobox", "-values",
            Obj::list({"10%", "15%", "20%"}), "-textvariable", threshold_var, "-width", 5, "-state",
            "readonly"});
  gui.call({"pack", paths::threshold, "-side", "right"});
  gui.call({"bind", paths::threshold, "<<ComboboxSelected>>",
            ui::action(gui, "kr_on_threshold_change", box, [this] { on_threshold_change(); })});

  gui.call({"frame", paths::limit_row, "-bg", kBox});
  gui.call({"pack", paths::limit_row, "-fill", "x", "-padx", 9, "-pady", pair(7, 0)});
  gui.call({"label", paths::limit_label, "-text", "Личный лимит:", "-font", font(8), "-fg", "#9ca7b5", "-bg",
            kBox});
  gui.call({"pack", paths::limit_label, "-side", "left"});
  custom_limit_var = std::string(ui::vars::custom_limit_var);
  gui.set_var(custom_limit_var, "");
  custom_limit_entry = std::string(paths::custom_limit_entry);
  gui.call({"entry", custom_limit_entry, "-textvariable", custom_limit_var, "-width", 10, "-font", font(8),
            "-bg", "#171e26", "-fg", "white", "-insertbackground", "white", "-relief", "flat",
            "-exportselection", 0});
  gui.call({"pack", custom_limit_entry, "-side", "right"});

  gui.call({"frame", paths::limit_buttons, "-bg", kBox});
  gui.call({"pack", paths::limit_buttons, "-fill", "x", "-padx", 9, "-pady", pair(4, 0)});
  ui::make_button(gui, paths::save_limit_button,
                  ui::action(gui, "kr_save_custom_limit", box, [this] { save_custom_limit(); }),
                  {"-text", "СОХРАНИТЬ ЛИМИТ", "-font", font(8, Weight::bold), "-bg", "#2a3b49", "-fg",
                   "white", "-activebackground", "#2a3b49", "-activeforeground", "white"});
  gui.call({"pack", paths::save_limit_button, "-side", "left", "-fill", "x", "-expand", 1});
  ui::make_button(gui, paths::clear_limit_button,
                  ui::action(gui, "kr_clear_custom_limit", box, [this] { clear_custom_limit(); }),
                  {"-text", "СБРОСИТЬ", "-font", font(8, Weight::bold), "-bg", "#493034", "-fg", "#ffd6d6",
                   "-activebackground", "#493034", "-activeforeground", "#ffd6d6"});
  gui.call({"pack", paths::clear_limit_button, "-side", "left", "-padx", pair(4, 0)});

  // The feature buttons: fill x, padx 9; text, colours, inner pady and outer pady per row.
  struct Row {
    std::string_view path;
    const char* text;
    const char* bg;
    const char* fg;
    int inner_pady;
    int above, below;
    const char* command;
    std::function<void()> run;
    std::string* stored;
  };
  const Row rows[] = {
      {paths::radar_button, "ЗАПУСТИТЬ РАДАР", "#08a7b9", "white", 5, 7, 4, "kr_toggle_radar",
       [this] { toggle_radar(); }, &radar_button},
      {paths::check_now_button, "ПРОВЕРИТЬ СЕЙЧАС", "#123a4a", "#e8f0f5", 4, 0, 6, "kr_check_radar_now",
       [this] { check_radar_now(); }, &check_now_button},
      {paths::global_scan_button, "🌐 СКАНИРОВАТЬ ВЕСЬ АУКЦИОН", "#08a7b9", "white", 5, 0, 4,
       "kr_open_global_scanner", [this] { open_global_scanner(); }, nullptr},
      {paths::sales_history_button, "📊 ИСТОРИЯ ПРОДАЖ", "#123a4a", "#e8f0f5", 5, 0, 8,
       "kr_open_sales_history", [this] { open_sales_history(); }, &sales_history_button},
      {paths::calculator_button, "🧮 КАЛЬКУЛЯТОР ЗАКУПКИ", "#123a4a", "#e8f0f5", 5, 0, 8,
       "kr_open_calculator", [this] { open_calculator(); }, nullptr},
      {paths::journal_button, "📒 ЖУРНАЛ ПЕРЕКУПА", "#123a4a", "#e8f0f5", 5, 0, 8, "kr_open_trade_journal",
       [this] { open_trade_journal(); }, nullptr},
      {paths::support_button, "💬 ПОДДЕРЖКА", "#123a4a", "#e8f0f5", 5, 0, 5, "kr_open_support",
       [this] { open_support_contact(); }, &support_button},
      {paths::telegram_button, "✈ НАСТРОИТЬ TELEGRAM", "#0c6076", "white", 5, 0, 8,
       "kr_open_telegram_settings", [this] { open_telegram_settings(); }, &telegram_button},
  };
  for (const Row& row : rows) {
    // The status label sits between the radar button and the check-now button.
    if (row.path == paths::check_now_button) {
      radar_status = std::string(paths::radar_status);
      gui.call({"label", radar_status, "-text", "Выключен • интервал 60 сек.", "-font", font(8), "-fg",
                "#8d99a8", "-bg", kBox, "-anchor", "w", "-justify", "left", "-wraplength", 250});
      gui.call({"pack", radar_status, "-fill", "x", "-padx", 9, "-pady", pair(0, 6)});
    }
    ui::make_button(gui, row.path, ui::action(gui, row.command, box, row.run),
                    {"-text", row.text, "-font", font(9, Weight::bold), "-bg", row.bg, "-fg", row.fg,
                     "-activebackground", row.bg, "-activeforeground", row.fg, "-pady", row.inner_pady});
    gui.call({"pack", row.path, "-fill", "x", "-padx", 9, "-pady", pair(row.above, row.below)});
    if (row.stored) *row.stored = std::string(row.path);
  }
  global_scan_button = std::string(paths::global_scan_button);
}

void KovraAuctionRadar::_make_deals_box() {
  gui.call({"label", paths::deals_title, "-text", "🔥 НАЙДЕННЫЕ СДЕЛКИ", "-font", font(9, Weight::bold), "-fg",
            "#32d9e6", "-bg", "#10161d"});
  gui.call({"pack", paths::deals_title, "-anchor", "w", "-padx", 8, "-pady", pair(7, 4)});
  deals_listbox = std::string(paths::deals_listbox);
  gui.call({"listbox", deals_listbox, "-height", 5, "-font", font(8), "-bg", "#0e1923", "-fg", "#edf5f8",
            "-selectbackground", "#087f8c", "-selectforeground", "white", "-relief", "flat",
            "-highlightthickness", 0, "-exportselection", 0});
  gui.call({"pack", deals_listbox, "-fill", "x", "-padx", 8, "-pady", pair(0, 5)});
  gui.call({"bind", deals_listbox, "<Double-Button-1>",
            ui::action(gui, "kr_open_selected_deal", std::string(paths::deals_box),
                       [this] { open_selected_deal(); })});
  deals_hint = std::string(paths::deals_hint);
  gui.call({"label", deals_hint, "-text", "Пока выгодных предложений нет.", "-font", font(7), "-fg",
            "#7f93a3", "-bg", kBox, "-anchor", "w"});
  gui.call({"pack", deals_hint, "-fill", "x", "-padx", 8, "-pady", pair(0, 7)});
}

}  // namespace kr
