// Pictures of the main window for people to look at: build/artifacts/main_window.png (as it starts) and
// main_window_rows.png (lots of every row tag in the table, the side bar scrolled to its end).
#include <gtest/gtest.h>

#include <filesystem>

#include "main_window_fixture.hpp"
#include "support/artifacts_dir.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr {
namespace {

namespace paths = ui::paths;
using test::artifacts_dir;
using tk::Obj;
using ScreenshotTest = test::MainWindowTest;

// Runs the event loop until the banner's picture is as wide as its panel; the height is not
// compared. The empty name is tested first because Tk raises an error for the width of an image
// that does not exist. The outcome of the wait is not passed on to the caller.
void wait_for_banner(tk::Tk& gui) {
  test::pump_until([&] {
    std::string photo = gui.call({paths::art_banner, "cget", "-image"}).str();
    return !photo.empty() && gui.call({"image", "width", photo}).as_int() ==
                                 gui.call({"winfo", "width", paths::art_panel}).as_int();
  });
}

TEST_F(ScreenshotTest, MainWindowAsItStarts) {
  gui.call({"wm", "geometry", ".", "1500x860+0+0"});
  // Applies the new geometry first, so that the wait compares against the panel's width in the
  // resized window and not its earlier one.
  gui.call({"update"});
  wait_for_banner(gui);
  const auto file = artifacts_dir() / "main_window.png";
  test::save_screenshot(".", file);
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(ScreenshotTest, MainWindowWithRows) {
  gui.call({"wm", "geometry", ".", "1500x860+0+0"});
  // The texts are written straight into the widgets, so this picture needs no lot data.
  gui.call({paths::item_name_label, "configure", "-text", "Детектор узкого диапазона «Эльбрус»"});
  gui.call({paths::cheapest_value, "configure", "-text", "2 150 000 ₽"});
  gui.call({paths::median_value, "configure", "-text", "2 600 000 ₽"});
  gui.call({paths::deviation_value, "configure", "-text", "-17.3%", "-fg", "#32d9e6"});
  gui.call({paths::difference_value, "configure", "-text", "-450 000 ₽", "-fg", "#32d9e6"});
  // One tag per row: the loop below runs to 8 and indexes this array, so the two must change
  // together.
  const char* tags[] = {"very_good", "good", "odd", "even", "odd", "even", "expensive", "expensive"};
  for (int i = 0; i < 8; ++i) {
    // Row 0 reads "2150 000 ₽" and "-17.0%", row 7 "3340 000 ₽" and "18.0%".
    const std::string price = std::to_string(2150 + i * 170) + " 000 ₽";
    // Obj::list passes the cells as one list argument, so a price with spaces in it stays in a
    // single column.
    gui.call({paths::tree, "insert", "", "end", "-values",
              Obj::list({std::to_string(i + 1), "1", "—", price, price, std::to_string(-17 + i * 5) + ".0%"}),
              "-tags", Obj::list({tags[i]})});
  }
  // Lays out the new texts and rows before scrolling, since moveto works from the sizes known at
  // that moment.
  gui.call({"update"});
  gui.call({paths::sidebar_canvas, "yview", "moveto", 1});  // the side bar's lower half
  wait_for_banner(gui);
  const auto file = artifacts_dir() / "main_window_rows.png";
  test::save_screenshot(".", file);
  EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace kr
