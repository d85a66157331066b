// make_styles: the "clam" theme and the named ttk styles every window of the program uses.
#include "app/kovra_auction_radar.hpp"
#include "ui/kit/widgets.hpp"

namespace kr {

using tk::Obj;
using ui::font;
using ui::Weight;

void KovraAuctionRadar::make_styles() {
  ui::create_fonts(gui);  // before the styles and widgets that use them
  // A missing theme leaves the toolkit's current one; the same options then apply to it.
  try {
    gui.call({"ttk::style", "theme", "use", "clam"});
  } catch (const tk::TclError&) {
  }
  gui.call({"ttk::style", "configure", "Treeview", "-background", "#0a1e2a", "-foreground", "#eaf2f8",
            "-fieldbackground", "#0a1e2a", "-rowheight", 38, "-font", font(11), "-borderwidth", 0});
  // Not among the values above, which leave clam's light frame around every table: the field's outline
  // in the program's outline colour instead.
  gui.call({"ttk::style", "configure", "Treeview", "-bordercolor", "#175061", "-lightcolor", "#0a1e2a",
            "-darkcolor", "#0a1e2a"});
  gui.call({"ttk::style", "configure", "Treeview.Heading", "-background", "#123748", "-foreground", "#d0dce5",
            "-font", font(10, Weight::bold), "-relief", "flat", "-padding", ui::pair(12, 12)});
  gui.call({"ttk::style", "map", "Treeview", "-background", Obj::list({"selected", "#0a8295"}), "-foreground",
            Obj::list({"selected", "white"})});
  gui.call({"ttk::style", "configure", "TCombobox", "-padding", 6, "-fieldbackground", "#102c3b",
            "-background", "#123a4a", "-foreground", "#eef5fa", "-arrowsize", 14});
  gui.call({"ttk::style", "configure", "TCombobox", "-bordercolor", "#175061", "-lightcolor", "#102c3b",
            "-darkcolor", "#102c3b", "-arrowcolor", "#9fb0bf"});
  gui.call({"ttk::style", "map", "TCombobox", "-fieldbackground", Obj::list({"readonly", "#102c3b"}),
            "-foreground", Obj::list({"readonly", "#eef5fa"})});
  gui.call({"ttk::style", "configure", "Vertical.TScrollbar", "-background", "#263544", "-troughcolor",
            "#0a1e2a", "-bordercolor", "#0a1e2a", "-arrowcolor", "#9fb0bf"});
  // Likewise the slider's bevel, which clam draws in near-white.
  gui.call(
      {"ttk::style", "configure", "Vertical.TScrollbar", "-lightcolor", "#263544", "-darkcolor", "#263544"});
  // clam's own maps paint these light grey under the pointer or when there is nothing to scroll, which makes
  // the heading texts unreadable: keep the dark colours in those states.
  gui.call({"ttk::style", "map", "Treeview.Heading", "-background",
            Obj::list({"pressed", "#123748", "active", "#123748"})});
  gui.call({"ttk::style", "map", "Vertical.TScrollbar", "-background",
            Obj::list({"disabled", "#263544", "pressed", "#2f4456", "active", "#2f4456"})});
  gui.call({"ttk::style", "map", "TCombobox", "-background",
            Obj::list({"pressed", "#123a4a", "active", "#123a4a"})});
  gui.call({"ttk::style", "configure", "Radar.Horizontal.TProgressbar", "-troughcolor", "#102c3b",
            "-background", "#08a7b9", "-bordercolor", "#175061", "-lightcolor", "#08a7b9", "-darkcolor",
            "#08a7b9", "-thickness", 14});
}

}  // namespace kr
