// The side bar: a canvas that scrolls its content frame vertically (scroll bar and mouse wheel), the item
// search, the watch list, and the frames of the radar and deals boxes (filled in layout_radar_box.cpp).
#include "app/kovra_auction_radar.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/widgets.hpp"
#include "ui/main/layout_names.hpp"
#include "ui/main/sidebar_wheel.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {

using namespace ui::layout_names;

namespace {
const char* const BAR = ui::palette::SIDEBAR;
const char* const BOX = ui::palette::PANEL;

void remove_wheel_bindings(tk::Tk& gui) {
  for (const char* event : {"<MouseWheel>", "<Button-4>", "<Button-5>"}) gui.call({"bind", "all", event, ""});
}
}  // namespace

void KovraAuctionRadar::_make_sidebar() {
  gui.call({"frame", paths::sidebar_outer, "-bg", BAR, "-width", 330});
  gui.call({"pack", "propagate", paths::sidebar_outer, 0});
  gui.call({"pack", paths::sidebar_outer, "-side", "left", "-fill", "y"});
  gui.call({"frame", paths::upper, "-bg", BAR});
  gui.call({"pack", paths::upper, "-side", "top", "-fill", "both", "-expand", 1});
  // Width 0: the canvas takes what the scroll bar leaves, instead of its default 10 cm that would push the
  // scroll bar out of the 330-pixel side bar.
  gui.call({"canvas", paths::sidebar_canvas, "-bg", BAR, "-highlightthickness", 0, "-width", 0});
  gui.call({"ttk::scrollbar", paths::sidebar_scroll, "-orient", "vertical", "-style", "Vertical.TScrollbar",
            "-command", Obj::list({paths::sidebar_canvas, "yview"})});
  gui.call(
      {paths::sidebar_canvas, "configure", "-yscrollcommand", Obj::list({paths::sidebar_scroll, "set"})});
  gui.call({"pack", paths::sidebar_canvas, "-side", "left", "-fill", "both", "-expand", 1});
  gui.call({"pack", paths::sidebar_scroll, "-side", "right", "-fill", "y"});

  gui.call({"frame", paths::sidebar, "-bg", BAR});
  Obj scroll_window =
      gui.call({paths::sidebar_canvas, "create", "window", 0, 0, "-window", paths::sidebar, "-anchor", "nw"});
  const std::string canvas(paths::sidebar_canvas);
  // The scrollable height follows the content; the content spans the canvas's width.
  gui.call({"bind", paths::sidebar, "<Configure>", scope.action("sidebar_scroll_region", [this, canvas] {
              gui.call({canvas, "configure", "-scrollregion", gui.call({canvas, "bbox", "all"})});
            })});
  const std::string canvas_width =
      scope.command("sidebar_canvas_width", [this, canvas, scroll_window](tk::Args args) {
        gui.call({canvas, "itemconfigure", scroll_window, "-width", ui::arg(args, 0)});
        return Obj();
      });
  gui.call({"bind", paths::sidebar_canvas, "<Configure>", canvas_width + " %w"});

  // The wheel scrolls the side bar only while the pointer is inside it.
  wheel_command_ = scope.command("sidebar_wheel", [this](tk::Args args) {
    sidebar_wheel(long(ui::arg(args, 0).as_int()));
    return Obj();
  });
  gui.call({"bind", paths::upper, "<Enter>", scope.action("bind_wheel", [this] { bind_wheel(); })});
  gui.call({"bind", paths::upper, "<Leave>", scope.action("unbind_wheel", [this] { unbind_wheel(); })});
  // A side bar that goes while the pointer is in it takes its global binding along. <Destroy> also comes
  // after the window object has gone (when "." is destroyed), so this command is the interpreter's and
  // holds nothing of the object.
  gui.call({"bind", paths::sidebar_canvas, "<Destroy>",
            gui.unique_command("kr_sidebar_gone", [&gui = gui](tk::Args) {
              remove_wheel_bindings(gui);
              return Obj();
            })});

  _make_search_section();
  _make_radar_box();
  _make_deals_box();
  _make_watch_panel();
}

void KovraAuctionRadar::bind_wheel() {
  gui.call({"bind", "all", "<MouseWheel>", wheel_command_ + " %D"});
  // X11 delivers the wheel as buttons 4 and 5.
  gui.call({"bind", "all", "<Button-4>", wheel_command_ + " " + std::to_string(ui::WHEEL_BUTTON_4_DELTA)});
  gui.call({"bind", "all", "<Button-5>", wheel_command_ + " " + std::to_string(ui::WHEEL_BUTTON_5_DELTA)});
}

void KovraAuctionRadar::unbind_wheel() {
  remove_wheel_bindings(gui);
}

void KovraAuctionRadar::sidebar_wheel(long delta) {
  gui.call({paths::sidebar_canvas, "yview", "scroll", ui::sidebar_wheel_units(delta), "units"});
}

void KovraAuctionRadar::_make_search_section() {
  gui.call({"label", paths::search_title, "-text", "ПОИСК ПРЕДМЕТА", "-font", font(10, Weight::bold), "-fg",
            ui::palette::TEXT_SIDEBAR_TITLE, "-bg", BAR});
  gui.call({"pack", paths::search_title, "-anchor", "w", "-padx", 16, "-pady", pair(20, 9)});

  gui.call({"entry", paths::search_entry, "-font", font(12), "-bg", ui::palette::FIELD, "-fg",
            ui::palette::TEXT_ENTRY, "-insertbackground", "white", "-relief", "flat", "-exportselection", 0});
  gui.call({"pack", paths::search_entry, "-fill", "x", "-padx", 16, "-ipady", 8});
  gui.call({"bind", paths::search_entry, "<KeyRelease>", scope.action("on_search", [this] { on_search(); })});

  ui::make_listbox(gui, paths::search_listbox,
                   {"-height", 7, "-font", font(10), "-bg", BOX, "-selectbackground", ui::palette::ACCENT});
  gui.call({"pack", paths::search_listbox, "-fill", "x", "-padx", 16, "-pady", pair(8, 7)});
  const std::string add = scope.action("add_search_result", [this] { add_selected_search_result(); });
  gui.call({"bind", paths::search_listbox, "<Double-Button-1>", add});

  ui::make_button(gui, paths::add_button, add,
                  {"-text", "+ ДОБАВИТЬ В ОТСЛЕЖИВАНИЕ", "-font", font(9, Weight::bold), "-bg",
                   ui::palette::ACCENT, "-fg", "white", "-activebackground", ui::palette::ACCENT_ACTIVE,
                   "-activeforeground", "white", "-pady", 7});
  gui.call({"pack", paths::add_button, "-fill", "x", "-padx", 14, "-pady", pair(2, 12)});

  // Packed now, filled last: it shows between the add button and the radar box.
  gui.call({"frame", paths::watch_panel, "-bg", BAR});
  gui.call({"pack", paths::watch_panel, "-fill", "x", "-pady", pair(0, 12)});
  for (std::string_view box : {paths::radar_box, paths::deals_box}) {
    gui.call({"frame", box, "-bg", BOX, "-highlightthickness", 1, "-highlightbackground",
              ui::palette::OUTLINE, "-highlightcolor", ui::palette::OUTLINE});
    gui.call({"pack", box, "-fill", "x", "-padx", 16, "-pady", pair(0, 12)});
  }
}

void KovraAuctionRadar::_make_watch_panel() {
  gui.call({"frame", paths::watch_rule, "-bg", ui::palette::OUTLINE, "-height", 1});
  gui.call({"pack", paths::watch_rule, "-fill", "x", "-padx", 16});
  gui.call({"label", paths::watch_title, "-text", "ОТСЛЕЖИВАЕМЫЕ", "-font", font(10, Weight::bold), "-fg",
            ui::palette::TEXT_SIDEBAR_TITLE, "-bg", BAR});
  gui.call({"pack", paths::watch_title, "-anchor", "w", "-padx", 16, "-pady", pair(12, 9)});

  ui::make_listbox(
      gui, paths::watchlist_listbox,
      {"-height", 7, "-font", font(10), "-bg", BOX, "-selectbackground", ui::palette::LIST_SELECTED});
  gui.call({"pack", paths::watchlist_listbox, "-fill", "x", "-padx", 16, "-pady", pair(0, 8)});
  gui.call({"bind", paths::watchlist_listbox, "<<ListboxSelect>>",
            scope.action("on_watchlist_select", [this] { on_watchlist_select(); })});

  ui::make_button(gui, paths::remove_button,
                  scope.action("remove_watchlist", [this] { remove_selected_watchlist(); }),
                  {"-text", "УДАЛИТЬ ИЗ СПИСКА", "-font", font(9, Weight::bold), "-bg",
                   ui::palette::BUTTON_REMOVE, "-fg", ui::palette::TEXT_REMOVE, "-activebackground",
                   ui::palette::BUTTON_REMOVE_ACTIVE, "-activeforeground", "white", "-pady", 7});
  gui.call({"pack", paths::remove_button, "-fill", "x", "-padx", 14, "-pady", pair(0, 14)});
}

}  // namespace kr
