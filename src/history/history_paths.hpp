// Widget paths inside one sales-history window and one graph window, shared by the window code and the
// tests: each is appended to the window's own toplevel path (".history3" + query_entry).
#pragma once

#include <string_view>

namespace kr::history::paths {

using P = std::string_view;

inline constexpr P header = ".header";
inline constexpr P header_label = ".header.title";
inline constexpr P search_strip = ".search";
inline constexpr P item_label = ".search.label";
inline constexpr P query_entry = ".search.query";
inline constexpr P result_box = ".search.results";
inline constexpr P quality_box = ".search.quality";
inline constexpr P upgrade_box = ".search.upgrade";
inline constexpr P period_box = ".search.period";
inline constexpr P show_button = ".search.show";
inline constexpr P stats_label = ".stats";
inline constexpr P table = ".table";
inline constexpr P bottom_bar = ".bottom";
inline constexpr P graph_button = ".bottom.graph";

// A graph window: its toplevel is the history window's path + ".graph<n>".
inline constexpr P graph_header = ".header";
inline constexpr P graph_subtitle = ".subtitle";
inline constexpr P graph_canvas = ".canvas";

// Canvas tags of the graph's items.
inline constexpr P tag_grid = "grid";
inline constexpr P tag_value = "value";
inline constexpr P tag_axis = "axis";
inline constexpr P tag_series = "series";
inline constexpr P tag_date = "date";
inline constexpr P tag_readout = "readout";

}  // namespace kr::history::paths
