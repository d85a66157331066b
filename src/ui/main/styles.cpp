// make_styles: the "clam" theme and the named ttk styles every window of the program uses.
#include <utility>

#include "app/kovra_auction_radar.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/widget_names.hpp"
#include "ui/kit/widgets.hpp"

namespace kr {

using namespace ui::widget_names;

void KovraAuctionRadar::make_styles() {
  ui::create_fonts(gui);  // before the styles and widgets that use them
  // A missing theme leaves the toolkit's current one; the same options then apply to it.
  try {
    gui.call({"ttk::style", "theme", "use", "clam"});
  } catch (const tk::TclError&) {
  }
  gui.call({"ttk::style", "configure", "Treeview", "-background", ui::palette::TABLE, "-foreground",
            ui::palette::TEXT_TABLE, "-fieldbackground", ui::palette::TABLE, "-rowheight", 38, "-font",
            font(11), "-borderwidth", 0});
  // Not among the values above, which leave clam's light frame around every table: the field's outline
  // in the program's outline colour instead.
  gui.call({"ttk::style", "configure", "Treeview", "-bordercolor", ui::palette::OUTLINE, "-lightcolor",
            ui::palette::TABLE, "-darkcolor", ui::palette::TABLE});
  gui.call({"ttk::style", "configure", "Treeview.Heading", "-background", ui::palette::TABLE_HEADING,
            "-foreground", ui::palette::TEXT_TABLE_HEADING, "-font", font(10, Weight::bold), "-relief",
            "flat", "-padding", ui::pair(12, 12)});
  gui.call({"ttk::style", "map", "Treeview", "-background",
            Obj::list({"selected", ui::palette::TABLE_SELECTED}), "-foreground",
            Obj::list({"selected", "white"})});
  gui.call({"ttk::style", "configure", "TCombobox", "-padding", 6, "-fieldbackground", ui::palette::FIELD,
            "-background", ui::palette::BUTTON, "-foreground", ui::palette::TEXT_COMBO, "-arrowsize", 14});
  gui.call({"ttk::style", "configure", "TCombobox", "-bordercolor", ui::palette::OUTLINE, "-lightcolor",
            ui::palette::FIELD, "-darkcolor", ui::palette::FIELD, "-arrowcolor", ui::palette::ARROW});
  gui.call({"ttk::style", "map", "TCombobox", "-fieldbackground", Obj::list({"readonly", ui::palette::FIELD}),
            "-foreground", Obj::list({"readonly", ui::palette::TEXT_COMBO})});
  for (const char* scrollbar : {"Vertical.TScrollbar", "Horizontal.TScrollbar"}) {
    gui.call({"ttk::style", "configure", scrollbar, "-background", ui::palette::SCROLLBAR, "-troughcolor",
              ui::palette::TABLE, "-bordercolor", ui::palette::TABLE, "-arrowcolor", ui::palette::ARROW});
    // Likewise the slider's bevel, which clam draws in near-white.
    gui.call({"ttk::style", "configure", scrollbar, "-lightcolor", ui::palette::SCROLLBAR, "-darkcolor",
              ui::palette::SCROLLBAR});
  }
  // clam's own maps paint these light grey under the pointer or when there is nothing to scroll, which makes
  // the heading texts unreadable: keep the dark colours in those states.
  gui.call({"ttk::style", "map", "Treeview.Heading", "-background",
            Obj::list({"pressed", ui::palette::TABLE_HEADING, "active", ui::palette::TABLE_HEADING})});
  for (const char* scrollbar : {"Vertical.TScrollbar", "Horizontal.TScrollbar"})
    gui.call({"ttk::style", "map", scrollbar, "-background",
              Obj::list({"disabled", ui::palette::SCROLLBAR, "pressed", ui::palette::SCROLLBAR_ACTIVE,
                         "active", ui::palette::SCROLLBAR_ACTIVE})});
  gui.call({"ttk::style", "map", "TCombobox", "-background",
            Obj::list({"pressed", ui::palette::BUTTON, "active", ui::palette::BUTTON})});
  // A combo box's drop-down list is a plain list box that Tk makes on first use, so its look comes from the
  // option database: the palette's, not the toolkit's white with black text.
  const std::pair<const char*, Obj> drop_down[] = {
      {"*TCombobox*Listbox.background", ui::palette::FIELD},
      {"*TCombobox*Listbox.foreground", ui::palette::TEXT_COMBO},
      {"*TCombobox*Listbox.selectBackground", ui::palette::ACCENT},
      {"*TCombobox*Listbox.selectForeground", "white"},
      {"*TCombobox*Listbox.font", font(10)},
  };
  for (const auto& [pattern, value] : drop_down) gui.call({"option", "add", pattern, value});
  gui.call({"ttk::style", "configure", "ComboboxPopdownFrame", "-background", ui::palette::FIELD,
            "-bordercolor", ui::palette::OUTLINE, "-relief", "solid", "-borderwidth", 1});
  gui.call({"ttk::style", "configure", "Radar.Horizontal.TProgressbar", "-troughcolor", ui::palette::FIELD,
            "-background", ui::palette::ACCENT, "-bordercolor", ui::palette::OUTLINE, "-lightcolor",
            ui::palette::ACCENT, "-darkcolor", ui::palette::ACCENT, "-thickness", 14});
}

}  // namespace kr
