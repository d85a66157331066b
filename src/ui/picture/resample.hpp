// Resampling a picture to any size with a separable filter: Lanczos-3 for the banner, Catmull-Rom
// (bicubic, B = 0, C = 1/2) for icons. Pure pixel work, no widgets: a large picture (100,000 pixels and up)
// is made in two halves at once, the second on a helper thread that ends before the call returns.
//
// Each destination pixel's centre maps to x_src = (x + 0.5) * src / dst - 0.5; the filter is stretched by
// src / dst when shrinking (so every source pixel counts) and kept at its own width when enlarging. Taps
// that fall outside the picture are left out and the rest weighed up to a sum of 1, so a constant picture
// stays constant to the edge. Columns are filtered first, then rows, in floating point, rounded to the
// nearest level once at the end (overshoot clamped to 0..255). Transparent pixels weigh by their alpha
// (premultiplied), so no colour bleeds out of them.
//
//   RgbaPicture pic = resample(banner, {1500, 228}, Filter::lanczos3);  // exactly 1500 x 228, stretched
#pragma once

#include "ui/picture/picture.hpp"

namespace kr::ui {

enum class Filter {
  lanczos3,     // sinc(x) sinc(x / 3) for |x| < 3: sharp, with the faint ringing of a good photo scaler
  catmull_rom,  // the cubic through neighbouring samples, for |x| < 2
};

// The filter's weight at distance `x` (in source pixels at scale 1).
double filter_weight(Filter filter, double x);

// The whole of `source` resampled to exactly `size`; the same size gives back the same pixels. Throws
// core::Failure("ValueError", ...) for a side of `size` below 1 or a source without pixels.
RgbaPicture resample(const RgbaPicture& source, PictureSize size, Filter filter);
// The same from a palette picture: the pixels of its RGBA form resampled (those exactly when its colours
// are all opaque or all in use). An index without a colour is a ValueError.
RgbaPicture resample(const PalettePicture& source, PictureSize size, Filter filter);

}  // namespace kr::ui
