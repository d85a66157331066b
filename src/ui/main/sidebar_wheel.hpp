// How the side bar answers the mouse wheel: exactly one unit per wheel event, whatever the step size.
#pragma once

namespace kr::ui {

// Units to scroll the side bar's canvas for one wheel event: -1 (up) for a delta above 0, else +1 (down),
// so a delta of 0 scrolls down and several notches at once still scroll one unit.
int sidebar_wheel_units(long delta);

// X11 reports the wheel as buttons 4 (away from the user) and 5; the side bar treats them as these deltas.
inline constexpr long WHEEL_BUTTON_4_DELTA = 120;
inline constexpr long WHEEL_BUTTON_5_DELTA = -120;

}  // namespace kr::ui
