// Hands RGBA pixels straight to a Tk photo image (Tk_PhotoPutBlock): no encoding, no script text.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tk/tk.hpp"

namespace kr::tk {

// Makes the photo image `name` hold exactly the `width` x `height` picture `rgba` (rows top to bottom, 4
// bytes a pixel: red, green, blue, alpha); an image of that name is replaced, and the widgets showing it
// show the new picture. Returns the name. Throws std::invalid_argument when `rgba` does not hold that
// many pixels, TclError when Tk cannot take them.
std::string make_photo(Tk& gui, const std::string& name, int width, int height,
                       std::span<const std::uint8_t> rgba);

}  // namespace kr::tk
