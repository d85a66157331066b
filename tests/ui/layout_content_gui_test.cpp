// The content area: item panel with banner and buttons, the four statistics cards, the signal line and
// the lots table with its columns, headings, scroll bar and row tags.
#include <gtest/gtest.h>

#include "main_window_fixture.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {
namespace {

namespace paths = ui::paths;
using tk::Obj;
using ContentTest = test::MainWindowTest;

TEST_F(ContentTest, OrderAndPlacement) {
  // The order is part of the layout: pack gives each child a slice of the space left by those
  // before it, so the sidebar takes its width first and the content gets the rest.
  EXPECT_EQ(slaves(paths::main),
            (std::vector<std::string>{std::string(paths::sidebar_outer), std::string(paths::content)}));
  EXPECT_EQ(slaves(paths::content),
            (std::vector<std::string>{std::string(paths::item_panel), std::string(paths::stats),
                                      std::string(paths::signal_label), std::string(paths::table_frame)}));
  // The expected pack options, as Tk prints them. One number in padx or pady stands for both
  // sides; two are left and right, or top and bottom, so "4 20" leaves 4 on the left and 20 on the
  // right.
  struct Case {
    std::string_view path;
    const char* side;
    const char* fill;
    const char* expand;
    const char* padx;
    const char* pady;
  };
  const Case cases[] = {
      {paths::content, "left", "both", "1", "0", "0"},
      {paths::item_panel, "top", "x", "0", "20", "20 12"},
      {paths::left_panel, "left", "y", "0", "0", "0"},
      {paths::accent_bar, "left", "y", "0", "0", "0"},
      {paths::item_text, "left", "x", "0", "24", "56"},
      {paths::art_panel, "left", "both", "1", "0", "0"},
      {paths::refresh_button, "right", "none", "0", "4 20", "15"},
      {paths::add_calculator_button, "right", "none", "0", "4", "15"},
      {paths::stats, "top", "x", "0", "15", "5"},
      {paths::signal_label, "top", "x", "0", "22", "10 13"},
      {paths::table_frame, "top", "both", "1", "20", "0 20"},
      {paths::table_holder, "top", "both", "1", "0", "0"},
      {paths::tree, "left", "both", "1", "0", "0"},
      {paths::tree_scroll, "right", "y", "0", "0", "0"},
  };
  for (const Case& c : cases) {
    // pack_of gives a map, and a missing option reads as an empty string, which matches no row and
    // so fails the check.
    auto info = pack_of(c.path);
    EXPECT_EQ(info["-side"], c.side) << c.path;
    EXPECT_EQ(info["-fill"], c.fill) << c.path;
    EXPECT_EQ(info["-expand"], c.expand) << c.path;
    EXPECT_EQ(info["-padx"], c.padx) << c.path;
    EXPECT_EQ(info["-pady"], c.pady) << c.path;
  }
  // These labels are stacked in their parents, and the anchor keeps each one at the left edge
  // instead of in the middle.
  for (std::string_view path :
       {paths::item_caption, paths::item_name_label, paths::item_info_label, paths::table_title})
    EXPECT_EQ(pack_of(path)["-anchor"], "w") << path;
  EXPECT_EQ(pack_of(paths::item_caption)["-pady"], "0 10");
  EXPECT_EQ(pack_of(paths::item_info_label)["-pady"], "2 0");
  EXPECT_EQ(pack_of(paths::table_title)["-pady"], "0 10");
}

TEST_F(ContentTest, TextsFontsAndColours) {
  // Fonts are compared by what they resolve to, as family, points and an optional "bold", and not
  // by the names the program gives them.
  const test::Look looks[] = {
      {paths::item_caption, "ПРЕДМЕТ АУКЦИОНА", "Segoe UI|9|bold", "#32d9e6", "#071923"},
      {paths::item_name_label, "Выберите предмет", "Segoe UI|17|bold", "#f2f7fa", "#071923"},
      {paths::item_info_label, "Регион: RU", "Segoe UI|9", "#8fa2b2", "#071923"},
      {paths::refresh_button, "ОБНОВИТЬ", "Segoe UI|9|bold", "white", "#08a7b9"},
      {paths::add_calculator_button, "+ В КАЛЬКУЛЯТОР", "Segoe UI|8|bold", "white", "#123a4a"},
      {paths::signal_label, "Выберите предмет.", "Segoe UI|9|bold", "#91a4b5", "#06131c"},
      {paths::table_title, "АКТИВНЫЕ ЛОТЫ", "Segoe UI|12|bold", "#dce9f1", "#06131c"},
  };
  for (const test::Look& look : looks) {
    EXPECT_EQ(opt(look.path, "-text"), look.text) << look.path;
    EXPECT_EQ(font_of(look.path), look.font) << look.path;
    EXPECT_EQ(opt(look.path, "-fg"), look.fg) << look.path;
    EXPECT_EQ(opt(look.path, "-bg"), look.bg) << look.path;
  }
  // The wrap width has to fit the left panel: 480 less the 3-pixel accent bar and 24 pixels of
  // padding on each side leaves 429, so 405 fits.
  EXPECT_EQ(opt(paths::item_name_label, "-wraplength"), "405");
  EXPECT_EQ(opt(paths::item_name_label, "-justify"), "left");
  EXPECT_EQ(opt(paths::item_name_label, "-anchor"), "w");
  EXPECT_EQ(opt(paths::signal_label, "-anchor"), "w");
  for (std::string_view frame : {paths::content, paths::stats, paths::table_frame, paths::table_holder})
    EXPECT_EQ(opt(frame, "-bg"), "#06131c") << frame;
  for (std::string_view frame : {paths::item_panel, paths::left_panel, paths::item_text, paths::art_panel})
    EXPECT_EQ(opt(frame, "-bg"), "#071923") << frame;
  // This border takes one pixel on each side, so a panel 230 high has 228 left inside for the
  // banner.
  EXPECT_EQ(opt(paths::item_panel, "-highlightthickness"), "1");
  EXPECT_EQ(opt(paths::item_panel, "-highlightbackground"), "#175061");
  EXPECT_EQ(opt(paths::accent_bar, "-bg"), "#16cedc");
  EXPECT_EQ(opt(paths::accent_bar, "-width"), "3");
  EXPECT_EQ(opt(paths::refresh_button, "-activebackground"), "#19c6d5");
  EXPECT_EQ(opt(paths::refresh_button, "-padx"), "18");
  EXPECT_EQ(opt(paths::refresh_button, "-pady"), "7");
  EXPECT_EQ(opt(paths::add_calculator_button, "-padx"), "10");
  EXPECT_EQ(opt(paths::add_calculator_button, "-pady"), "7");
  for (std::string_view b : {paths::refresh_button, paths::add_calculator_button}) {
    EXPECT_EQ(opt(b, "-relief"), "flat") << b;
    EXPECT_EQ(opt(b, "-cursor"), "hand2") << b;
  }
}

TEST_F(ContentTest, BannerLiesUnderTheButtonsAndFillsTheArtPanel) {
  // The list runs from the lowest widget to the highest, so the banner has to come first to lie
  // under both buttons.
  std::vector<Obj> children = gui.call({"winfo", "children", paths::art_panel}).elements();
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0].str(), paths::art_banner);
  // The picture is made after the window is built, so the test waits until its size equals the
  // panel's. The empty check comes first because Tk cannot measure an image without a name.
  ASSERT_TRUE(test::pump_until([&] {
    std::string photo = opt(paths::art_banner, "-image");
    return !photo.empty() &&
           gui.call({"image", "width", photo}).as_int() == winfo("width", paths::art_panel) &&
           gui.call({"image", "height", photo}).as_int() == winfo("height", paths::art_panel);
  }));
  // The banner is missing from this list because it is laid with place. Refresh is packed first,
  // so it gets the far right edge and the calculator button sits to its left.
  EXPECT_EQ(slaves(paths::art_panel), (std::vector<std::string>{std::string(paths::refresh_button),
                                                                std::string(paths::add_calculator_button)}));
}

TEST_F(ContentTest, PanelKeepsItsHeightAndItsLeftPartItsWidth) {
  // One small and one large window, so a height or width that grows with the window shows up.
  for (const char* geometry : {"1100x650", "1900x1000"}) {
    gui.call({"wm", "geometry", ".", geometry});
    // Tk applies a new geometry only when it handles its events; without update the old sizes
    // would be read.
    gui.call({"update"});
    EXPECT_EQ(winfo("height", paths::item_panel), 230) << geometry;
    EXPECT_EQ(winfo("width", paths::left_panel), 480) << geometry;
  }
  // A long name wraps inside the panel instead of widening it.
  gui.call({paths::item_name_label, "configure", "-text",
            "Очень длинное название предмета, которое не помещается в одну строку панели"});
  gui.call({"update"});
  // The wrap limit applies to the text alone, and the 10 pixels allow for the label's own border
  // and padding.
  EXPECT_LE(winfo("reqwidth", paths::item_name_label), 405 + 10);
  // A height above 40 is taken as the sign that the name runs over more than one line.
  EXPECT_GT(winfo("reqheight", paths::item_name_label), 40);
  EXPECT_EQ(winfo("width", paths::left_panel), 480);
}

TEST_F(ContentTest, FourCardsShareTheWidthEqually) {
  const char* titles[] = {"САМЫЙ ДЕШЁВЫЙ ЛОТ", "МЕДИАНА ПРОДАЖ", "ОТКЛОНЕНИЕ ОТ МЕДИАНЫ",
                          "РАЗНИЦА С МЕДИАНОЙ"};
  // Cards are found by path: column 2 is .card2 under the statistics frame, with .title and .value
  // inside it.
  for (int col = 0; col < 4; ++col) {
    const std::string card = std::string(paths::stats) + ".card" + std::to_string(col);
    EXPECT_EQ(opt(card, "-bg"), "#0d2431");
    EXPECT_EQ(opt(card, "-padx"), "18");
    EXPECT_EQ(opt(card, "-pady"), "17");
    EXPECT_EQ(opt(card, "-highlightthickness"), "1");
    EXPECT_EQ(opt(card, "-highlightbackground"), "#175061");
    std::vector<Obj> grid = gui.call({"grid", "info", card}).elements();
    std::map<std::string, std::string> info;
    // grid info is a flat list of options and values, joined here in pairs.
    for (std::size_t i = 0; i + 1 < grid.size(); i += 2) info[grid[i].str()] = grid[i + 1].str();
    EXPECT_EQ(info["-row"], "0");
    EXPECT_EQ(info["-column"], std::to_string(col));
    EXPECT_EQ(info["-sticky"], "nesw");
    EXPECT_EQ(info["-padx"], "4");
    // Equal weights divide extra space evenly. A column left at the default weight of 0 would get
    // none of it.
    EXPECT_EQ(gui.call({"grid", "columnconfigure", paths::stats, col, "-weight"}).str(), "1");
    EXPECT_EQ(opt(card + ".title", "-text"), titles[col]);
    EXPECT_EQ(font_of(card + ".title"), "Segoe UI|9|bold");
    EXPECT_EQ(opt(card + ".title", "-fg"), "#a8c6d2");
    // The dash is what a card shows until an item has been chosen.
    EXPECT_EQ(opt(card + ".value", "-text"), "—");
    EXPECT_EQ(font_of(card + ".value"), "Segoe UI|19|bold");
    EXPECT_EQ(opt(card + ".value", "-fg"), "#f3f8fb");
    EXPECT_EQ(opt(card + ".value", "-bg"), "#0d2431");
    EXPECT_EQ(pack_of(card + ".value")["-pady"], "9 0");
  }
  // Widening the window widens the four cards by the same amount.
  auto widths = [&](const char* geometry) {
    gui.call({"wm", "geometry", ".", geometry});
    gui.call({"update"});
    std::vector<long> out;
    for (int col = 0; col < 4; ++col)
      out.push_back(winfo("width", std::string(paths::stats) + ".card" + std::to_string(col)));
    return out;
  };
  // The growth is compared, not the widths: grid weights share out only the extra space, so cards
  // with longer titles may start wider and still grow by the same amount.
  const std::vector<long> narrow = widths("1100x650"), wide = widths("1900x1000");
  for (int col = 1; col < 4; ++col)
    EXPECT_NEAR(wide[col] - narrow[col], wide[0] - narrow[0], 3) << col;  // rounding of the grid
  // The window grows by 800 pixels, which is up to 200 for each of the four cards; 150 leaves some
  // room and still proves that they take the space.
  EXPECT_GT(wide[0] - narrow[0], 150);
}

TEST_F(ContentTest, CardReturnsItsValueLabel) {
  // A parent of its own, because the statistics frame already has a card2 and a widget path can be
  // used only once.
  gui.call({"frame", ".grid_parent"});
  // The returned path is that of the value label, not of the card, so a caller can change the
  // number directly.
  const std::string value = window->card(".grid_parent", 2, "ПРОБА");
  EXPECT_EQ(value, ".grid_parent.card2.value");
  EXPECT_EQ(opt(".grid_parent.card2.title", "-text"), "ПРОБА");
}

TEST_F(ContentTest, TableColumnsAndHeadings) {
  EXPECT_EQ(opt(paths::tree, "-columns"), "number amount bid buyout per_item deviation");
  EXPECT_EQ(opt(paths::tree, "-show"), "headings");
  struct Case {
    const char* key;
    const char* title;
    int width;
  };
  const Case cases[] = {
      {"number", "#", 50},
      {"amount", "Количество", 90},
      {"bid", "Текущая ставка", 160},
      {"buyout", "Цена выкупа", 170},
      {"per_item", "Цена за 1 шт.", 170},
      {"deviation", "Отклонение", 120},
  };
  // The columns stretch with the table, each by the same amount, from their own widths.
  const long extra = gui.call({paths::tree, "column", "number", "-width"}).as_int() - 50;
  EXPECT_GE(extra, 0);
  std::size_t i = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(gui.call({paths::tree, "heading", c.key, "-text"}).str(), c.title);
    // One pixel of tolerance, because the extra width does not always divide evenly among six
    // columns.
    EXPECT_NEAR(gui.call({paths::tree, "column", c.key, "-width"}).as_int() - c.width, extra, 1) << c.key;
    EXPECT_EQ(gui.call({paths::tree, "column", c.key, "-anchor"}).str(), "center") << c.key;
    // Stops the test before the index below could run past the end of the list.
    ASSERT_LT(i, window->lots_table.main_tree_headings.size());
    // The window keeps its own list of keys and titles beside the tree's headings, and the two
    // have to agree in content and order.
    EXPECT_EQ(window->lots_table.main_tree_headings[i].first, c.key);
    EXPECT_EQ(window->lots_table.main_tree_headings[i].second, c.title);
    ++i;
  }
  // The loop proves that the first six entries are right; this rules out any more after them.
  EXPECT_EQ(window->lots_table.main_tree_headings.size(), 6u);
  EXPECT_EQ(gui.call({paths::tree, "children", ""}).str(), "");
}

TEST_F(ContentTest, EveryHeadingSortsByItsOwnKey) {
  for (const char* key : {"number", "amount", "bid", "buyout", "per_item", "deviation"}) {
    // Cleared on each pass, so the column left by the previous heading cannot pass for the result
    // of this one.
    window->lots_table.main_table_sort_col.reset();
    window->lots_table.main_table_sort_reverse = false;
    // Tk stores the command as a Tcl list. It is split into words and called as such, which does
    // what a click on the heading would do, without a pointer event.
    std::vector<Obj> command = gui.call({paths::tree, "heading", key, "-command"}).elements();
    ASSERT_FALSE(command.empty()) << key;
    gui.call(command);
    EXPECT_EQ(window->lots_table.main_table_sort_col, std::optional<std::string>(key));
  }
}

TEST_F(ContentTest, ScrollBarAndRowTags) {
  EXPECT_EQ(opt(paths::tree_scroll, "-style"), "Vertical.TScrollbar");
  EXPECT_EQ(opt(paths::tree_scroll, "-orient"), "vertical");
  // The link needs both directions: the bar moves the table through yview, and the table reports
  // its visible part back through set. With only one of them, either dragging does nothing or the
  // bar does not follow the table.
  EXPECT_EQ(opt(paths::tree_scroll, "-command"), std::string(paths::tree) + " yview");
  EXPECT_EQ(opt(paths::tree, "-yscrollcommand"), std::string(paths::tree_scroll) + " set");
  struct Case {
    const char* tag;
    const char* background;
    const char* foreground;
  };
  // The empty foreground of the two striping tags leaves the text colour to the table's style; the
  // three price tags set both colours.
  const Case cases[] = {{"odd", "#0a1e2a", ""},
                        {"even", "#102a38", ""},
                        {"expensive", "#1d191d", "#e8dfe3"},
                        {"good", "#183d2c", "#dff8e8"},
                        {"very_good", "#12603f", "#ffffff"}};
  for (const Case& c : cases) {
    EXPECT_EQ(gui.call({paths::tree, "tag", "configure", c.tag, "-background"}).str(), c.background) << c.tag;
    EXPECT_EQ(gui.call({paths::tree, "tag", "configure", c.tag, "-foreground"}).str(), c.foreground) << c.tag;
  }
}

TEST_F(ContentTest, TheTableTakesTheExtraWidth) {
  gui.call({"wm", "geometry", ".", "1200x700"});
  gui.call({"update"});
  const long narrow = winfo("width", paths::tree);
  gui.call({"wm", "geometry", ".", "1700x700"});
  gui.call({"update"});
  // The window grows by 1700 - 1200 = 500 pixels and the table by the same amount, so the sidebar,
  // the paddings and the scroll bar must keep their widths.
  EXPECT_EQ(winfo("width", paths::tree), narrow + 500);
}

TEST_F(ContentTest, AddToCalculatorButtonAddsTheOpenItem) {
  // The state of an open item is set by hand, so the test needs no search and no market data.
  window->market.current_item_id = "gdj6";
  window->market.current_item_name = "Детектор узкого диапазона «Эльбрус»";
  // The calculator may already hold items, and the count below is meant to show only what the
  // button adds.
  window->calculator.calculator_items.clear();
  gui.call({paths::add_calculator_button, "invoke"});
  // An assertion, because the two lines below index the first item and must not run on an empty
  // list.
  ASSERT_EQ(window->calculator.calculator_items.size(), 1u);
  EXPECT_EQ(window->calculator.calculator_items[0].id, "gdj6");
  EXPECT_EQ(window->calculator.calculator_items[0].name, "Детектор узкого диапазона «Эльбрус»");
}

}  // namespace
}  // namespace kr
