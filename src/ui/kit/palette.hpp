// The program's colours, named once: every window and every status text takes them from here. Plain
// constants (no Tk), so pure code that picks a colour for a label can use them too.
#pragma once

namespace kr::ui::palette {

// Surfaces, darkest first.
inline constexpr const char* window = "#06131c";   // the main window and the content area
inline constexpr const char* header = "#071923";   // header bar, banner backdrop, item panel
inline constexpr const char* sidebar = "#0a1d28";  // side bar and status strip
inline constexpr const char* table = "#0a1e2a";    // tables and their field
inline constexpr const char* table_even = "#102a38";  // every second row of the lots table
inline constexpr const char* panel = "#0d2431";    // boxes and cards
inline constexpr const char* field = "#102c3b";    // entries and combo boxes
inline constexpr const char* button = "#123a4a";   // secondary buttons
inline constexpr const char* outline = "#175061";  // frames, rules and focus rings
inline constexpr const char* alert = "#13251c";    // the deal alert window

// Tables, lists and scroll bars.
inline constexpr const char* table_heading = "#123748";       // table headings, pressed or not
inline constexpr const char* text_table_heading = "#d0dce5";  // their text
inline constexpr const char* table_selected = "#0a8295";      // a selected table row
inline constexpr const char* list_selected = "#0a7d91";       // a selected row of the watchlist
inline constexpr const char* scrollbar = "#263544";           // scroll bar sliders, also when idle
inline constexpr const char* scrollbar_active = "#2f4456";    // a slider pressed or under the pointer
inline constexpr const char* arrow = "#9fb0bf";               // arrows of scroll bars and combo boxes
inline constexpr const char* text_combo = "#eef5fa";          // combo box text and its drop-down list

// The lots table's row marks: background, then text.
inline constexpr const char* row_expensive = "#1d191d";
inline constexpr const char* row_expensive_text = "#e8dfe3";
inline constexpr const char* row_good = "#183d2c";
inline constexpr const char* row_good_text = "#dff8e8";
inline constexpr const char* row_very_good = "#12603f";
inline constexpr const char* row_very_good_text = "#ffffff";

// The main window's header, item panel, side bar and radar box.
inline constexpr const char* text_title = "#f4f8fb";            // the program's name in the header
inline constexpr const char* text_subtitle = "#93bdcc";         // the line under it
inline constexpr const char* text_loading = "#e6b85c";          // the item database's state while it loads
inline constexpr const char* accent_bar = "#16cedc";            // the item panel's bar on the left
inline constexpr const char* text_item_name = "#f2f7fa";        // the open item's name
inline constexpr const char* text_item_info = "#8fa2b2";        // its id and region
inline constexpr const char* text_card_title = "#a8c6d2";       // titles of the value cards
inline constexpr const char* text_section_title = "#dce9f1";    // the lots table's title
inline constexpr const char* text_sidebar_title = "#b7d2dc";    // the side bar's section titles
inline constexpr const char* text_entry = "#f3f7fa";            // the search entry's text
inline constexpr const char* button_remove = "#3b2024";         // the watchlist's remove button
inline constexpr const char* button_remove_active = "#542b31";  // under the pointer
inline constexpr const char* text_remove = "#ff8d8d";           // its text
inline constexpr const char* button_limit = "#2a3b49";          // the radar box's save-limit button
inline constexpr const char* button_restart = "#245c39";        // the radar button once a radar was stopped
inline constexpr const char* text_off = "#8d99a8";              // a radar that is off
inline constexpr const char* deals_strip = "#10161d";           // the found deals' title strip
inline constexpr const char* deals_list = "#0e1923";            // the found deals' list
inline constexpr const char* text_deals_list = "#edf5f8";       // its text
inline constexpr const char* deals_selected = "#087f8c";        // its selected row
inline constexpr const char* text_no_deals = "#7f8a97";         // the hint while no deal was found

// The sales history and its price graph.
inline constexpr const char* strip_dark = "#0b0e12";    // its header strip; the graph's read-out box
inline constexpr const char* entry_dark = "#20262e";    // its query entry
inline constexpr const char* slate = "#31506b";         // the graph button
inline constexpr const char* graph_canvas = "#171e26";  // the graph's canvas; the radar box's limit entry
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
inline constexpr const char* button_telegram = "#0c6076";  // Telegram buttons; the journal's sale button
inline constexpr const char* button_danger = "#493034";    // a button that removes something
inline constexpr const char* text_danger = "#ffd6d6";      // its text
inline constexpr const char* text_column = "#94aaba";      // the calculator's column headings

// The scanner window.
inline constexpr const char* scanner_artifacts = "#4c3d67";  // its artefacts-only button
inline constexpr const char* scanner_stop = "#613238";       // its stop button
inline constexpr const char* scanner_label = "#aebdca";  // the sales-per-day label; captions of the journal
                                                         // and the calculator
inline constexpr const char* scanner_note = "#7f93a3";   // its small notes; the journal's and radar box's
inline constexpr const char* filter_all = "#287044";     // the filter dialog's bulk buttons
inline constexpr const char* filter_none = "#6b3030";    // also the radar's stop button
inline constexpr const char* filter_defaults = "#34495e";

}  // namespace kr::ui::palette
