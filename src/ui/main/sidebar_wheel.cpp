/*
 * Turns a wheel delta into one scroll step by sign alone.
 */
#include "ui/main/sidebar_wheel.hpp"

namespace kr::ui {

int sidebar_wheel_units(long delta) {
  return delta > 0 ? -1 : 1;
}

}  // namespace kr::ui
