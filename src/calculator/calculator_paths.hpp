// Tk paths of the calculator window, shared by its code and the tests. Entry row n (from 0) is
// rows + ".r<n>" with the parts ".name.icon.picture", ".name.label", ".price", ".qty", ".sum", ".remove".
#pragma once

#include <string_view>

namespace kr::calculator::paths {

using P = std::string_view;

inline constexpr P top = ".calculator";
inline constexpr P header = ".calculator.header";
inline constexpr P title = ".calculator.header.title";
inline constexpr P hint = ".calculator.header.hint";
inline constexpr P lookup = ".calculator.lookup";
inline constexpr P query = ".calculator.lookup.query";
inline constexpr P choices = ".calculator.lookup.choices";
inline constexpr P rarity = ".calculator.lookup.rarity";
inline constexpr P add_button = ".calculator.lookup.add";
inline constexpr P custom_button = ".calculator.lookup.custom";
inline constexpr P area = ".calculator.area";
inline constexpr P canvas = ".calculator.area.canvas";
inline constexpr P scrollbar = ".calculator.area.scroll";
inline constexpr P rows = ".calculator.area.canvas.rows";
inline constexpr P header_row = ".calculator.area.canvas.rows.head";
inline constexpr P total = ".calculator.total";

}  // namespace kr::calculator::paths
