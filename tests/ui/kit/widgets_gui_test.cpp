// The program's fonts: named fonts made once per interpreter, and every widget of the main window on one
// of them, so no widget makes Tk resolve a font description of its own.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "ui/kit/widgets.hpp"
#include "ui/main_window_fixture.hpp"

namespace kr {
namespace {

using FontsTest = test::MainWindowTest;

TEST_F(FontsTest, EveryProgramFontIsANamedFontOfSegoeUi) {
  for (const ui::ProgramFont& entry : ui::PROGRAM_FONTS) {
    const tk::Obj name = ui::font(entry.points, entry.weight);
    // font() returns the name of a font, and font_text turns that into family, points and an
    // optional "bold" to compare.
    EXPECT_EQ(font_text(name),
              "Segoe UI|" + std::to_string(entry.points) + (entry.weight == ui::Weight::bold ? "|bold" : ""))
        << name.str();
  }
  EXPECT_EQ(ui::font(9, ui::Weight::bold).str(), "kr_font_9_bold");
  EXPECT_EQ(ui::font(11).str(), "kr_font_11");
}

// The fixture's window has already made the fonts. Tk raises an error when an existing font name
// is created again, so a second create_fonts has to leave them as they are.
TEST_F(FontsTest, ALaterWindowFindsTheFontsMade) {
  const std::size_t before = gui.call({"font", "names"}).elements().size();
  ui::create_fonts(gui);
  EXPECT_EQ(gui.call({"font", "names"}).elements().size(), before);
}

TEST_F(FontsTest, AFontOutsideTheTableIsRefused) {
  EXPECT_THROW(ui::font(13), std::invalid_argument);
  // Size and weight are looked up together, so a size must be listed in the very weight that is
  // asked for.
  EXPECT_THROW(ui::font(7, ui::Weight::bold), std::invalid_argument);
}

TEST_F(FontsTest, EveryWidgetAndCanvasTextUsesANamedFont) {
  std::vector<std::string> named;
  for (const tk::Obj& name : gui.call({"font", "names"}).elements()) named.push_back(name.str());
  const auto is_named = [&](const std::string& font) {
    return std::find(named.begin(), named.end(), font) != named.end();
  };
  int checked = 0;
  // A std::function, because the lambda calls itself for each child and needs a name it can
  // capture.
  std::function<void(const std::string&)> walk = [&](const std::string& path) {
    // Only the font query is inside the try: a widget without -font is skipped, but its children
    // are still visited.
    try {
      const std::string font = gui.call({path, "cget", "-font"}).str();
      EXPECT_TRUE(is_named(font)) << path << " has the font description " << font;
      ++checked;
    } catch (const tk::TclError&) {  // no -font option (frames, ttk widgets)
    }
    // Texts drawn on a canvas are items, not widgets, so winfo children does not list them and
    // each has to be asked for its font.
    if (gui.call({"winfo", "class", path}).str() == "Canvas")
      for (const tk::Obj& item : gui.call({path, "find", "all"}).elements())
        if (gui.call({path, "type", item}).str() == "text") {
          const std::string font = gui.call({path, "itemcget", item, "-font"}).str();
          EXPECT_TRUE(is_named(font)) << path << " item " << item.str() << " has " << font;
        }
    for (const tk::Obj& child : gui.call({"winfo", "children", path}).elements()) walk(child.str());
  };
  walk(".");
  // Without a lower bound the test would pass on a walk that met no fonts at all.
  EXPECT_GT(checked, 30);
  // A ttk table takes its font from its style, where the widget walk cannot see it.
  for (const char* style : {"Treeview", "Treeview.Heading"})
    EXPECT_TRUE(is_named(gui.call({"ttk::style", "lookup", style, "-font"}).str())) << style;
}

}  // namespace
}  // namespace kr
