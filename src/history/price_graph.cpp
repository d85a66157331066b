/*
 * Turns sale rows into coordinates and texts for a price graph, without drawing anything.
 * graph_series orders and thins the rows, and layout_graph scales that series to a canvas.
 * nearest_point then searches the resulting coords for the pointer, and readout_layout places the
 * box for the point found. No state is shared between the steps. Positions are in pixels, so a
 * changed canvas size needs a new layout before its points are searched.
 */
#include "history/price_graph.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kr::history {
namespace {

// Needs at least one value, as n / 2 - 1 would wrap for none. It sorts its own copy: {100, 900,
// 200, 300} gives (200 + 300) / 2 = 250.
double median_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Counts UTF-8 characters, not bytes: bytes of the form 10xxxxxx continue a character and are not
// counted. The loop stops at the first byte of character n + 1, so no character is split.
std::string first_chars(const std::string& text, std::size_t n) {
  std::size_t count = 0, i = 0;
  for (; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (count == n) break;
      ++count;
    }
  }
  return text.substr(0, i);
}

// A single point sits in the middle of the plot, which also avoids dividing by n - 1 = 0.
double point_x(std::size_t k, std::size_t n, double pw) {
  return n > 1 ? GRAPH_LEFT + pw * static_cast<double>(k) / static_cast<double>(n - 1) : GRAPH_LEFT + pw / 2;
}

}  // namespace

Series graph_series(const std::vector<SaleRow>& rows) {
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  // Dates compare as text, so the "—" of an undated row sorts after those starting with a digit.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return rows[a].date < rows[b].date; });
  Series series;
  const std::size_t n = rows.size();
  if (n <= MAX_POINTS) {
    for (std::size_t i : order) {
      series.points.push_back(rows[i].unit);
      series.labels.push_back(rows[i].date);
    }
    return series;
  }
  // Rounding up keeps the limit: 360 rows give step 2 and 180 points, 361 give step 3 and 121.
  const std::size_t step = (n + MAX_POINTS - 1) / MAX_POINTS;
  for (std::size_t start = 0; start < n; start += step) {
    const std::size_t end = std::min(n, start + step);
    std::vector<double> chunk;
    for (std::size_t j = start; j < end; ++j) chunk.push_back(rows[order[j]].unit);
    series.points.push_back(median_of(std::move(chunk)));
    series.labels.push_back(rows[order[end - 1]].date);
  }
  return series;
}

GraphScene layout_graph(const Series& series, double canvas_width, double canvas_height) {
  GraphScene scene;
  const double w = std::max(canvas_width, 100.0), h = std::max(canvas_height, 100.0);
  scene.width = w;
  scene.height = h;
  // The margins can exceed the canvas: a width of 100 leaves 100 - 85 - 25 = -10, so the plot is
  // held at 1 pixel.
  const double pw = std::max(1.0, w - GRAPH_LEFT - GRAPH_RIGHT);
  const double ph = std::max(1.0, h - GRAPH_TOP - GRAPH_BOTTOM);
  const std::vector<double>& points = series.points;
  if (points.empty()) return scene;
  const auto [min_it, max_it] = std::minmax_element(points.begin(), points.end());
  const double lo = *min_it;
  double hi = *max_it;
  // With one price throughout, hi is raised to give the divisions below a span. At 500 the scale
  // runs from 501 down to 500 and the points lie on the bottom axis.
  if (hi <= lo) hi = lo + 1;
  for (int j = 0; j <= 4; ++j) {
    const double y = GRAPH_TOP + ph * j / 4;
    scene.grid.push_back({GRAPH_LEFT, y, w - GRAPH_RIGHT, y});
    scene.value_labels.push_back({GRAPH_LEFT - 10, y, price_text(hi - (hi - lo) * j / 4)});
  }
  scene.y_axis = {GRAPH_LEFT, GRAPH_TOP, GRAPH_LEFT, h - GRAPH_BOTTOM};
  scene.x_axis = {GRAPH_LEFT, h - GRAPH_BOTTOM, w - GRAPH_RIGHT, h - GRAPH_BOTTOM};
  const std::size_t n = points.size();
  scene.coords.reserve(n);
  for (std::size_t k = 0; k < n; ++k)
    scene.coords.push_back({point_x(k, n, pw), GRAPH_TOP + (hi - points[k]) / (hi - lo) * ph, k, points[k]});
  // unique drops only neighbouring repeats, which is enough as the indices ascend: n = 2 gives 0,
  // 1, 1 and leaves 0, 1.
  std::vector<std::size_t> at = {0, n / 2, n - 1};
  at.erase(std::unique(at.begin(), at.end()), at.end());
  for (std::size_t k : at) {
    const std::string label = k < series.labels.size() ? first_chars(series.labels[k], 16) : std::string();
    scene.date_labels.push_back({point_x(k, n, pw), h - GRAPH_BOTTOM + 22, label});
  }
  return scene;
}

std::optional<std::size_t> nearest_point(const std::vector<PlotPoint>& coords, double pointer_x) {
  if (coords.empty()) return std::nullopt;
  std::size_t best = 0;
  double best_distance = std::abs(coords[0].x - pointer_x);
  for (std::size_t i = 1; i < coords.size(); ++i) {
    const double d = std::abs(coords[i].x - pointer_x);
    if (d < best_distance) best = i, best_distance = d;
  }
  if (best_distance > NEAREST_RANGE) return std::nullopt;
  return best;
}

Readout readout_layout(const PlotPoint& point, const std::string* label, double canvas_width,
                       double canvas_height) {
  Readout r{};
  const double h = std::max(canvas_height, 100.0);
  r.guide = {point.x, GRAPH_TOP, point.x, h - GRAPH_BOTTOM};
  r.dot_x = point.x;
  r.dot_y = point.y;
  double tx = point.x + 12;
  r.to_the_right = true;
  // On a canvas 1000 wide, a point at x = 800 gives 812 + 190 = 1002, so the box flips and spans
  // 603 to 788.
  if (tx + 190 > canvas_width) {
    tx = point.x - 12;
    r.to_the_right = false;
  }
  // The outer max wins on a very low canvas, so the box top stays at 8 even if the bottom is cut
  // off.
  const double ty = std::max(8.0, std::min(point.y - 52, canvas_height - 62));
  r.box_x1 = r.to_the_right ? tx : tx - READOUT_WIDTH;
  r.box_x2 = r.to_the_right ? tx + READOUT_WIDTH : tx;
  r.box_y1 = ty;
  r.box_y2 = ty + READOUT_HEIGHT;
  r.text_x = r.to_the_right ? tx + 8 : tx - 8;
  r.text_y = ty + 7;
  r.text = (label ? *label : std::string("—")) + "\n" + price_text(point.value);
  return r;
}

}  // namespace kr::history
