/*
 * Checks that sidebar_wheel_units takes only the sign of a wheel delta and never its size:
 * anything above 0 gives -1, so 120 and 960 both scroll one unit up, while 0 and below give 1, one
 * unit down.
 */
#include "ui/main/sidebar_wheel.hpp"

#include <gtest/gtest.h>

namespace kr::ui {
namespace {

TEST(SidebarWheel, OneUnitPerEventWhateverTheStep) {
  struct Case {
    const char* name;
    long delta;
    int units;
  };
  const Case cases[] = {
      {"one notch away from the user scrolls up", 120, -1},
      {"several notches at once still scroll one unit up", 960, -1},
      {"the smallest positive delta scrolls up", 1, -1},
      {"a delta of 0 scrolls down", 0, 1},
      {"one notch towards the user scrolls down", -120, 1},
      {"a large negative delta still scrolls one unit down", -100000, 1},
      {"X11 button 4 scrolls up", WHEEL_BUTTON_4_DELTA, -1},
      {"X11 button 5 scrolls down", WHEEL_BUTTON_5_DELTA, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(sidebar_wheel_units(c.delta), c.units) << c.name;
}

}  // namespace
}  // namespace kr::ui
