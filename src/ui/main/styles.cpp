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
  gui.call({"ttk::style", "configure", "Treeview", "-background", ui::palette::table, "-foreground",
            ui::palette::text_table, "-fieldbackground", ui::palette::table, "-rowheight", 38, "-font",
            font(11), "-borderwidth", 0});
  // Not among the values above, which leave clam's light frame around every table: the field's outline
  // in the program's outline colour instead.
  gui.call({"ttk::style", "configure", "Treeview", "-bordercolor", ui::palette::outline, "-lightcolor",
            ui::palette::table, "-darkcolor", ui::palette::table});
  gui.call({"ttk::style", "configure", "Treeview.Heading", "-background", ui::palette::table_heading,
            "-foreground", ui::palette::text_table_heading, "-font", font(10, Weight::bold), "-relief",
            "flat", "-padding", ui::pair(12, 12)});
  gui.call({"ttk::style", "map", "Treeview", "-background",
            Obj::list({"selected", ui::palette::table_selected}), "-foreground",
            Obj::list({"selected", "white"})});
  gui.call({"ttk::style", "configure", "TCombobox", "-padding", 6, "-fieldbackground", ui::palette::field,
            "-background", ui::palette::button, "-foreground", ui::palette::text_combo, "-arrowsize", 14});
  gui.call({"ttk::style", "configure", "TCombobox", "-bordercolor", ui::palette::outline, "-lightcolor",
            ui::palette::field, "-darkcolor", ui::palette::field, "-arrowcolor", ui::palette::arrow});
  gui.call({"ttk::style", "map", "TCombobox", "-fieldbackground", Obj::list({"readonly", ui::palette::field}),
            "-foreground", Obj::list({"readonly", ui::palette::text_combo})});
  for (const char* scrollbar : {"Vertical.TScrollbar", "Horizontal.TScrollbar"}) {
    gui.call({"ttk::style", "configure", scrollbar, "-background", ui::palette::scrollbar, "-troughcolor",
              ui::palette::table, "-bordercolor", ui::palette::table, "-arrowcolor", ui::palette::arrow});
    // Likewise the slider's bevel, which clam draws in near-white.
    gui.call({"ttk::style", "configure", scrollbar, "-lightcolor", ui::palette::scrollbar, "-darkcolor",
              ui::palette::scrollbar});
  }
  // clam's own maps paint these light grey under the pointer or when there is nothing to scroll, which makes
  // the heading texts unreadable: keep the dark colours in those states.
  gui.call({"ttk::style", "map", "Treeview.Heading", "-background",
            Obj::list({"pressed", ui::palette::table_heading, "active", ui::palette::table_heading})});
  for (const char* scrollbar : {"Vertical.TScrollbar", "Horizontal.TScrollbar"})
    gui.call({"ttk::style", "map", scrollbar, "-background",
              Obj::list({"disabled", ui::palette::scrollbar, "pressed", ui::palette::scrollbar_active,
                         "active", ui::palette::scrollbar_active})});
  gui.call({"ttk::style", "map", "TCombobox", "-background",
            Obj::list({"pressed", ui::palette::button, "active", ui::palette::button})});
  // A combo box's drop-down list is a plain list box that Tk makes on first use, so its look comes from the
  // option database: the palette's, not the toolkit's white with black text.
  const std::pair<const char*, Obj> drop_down[] = {
      {"*TCombobox*Listbox.background", ui::palette::field},
      {"*TCombobox*Listbox.foreground", ui::palette::text_combo},
      {"*TCombobox*Listbox.selectBackground", ui::palette::accent},
      {"*TCombobox*Listbox.selectForeground", "white"},
      {"*TCombobox*Listbox.font", font(10)},
  };
  for (const auto& [pattern, value] : drop_down) gui.call({"option", "add", pattern, value});
  gui.call({"ttk::style", "configure", "ComboboxPopdownFrame", "-background", ui::palette::field,
            "-bordercolor", ui::palette::outline, "-relief", "solid", "-borderwidth", 1});
  gui.call({"ttk::style", "configure", "Radar.Horizontal.TProgressbar", "-troughcolor", ui::palette::field,
            "-background", ui::palette::accent, "-bordercolor", ui::palette::outline, "-lightcolor",
            ui::palette::accent, "-darkcolor", ui::palette::accent, "-thickness", 14});
}

}  // namespace kr
