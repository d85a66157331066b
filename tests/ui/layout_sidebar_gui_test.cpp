// The scrollable side bar: its frame and canvas, the wheel rules, and the look, placement and commands of
// its content.
#include <gtest/gtest.h>

#include "main_window_fixture.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {
namespace {

namespace paths = ui::paths;
using tk::Obj;

// Drives the side bar of a real main window with generated Tk events and reads the outcome back
// from the widgets and from the window's own state. The helpers wrap the gestures (wheel, X11
// wheel buttons, double click) and the canvas view. A scrolling test first calls make_scrollable,
// then expected_after to measure where one step should lead, then sends the event and compares
// top() with that. The other tests compare layout and look with tables of literals, or invoke
// controls and check the radar, market and catalogue state they change.
class SidebarTest : public test::MainWindowTest {
 protected:
  // yview answers with two fractions of the scroll region, the upper and the lower edge of the
  // visible part; the first is 0.0 when scrolled fully up.
  double top() { return gui.call({paths::sidebar_canvas, "yview"}).elements().at(0).as_double(); }
  // Without -when, event generate handles the event before it returns, so callers can read the
  // view straight afterwards.
  void wheel(std::string_view over, int delta) {
    gui.call({"event", "generate", over, "<MouseWheel>", "-delta", delta});
  }
  // On X11 a wheel notch can arrive as a press and release of button 4 or 5 instead of a
  // MouseWheel event.
  void button(std::string_view over, int number) {
    gui.call({"event", "generate", over, "<ButtonPress>", "-button", number});
    gui.call({"event", "generate", over, "<ButtonRelease>", "-button", number});
  }
  // Tk makes a double click out of two presses that are close in time and place, so both use the
  // same point. In a list, (5, 5) lies on the first row.
  void double_click(std::string_view over) {
    for (int i = 0; i < 2; ++i) {
      gui.call({"event", "generate", over, "<ButtonPress-1>", "-x", 5, "-y", 5});
      gui.call({"event", "generate", over, "<ButtonRelease-1>", "-x", 5, "-y", 5});
    }
  }
  // A window lower than the side bar's content, with the pointer inside the side bar and the focus in
  // the window (Tk hands wheel events to the focus window).
  void make_scrollable() {
    gui.call({"wm", "geometry", ".", "1100x650"});
    // A full update, not just idle tasks, lets the resize events arrive, so the canvas knows its
    // new height before anything is scrolled.
    gui.call({"update"});
    gui.call({"focus", "-force", paths::search_entry});
    // The real pointer may be anywhere on the screen, so its entry is generated. The wheel binding
    // is tied to Enter and Leave of this frame.
    gui.call({"event", "generate", paths::upper, "<Enter>"});
  }
  // The view after scrolling `units` from `from` with the canvas's own command.
  double expected_after(double from, int units) {
    // The target is measured rather than computed, since the size of a unit depends on the canvas
    // and the view stops at the ends of the region. The last step puts the view back to `from`, so
    // the event under test starts from the same place.
    gui.call({paths::sidebar_canvas, "yview", "moveto", from});
    gui.call({paths::sidebar_canvas, "yview", "scroll", units, "units"});
    double value = top();
    gui.call({paths::sidebar_canvas, "yview", "moveto", from});
    return value;
  }
};

TEST_F(SidebarTest, FrameCanvasAndScrollBar) {
  EXPECT_EQ(opt(paths::sidebar_outer, "-bg"), "#0a1d28");
  EXPECT_EQ(pack_of(paths::sidebar_outer)["-side"], "left");
  EXPECT_EQ(pack_of(paths::sidebar_outer)["-fill"], "y");
  EXPECT_EQ(pack_of(paths::upper)["-fill"], "both");
  EXPECT_EQ(pack_of(paths::upper)["-expand"], "1");
  EXPECT_EQ(opt(paths::sidebar_canvas, "-bg"), "#0a1d28");
  EXPECT_EQ(opt(paths::sidebar_canvas, "-highlightthickness"), "0");
  EXPECT_EQ(pack_of(paths::sidebar_canvas)["-side"], "left");
  EXPECT_EQ(pack_of(paths::sidebar_scroll)["-side"], "right");
  EXPECT_EQ(pack_of(paths::sidebar_scroll)["-fill"], "y");
  EXPECT_EQ(opt(paths::sidebar_scroll, "-style"), "Vertical.TScrollbar");
  EXPECT_EQ(opt(paths::sidebar_scroll, "-orient"), "vertical");
  // The link must run both ways: the bar moves the canvas through -command, and the canvas reports
  // its view to the bar through -yscrollcommand. With one of them gone, either dragging or the
  // slider's position would stop working.
  EXPECT_EQ(opt(paths::sidebar_scroll, "-command"), std::string(paths::sidebar_canvas) + " yview");
  EXPECT_EQ(opt(paths::sidebar_canvas, "-yscrollcommand"), std::string(paths::sidebar_scroll) + " set");
  EXPECT_EQ(opt(paths::sidebar, "-bg"), "#0a1d28");
  // A widget that was never laid out reports a width of 1, so a greater width shows that the bar
  // really got room.
  EXPECT_GT(winfo("width", paths::sidebar_scroll), 5) << "the scroll bar is on screen";
  // The content is the canvas's window item at (0, 0), anchored at its north-west corner.
  std::vector<Obj> items = gui.call({paths::sidebar_canvas, "find", "all"}).elements();
  // The assertion stops the test before items[0] is read from an empty list.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(gui.call({paths::sidebar_canvas, "itemcget", items[0], "-window"}).str(), paths::sidebar);
  EXPECT_EQ(gui.call({paths::sidebar_canvas, "itemcget", items[0], "-anchor"}).str(), "nw");
  EXPECT_EQ(gui.call({paths::sidebar_canvas, "coords", items[0]}).str(), "0.0 0.0");
}

TEST_F(SidebarTest, KeepsItsWidthAndTheContentSpansTheCanvas) {
  // The sizes go up and then down again, so a side bar that grows with the window, or grows once
  // and does not shrink back, is caught.
  for (const char* geometry : {"1100x650", "1800x900", "1300x700"}) {
    gui.call({"wm", "geometry", ".", geometry});
    gui.call({"update"});
    EXPECT_EQ(winfo("width", paths::sidebar_outer), 330) << geometry;
    // A window item on a canvas does not stretch by itself; its width has to be set to follow the
    // canvas.
    EXPECT_EQ(winfo("width", paths::sidebar), winfo("width", paths::sidebar_canvas)) << geometry;
  }
}

TEST_F(SidebarTest, ScrollRegionIsTheContentsHeight) {
  // One low window and one tall window: the region has to follow the content's height in both.
  for (const char* geometry : {"1100x650", "1500x1040"}) {
    gui.call({"wm", "geometry", ".", geometry});
    gui.call({"update"});
    std::vector<Obj> region = gui.call({paths::sidebar_canvas, "cget", "-scrollregion"}).elements();
    ASSERT_EQ(region.size(), 4u) << geometry;
    // The region is a list of left, top, right and bottom, so its height is element 3 minus
    // element 1.
    EXPECT_EQ(region[3].as_int() - region[1].as_int(), winfo("height", paths::sidebar)) << geometry;
  }
  // Lower than the content: the scroll bar shows the visible part only.
  gui.call({"wm", "geometry", ".", "1100x650"});
  gui.call({"update"});
  std::vector<Obj> view = gui.call({paths::sidebar_scroll, "get"}).elements();
  // The bar holds the first and last visible fractions. Their difference is the visible share: 0.0
  // and 0.75 would mean three quarters, while 1.0 would mean that everything fits.
  EXPECT_LT(view.at(1).as_double() - view.at(0).as_double(), 1.0);
}

TEST_F(SidebarTest, WheelScrollsOneUnitPerEventWhileThePointerIsInside) {
  make_scrollable();
  struct Case {
    const char* name;
    double from;
    std::string_view over;
    int delta;
    int units;
  };
  // Only the sign of the delta counts, not its size: 960 is eight notches of 120 and still moves
  // one unit up, while 0 goes with the negative values and moves down. The upward cases start at
  // 0.3 because at 0.0 there is nothing above to scroll to.
  const Case cases[] = {
      {"one notch towards the user scrolls one unit down", 0.0, paths::search_entry, -120, 1},
      {"a delta of 0 scrolls down", 0.3, paths::watchlist_listbox, 0, 1},
      {"several notches at once still scroll one unit up", 0.3, paths::radar_button, 960, -1},
      {"one notch away from the user scrolls one unit up", 0.3, paths::sidebar, 120, -1},
  };
  for (const Case& c : cases) {
    const double expected = expected_after(c.from, c.units);
    // Guards the case itself: if the view could not move from here, an ignored event would also
    // leave it at the expected place and the check below would prove nothing.
    ASSERT_NE(expected, c.from) << c.name;
    // The event goes to different children of the side bar, since the wheel has to work over its
    // content and not just over the bare canvas.
    wheel(c.over, c.delta);
    EXPECT_DOUBLE_EQ(top(), expected) << c.name;
  }
}

TEST_F(SidebarTest, X11WheelButtonsScrollTheSameWay) {
  make_scrollable();
  // Button 5 scrolls down like a negative delta and button 4 up like a positive one. The start at
  // 0.3 is meant to leave room both ways.
  for (auto [number, units] : {std::pair{5, 1}, std::pair{4, -1}}) {
    const double expected = expected_after(0.3, units);
    button(paths::sidebar, number);
    EXPECT_DOUBLE_EQ(top(), expected) << "button " << number;
  }
}

TEST_F(SidebarTest, OutsideTheSideBarTheWheelDoesNotScrollItAndInsideAgainItDoes) {
  make_scrollable();
  gui.call({"event", "generate", paths::upper, "<Leave>"});
  // Leaving has to remove the binding, not merely make it do nothing, because a binding on "all"
  // is shared by the whole application.
  EXPECT_EQ(gui.call({"bind", "all", "<MouseWheel>"}).str(), "");
  const double start = top();
  // Both wheel forms are sent to the table, as each has its own binding that could be left behind.
  wheel(paths::tree, -120);
  button(paths::tree, 5);
  EXPECT_DOUBLE_EQ(top(), start);
  gui.call({"event", "generate", paths::upper, "<Enter>"});
  wheel(paths::search_entry, -120);
  // Greater than the start is enough here; the exact step is covered by the wheel tests above.
  EXPECT_GT(top(), start);
}

TEST_F(SidebarTest, ASideBarThatGoesTakesItsGlobalWheelBindingAlong) {
  make_scrollable();
  // Shows that the binding exists before the destruction; otherwise the empty results below would
  // hold without any cleanup.
  ASSERT_NE(gui.call({"bind", "all", "<MouseWheel>"}).str(), "");
  // Bindings on the "all" tag belong to the application and outlive the widgets, so Tk does not
  // drop them with the side bar. A script left there would address a canvas that no longer exists
  // on the next wheel event.
  gui.call({"destroy", paths::main});
  for (const char* event : {"<MouseWheel>", "<Button-4>", "<Button-5>"})
    EXPECT_EQ(gui.call({"bind", "all", event}).str(), "") << event;
}

TEST_F(SidebarTest, ContentOrderAndPlacement) {
  // The packer lists its children in packing order, which for children packed to the top is their
  // order on screen from top to bottom.
  EXPECT_EQ(slaves(paths::sidebar),
            (std::vector<std::string>{std::string(paths::search_title), std::string(paths::search_entry),
                                      std::string(paths::search_listbox), std::string(paths::add_button),
                                      std::string(paths::watch_panel), std::string(paths::radar_box),
                                      std::string(paths::deals_box)}));
  EXPECT_EQ(
      slaves(paths::watch_panel),
      (std::vector<std::string>{std::string(paths::watch_rule), std::string(paths::watch_title),
                                std::string(paths::watchlist_listbox), std::string(paths::remove_button)}));
  struct Case {
    std::string_view path;
    const char* fill;
    const char* anchor;
    const char* padx;
    const char* pady;
  };
  // pack info also reports settings that were never given, so "none" and "center" in this table
  // can simply be the packer's defaults. A widget with fill "x" takes the full width, and its
  // anchor then makes no horizontal difference.
  const Case cases[] = {
      {paths::search_title, "none", "w", "16", "20 9"},
      {paths::search_entry, "x", "center", "16", "0"},
      {paths::search_listbox, "x", "center", "16", "8 7"},
      {paths::add_button, "x", "center", "14", "2 12"},
      {paths::watch_panel, "x", "center", "0", "0 12"},
      {paths::radar_box, "x", "center", "16", "0 12"},
      {paths::deals_box, "x", "center", "16", "0 12"},
      {paths::watch_rule, "x", "center", "16", "0"},
      {paths::watch_title, "none", "w", "16", "12 9"},
      {paths::watchlist_listbox, "x", "center", "16", "0 8"},
      {paths::remove_button, "x", "center", "14", "0 14"},
      {paths::radar_title, "none", "w", "9", "8 4"},
      {paths::threshold_row, "x", "center", "9", "0"},
      {paths::limit_row, "x", "center", "9", "7 0"},
      {paths::limit_buttons, "x", "center", "9", "4 0"},
      {paths::radar_button, "x", "center", "9", "7 4"},
      {paths::radar_status, "x", "center", "9", "0 6"},
      {paths::check_now_button, "x", "center", "9", "0 6"},
      {paths::global_scan_button, "x", "center", "9", "0 4"},
      {paths::sales_history_button, "x", "center", "9", "0 8"},
      {paths::calculator_button, "x", "center", "9", "0 8"},
      {paths::journal_button, "x", "center", "9", "0 8"},
      {paths::support_button, "x", "center", "9", "0 5"},
      {paths::telegram_button, "x", "center", "9", "0 8"},
      {paths::deals_title, "none", "w", "8", "7 4"},
      {paths::deals_listbox, "x", "center", "8", "0 5"},
      {paths::deals_hint, "x", "center", "8", "0 7"},
  };
  for (const Case& c : cases) {
    auto info = pack_of(c.path);
    EXPECT_EQ(info["-fill"], c.fill) << c.path;
    EXPECT_EQ(info["-anchor"], c.anchor) << c.path;
    EXPECT_EQ(info["-padx"], c.padx) << c.path;
    EXPECT_EQ(info["-pady"], c.pady) << c.path;
  }
  EXPECT_EQ(pack_of(paths::search_entry)["-ipady"], "8");
  // Positions count from 0. The status text has to stand directly between the radar's start button
  // and the button for an immediate check; at() throws, and so fails the test, if the box holds
  // fewer children.
  EXPECT_EQ(slaves(paths::radar_box).at(4), paths::radar_button);
  EXPECT_EQ(slaves(paths::radar_box).at(5), paths::radar_status);
  EXPECT_EQ(slaves(paths::radar_box).at(6), paths::check_now_button);
  EXPECT_EQ(pack_of(paths::threshold_label)["-side"], "left");
  EXPECT_EQ(pack_of(paths::threshold)["-side"], "right");
  EXPECT_EQ(pack_of(paths::limit_label)["-side"], "left");
  EXPECT_EQ(pack_of(paths::custom_limit_entry)["-side"], "right");
  EXPECT_EQ(pack_of(paths::save_limit_button)["-side"], "left");
  EXPECT_EQ(pack_of(paths::save_limit_button)["-fill"], "x");
  // The save button takes the width left over in its row, while the clear button keeps its natural
  // width behind a gap of 4 pixels.
  EXPECT_EQ(pack_of(paths::save_limit_button)["-expand"], "1");
  EXPECT_EQ(pack_of(paths::clear_limit_button)["-side"], "left");
  EXPECT_EQ(pack_of(paths::clear_limit_button)["-padx"], "4 0");
}

TEST_F(SidebarTest, TextsFontsAndColours) {
  const test::Look looks[] = {
      {paths::search_title, "ПОИСК ПРЕДМЕТА", "Segoe UI|10|bold", "#b7d2dc", "#0a1d28"},
      {paths::search_entry, "", "Segoe UI|12", "#f3f7fa", "#102c3b"},
      {paths::search_listbox, "", "Segoe UI|10", "#e8f0f5", "#0d2431"},
      {paths::add_button, "+ ДОБАВИТЬ В ОТСЛЕЖИВАНИЕ", "Segoe UI|9|bold", "white", "#08a7b9"},
      {paths::watch_title, "ОТСЛЕЖИВАЕМЫЕ", "Segoe UI|10|bold", "#b7d2dc", "#0a1d28"},
      {paths::watchlist_listbox, "", "Segoe UI|10", "#e8f0f5", "#0d2431"},
      {paths::remove_button, "УДАЛИТЬ ИЗ СПИСКА", "Segoe UI|9|bold", "#ff8d8d", "#3b2024"},
      {paths::radar_title, "АВТО-РАДАР", "Segoe UI|9|bold", "white", "#0d2431"},
      {paths::threshold_label, "Сигнал при скидке:", "Segoe UI|8", "#9ca7b5", "#0d2431"},
      {paths::limit_label, "Личный лимит:", "Segoe UI|8", "#9ca7b5", "#0d2431"},
      {paths::custom_limit_entry, "", "Segoe UI|8", "white", "#171e26"},
      {paths::save_limit_button, "СОХРАНИТЬ ЛИМИТ", "Segoe UI|8|bold", "white", "#2a3b49"},
      {paths::clear_limit_button, "СБРОСИТЬ", "Segoe UI|8|bold", "#ffd6d6", "#493034"},
      {paths::radar_button, "ЗАПУСТИТЬ РАДАР", "Segoe UI|9|bold", "white", "#08a7b9"},
      {paths::radar_status, "Выключен • интервал 60 сек.", "Segoe UI|8", "#8d99a8", "#0d2431"},
      {paths::check_now_button, "ПРОВЕРИТЬ СЕЙЧАС", "Segoe UI|9|bold", "#e8f0f5", "#123a4a"},
      {paths::global_scan_button, "🌐 СКАНИРОВАТЬ ВЕСЬ АУКЦИОН", "Segoe UI|9|bold", "white", "#08a7b9"},
      {paths::sales_history_button, "📊 ИСТОРИЯ ПРОДАЖ", "Segoe UI|9|bold", "#e8f0f5", "#123a4a"},
      {paths::calculator_button, "🧮 КАЛЬКУЛЯТОР ЗАКУПКИ", "Segoe UI|9|bold", "#e8f0f5",
       "#123a4a"},
      {paths::journal_button, "📒 ЖУРНАЛ ПЕРЕКУПА", "Segoe UI|9|bold", "#e8f0f5", "#123a4a"},
      {paths::support_button, "💬 ПОДДЕРЖКА", "Segoe UI|9|bold", "#e8f0f5", "#123a4a"},
      {paths::telegram_button, "✈ НАСТРОИТЬ TELEGRAM", "Segoe UI|9|bold", "white", "#0c6076"},
      {paths::deals_title, "🔥 НАЙДЕННЫЕ СДЕЛКИ", "Segoe UI|9|bold", "#32d9e6", "#10161d"},
      {paths::deals_listbox, "", "Segoe UI|8", "#edf5f8", "#0e1923"},
      {paths::deals_hint, "Пока выгодных предложений нет.", "Segoe UI|7", "#7f93a3", "#0d2431"},
  };
  for (const test::Look& look : looks) {
    // An empty text marks a list or an entry, which shows contents rather than a label; a listbox
    // has no -text option, and asking for it would be a Tk error. Font and colours are compared
    // for these rows as well.
    if (!look.text.empty()) {
      EXPECT_EQ(opt(look.path, "-text"), look.text) << look.path;
    }
    EXPECT_EQ(font_of(look.path), look.font) << look.path;
    EXPECT_EQ(opt(look.path, "-fg"), look.fg) << look.path;
    EXPECT_EQ(opt(look.path, "-bg"), look.bg) << look.path;
  }
}

TEST_F(SidebarTest, ListsEntriesAndBoxesDetails) {
  struct ListCase {
    std::string_view path;
    const char* height;
    const char* select_bg;
  };
  for (const ListCase& c :
       {ListCase{paths::search_listbox, "7", "#08a7b9"}, ListCase{paths::watchlist_listbox, "7", "#0a7d91"},
        ListCase{paths::deals_listbox, "5", "#087f8c"}}) {
    // A listbox measures its height in rows of text, not in pixels.
    EXPECT_EQ(opt(c.path, "-height"), c.height) << c.path;
    EXPECT_EQ(opt(c.path, "-selectbackground"), c.select_bg) << c.path;
    // The selection keeps white text on each list's own shade of background.
    EXPECT_EQ(opt(c.path, "-selectforeground"), "white") << c.path;
    EXPECT_EQ(opt(c.path, "-relief"), "flat") << c.path;
  }
  EXPECT_EQ(opt(paths::search_listbox, "-activestyle"), "none");
  EXPECT_EQ(opt(paths::watchlist_listbox, "-activestyle"), "none");
  EXPECT_EQ(opt(paths::deals_listbox, "-highlightthickness"), "0");
  for (std::string_view entry : {paths::search_entry, paths::custom_limit_entry}) {
    // This is the colour of the text cursor, whose usual black would hardly show on the dark entry
    // background.
    EXPECT_EQ(opt(entry, "-insertbackground"), "white") << entry;
    EXPECT_EQ(opt(entry, "-relief"), "flat") << entry;
  }
  EXPECT_EQ(opt(paths::custom_limit_entry, "-width"), "10");
  // The entry shares its text with a Tcl variable, so a change on either side appears on the
  // other.
  EXPECT_EQ(opt(paths::custom_limit_entry, "-textvariable"), std::string(ui::vars::custom_limit_var));
  for (std::string_view box : {paths::radar_box, paths::deals_box}) {
    EXPECT_EQ(opt(box, "-bg"), "#0d2431") << box;
    EXPECT_EQ(opt(box, "-highlightthickness"), "1") << box;
    EXPECT_EQ(opt(box, "-highlightbackground"), "#175061") << box;
  }
  // The dividing line is a widget 1 pixel high, visible only through its background colour.
  EXPECT_EQ(opt(paths::watch_rule, "-bg"), "#175061");
  EXPECT_EQ(opt(paths::watch_rule, "-height"), "1");
  EXPECT_EQ(opt(paths::radar_status, "-anchor"), "w");
  EXPECT_EQ(opt(paths::radar_status, "-justify"), "left");
  // The wrap length is in pixels: a status text wider than 250 continues on a new line instead of
  // asking for more width.
  EXPECT_EQ(opt(paths::radar_status, "-wraplength"), "250");
  EXPECT_EQ(opt(paths::deals_hint, "-anchor"), "w");
}

TEST_F(SidebarTest, EveryButtonIsFlatWithAHandCursor) {
  struct Case {
    std::string_view path;
    const char* pady;
  };
  const Case cases[] = {
      {paths::add_button, "7"},        {paths::remove_button, "7"},      {paths::radar_button, "5"},
      {paths::check_now_button, "4"},  {paths::global_scan_button, "5"}, {paths::sales_history_button, "5"},
      {paths::calculator_button, "5"}, {paths::journal_button, "5"},     {paths::support_button, "5"},
      {paths::telegram_button, "5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(opt(c.path, "-relief"), "flat") << c.path;
    EXPECT_EQ(opt(c.path, "-cursor"), "hand2") << c.path;
    EXPECT_EQ(opt(c.path, "-pady"), c.pady) << c.path;
  }
  // These two share one row inside the radar box and are checked for relief and cursor only,
  // without a padding value.
  for (std::string_view path : {paths::save_limit_button, paths::clear_limit_button}) {
    EXPECT_EQ(opt(path, "-relief"), "flat") << path;
    EXPECT_EQ(opt(path, "-cursor"), "hand2") << path;
  }
  // The active colours apply while the pointer is over the button; without them Tk would flash its
  // own default colours there.
  EXPECT_EQ(opt(paths::add_button, "-activebackground"), "#19c6d5");
  EXPECT_EQ(opt(paths::add_button, "-activeforeground"), "white");
  EXPECT_EQ(opt(paths::remove_button, "-activebackground"), "#542b31");
  EXPECT_EQ(opt(paths::remove_button, "-activeforeground"), "white");
}

TEST_F(SidebarTest, ThresholdListIsReadOnlyAndStartsAtFifteenPercent) {
  // The values come back as one Tcl list in text form, with the elements separated by spaces.
  EXPECT_EQ(opt(paths::threshold, "-values"), "10% 15% 20%");
  EXPECT_EQ(opt(paths::threshold, "-state"), "readonly");
  EXPECT_EQ(opt(paths::threshold, "-width"), "5");
  EXPECT_EQ(opt(paths::threshold, "-style"), "TCombobox");
  EXPECT_EQ(opt(paths::threshold, "-textvariable"), std::string(ui::vars::threshold_var));
  // The variable, not just the widget, has to hold the starting value, since the two are linked.
  EXPECT_EQ(gui.get_var(std::string(ui::vars::threshold_var)).str(), "15%");
  // Generated keys go to the window that has the focus, so without this step the keys might miss
  // the list and its value would stay "15%" for the wrong reason.
  gui.call({"focus", "-force", paths::threshold});
  gui.call({"update"});
  for (const char* key : {"a", "BackSpace", "5"})
    gui.call({"event", "generate", paths::threshold, "<KeyPress>", "-keysym", key});
  // A letter, a deletion and a digit were tried; a read-only combobox takes new values from its
  // list but not from the keyboard.
  EXPECT_EQ(gui.call({paths::threshold, "get"}).str(), "15%");
}

TEST_F(SidebarTest, CommandsReachTheirOperations) {
  // The threshold list applies the chosen value.
  gui.call({paths::threshold, "set", "20%"});
  // Setting the value from a script does not send this event; Tk sends it when the user picks a
  // row, so the test has to generate it.
  gui.call({"event", "generate", paths::threshold, "<<ComboboxSelected>>"});
  // The text "20%" has to arrive as the plain number 20. It differs from the initial 15%, so an
  // event that did nothing would be noticed.
  EXPECT_EQ(window->radar.radar_threshold, 20);
  // The limit buttons ask for a watched item first.
  gui.call({paths::watchlist_listbox, "selection", "clear", 0, "end"});
  gui.call({paths::save_limit_button, "invoke"});
  gui.call({paths::clear_limit_button, "invoke"});
  auto shown = other_dialogs();
  // One message for each of the two buttons; with any other count the loop below could pass
  // without having checked both.
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& s : shown) {
    EXPECT_EQ(s.title, "Личный лимит");
    EXPECT_EQ(s.message, "Сначала выбери предмет в «Отслеживаемые».");
  }
  // Selecting a watched row opens it.
  window->market.current_item_id.reset();
  gui.call({paths::watchlist_listbox, "selection", "set", 0});
  // As with the combobox, selecting a row from a script sends no event, so it is generated here.
  gui.call({"event", "generate", paths::watchlist_listbox, "<<ListboxSelect>>"});
  EXPECT_EQ(window->market.current_item_id, std::optional<std::string>("gdj6"));
  // Buttons of features still to come run without a background error.
  for (std::string_view path :
       {paths::add_button, paths::radar_button, paths::check_now_button, paths::global_scan_button,
        paths::sales_history_button, paths::calculator_button, paths::journal_button, paths::support_button,
        paths::telegram_button, paths::remove_button})
    gui.call({path, "invoke"});
  // Typing and double clicks go through event bindings rather than a -command, so they are
  // triggered by events instead of invoke.
  gui.call({"event", "generate", paths::search_entry, "<KeyRelease>", "-keysym", "a"});
  double_click(paths::search_listbox);
  double_click(paths::deals_listbox);
}

TEST_F(SidebarTest, SelectingInOneListOrEntryKeepsTheOtherListsSelection) {
  // Tk's default would hand the X selection from box to box, clearing the watchlist row that the personal
  // limit buttons act on.
  gui.call({paths::search_listbox, "insert", "end", "a", "b"});
  gui.call({paths::watchlist_listbox, "selection", "clear", 0, "end"});
  gui.call({paths::watchlist_listbox, "selection", "set", 0});
  gui.call({paths::search_listbox, "selection", "set", 1});
  gui.call({paths::deals_listbox, "insert", "end", "deal"});
  gui.call({paths::deals_listbox, "selection", "set", 0});
  gui.call({paths::custom_limit_entry, "insert", 0, "123"});
  // Selected text in an entry can claim the X selection in the same way as a listbox row, so the
  // entries are part of the test.
  gui.call({paths::custom_limit_entry, "selection", "range", 0, "end"});
  gui.call({paths::search_entry, "insert", 0, "ab"});
  gui.call({paths::search_entry, "selection", "range", 0, "end"});
  // The lists are read only after the last selection was made, so a loss at any step in between
  // shows here. Row 1 in the search list tells its result apart from the others.
  EXPECT_EQ(gui.call({paths::watchlist_listbox, "curselection"}).str(), "0");
  EXPECT_EQ(gui.call({paths::search_listbox, "curselection"}).str(), "1");
  EXPECT_EQ(gui.call({paths::deals_listbox, "curselection"}).str(), "0");
}

TEST_F(SidebarTest, TypingSearchesAndADoubleClickOnAHitOpensIt) {
  // The catalogue is not necessarily ready when the window opens; a search before that could not
  // be relied on to find the item.
  ASSERT_TRUE(test::pump_until([&] { return window->catalogue.catalogue_state->database_ready(); }));
  // Inserting from a script changes the text but sends no key event, so the search is started by
  // the KeyRelease further down.
  gui.call({paths::search_entry, "insert", 0, "детект"});
  // Key events go to the focus window: wait until the window system has handed the focus to the entry.
  for (int tries = 0; tries < 30 && gui.call({"focus"}).str() != paths::search_entry; ++tries) {
    // Up to 30 rounds of 100 ms give the window system about three seconds; the request is
    // repeated because a single one may be ignored or answered late.
    gui.call({"focus", "-force", paths::search_entry});
    test::pump_for(100);
  }
  ASSERT_EQ(gui.call({"focus"}).str(), paths::search_entry);
  // A release types nothing, so the entry keeps its text and the key named here does not alter the
  // query.
  gui.call({"event", "generate", paths::search_entry, "<KeyRelease>", "-keysym", "t"});
  // Read right after the event, without pumping, so the search has to finish inside the key
  // handler. Exactly one hit also makes the first row the right target for the double click.
  ASSERT_EQ(window->catalogue.search_results.size(), 1u);
  // The result held by the catalogue and the rows shown in the list must agree, because a double
  // click picks by row.
  EXPECT_EQ(rows(std::string(ui::paths::search_listbox)).size(), 1u);
  // Emptied so that only opening the hit can supply the id expected at the end.
  window->market.current_item_id.reset();
  double_click(paths::search_listbox);
  EXPECT_EQ(window->market.current_item_id, std::optional<std::string>("gdj6"));
}

}  // namespace
}  // namespace kr
