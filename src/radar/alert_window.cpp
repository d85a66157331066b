#include "radar/alert_window.hpp"

#include "radar/alert_text.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/widgets.hpp"

namespace kr::radar {

using ui::font;
using ui::pair;
using ui::Weight;

namespace {
constexpr const char* BACKGROUND = ui::palette::ALERT;
constexpr int MARGIN = 14;
}  // namespace

// make_toplevel() runs while scope_, the last member, is being initialised, so gui_ and top_ are
// already set when it uses them. Moving scope_ further up in the class would break this.
RadarAlertWindow::RadarAlertWindow(tk::Tk& gui, std::string top, const RadarAlert& alert, OpenItem open_item,
                                   int close_after_ms)
    : gui_(gui),
      top_(std::move(top)),
      item_id_(alert.item_id),
      name_(alert.name),
      open_item_(std::move(open_item)),
      scope_(gui_, "alert", make_toplevel()) {
  build(alert);
  place();
  scope_.after(close_after_ms, [this] { close(); });
}

RadarAlertWindow::~RadarAlertWindow() {
  // The scope is closed first, while the members its callbacks use are still alive.
  scope_.close();
  close();
}

std::string RadarAlertWindow::make_toplevel() {
  gui_.call({"toplevel", top_, "-background", BACKGROUND});
  gui_.call({"wm", "title", top_, ALERT_TITLE});
  gui_.call({"wm", "attributes", top_, "-topmost", 1});
  gui_.call({"wm", "resizable", top_, 0, 0});
  return top_;
}

void RadarAlertWindow::build(const RadarAlert& alert) {
  const std::string heading = top_ + ALERT_HEADING_SUFFIX;
  gui_.call({"label", heading, "-text", ALERT_HEADING, "-font", font(12, Weight::bold), "-fg",
             ui::palette::CYAN, "-bg", BACKGROUND});
  gui_.call({"pack", heading, "-anchor", "w", "-padx", MARGIN, "-pady", pair(12, 4)});

  const std::string name = top_ + ALERT_NAME_SUFFIX;
  gui_.call({"label", name, "-text", alert.name, "-font", font(12, Weight::bold), "-fg", "white", "-bg",
             BACKGROUND, "-wraplength", 480, "-justify", "left"});
  gui_.call({"pack", name, "-anchor", "w", "-padx", MARGIN});

  const std::string details = top_ + ALERT_DETAILS_SUFFIX;
  gui_.call({"label", details, "-text", alert_details(alert), "-font", font(10), "-fg", "white", "-bg",
             BACKGROUND, "-justify", "left"});
  gui_.call({"pack", details, "-anchor", "w", "-padx", MARGIN, "-pady", pair(6, 12)});

  const std::string button = top_ + ALERT_OPEN_SUFFIX;
  ui::make_button(
      gui_, button, scope_.action("open_item", [this] { open_item(); }),
      {"-text", ALERT_OPEN_TEXT, "-font", font(9, Weight::bold), "-fg", "white", "-bg", ui::palette::ACCENT,
       "-activebackground", ui::palette::ACCENT_ACTIVE, "-activeforeground", "white", "-pady", 6});
  gui_.call({"pack", button, "-fill", "x", "-padx", MARGIN, "-pady", pair(0, 12)});
  ui::blend_focus_rings(gui_, top_);
}

void RadarAlertWindow::place() {
  // Tk works out the size of packed contents in idle tasks; without this step the requested size
  // would not yet cover the labels and the button, and the corner would be wrong.
  gui_.call({"update", "idletasks"});
  const auto number = [this](const char* what) {
    return static_cast<int>(gui_.call({"winfo", what, top_}).as_int());
  };
  const AlertPlace at =
      alert_place(number("screenwidth"), number("screenheight"), number("reqwidth"), number("reqheight"));
  // Only an offset is set, such as "+1395+710", so the size still follows the contents.
  gui_.call({"wm", "geometry", top_, "+" + std::to_string(at.x) + "+" + std::to_string(at.y)});
}

void RadarAlertWindow::open_item() {
  // An empty function is skipped, and the button then just closes the alert and raises the main
  // window. The callback must not delete this object, because its members are used after it
  // returns.
  if (open_item_) open_item_(item_id_, name_);
  close();
  // The main window back from the taskbar and above the others; the focus stays where it is.
  gui_.call({"wm", "deiconify", "."});
  gui_.call({"raise", "."});
}

void RadarAlertWindow::close() {
  // The destructor calls this too, and an exception leaving a destructor would end the program.
  try {
    if (gui_.call({"winfo", "exists", top_}).as_int()) gui_.call({"destroy", top_});
  } catch (const std::exception&) {
    // The window is going anyway.
  }
}

}  // namespace kr::radar
