// Helpers for GUI tests on the real Tk of the test process (made by the GUI test main, run under Xvfb).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tk/tk.hpp"

namespace kr::test {

// The one Tk of this test process.
tk::Tk& tk();

// Handles events until `done()` holds or `timeout_ms` has passed; returns done().
bool pump_until(const std::function<bool()>& done, int timeout_ms = 5000);
// Handles events for `milliseconds`.
void pump_for(int milliseconds);

// A widget option as text, e.g. cget(".status", "-text").
std::string cget(const std::string& widget, const std::string& option);

// Saves a picture of a mapped window as PNG (imagemagick's `import`); throws std::runtime_error.
void save_screenshot(const std::string& window, const std::filesystem::path& file);

// Destroys every child of "." (other toplevels included).
void destroy_root_children();

// Makes tk() record every background error (and print it to stderr); done by the GUI test main and by
// GuiTest before each test, so a test may install a handler of its own.
void record_background_errors();
// Background errors recorded since the last call.
std::vector<std::string> take_background_errors();

// Fixture: a clean "." before and after each test, and no background error left unexpected.
class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  tk::Tk& gui = tk();
};

}  // namespace kr::test
