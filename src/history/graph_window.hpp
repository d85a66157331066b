// One price-graph window, a child of its sales-history window: a copy of the rows' series, a canvas
// drawn by price_graph.hpp's layout at the canvas's own size (50 ms after opening and on every size
// change), and the read-out of the point nearest the pointer. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "history/price_graph.hpp"
#include "tk/scope.hpp"
#include "tk/tk.hpp"

namespace kr::history {

class GraphWindow {
 public:
  // Builds the toplevel `top` (a child of the history window) for `series`; `item_name` is empty when no
  // item is recorded.
  GraphWindow(tk::Tk& gui, std::string top, Series series, const std::string& item_name);
  ~GraphWindow();
  GraphWindow(const GraphWindow&) = delete;
  GraphWindow& operator=(const GraphWindow&) = delete;

  const std::string& top() const noexcept { return top_; }
  std::string canvas() const;
  const Series& series() const noexcept { return series_; }
  const std::vector<PlotPoint>& coords() const noexcept { return coords_; }
  const std::vector<std::string>& tooltip() const noexcept { return tooltip_; }

  void draw();
  void on_motion(double x);
  void clear_tooltip();

 private:
  std::string make_toplevel();
  double canvas_size(const char* which);

  tk::Tk& gui_;
  const std::string top_;
  const Series series_;
  std::vector<PlotPoint> coords_;     // hover_state: coords
  std::vector<std::string> tooltip_;  // hover_state: the read-out's item ids (guide, dot, box, text)
  tk::Scope scope_;                   // after every member its callbacks use
};

}  // namespace kr::history
