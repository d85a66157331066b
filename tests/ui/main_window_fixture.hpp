// The main window shown on the test process's Tk (the window tests' own fixture, app/window_fixture.hpp),
// with helpers to read widget options, fonts and packer settings back.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/window_fixture.hpp"

namespace kr::test {

class MainWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window = &open_window();
    gui.call({"wm", "deiconify", "."});
    pump_until([&] { return gui.call({"winfo", "viewable", "."}).as_bool(); }, 3000);
    gui.call({"update", "idletasks"});
  }

  // "-text", "-fg" ... as text.
  std::string opt(std::string_view widget, const std::string& option) {
    return gui.call({widget, "cget", option}).str();
  }
  // A font option as "family|size[|bold]"; a named font as it was made.
  std::string font_of(std::string_view widget) { return font_text(gui.call({widget, "cget", "-font"})); }
  std::string font_text(const tk::Obj& font) {
    for (const tk::Obj& name : gui.call({"font", "names"}).elements())
      if (name.str() == font.str()) {
        const std::string family = gui.call({"font", "configure", font, "-family"}).str();
        const std::string size = gui.call({"font", "configure", font, "-size"}).str();
        const std::string weight = gui.call({"font", "configure", font, "-weight"}).str();
        return family + "|" + size + (weight == "bold" ? "|bold" : "");
      }
    std::string out;
    for (const tk::Obj& word : font.elements()) out += (out.empty() ? "" : "|") + word.str();
    return out;
  }
  // `pack info` as option -> value ("-padx" -> "20 12").
  std::map<std::string, std::string> pack_of(std::string_view widget) {
    std::vector<tk::Obj> words = gui.call({"pack", "info", widget}).elements();
    std::map<std::string, std::string> info;
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) info[words[i].str()] = words[i + 1].str();
    return info;
  }
  std::vector<std::string> slaves(std::string_view widget) {
    std::vector<std::string> out;
    for (const tk::Obj& w : gui.call({"pack", "slaves", widget}).elements()) out.push_back(w.str());
    return out;
  }
  long winfo(const std::string& what, std::string_view widget) {
    return gui.call({"winfo", what, widget}).as_int();
  }

  KovraAuctionRadar* window = nullptr;
};

// One expected widget look: every field that is not empty is compared.
struct Look {
  std::string_view path;
  std::string text, font, fg, bg;
};

}  // namespace kr::test
