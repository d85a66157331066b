// One deal alert: a small topmost window in the screen's lower right corner that names the item, shows the
// lot's prices and the reason of the signal, opens the item in the main window on its button and closes
// itself after a while (15 s). Each alert is an object of its own with its own scope; the main window
// keeps them in a list. GUI thread only.
#pragma once

#include <functional>
#include <string>

#include "radar/radar_types.hpp"
#include "tk/scope.hpp"
#include "tk/tk.hpp"

namespace kr::radar {

// The children of an alert's toplevel, appended to its path.
inline constexpr const char* ALERT_HEADING_SUFFIX = ".heading";
inline constexpr const char* ALERT_NAME_SUFFIX = ".name";
inline constexpr const char* ALERT_DETAILS_SUFFIX = ".details";
inline constexpr const char* ALERT_OPEN_SUFFIX = ".open";

class RadarAlertWindow {
 public:
  using OpenItem = std::function<void(const std::string& item_id, const std::string& name)>;

  // Builds and places the toplevel `top` (a new path, child of ".") and starts its closing timer.
  // `open_item` opens the item in the main window; it runs before the alert goes.
  RadarAlertWindow(tk::Tk& gui, std::string top, const RadarAlert& alert, OpenItem open_item,
                   int close_after_ms);
  // Destroys the toplevel if it still exists.
  ~RadarAlertWindow();
  RadarAlertWindow(const RadarAlertWindow&) = delete;
  RadarAlertWindow& operator=(const RadarAlertWindow&) = delete;

  // False once the toplevel is gone (button, close button, timer or the object's end).
  bool is_open() const { return scope_.open(); }
  const std::string& path() const { return top_; }

 private:
  std::string make_toplevel();
  void build(const RadarAlert& alert);
  void place();
  void open_item();
  void close();

  tk::Tk& gui_;
  std::string top_;
  std::string item_id_;
  std::string name_;
  OpenItem open_item_;
  tk::Scope scope_;  // after what its callbacks use
};

}  // namespace kr::radar
