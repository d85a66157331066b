// Widget paths inside one sales-history window and one graph window, shared by the window code and the
// tests: each is appended to the window's own toplevel path (".history3" + QUERY_ENTRY).
#pragma once

#include <string_view>

namespace kr::history::paths {

using P = std::string_view;

inline constexpr P HEADER = ".header";
inline constexpr P HEADER_LABEL = ".header.title";
inline constexpr P SEARCH_STRIP = ".search";
inline constexpr P ITEM_LABEL = ".search.label";
inline constexpr P QUERY_ENTRY = ".search.query";
inline constexpr P RESULT_BOX = ".search.results";
inline constexpr P QUALITY_BOX = ".search.quality";
inline constexpr P UPGRADE_BOX = ".search.upgrade";
inline constexpr P PERIOD_BOX = ".search.period";
inline constexpr P SHOW_BUTTON = ".search.show";
inline constexpr P STATS_LABEL = ".stats";
inline constexpr P TABLE = ".table";
inline constexpr P BOTTOM_BAR = ".bottom";
inline constexpr P GRAPH_BUTTON = ".bottom.graph";

// A graph window: its toplevel is the history window's path + ".graph<n>".
inline constexpr P GRAPH_HEADER = ".header";
inline constexpr P GRAPH_SUBTITLE = ".subtitle";
inline constexpr P GRAPH_CANVAS = ".canvas";

// Canvas tags of the graph's items.
inline constexpr P TAG_GRID = "grid";
inline constexpr P TAG_VALUE = "value";
inline constexpr P TAG_AXIS = "axis";
inline constexpr P TAG_SERIES = "series";
inline constexpr P TAG_DATE = "date";
inline constexpr P TAG_READOUT = "readout";

}  // namespace kr::history::paths
