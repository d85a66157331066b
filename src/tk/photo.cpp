/*
 * Copies RGBA pixels into a Tk photo image and back out through Tk's C photo interface, where a
 * block describes how the pixels lie in memory. Writing checks the size, creates the image with a
 * Tcl call, then finds its handle by name and fills it. Reading finds the handle the same way and
 * repacks Tk's rows into a vector without gaps.
 */
#include "tk/photo.hpp"

#include <tcl.h>
#include <tk.h>

#include <stdexcept>

#include "tk/state.hpp"
#include "tk/utf8.hpp"

namespace kr::tk {

std::string make_photo(Tk& gui, const std::string& name, int width, int height,
                       std::span<const std::uint8_t> rgba) {
  // The signs are tested first, as a negative int would turn into a huge size_t; the product is
  // taken in size_t so it cannot overflow an int. A 2x3 picture needs 24 bytes.
  if (width < 1 || height < 1 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    throw std::invalid_argument("make_photo: " + std::to_string(rgba.size()) + " bytes are not a " +
                                std::to_string(width) + "x" + std::to_string(height) + " RGBA picture");
  }
  gui.call({"image", "create", "photo", name, "-width", width, "-height", height});
  Tk_PhotoHandle handle = Tk_FindPhoto(gui.state_->interp, detail::to_tcl_form(name).c_str());
  if (handle == nullptr) throw TclError("photo image " + name + " vanished");
  Tk_PhotoImageBlock block{};
  block.pixelPtr = const_cast<unsigned char*>(rgba.data());  // Tk only reads the block
  block.width = width;
  block.height = height;
  block.pitch = width * 4;
  block.pixelSize = 4;
  block.offset[0] = 0;
  block.offset[1] = 1;
  block.offset[2] = 2;
  block.offset[3] = 3;
  // SET stores the alpha as given, where an overlay would blend the picture with what is there.
  if (Tk_PhotoPutBlock(gui.state_->interp, handle, &block, 0, 0, width, height, TK_PHOTO_COMPOSITE_SET) !=
      TCL_OK) {
    throw TclError("not enough memory for a " + std::to_string(width) + "x" + std::to_string(height) +
                   " picture");
  }
  return name;
}

PhotoPixels photo_pixels(Tk& gui, const std::string& name) {
  Tk_PhotoHandle handle = Tk_FindPhoto(gui.state_->interp, detail::to_tcl_form(name).c_str());
  if (handle == nullptr) throw TclError("no photo image " + name);
  Tk_PhotoImageBlock block{};
  // The block points at Tk's own pixels, so they are copied before anything can change the image.
  Tk_PhotoGetImage(handle, &block);
  PhotoPixels out{block.width, block.height, {}};
  out.rgba.resize(static_cast<std::size_t>(block.width) * static_cast<std::size_t>(block.height) * 4);
  for (int y = 0; y < block.height; ++y) {
    const unsigned char* row = block.pixelPtr + static_cast<std::ptrdiff_t>(y) * block.pitch;
    std::uint8_t* to =
        out.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(block.width) * 4;
    for (int x = 0; x < block.width; ++x) {
      const unsigned char* px = row + static_cast<std::ptrdiff_t>(x) * block.pixelSize;
      // An offset at or past the pixel size marks a channel the block lacks, which reads as 255:
      // with 3-byte pixels and an alpha offset of 3, the pixel comes out opaque.
      for (int c = 0; c < 4; ++c)
        to[x * 4 + c] = block.offset[c] < block.pixelSize ? px[block.offset[c]] : 255;
    }
  }
  return out;
}

}  // namespace kr::tk
