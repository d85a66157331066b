// The program's colours, named once: every window and every status text takes them from here. Plain
// constants (no Tk), so pure code that picks a colour for a label can use them too.
#pragma once

namespace kr::ui::palette {

// Surfaces, darkest first.
inline constexpr const char* window = "#06131c";   // the main window and the content area
inline constexpr const char* header = "#071923";   // header bar, banner backdrop, item panel
inline constexpr const char* sidebar = "#0a1d28";  // side bar and status strip
inline constexpr const char* table = "#0a1e2a";    // tables and their field
inline constexpr const char* panel = "#0d2431";    // boxes and cards
inline constexpr const char* field = "#102c3b";    // entries and combo boxes
inline constexpr const char* button = "#123a4a";   // secondary buttons
inline constexpr const char* outline = "#175061";  // frames, rules and focus rings
inline constexpr const char* alert = "#13251c";    // the deal alert window

// The sales history and its price graph.
inline constexpr const char* strip_dark = "#0b0e12";    // its header strip; the graph's read-out box
inline constexpr const char* entry_dark = "#20262e";    // its query entry
inline constexpr const char* slate = "#31506b";         // the graph button
inline constexpr const char* graph_canvas = "#171e26";  // the graph's canvas
inline constexpr const char* graph_grid = "#2b3540";    // its grid lines
inline constexpr const char* graph_axis = "#687482";    // its axes; the read-out box's outline
inline constexpr const char* graph_guide = "#607080";   // the read-out's dashed guide line

// The accent and its lighter shades.
inline constexpr const char* accent = "#08a7b9";         // primary buttons, selection, progress
inline constexpr const char* accent_active = "#19c6d5";  // a primary button under the pointer
inline constexpr const char* cyan = "#32d9e6";           // good news: a deal, a link, a ready state

// Text.
inline constexpr const char* text = "#e8f0f5";         // list and button text
inline constexpr const char* text_bright = "#f3f8fb";  // values on cards
inline constexpr const char* text_muted = "#9ca7b5";   // labels and neutral values
inline constexpr const char* text_idle = "#91a4b5";    // a state that is off or waiting
inline constexpr const char* text_table = "#eaf2f8";   // table rows and read-only listings

// Signals.
inline constexpr const char* amber = "#e6a23c";   // work in progress
inline constexpr const char* yellow = "#e6c75c";  // a warning: near the median
inline constexpr const char* pink = "#ff9a9f";    // above the median
inline constexpr const char* red = "#ff6767";     // a failure
inline constexpr const char* rose = "#ff7b83";    // a failed request in a dialog

// Dialog texts and buttons.
inline constexpr const char* text_hint = "#9fb0be";        // explanations and hints under a state line
inline constexpr const char* button_link = "#087f8b";      // the button that creates a link
inline constexpr const char* button_telegram = "#0c6076";  // Telegram buttons
inline constexpr const char* button_danger = "#493034";    // a button that removes something
inline constexpr const char* text_danger = "#ffd6d6";      // its text

// The scanner window.
inline constexpr const char* scanner_artifacts = "#4c3d67";  // its artefacts-only button
inline constexpr const char* scanner_stop = "#613238";       // its stop button
inline constexpr const char* scanner_label = "#aebdca";      // the sales-per-day label
inline constexpr const char* scanner_note = "#7f93a3";       // its small notes
inline constexpr const char* filter_all = "#287044";         // the filter dialog's bulk buttons
inline constexpr const char* filter_none = "#6b3030";
inline constexpr const char* filter_defaults = "#34495e";

}  // namespace kr::ui::palette
