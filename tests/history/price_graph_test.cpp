// The price graph as functions of the rows and the canvas size: thinning, the items of one drawing, the
// nearest point and the read-out box's place.
#include "history/price_graph.hpp"

#include <gtest/gtest.h>

namespace kr::history {
namespace {

// Units run 1..n, so a chunk's median follows from its positions alone. The offset of 100000 keeps
// the numbers six digits wide: without it "d10" would sort before "d2" and the text order would no
// longer be the index order.
std::vector<SaleRow> rows_with_units(std::size_t n) {
  std::vector<SaleRow> rows;
  for (std::size_t i = 0; i < n; ++i) {
    // Date texts in index order.
    rows.push_back({"d" + std::to_string(100000 + i), "—", std::nullopt, static_cast<double>(i + 1), 1,
                    static_cast<double>(i + 1)});
  }
  return rows;
}

TEST(PriceGraph, Thinning) {
  struct Case {
    std::size_t rows, points;
    // The chunk size is the row count over 180, rounded up. 181 rows give chunks of 2, so 91
    // points, the last holding 181 alone. 2000 rows give chunks of 12: 166 full ones and a rest of
    // 1993..2000, whose median is 1996.5.
    double last_point;
  } cases[] = {{180, 180, 180}, {181, 91, 181}, {361, 121, 361}, {2000, 167, 1996.5}};
  for (const Case& c : cases) {
    const Series s = graph_series(rows_with_units(c.rows));
    EXPECT_EQ(s.points.size(), c.points) << c.rows;
    EXPECT_EQ(s.labels.size(), c.points) << c.rows;
    EXPECT_DOUBLE_EQ(s.points.back(), c.last_point) << c.rows;  // the last chunk's median
  }
  const Series s = graph_series(rows_with_units(2000));
  EXPECT_DOUBLE_EQ(s.points[0], 6.5);                    // median of 1..12
  EXPECT_EQ(s.labels[0], rows_with_units(12)[11].date);  // the chunk's last date
}

TEST(PriceGraph, SortsByDateTextStablyWithUndatedLast) {
  // The units name the rows. The two equal dates must keep their order, 2 before 4, and the dash
  // goes last although its row comes first.
  std::vector<SaleRow> rows = {{"—", "", {}, 1, 1, 1},
                               {"2025-02-01 10:00", "", {}, 2, 1, 2},
                               {"2025-01-01 10:00", "", {}, 3, 1, 3},
                               {"2025-02-01 10:00", "", {}, 4, 1, 4}};
  const Series s = graph_series(rows);
  EXPECT_EQ(s.points, (std::vector<double>{3, 2, 4, 1}));
}

TEST(PriceGraph, SceneOfThreePoints) {
  const Series s{{100, 300, 200}, {"2025-01-01 10:00:59", "b", "c"}};
  // The plot leaves margins of 85 left, 25 right, 25 above and 55 below, so here it spans x
  // 85..975 and y 25..445.
  const GraphScene scene = layout_graph(s, 1000, 500);
  ASSERT_EQ(scene.grid.size(), 5u);
  EXPECT_DOUBLE_EQ(scene.grid[0].y1, 25);
  EXPECT_DOUBLE_EQ(scene.grid[4].y1, 445);
  EXPECT_DOUBLE_EQ(scene.grid[2].x2, 975);
  // Grid lines and value labels run from the top down, from the highest value to the lowest in
  // four equal steps of 50.
  EXPECT_EQ(scene.value_labels[0].text, "300 ₽");
  EXPECT_EQ(scene.value_labels[2].text, "200 ₽");
  EXPECT_EQ(scene.value_labels[4].text, "100 ₽");
  EXPECT_DOUBLE_EQ(scene.value_labels[0].x, 75);
  EXPECT_DOUBLE_EQ(scene.y_axis.y2, 445);
  EXPECT_DOUBLE_EQ(scene.x_axis.x2, 975);
  ASSERT_EQ(scene.coords.size(), 3u);
  EXPECT_DOUBLE_EQ(scene.coords[0].x, 85);
  EXPECT_DOUBLE_EQ(scene.coords[1].x, 530);
  EXPECT_DOUBLE_EQ(scene.coords[2].x, 975);
  EXPECT_DOUBLE_EQ(scene.coords[0].y, 445);
  EXPECT_DOUBLE_EQ(scene.coords[1].y, 25);
  // 200 lies halfway between 100 and 300, so y is 445 - 420 / 2 = 235.
  EXPECT_DOUBLE_EQ(scene.coords[2].y, 235);
  ASSERT_EQ(scene.date_labels.size(), 3u);
  EXPECT_EQ(scene.date_labels[0].text, "2025-01-01 10:00");  // 16 characters
  EXPECT_DOUBLE_EQ(scene.date_labels[1].x, 530);
  EXPECT_DOUBLE_EQ(scene.date_labels[1].y, 467);
}

TEST(PriceGraph, OneAndTwoPointsAndTinyCanvases) {
  const GraphScene one = layout_graph({{500}, {"d"}}, 400, 300);
  ASSERT_EQ(one.coords.size(), 1u);
  // A single point has no span to spread over and sits in the middle of the plot: 85 + 290 / 2 =
  // 230.
  EXPECT_DOUBLE_EQ(one.coords[0].x, 85 + (400 - 110) / 2.0);
  EXPECT_DOUBLE_EQ(one.coords[0].y, 300 - 55);  // on the horizontal axis: hi = lo + 1
  // Widening the range to 500..501 keeps the scale from dividing by zero, which is why the top
  // label shows a price no sale had.
  EXPECT_EQ(one.value_labels[0].text, "501 ₽");
  EXPECT_EQ(one.value_labels[4].text, "500 ₽");
  EXPECT_EQ(one.date_labels.size(), 1u);

  const GraphScene two = layout_graph({{7, 7}, {"a", "b"}}, 400, 300);
  EXPECT_DOUBLE_EQ(two.coords[0].x, 85);
  EXPECT_DOUBLE_EQ(two.coords[1].x, 375);
  EXPECT_DOUBLE_EQ(two.coords[1].y, 245);  // equal values lie on the axis
  EXPECT_EQ(two.date_labels.size(), 2u);

  // Before layout a canvas reports 1 x 1: the drawing size is 100 x 100 and the plot 1 pixel wide.
  const GraphScene tiny = layout_graph({{1, 2, 3}, {"a", "b", "c"}}, 1, 1);
  EXPECT_DOUBLE_EQ(tiny.width, 100);
  // 100 - 110 would make the plot width negative; with the minimum of 1 the last point lands at 85
  // + 1.
  EXPECT_DOUBLE_EQ(tiny.coords[2].x, 86);
  EXPECT_DOUBLE_EQ(tiny.coords[0].y, 45);  // the plot is 20 high
}

TEST(PriceGraph, NearestPoint) {
  const std::vector<PlotPoint> coords = {{100, 0, 0, 1}, {200, 0, 1, 2}, {300, 0, 2, 3}};
  EXPECT_EQ(nearest_point(coords, 128), 0u);            // 28 px: shown
  EXPECT_EQ(nearest_point(coords, 329), std::nullopt);  // 29 px: none
  const std::vector<PlotPoint> close = {{100, 0, 0, 1}, {140, 0, 1, 2}};
  // Both points are 20 px away; only a strictly smaller distance may replace an earlier point.
  EXPECT_EQ(nearest_point(close, 120), 0u);  // halfway: the lower index
  EXPECT_EQ(nearest_point(close, 121), 1u);
  EXPECT_EQ(nearest_point(close, 500), std::nullopt);
  EXPECT_EQ(nearest_point({}, 100), std::nullopt);
}

TEST(PriceGraph, ReadoutBoxPlacement) {
  const std::string label = "2025-03-14 18:05:09";
  struct Case {
    const char* name;
    double x, y, w, h;
    bool right;
    // On the right the box starts 12 past the point and the text 8 inside it. 798 + 12 + 185 = 995
    // still fits a width of 1000, 800 gives 997 and flips: the box then ends at 788 and the text
    // sits at 780, 8 inside its right edge. Vertically it starts 52 above the point, held between
    // 8 and the height - 16 - 46.
    double box_x1, box_y1, text_x;
  } cases[] = {
      {"to the right of the point", 300, 200, 1000, 500, true, 312, 148, 320},
      {"near the right edge it flips left", 800, 200, 1000, 500, false, 603, 148, 780},
      {"exactly at the edge it stays right", 798, 200, 1000, 500, true, 810, 148, 818},
      {"near the top the box stays at 8", 300, 30, 1000, 500, true, 312, 8, 320},
      {"near the bottom it ends 16 above", 300, 495, 1000, 500, true, 312, 438, 320},
  };
  for (const Case& c : cases) {
    const Readout r = readout_layout({c.x, c.y, 0, 1234}, &label, c.w, c.h);
    EXPECT_EQ(r.to_the_right, c.right) << c.name;
    EXPECT_DOUBLE_EQ(r.box_x1, c.box_x1) << c.name;
    EXPECT_DOUBLE_EQ(r.box_x2 - r.box_x1, 185) << c.name;
    EXPECT_DOUBLE_EQ(r.box_y1, c.box_y1) << c.name;
    EXPECT_DOUBLE_EQ(r.box_y2 - r.box_y1, 46) << c.name;
    EXPECT_DOUBLE_EQ(r.text_x, c.text_x) << c.name;
    EXPECT_DOUBLE_EQ(r.text_y, c.box_y1 + 7) << c.name;
    EXPECT_DOUBLE_EQ(r.guide.y1, 25) << c.name;
    EXPECT_DOUBLE_EQ(r.guide.y2, c.h - 55) << c.name;
  }
  EXPECT_EQ(readout_layout({1, 1, 0, 1234}, &label, 1000, 500).text, label + "\n1 234 ₽");
  // A null label stands for a point without a date text and shows as a dash.
  EXPECT_EQ(readout_layout({1, 1, 0, 1234}, nullptr, 1000, 500).text, "—\n1 234 ₽");
  // The guide's floor of 100 applies, the box's bound does not.
  const Readout small = readout_layout({50, 40, 0, 1}, &label, 60, 50);
  EXPECT_DOUBLE_EQ(small.guide.y2, 45);
  // The bottom limit would give 50 - 16 - 46 = -12, so the top limit of 8 has to win over it.
  EXPECT_DOUBLE_EQ(small.box_y1, 8);
}

}  // namespace
}  // namespace kr::history
