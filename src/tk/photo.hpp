// Hands RGBA pixels straight to a Tk photo image (Tk_PhotoPutBlock): no encoding, no script text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tk/tk.hpp"

namespace kr::tk {

// Makes the photo image `name` hold exactly the `width` x `height` picture `rgba` (rows top to bottom, 4
// bytes a pixel: red, green, blue, alpha); an image of that name is replaced, and the widgets showing it
// show the new picture. Returns the name. Throws std::invalid_argument when `rgba` does not hold that
// many pixels, TclError when Tk cannot take them.
std::string make_photo(Tk& gui, const std::string& name, int width, int height,
                       std::span<const std::uint8_t> rgba);

// The pixels of the photo image `name` (rows top to bottom, red, green, blue, alpha), e.g. of a GIF that
// Tk decoded, for resampling. Throws TclError when there is no such photo.
struct PhotoPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};
PhotoPixels photo_pixels(Tk& gui, const std::string& name);

}  // namespace kr::tk
