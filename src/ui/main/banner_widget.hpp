// The banner as widgets: a label over the whole of a frame that shows the picture at the frame's exact
// size, renewed on every <Configure> of the frame. Nothing is decoded or drawn before the label is on
// screen, so the window's first map never waits for the picture: then the PNG is decoded on a worker
// thread and the first picture made at the frame's size.
#pragma once

#include <string>
#include <string_view>

#include "tk/tk.hpp"

namespace kr::ui {

// zone_banner's work for any Base64 PNG text: the label at "<parent>.banner" in the panel colour, which
// stays plain when the text is no readable picture. Returns the label's path.
std::string lay_banner(tk::Tk& gui, const std::string& parent, std::string_view base64_png);

}  // namespace kr::ui
