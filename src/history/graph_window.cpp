// The price-graph window: the canvas items of one drawing (price_graph.hpp's layout at the canvas's
// current size) and the read-out under the pointer.
#include "history/graph_window.hpp"

#include "history/history_paths.hpp"
#include "history/history_texts.hpp"
#include "ui/kit/widget_names.hpp"

namespace kr::history {

using namespace ui::widget_names;

// The scope_ initialiser calls make_toplevel(), which already uses gui_ and top_, so both must be
// declared before scope_ in the class. The parameters top and series are moved from here; the body
// has to read top_ and series_ instead.
GraphWindow::GraphWindow(tk::Tk& gui, std::string top, Series series, const std::string& item_name)
    : gui_(gui), top_(std::move(top)), series_(std::move(series)), scope_(gui_, "graph", make_toplevel()) {
  gui_.call({"wm", "title", top_, GRAPH_TITLE_PREFIX + item_name});
  gui_.call({"wm", "geometry", top_, "1050x620"});
  gui_.call({"wm", "minsize", top_, 760, 480});

  const std::string header = top_ + std::string(paths::graph_header);
  gui_.call({"label", header, "-text",
             "📈 " + (item_name.empty() ? std::string(GRAPH_NO_ITEM_HEADER) : item_name), "-font",
             font(15, Weight::bold), "-foreground", "white", "-background", palette::WINDOW});
  gui_.call({"pack", header, "-anchor", "w", "-padx", 18, "-pady", pair(14, 2)});
  const std::string subtitle = top_ + std::string(paths::graph_subtitle);
  gui_.call({"label", subtitle, "-text", GRAPH_SUBTITLE_PREFIX + std::to_string(series_.points.size()),
             "-font", font(9), "-foreground", palette::TEXT_MUTED, "-background", palette::WINDOW});
  gui_.call({"pack", subtitle, "-anchor", "w", "-padx", 18, "-pady", pair(0, 8)});

  const std::string c = canvas();
  gui_.call({"canvas", c, "-background", palette::GRAPH_CANVAS, "-highlightthickness", 0});
  gui_.call({"pack", c, "-fill", "both", "-expand", 1, "-padx", 18, "-pady", pair(0, 18)});
  // Tk sends <Configure> when the canvas changes size, and draw() asks for the size anew, so the
  // graph follows the window.
  gui_.call({"bind", c, "<Configure>", scope_.action("draw", [this] { draw(); })});
  // Tk replaces %x with the pointer's x inside the canvas, which arrives as argument 0. The height
  // of the pointer is not passed, as the read-out is chosen by x alone.
  gui_.call({"bind", c, "<Motion>", scope_.command("motion", [this](tk::Args args) {
               on_motion(ui::arg(args, 0).as_double());
               return Obj();
             }) + " %x"});
  gui_.call({"bind", c, "<Leave>", scope_.action("leave", [this] { clear_tooltip(); })});
  // A canvas not yet laid out reports a width and height of 1; the delay lets the geometry manager
  // size it before this draw.
  scope_.after(50, [this] { draw(); });
}

// The scope's callbacks capture this, so the scope is closed first, while the window still exists,
// and only then is the window destroyed.
GraphWindow::~GraphWindow() {
  scope_.close();
  ui::destroy_window(gui_, top_);
}

// Returns the path so that the call can stand as an argument in the constructor's initialiser
// list: the toplevel then exists before any child widget is made in it.
std::string GraphWindow::make_toplevel() {
  gui_.call({"toplevel", top_, "-background", palette::WINDOW});
  return top_;
}

std::string GraphWindow::canvas() const {
  return top_ + std::string(paths::graph_canvas);
}

double GraphWindow::canvas_size(const char* which) {
  return static_cast<double>(gui_.call({"winfo", which, canvas()}).as_int());
}

// Rebuilds the canvas from nothing, read-out included. The read-out's ids stay in tooltip_ until
// the next clear_tooltip(); Tk does not reuse item ids, so deleting a stale one cannot hit a newly
// drawn item.
void GraphWindow::draw() {
  const std::string c = canvas();
  gui_.call({c, "delete", "all"});
  const GraphScene scene = layout_graph(series_, canvas_size("width"), canvas_size("height"));
  // One index serves both lists, so the layout must give at least as many value labels as grid
  // lines.
  for (std::size_t j = 0; j < scene.grid.size(); ++j) {
    const Segment& g = scene.grid[j];
    gui_.call({c, "create", "line", g.x1, g.y1, g.x2, g.y2, "-fill", palette::GRAPH_GRID, "-tags",
               paths::tag_grid});
    const Label& v = scene.value_labels[j];
    gui_.call({c, "create", "text", v.x, v.y, "-text", v.text, "-anchor", "e", "-fill", palette::TEXT_MUTED,
               "-font", font(8), "-tags", paths::tag_value});
  }
  for (const Segment* axis : {&scene.y_axis, &scene.x_axis})
    gui_.call({c, "create", "line", axis->x1, axis->y1, axis->x2, axis->y2, "-fill", palette::GRAPH_AXIS,
               "-tags", paths::tag_axis});
  // Kept for on_motion(), which must search the points at the scale now on screen.
  coords_ = scene.coords;
  // A Tk line needs at least two points, given here as one flat list x1 y1 x2 y2. A single point
  // becomes a circle instead: at (100, 50) its box is 97, 47 to 103, 53. With no points, only the
  // rest of the scene is drawn.
  if (coords_.size() >= 2) {
    std::vector<Obj> xy;
    xy.reserve(coords_.size() * 2);
    for (const PlotPoint& p : coords_) {
      xy.emplace_back(p.x);
      xy.emplace_back(p.y);
    }
    gui_.call({c, "create", "line", Obj::list(xy), "-fill", palette::CYAN, "-width", 2, "-tags",
               paths::tag_series});
  } else if (coords_.size() == 1) {
    const PlotPoint& p = coords_.front();
    gui_.call({c, "create", "oval", p.x - 3, p.y - 3, p.x + 3, p.y + 3, "-fill", palette::CYAN, "-outline",
               "", "-tags", paths::tag_series});
  }
  for (const Label& d : scene.date_labels) {
    const Obj id = gui_.call({c, "create", "text", d.x, d.y, "-text", d.text, "-anchor", "n", "-fill",
                              palette::TEXT_MUTED, "-font", font(8), "-tags", paths::tag_date});
    // A label centred under a point near an edge would be cut: it keeps inside the canvas, flush with
    // the edge it would cross.
    const std::vector<Obj> box = gui_.call({c, "bbox", id}).elements();
    // The box is left, top, right, bottom; Tk gives an empty result when there is nothing to
    // measure, and the label then stays where it is.
    if (box.size() != 4) continue;
    // On a canvas 700 wide, a label 40 wide centred at 690 spans 670 to 710 and crosses the right
    // edge; anchored "ne" at 700 it spans 660 to 700. A label crossing both edges is set flush
    // right.
    const bool past_right = box[2].as_double() > scene.width, past_left = box[0].as_double() < 0;
    if (!past_right && !past_left) continue;
    gui_.call({c, "itemconfigure", id, "-anchor", past_right ? "ne" : "nw"});
    gui_.call({c, "coords", id, past_right ? scene.width : 0.0, d.y});
  }
}

void GraphWindow::on_motion(double x) {
  if (coords_.empty()) return;
  // Cleared before the search, so each move leaves at most one read-out.
  clear_tooltip();
  const std::optional<std::size_t> nearest = nearest_point(coords_, x);
  if (!nearest) return;
  const PlotPoint& point = coords_[*nearest];
  // The labels may be fewer than the points; a point without one passes null to the layout.
  const std::string* label = point.index < series_.labels.size() ? &series_.labels[point.index] : nullptr;
  const Readout r = readout_layout(point, label, canvas_size("width"), canvas_size("height"));
  const std::string c = canvas();
  const char* anchor = r.to_the_right ? "nw" : "ne";
  tooltip_.push_back(
      gui_.call({c, "create", "line", r.guide.x1, r.guide.y1, r.guide.x2, r.guide.y2, "-fill",
                 palette::GRAPH_GUIDE, "-dash", Obj::list({3, 3}), "-tags", paths::tag_readout})
          .str());
  tooltip_.push_back(
      gui_.call({c, "create", "oval", r.dot_x - 5, r.dot_y - 5, r.dot_x + 5, r.dot_y + 5, "-fill",
                 palette::CYAN, "-outline", "white", "-width", 1, "-tags", paths::tag_readout})
          .str());
  // Later canvas items lie above earlier ones: this filled box covers the guide where they
  // overlap, and the text must be created after it to be visible.
  tooltip_.push_back(
      gui_.call({c, "create", "rectangle", r.box_x1, r.box_y1, r.box_x2, r.box_y2, "-fill",
                 palette::STRIP_DARK, "-outline", palette::GRAPH_AXIS, "-tags", paths::tag_readout})
          .str());
  tooltip_.push_back(gui_.call({c, "create", "text", r.text_x, r.text_y, "-text", r.text, "-anchor", anchor,
                                "-justify", r.to_the_right ? "left" : "right", "-fill", "white", "-font",
                                font(9, Weight::bold), "-tags", paths::tag_readout})
                         .str());
}

void GraphWindow::clear_tooltip() {
  const std::string c = canvas();
  for (const std::string& id : tooltip_) {
    try {
      gui_.call({c, "delete", id});
    } catch (const tk::TclError&) {
      // Already gone with a redraw; the others are still deleted.
    }
  }
  tooltip_.clear();
}

}  // namespace kr::history
