// Pictures as plain pixels, shared by the decoder, the resampler and the code that hands them to Tk.
#pragma once

#include <array>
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

// One byte per pixel, an index into at most 256 RGBA colours (alpha not premultiplied): a palette PNG as it
// is stored, in a quarter of the memory of its RGBA form.
struct PalettePicture {
  PictureSize size;
  std::vector<std::uint8_t> indices;                 // rows top to bottom
  std::vector<std::array<std::uint8_t, 4>> colours;  // an entry for every index that occurs
};

}  // namespace kr::ui
