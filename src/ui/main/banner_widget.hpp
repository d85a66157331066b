// The banner as widgets: a label over the whole of a frame, showing the picture and, when the image
// library works, renewing it at the frame's exact size on every <Configure> of the frame.
#pragma once

#include <string>
#include <string_view>

#include "tk/tk.hpp"

namespace kr::ui {

enum class ImageLibrary { use, unavailable };

// zone_banner's work for any Base64 PNG text; `library` unavailable shows the picture at full size, as a
// program without the image library does. Returns the label's path ("<parent>.banner").
std::string lay_banner(tk::Tk& gui, const std::string& parent, std::string_view base64_png,
                       ImageLibrary library = ImageLibrary::use);

}  // namespace kr::ui
