// One-shot GUI timers: fire once, in time order, cancel, and failures go to the background error handler.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/gui/gui_test.hpp"
#include "tk/tk.hpp"

namespace kr::tk {
namespace {

using test::GuiTest;
using TimersTest = GuiTest;

TEST_F(TimersTest, FireOnceInTimeOrder) {
  std::vector<std::string> fired;
  gui.after(60, [&] { fired.push_back("60 ms"); });
  gui.after(0, [&] { fired.push_back("0 ms"); });
  gui.after(30, [&] { fired.push_back("30 ms"); });
  gui.after(-5, [&] { fired.push_back("negative is 0 ms"); });
  EXPECT_TRUE(test::pump_until([&] { return fired.size() == 4; }, 2000));
  test::pump_for(100);
  EXPECT_EQ(fired, (std::vector<std::string>{"0 ms", "negative is 0 ms", "30 ms", "60 ms"}));
}

TEST_F(TimersTest, CancelStopsAPendingTimerAndIgnoresOthers) {
  int a = 0, b = 0;
  const TimerId first = gui.after(20, [&] { ++a; });
  const TimerId second = gui.after(20, [&] { ++b; });
  EXPECT_NE(first, second);
  gui.cancel(first);
  gui.cancel(first);   // twice
  gui.cancel(987654);  // unknown
  // `second` is due with `first` and made after it, so once it fired, `first` would have fired before.
  ASSERT_TRUE(test::pump_until([&] { return b == 1; }, 5000));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  gui.cancel(second);  // already fired
  test::pump_for(20);
  EXPECT_EQ(b, 1);
}

TEST_F(TimersTest, ATimerMayCancelAnotherOrItselfAndStartNewOnes) {
  int late = 0, chained = 0, marker = 0;
  TimerId self = 0;
  const TimerId victim = gui.after(40, [&] { ++late; });
  self = gui.after(10, [&] {
    gui.cancel(victim);
    gui.cancel(self);  // itself, while running: nothing happens
    gui.after(0, [&] { ++chained; });
  });
  gui.after(60, [&] { ++marker; });  // due after the victim: once it fired, the victim's time has passed
  ASSERT_TRUE(test::pump_until([&] { return marker == 1; }, 5000));
  EXPECT_EQ(late, 0);
  EXPECT_EQ(chained, 1);
}

TEST_F(TimersTest, AFailingTimerIsABackgroundErrorAndOthersStillRun) {
  int after_failure = 0;
  gui.after(0, [] { throw std::runtime_error("timer failed: 🔥"); });
  gui.after(0, [this] { gui.call({"error", "tcl failure in a timer"}); });
  gui.after(5, [&] { ++after_failure; });
  std::vector<std::string> errors;
  ASSERT_TRUE(test::pump_until([&] {
    for (auto& e : test::take_background_errors()) errors.push_back(e);
    return errors.size() == 2 && after_failure == 1;
  }));
  EXPECT_EQ(errors, (std::vector<std::string>{"timer failed: 🔥", "tcl failure in a timer"}));
  EXPECT_THROW(gui.after(1, nullptr), std::invalid_argument);
}

// Timer handlers belong to the thread, not to the interpreter: one made by a window's <Destroy> binding
// while a Tk object goes must go with that object, not fire later into freed memory.
TEST(TimersOfASecondTk, ATimerMadeWhileItsWindowsAreDestroyedNeverFires) {
  bool fired = false;
  {
    Tk second;
    second.command("kr_make_timer", [&](Args) {
      second.after(0, [&] { fired = true; });
      return Obj();
    });
    second.call({"frame", ".f"});
    second.call({"bind", ".f", "<Destroy>", "kr_make_timer"});
  }
  test::pump_for(50);
  EXPECT_FALSE(fired);
}

}  // namespace
}  // namespace kr::tk
