// The price graph's geometry, as functions of the rows and of the canvas size: the series (rows in date
// order, thinned above 180 points to chunk medians), every item of one drawing, the point nearest the
// pointer and the place of the read-out box. Pure, any thread; graph_window.cpp puts the items on a canvas.
//
//   181 rows -> step 2, 91 points (the last chunk one row); 2,000 rows -> step 12, 167 points
//   canvas 1000 x 500, 3 points: x = 85, 530, 975; the plot spans y 25 .. 445
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "history/sale_rows.hpp"

namespace kr::history {

inline constexpr std::size_t MAX_POINTS = 180;
inline constexpr double GRAPH_LEFT = 85, GRAPH_RIGHT = 25, GRAPH_TOP = 25, GRAPH_BOTTOM = 55;
inline constexpr double NEAREST_RANGE = 28;  // pixels, horizontally
inline constexpr double READOUT_WIDTH = 185, READOUT_HEIGHT = 46;

struct Series {
  std::vector<double> points;       // unit prices (or chunk medians) in date order
  std::vector<std::string> labels;  // the date text of each point
};

// Sorts the rows by date text (stable), takes their unit prices and thins them to at most MAX_POINTS: in
// chunks of ceil(n / 180) rows, the median of each chunk, labelled with the chunk's last date.
Series graph_series(const std::vector<SaleRow>& rows);

struct Segment {
  double x1, y1, x2, y2;
};
struct Label {
  double x, y;
  std::string text;
};
struct PlotPoint {
  double x, y;
  std::size_t index;
  double value;
};

// One drawing, items in drawing order.
struct GraphScene {
  double width = 0, height = 0;     // the drawing size: the canvas size, each at least 100
  std::vector<Segment> grid;        // five levels from the top down
  std::vector<Label> value_labels;  // money of each level, anchor "e" at x = left - 10
  Segment y_axis{}, x_axis{};
  std::vector<PlotPoint> coords;   // every point's position: the line (n > 1) or the dot (n = 1)
  std::vector<Label> date_labels;  // at indices 0, n/2, n-1 (distinct), first 16 characters, anchor "n"
};

GraphScene layout_graph(const Series& series, double canvas_width, double canvas_height);

// The entry of `coords` whose x is nearest to `pointer_x` (the first of equally near ones), when it lies
// within NEAREST_RANGE pixels; none otherwise.
std::optional<std::size_t> nearest_point(const std::vector<PlotPoint>& coords, double pointer_x);

struct Readout {
  Segment guide;        // dashed vertical line at the point's x from 25 to h - 55 (h at least 100)
  double dot_x, dot_y;  // circle of radius 5
  bool to_the_right;    // box and text anchored "nw" at tx, else "ne"
  double box_x1, box_y1, box_x2, box_y2;
  double text_x, text_y;
  std::string text;  // the full label ("—" without one), a line break, money of the value
};

// The read-out of `point`; the box flips to the left when tx + 190 passes the canvas width, and its top
// stays between 8 and canvas_height - 62 (the canvas's own size, no floor).
Readout readout_layout(const PlotPoint& point, const std::string* label, double canvas_width,
                       double canvas_height);

}  // namespace kr::history
