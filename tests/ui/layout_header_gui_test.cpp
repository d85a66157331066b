// The header bar and the status strip of the main window.
#include <gtest/gtest.h>

#include "main_window_fixture.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {
namespace {

namespace paths = ui::paths;
using HeaderTest = test::MainWindowTest;

// Reads the built header bar and status strip back from live Tk widgets and compares them with
// literal expected values: packing order and options, texts, fonts, colours and the logo's canvas
// items. The fixture opens the window before each test, and opt, pack_of, slaves and winfo do the
// queries. Option values are compared as the text Tk returns, so a pair of paddings appears as one
// string such as "20 12". Two tests also act on the window: one invokes the update button, the
// other puts in oversized texts and fonts to see that the heights hold.
TEST_F(HeaderTest, WindowChildrenStackHeaderStripMain) {
  EXPECT_EQ(slaves("."), (std::vector<std::string>{".header", ".status_strip", ".main"}));
  EXPECT_EQ(pack_of(paths::header)["-fill"], "x");
  EXPECT_EQ(pack_of(paths::status_strip)["-fill"], "x");
  EXPECT_EQ(pack_of(paths::main)["-fill"], "both");
  EXPECT_EQ(pack_of(paths::main)["-expand"], "1");
  EXPECT_EQ(opt(paths::header, "-bg"), "#071923");
  EXPECT_EQ(opt(paths::status_strip, "-bg"), "#0a1d28");
  EXPECT_EQ(opt(paths::main, "-bg"), "#06131c");
}

TEST_F(HeaderTest, TextsFontsAndColours) {
  const test::Look looks[] = {
      {paths::brand_title, "KOVRA AUCTION RADAR", "Segoe UI|19|bold", "#f4f8fb", "#071923"},
      {paths::brand_subtitle, "АНАЛИТИКА АУКЦИОНА  •  STALZONE", "Segoe UI|9|bold", "#93bdcc", "#071923"},
      {paths::database_status, "База предметов: загрузка...", "Segoe UI|10", "#e6b85c", "#071923"},
      {paths::update_button, "ПРОВЕРИТЬ ОБНОВЛЕНИЯ", "Segoe UI|9|bold", "white", "#123a4a"},
      {paths::ui_api_state, "● API: ожидание", "Segoe UI|8|bold", "#91a4b5", "#0a1d28"},
      {paths::ui_telegram_state, "● Telegram: выключен", "Segoe UI|8|bold", "#91a4b5", "#0a1d28"},
      {paths::ui_radar_state, "● Авто-радар: выключен", "Segoe UI|8|bold", "#91a4b5", "#0a1d28"},
      {paths::ui_update_state, "Обновления: ожидание", "Segoe UI|8|bold", "#91a4b5", "#0a1d28"},
  };
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, and the streamed path tells
  // which widget differs.
  for (const test::Look& look : looks) {
    EXPECT_EQ(opt(look.path, "-text"), look.text) << look.path;
    EXPECT_EQ(font_of(look.path), look.font) << look.path;
    EXPECT_EQ(opt(look.path, "-fg"), look.fg) << look.path;
    EXPECT_EQ(opt(look.path, "-bg"), look.bg) << look.path;
  }
}

TEST_F(HeaderTest, PlacementInTheHeader) {
  // The packing order decides who gets the edge: database_status is packed to the right before
  // update_button, so it sits outermost and the button lands to its left.
  EXPECT_EQ(
      slaves(paths::header),
      (std::vector<std::string>{std::string(paths::logo), std::string(paths::brand),
                                std::string(paths::database_status), std::string(paths::update_button)}));
  struct Case {
    std::string_view path;
    const char* side;
    const char* padx;
    const char* pady;
  };
  // Two numbers in a padding are the left and right (or top and bottom) sides, a single number
  // covers both: the logo has 20 pixels before it and 12 after.
  const Case cases[] = {
      {paths::logo, "left", "20 12", "0"},
      {paths::brand, "left", "0", "13"},
      {paths::database_status, "right", "24", "0"},
      {paths::update_button, "right", "0 8", "0"},
  };
  for (const Case& c : cases) {
    // A copy that is not const, because operator[] inserts an empty string for an option that is
    // absent; the comparison then fails instead of throwing.
    auto info = pack_of(c.path);
    EXPECT_EQ(info["-side"], c.side) << c.path;
    EXPECT_EQ(info["-padx"], c.padx) << c.path;
    EXPECT_EQ(info["-pady"], c.pady) << c.path;
  }
  EXPECT_EQ(pack_of(paths::brand_title)["-anchor"], "w");
  EXPECT_EQ(pack_of(paths::brand_subtitle)["-anchor"], "w");
  EXPECT_EQ(pack_of(paths::brand_subtitle)["-pady"], "1 0");
}

TEST_F(HeaderTest, LogoSquareWithLetter) {
  EXPECT_EQ(opt(paths::logo, "-width"), "36");
  EXPECT_EQ(opt(paths::logo, "-height"), "36");
  EXPECT_EQ(opt(paths::logo, "-highlightthickness"), "0");
  // The canvas lists its items from the lowest to the topmost, so items[0] is the square and
  // items[1] the letter drawn over it.
  std::vector<tk::Obj> items = gui.call({paths::logo, "find", "all"}).elements();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(gui.call({paths::logo, "type", items[0]}).str(), "rectangle");
  // The square leaves 2 pixels free on each side of the 36 pixel canvas, and its middle, (2 + 34)
  // / 2 = 18, is where the letter is placed below.
  EXPECT_EQ(gui.call({paths::logo, "coords", items[0]}).str(), "2.0 2.0 34.0 34.0");
  EXPECT_EQ(gui.call({paths::logo, "itemcget", items[0], "-fill"}).str(), "#08a7b9");
  EXPECT_EQ(gui.call({paths::logo, "itemcget", items[0], "-outline"}).str(), "#32d9e6");
  EXPECT_EQ(gui.call({paths::logo, "itemcget", items[0], "-width"}).str(), "1.0");
  EXPECT_EQ(gui.call({paths::logo, "type", items[1]}).str(), "text");
  EXPECT_EQ(gui.call({paths::logo, "coords", items[1]}).str(), "18.0 18.0");
  EXPECT_EQ(gui.call({paths::logo, "itemcget", items[1], "-text"}).str(), "K");
  EXPECT_EQ(gui.call({paths::logo, "itemcget", items[1], "-fill"}).str(), "white");
  EXPECT_EQ(font_text(gui.call({paths::logo, "itemcget", items[1], "-font"})), "Segoe UI|16|bold");
}

TEST_F(HeaderTest, UpdateButtonLookAndCommand) {
  EXPECT_EQ(opt(paths::update_button, "-relief"), "flat");
  EXPECT_EQ(opt(paths::update_button, "-cursor"), "hand2");
  EXPECT_EQ(opt(paths::update_button, "-padx"), "12");
  EXPECT_EQ(opt(paths::update_button, "-pady"), "6");
  // Not silent: the strip shows the check at once.
  gui.call({paths::update_button, "invoke"});
  // The text is read without running the event loop in between, so the command itself has to set
  // it before it returns.
  EXPECT_EQ(opt(paths::ui_update_state, "-text"), "Обновления: проверка…");
}

TEST_F(HeaderTest, StripLabelsPlacement) {
  struct Case {
    std::string_view path;
    const char* side;
    const char* padx;
  };
  const Case cases[] = {
      {paths::ui_api_state, "left", "20 18"},
      {paths::ui_telegram_state, "left", "0 18"},
      {paths::ui_radar_state, "left", "0"},
      {paths::ui_update_state, "right", "20"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pack_of(c.path)["-side"], c.side) << c.path;
    EXPECT_EQ(pack_of(c.path)["-padx"], c.padx) << c.path;
  }
}

TEST_F(HeaderTest, HeaderAndStripKeepTheirHeightsWhateverTheyHold) {
  EXPECT_EQ(winfo("height", paths::header), 78);
  EXPECT_EQ(winfo("height", paths::status_strip), 34);
  gui.call({paths::database_status, "configure", "-text", "очень\nдлинный\nтекст\nна\nмного\nстрок", "-font",
            tk::Obj::list({"Segoe UI", 30})});
  gui.call({paths::ui_api_state, "configure", "-font", tk::Obj::list({"Segoe UI", 40})});
  gui.call({"update", "idletasks"});
  // The requested height is what would grow if the frames followed their content; the actual
  // height could stay the same just because the window has not been laid out anew.
  EXPECT_EQ(winfo("reqheight", paths::header), 78);
  EXPECT_EQ(winfo("reqheight", paths::status_strip), 34);
}

}  // namespace
}  // namespace kr
