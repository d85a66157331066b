// Small helpers for the main window's widget code: the program's named fonts, packer pairs and C++ commands
// for buttons and bindings. Every Tcl word stays its own object.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "tk/scope.hpp"
#include "tk/tk.hpp"

namespace kr::ui {

enum class Weight { normal, bold };

struct ProgramFont {
  int points;
  Weight weight;
};
// Every font the program's windows use: "Segoe UI" at these sizes. A new size or weight is added here.
inline constexpr ProgramFont PROGRAM_FONTS[] = {
    {7, Weight::normal}, {8, Weight::normal},  {8, Weight::bold},  {9, Weight::normal},
    {9, Weight::bold},   {10, Weight::normal}, {10, Weight::bold}, {11, Weight::normal},
    {11, Weight::bold},  {12, Weight::normal}, {12, Weight::bold}, {15, Weight::bold},
    {16, Weight::bold},  {17, Weight::bold},   {18, Weight::bold}, {19, Weight::bold},
};

// Creates the named font of every PROGRAM_FONTS entry, resolves each once and keeps it resolved for the
// life of `gui`, as well as Tk's default fonts of new widgets; once, before any widget is made.
void create_fonts(tk::Tk& gui);
// The name of the named font for ("Segoe UI", points[, "bold"]): "kr_font_9", "kr_font_9_bold". Throws
// std::invalid_argument for a font that is not in PROGRAM_FONTS.
tk::Obj font(int points, Weight weight = Weight::normal);
// A packer or padding pair {a b}.
tk::Obj pair(int a, int b);
// Registers a command without arguments under `name`, deleted with `owner_window`. Returns the name,
// which is also the (constant) script to give -command or bind.
std::string action(tk::Tk& gui, const std::string& name, const std::string& owner_window,
                   std::function<void()> fn);
// Word `index` of a command's arguments; throws std::out_of_range (a Tcl error for the caller) if missing.
const tk::Obj& arg(tk::Args args, std::size_t index);
// A plain Tk button in the program's look: relief flat, cursor hand2, command `command`, plus `options`.
void make_button(tk::Tk& gui, std::string_view path, const std::string& command,
                 std::initializer_list<tk::Obj> options);

// A plain list box in the program's look: flat, text in the palette's colour and white when selected, no
// underline under the active row, and no claim on the X selection (selecting in one list keeps another
// list's selection), plus `options` (later options win).
void make_listbox(tk::Tk& gui, std::string_view path, std::initializer_list<tk::Obj> options);

// Makes the toplevel `top` with the background `background`, the title `title`, the first size `geometry`
// ("960x650") and the smallest size the user may give it.
void make_toplevel(tk::Tk& gui, std::string_view top, std::string_view background, std::string_view title,
                   std::string_view geometry, int min_width, int min_height);
// True while `scope` is open and its toplevel `top` still exists.
bool window_open(tk::Tk& gui, const tk::Scope& scope, std::string_view top);
// Brings the toplevel `top` back from an icon, on top of the others, with the keyboard focus.
void raise_window(tk::Tk& gui, std::string_view top);
// Destroys the toplevel `top` when it still exists, without running its <Destroy> binding (its owner is
// letting it go itself); quiet when the interpreter is shutting down. For destructors.
void destroy_window(tk::Tk& gui, std::string_view top) noexcept;

// X11 draws the unfocused highlight ring of plain buttons, check buttons, entries and list boxes in light
// grey. Gives every such widget below `root` (where its ring is on) its parent's background for the
// unfocused ring and the palette's outline colour for the focused one, so the rings blend into the dark
// panels.
void blend_focus_rings(tk::Tk& gui, const std::string& root);

}  // namespace kr::ui
