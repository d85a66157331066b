// make_ui and its first rows: the header bar (logo, title, database state, update button) and the status
// strip below it.
#include "app/kovra_auction_radar.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/widgets.hpp"
#include "ui/main/layout_names.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {

using namespace ui::layout_names;

// Builds the main window from top to bottom, where the order of the pack calls is the layout. The
// header and the status strip each take a fixed-height row across the full width, and the main
// frame then expands into the space left over. The side bar and the content are made after that
// frame, and ui_built_ turns true only when every build step has returned. The rows set starting
// texts and hook the update button to its action; they do no loading themselves.
void KovraAuctionRadar::make_ui() {
  _make_header();
  _make_status_strip();
  gui.call({"frame", paths::main, "-bg", ui::palette::WINDOW});
  gui.call({"pack", paths::main, "-fill", "both", "-expand", 1});
  _make_sidebar();
  _make_content();
  for (std::string_view part : {paths::header, paths::status_strip, paths::main})
    ui::blend_focus_rings(gui, std::string(part));
  ui_built_ = true;
}

void KovraAuctionRadar::_make_header() {
  const std::string bg = ui::palette::HEADER;
  gui.call({"frame", paths::header, "-bg", bg, "-height", 78});
  // With propagation on, the frame would shrink or grow to fit its children and the height of 78
  // would have no effect.
  gui.call({"pack", "propagate", paths::header, 0});
  gui.call({"pack", paths::header, "-fill", "x"});

  gui.call({"canvas", paths::logo, "-width", 36, "-height", 36, "-bg", bg, "-highlightthickness", 0});
  gui.call({"pack", paths::logo, "-side", "left", "-padx", pair(20, 12)});
  // The square runs from 2 to 34 in a 36-pixel canvas, which leaves an even margin of 2 and puts
  // its centre at 18, 18, where the letter is drawn.
  gui.call({paths::logo, "create", "rectangle", 2, 2, 34, 34, "-fill", ui::palette::ACCENT, "-outline",
            ui::palette::CYAN, "-width", 1});
  gui.call({paths::logo, "create", "text", 18, 18, "-text", "K", "-fill", "white", "-font",
            font(16, Weight::bold)});

  gui.call({"frame", paths::brand, "-bg", bg});
  gui.call({"pack", paths::brand, "-side", "left", "-pady", 13});
  gui.call({"label", paths::brand_title, "-text", "KOVRA AUCTION RADAR", "-font", font(19, Weight::bold),
            "-fg", ui::palette::TEXT_TITLE, "-bg", bg});
  gui.call({"pack", paths::brand_title, "-anchor", "w"});
  gui.call({"label", paths::brand_subtitle, "-text", "АНАЛИТИКА АУКЦИОНА  •  STALZONE", "-font",
            font(9, Weight::bold), "-fg", ui::palette::TEXT_SUBTITLE, "-bg", bg});
  gui.call({"pack", paths::brand_subtitle, "-anchor", "w", "-pady", pair(1, 0)});

  gui.call({"label", paths::database_status, "-text", "База предметов: загрузка...", "-font", font(10), "-fg",
            ui::palette::TEXT_LOADING, "-bg", bg});
  // Packed to the right before the update button, so it takes the outer edge and the button lands
  // on its left. Swapping the two pack calls would swap their places.
  gui.call({"pack", paths::database_status, "-side", "right", "-padx", 24});

  ui::make_button(gui, paths::update_button,
                  scope.action("check_for_updates", [this] { check_for_updates_async(); }),
                  {"-text", "ПРОВЕРИТЬ ОБНОВЛЕНИЯ", "-font", font(9, Weight::bold), "-bg",
                   ui::palette::BUTTON, "-fg", "white", "-activebackground", ui::palette::BUTTON,
                   "-activeforeground", "white", "-padx", 12, "-pady", 6});
  gui.call({"pack", paths::update_button, "-side", "right", "-padx", pair(0, 8)});
}

void KovraAuctionRadar::_make_status_strip() {
  const std::string bg = ui::palette::SIDEBAR;
  gui.call({"frame", paths::status_strip, "-bg", bg, "-height", 34});
  gui.call({"pack", "propagate", paths::status_strip, 0});
  gui.call({"pack", paths::status_strip, "-fill", "x"});
  // Only creates the label. The caller packs it, because side and padding differ from label to
  // label.
  auto state_label = [&](std::string_view path, const char* text) {
    gui.call({"label", path, "-text", text, "-font", font(8, Weight::bold), "-fg", ui::palette::TEXT_IDLE,
              "-bg", bg});
    return std::string(path);
  };
  state_label(paths::ui_api_state, "● API: ожидание");
  gui.call({"pack", paths::ui_api_state, "-side", "left", "-padx", pair(20, 18)});
  state_label(paths::ui_telegram_state, "● Telegram: выключен");
  gui.call({"pack", paths::ui_telegram_state, "-side", "left", "-padx", pair(0, 18)});
  state_label(paths::ui_radar_state, "● Авто-радар: выключен");
  gui.call({"pack", paths::ui_radar_state, "-side", "left"});
  state_label(paths::ui_update_state, "Обновления: ожидание");
  // Held to the right edge, apart from the three states that line up from the left.
  gui.call({"pack", paths::ui_update_state, "-side", "right", "-padx", 20});
}

}  // namespace kr
