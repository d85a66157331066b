// The icons' image library on GraphicsMagick's Magick++: decoding PNG and GIF, bicubic (Catmull-Rom)
// resizing. Only this file knows the library; the rest goes through ImageLibrary.
#include <Magick++.h>

#include <mutex>
#include <stdexcept>

#include "calculator/calculator_icons.hpp"

namespace kr::calculator {

namespace {

void init_magick() {
  static std::once_flag once;
  std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

RgbaPixels pixels_of(Magick::Image& image) {
  RgbaPixels out{int(image.columns()), int(image.rows()), {}};
  out.pixels.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
  image.write(0, 0, out.width, out.height, "RGBA", Magick::CharPixel, out.pixels.data());
  return out;
}

RgbaPixels decode(std::string_view bytes) {
  const auto size = picture_dimensions(bytes);
  if (!size || !fits_pixel_cap(*size)) throw std::runtime_error("not a PNG or GIF picture of a usable size");
  init_magick();
  try {
    Magick::Blob blob(bytes.data(), bytes.size());
    Magick::Image image;
    image.read(blob);
    if (image.columns() == 0 || image.rows() == 0 ||
        !fits_pixel_cap({int(image.columns()), int(image.rows())}))
      throw std::runtime_error("the picture has no usable size");
    return pixels_of(image);
  } catch (const Magick::Exception& e) {
    throw std::runtime_error(std::string("cannot read the picture: ") + e.what());
  }
}

RgbaPixels resize(const RgbaPixels& picture, int width, int height) {
  if (width < 1 || height < 1 || picture.width < 1 || picture.height < 1 ||
      picture.pixels.size() != std::size_t(picture.width) * std::size_t(picture.height) * 4)
    throw std::invalid_argument("resize: not a picture or not a size");
  init_magick();
  try {
    Magick::Image image(picture.width, picture.height, "RGBA", Magick::CharPixel, picture.pixels.data());
    image.filterType(Magick::CatromFilter);
    Magick::Geometry geometry(width, height);
    geometry.aspect(true);  // exactly this size
    image.resize(geometry);
    return pixels_of(image);
  } catch (const Magick::Exception& e) {
    throw std::runtime_error(std::string("cannot resize the picture: ") + e.what());
  }
}

}  // namespace

ImageLibrary image_library() {
  return {decode, resize};
}

}  // namespace kr::calculator
