// Tk paths of the trade journal window, shared by its code and the tests.
#pragma once

#include <string_view>

namespace kr::journal::paths {

using P = std::string_view;

inline constexpr P top = ".journal";
inline constexpr P heading = ".journal.heading";
inline constexpr P form = ".journal.form";
// Each field is a frame holding ".caption" and ".entry".
inline constexpr P name_field = ".journal.form.name";
inline constexpr P qty_field = ".journal.form.qty";
inline constexpr P buy_field = ".journal.form.buy";
inline constexpr P sell_field = ".journal.form.sell";
inline constexpr P name_entry = ".journal.form.name.entry";
inline constexpr P qty_entry = ".journal.form.qty.entry";
inline constexpr P buy_entry = ".journal.form.buy.entry";
inline constexpr P sell_entry = ".journal.form.sell.entry";
inline constexpr P hint = ".journal.form.hint";
inline constexpr P table = ".journal.table";
inline constexpr P summary = ".journal.summary";
inline constexpr P buttons = ".journal.buttons";
inline constexpr P add_button = ".journal.buttons.add";
inline constexpr P sale_button = ".journal.buttons.sale";
inline constexpr P remove_button = ".journal.buttons.remove";

}  // namespace kr::journal::paths
