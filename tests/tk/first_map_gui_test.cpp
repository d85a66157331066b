// Tk::after_first_map: once, on the first map, at once for a window on screen, never for one destroyed first.
#include <gtest/gtest.h>

#include "support/gui/gui_test.hpp"
#include "tk/tk.hpp"

namespace kr::tk {
namespace {

using test::GuiTest;

// Checks callbacks that wait for a window's first appearance on screen: when they run, that they
// run once, and what happens if the window dies first or the callback throws. Most tests begin
// with a withdrawn toplevel, register through gui.after_first_map and then map the window while
// pumping events. pump_until waits for something expected; pump_for gives an unwanted run the time
// to show itself.
class FirstMapTest : public GuiTest {
 protected:
  std::string withdrawn_toplevel() {
    gui.call({"toplevel", ".t", "-width", 100, "-height", 50});
    // Tk maps a new toplevel from the event loop, so withdrawing it before any pumping keeps it
    // from having been mapped at all.
    gui.call({"wm", "withdraw", ".t"});
    test::pump_for(30);
    return ".t";
  }
  bool mapped(const std::string& w) { return gui.call({"winfo", "ismapped", w}).as_bool(); }
};

TEST_F(FirstMapTest, RunsOnceWhenTheWindowIsFirstMapped) {
  const std::string t = withdrawn_toplevel();
  int runs = 0;
  gui.after_first_map(t, [&] { ++runs; });
  test::pump_for(50);
  EXPECT_EQ(runs, 0) << "not while the window is withdrawn";
  gui.call({"wm", "deiconify", t});
  ASSERT_TRUE(test::pump_until([&] { return runs == 1; }));
  gui.call({"wm", "withdraw", t});
  // Without this wait, the next check for a mapped window could be satisfied by the first map.
  ASSERT_TRUE(test::pump_until([&] { return !mapped(t); }));
  gui.call({"wm", "deiconify", t});
  ASSERT_TRUE(test::pump_until([&] { return mapped(t); }));
  test::pump_for(30);
  EXPECT_EQ(runs, 1) << "a later map does not run it again";
}

TEST_F(FirstMapTest, RunsAtOnceForAWindowOnScreen) {
  gui.call({"toplevel", ".t", "-width", 100, "-height", 50});
  ASSERT_TRUE(test::pump_until([&] { return mapped(".t"); }));
  int runs = 0;
  gui.after_first_map(".t", [&] { ++runs; });
  // Nothing is pumped after registering, so the callback must have run inside after_first_map
  // itself.
  EXPECT_EQ(runs, 1);
}

TEST_F(FirstMapTest, NeverRunsForAWindowDestroyedFirst) {
  const std::string t = withdrawn_toplevel();
  int runs = 0;
  gui.after_first_map(t, [&] { ++runs; });
  gui.call({"destroy", t});
  gui.call({"toplevel", t, "-width", 100, "-height", 50});  // a new window of the same name is another one
  ASSERT_TRUE(test::pump_until([&] { return mapped(t); }));
  test::pump_for(30);
  EXPECT_EQ(runs, 0);
}

TEST_F(FirstMapTest, AnErrorInTheCallbackIsABackgroundError) {
  const std::string t = withdrawn_toplevel();
  gui.after_first_map(t, [] { throw std::runtime_error("first map failed"); });
  gui.call({"wm", "deiconify", t});
  std::vector<std::string> errors;
  ASSERT_TRUE(test::pump_until([&] {
    for (std::string& e : test::take_background_errors()) errors.push_back(std::move(e));
    return !errors.empty();
  }));
  EXPECT_EQ(errors.front(), "first map failed");
}

TEST_F(FirstMapTest, AWindowThatDoesNotExistIsRefused) {
  EXPECT_THROW(gui.after_first_map(".no_such_window", [] {}), TclError);
}

}  // namespace
}  // namespace kr::tk
