// Hands RGBA pixels straight to a Tk photo image (Tk_PhotoPutBlock): no encoding, no script text.
#pragma once

#include <string>

#include "tk/tk.hpp"
#include "ui/main/banner_image.hpp"

namespace kr::ui {

// Makes the photo image `name` hold exactly `picture`; an image of that name is replaced, and the widgets
// showing it show the new picture. Returns the name. Throws tk::TclError.
std::string make_photo(tk::Tk& gui, const std::string& name, const RgbaPicture& picture);

}  // namespace kr::ui
