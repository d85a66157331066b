// The program's colours, named once: every window and every status text takes them from here. Plain
// constants (no Tk), so pure code that picks a colour for a label can use them too.
#pragma once

namespace kr::ui::palette {

// Surfaces, darkest first.
inline constexpr const char* WINDOW = "#06131c";      // the main window and the content area
inline constexpr const char* HEADER = "#071923";      // header bar, banner backdrop, item panel
inline constexpr const char* SIDEBAR = "#0a1d28";     // side bar and status strip
inline constexpr const char* TABLE = "#0a1e2a";       // tables and their field
inline constexpr const char* TABLE_EVEN = "#102a38";  // every second row of the lots table
inline constexpr const char* PANEL = "#0d2431";       // boxes and cards
inline constexpr const char* FIELD = "#102c3b";       // entries and combo boxes
inline constexpr const char* BUTTON = "#123a4a";      // secondary buttons
inline constexpr const char* OUTLINE = "#175061";     // frames, rules and focus rings
inline constexpr const char* ALERT = "#13251c";       // the deal alert window

// Tables, lists and scroll bars.
inline constexpr const char* TABLE_HEADING = "#123748";       // table headings, pressed or not
inline constexpr const char* TEXT_TABLE_HEADING = "#d0dce5";  // their text
inline constexpr const char* TABLE_SELECTED = "#0a8295";      // a selected table row
inline constexpr const char* LIST_SELECTED = "#0a7d91";       // a selected row of the watchlist
inline constexpr const char* SCROLLBAR = "#263544";           // scroll bar sliders, also when idle
inline constexpr const char* SCROLLBAR_ACTIVE = "#2f4456";    // a slider pressed or under the pointer
inline constexpr const char* ARROW = "#9fb0bf";               // arrows of scroll bars and combo boxes
inline constexpr const char* TEXT_COMBO = "#eef5fa";          // combo box text and its drop-down list

// The lots table's row marks: background, then text.
inline constexpr const char* ROW_EXPENSIVE = "#1d191d";
inline constexpr const char* ROW_EXPENSIVE_TEXT = "#e8dfe3";
inline constexpr const char* ROW_GOOD = "#183d2c";
inline constexpr const char* ROW_GOOD_TEXT = "#dff8e8";
inline constexpr const char* ROW_VERY_GOOD = "#12603f";
inline constexpr const char* ROW_VERY_GOOD_TEXT = "#ffffff";

// The main window's header, item panel, side bar and radar box.
inline constexpr const char* TEXT_TITLE = "#f4f8fb";            // the program's name in the header
inline constexpr const char* TEXT_SUBTITLE = "#93bdcc";         // the line under it
inline constexpr const char* TEXT_LOADING = "#e6b85c";          // the item database's state while it loads
inline constexpr const char* ACCENT_BAR = "#16cedc";            // the item panel's bar on the left
inline constexpr const char* TEXT_ITEM_NAME = "#f2f7fa";        // the open item's name
inline constexpr const char* TEXT_ITEM_INFO = "#8fa2b2";        // its id and region
inline constexpr const char* TEXT_CARD_TITLE = "#a8c6d2";       // titles of the value cards
inline constexpr const char* TEXT_SECTION_TITLE = "#dce9f1";    // the lots table's title
inline constexpr const char* TEXT_SIDEBAR_TITLE = "#b7d2dc";    // the side bar's section titles
inline constexpr const char* TEXT_ENTRY = "#f3f7fa";            // the search entry's text
inline constexpr const char* BUTTON_REMOVE = "#3b2024";         // the watchlist's remove button
inline constexpr const char* BUTTON_REMOVE_ACTIVE = "#542b31";  // under the pointer
inline constexpr const char* TEXT_REMOVE = "#ff8d8d";           // its text
inline constexpr const char* BUTTON_LIMIT = "#2a3b49";          // the radar box's save-limit button
inline constexpr const char* BUTTON_RESTART = "#245c39";        // the radar button once a radar was stopped
inline constexpr const char* TEXT_OFF = "#8d99a8";              // a radar that is off
inline constexpr const char* DEALS_STRIP = "#10161d";           // the found deals' title strip
inline constexpr const char* DEALS_LIST = "#0e1923";            // the found deals' list
inline constexpr const char* TEXT_DEALS_LIST = "#edf5f8";       // its text
inline constexpr const char* DEALS_SELECTED = "#087f8c";        // its selected row
inline constexpr const char* TEXT_NO_DEALS = "#7f8a97";         // the hint while no deal was found

// The sales history and its price graph.
inline constexpr const char* STRIP_DARK = "#0b0e12";    // its header strip; the graph's read-out box
inline constexpr const char* ENTRY_DARK = "#20262e";    // its query entry
inline constexpr const char* SLATE = "#31506b";         // the graph button
inline constexpr const char* GRAPH_CANVAS = "#171e26";  // the graph's canvas; the radar box's limit entry
inline constexpr const char* GRAPH_GRID = "#2b3540";    // its grid lines
inline constexpr const char* GRAPH_AXIS = "#687482";    // its axes; the read-out box's outline
inline constexpr const char* GRAPH_GUIDE = "#607080";   // the read-out's dashed guide line

// The accent and its lighter shades.
inline constexpr const char* ACCENT = "#08a7b9";         // primary buttons, selection, progress
inline constexpr const char* ACCENT_ACTIVE = "#19c6d5";  // a primary button under the pointer
inline constexpr const char* CYAN = "#32d9e6";           // good news: a deal, a link, a ready state

// Text.
inline constexpr const char* TEXT_PLAIN = "#e8f0f5";   // list and button text
inline constexpr const char* TEXT_BRIGHT = "#f3f8fb";  // values on cards
inline constexpr const char* TEXT_MUTED = "#9ca7b5";   // labels and neutral values
inline constexpr const char* TEXT_IDLE = "#91a4b5";    // a state that is off or waiting
inline constexpr const char* TEXT_TABLE = "#eaf2f8";   // table rows and read-only listings

// Signals.
inline constexpr const char* AMBER = "#e6a23c";   // work in progress
inline constexpr const char* YELLOW = "#e6c75c";  // a warning: near the median
inline constexpr const char* PINK = "#ff9a9f";    // above the median
inline constexpr const char* RED = "#ff6767";     // a failure
inline constexpr const char* ROSE = "#ff7b83";    // a failed request in a dialog

// Dialog texts and buttons.
inline constexpr const char* TEXT_HINT = "#9fb0be";        // explanations and hints under a state line
inline constexpr const char* BUTTON_LINK = "#087f8b";      // the button that creates a link
inline constexpr const char* BUTTON_TELEGRAM = "#0c6076";  // Telegram buttons; the journal's sale button
inline constexpr const char* BUTTON_DANGER = "#493034";    // a button that removes something
inline constexpr const char* TEXT_DANGER = "#ffd6d6";      // its text
inline constexpr const char* TEXT_COLUMN = "#94aaba";      // the calculator's column headings

// The scanner window.
inline constexpr const char* SCANNER_ARTIFACTS = "#4c3d67";  // its artefacts-only button
inline constexpr const char* SCANNER_STOP = "#613238";       // its stop button
inline constexpr const char* SCANNER_LABEL = "#aebdca";  // the sales-per-day label; captions of the journal
                                                         // and the calculator
inline constexpr const char* SCANNER_NOTE = "#7f93a3";   // its small notes; the journal's and radar box's
inline constexpr const char* FILTER_ALL = "#287044";     // the filter dialog's bulk buttons
inline constexpr const char* FILTER_NONE = "#6b3030";    // also the radar's stop button
inline constexpr const char* FILTER_DEFAULTS = "#34495e";

}  // namespace kr::ui::palette
