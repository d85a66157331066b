// Pictures as plain pixels, shared by the decoder, the resampler and the code that hands them to Tk.
#pragma once

#include <cstdint>
#include <vector>

namespace kr::ui {

struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};

// Rows top to bottom, 4 bytes per pixel (red, green, blue, alpha; alpha not premultiplied).
struct RgbaPicture {
  PictureSize size;
  std::vector<std::uint8_t> pixels;
};

}  // namespace kr::ui
