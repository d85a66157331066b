// The one file of the main window that talks to Tk's C API directly, for the photo image block.
#include "ui/main/photo_block.hpp"

#include <tk.h>

namespace kr::ui {

std::string make_photo(tk::Tk& gui, const std::string& name, const RgbaPicture& picture) {
  const int width = picture.size.width, height = picture.size.height;
  gui.call({"image", "create", "photo", name, "-width", width, "-height", height});
  Tk_PhotoHandle handle = Tk_FindPhoto(gui.interp(), name.c_str());
  if (handle == nullptr) throw tk::TclError("photo image " + name + " vanished");
  Tk_PhotoImageBlock block{};
  block.pixelPtr = const_cast<unsigned char*>(picture.pixels.data());
  block.width = width;
  block.height = height;
  block.pitch = width * 4;
  block.pixelSize = 4;
  block.offset[0] = 0;
  block.offset[1] = 1;
  block.offset[2] = 2;
  block.offset[3] = 3;
  if (Tk_PhotoPutBlock(gui.interp(), handle, &block, 0, 0, width, height, TK_PHOTO_COMPOSITE_SET) != TCL_OK) {
    throw tk::TclError("not enough memory for a " + std::to_string(width) + "x" + std::to_string(height) +
                       " picture");
  }
  return name;
}

}  // namespace kr::ui
