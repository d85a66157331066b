// The icons' image library on the program's own picture code: libpng decoding and bicubic (Catmull-Rom)
// resizing. A GIF, or anything else libpng does not read, fails here, and the icon code falls back to Tk's
// own decoding. Only this file knows the picture module; the rest goes through ImageLibrary.
#include <stdexcept>

#include "calculator/calculator_icons.hpp"
#include "ui/picture/png.hpp"
#include "ui/picture/resample.hpp"

namespace kr::calculator {

namespace {

RgbaPixels decode(std::string_view bytes) {
  const auto size = picture_dimensions(bytes);
  if (!size || !fits_pixel_cap(*size)) throw std::runtime_error("not a PNG or GIF picture of a usable size");
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  ui::RgbaPicture picture = ui::decode_png({data, bytes.size()});  // a GIF throws: Tk decodes it instead
  if (picture.size.width < 1 || picture.size.height < 1 ||
      !fits_pixel_cap({picture.size.width, picture.size.height}))
    throw std::runtime_error("the picture has no usable size");
  return {picture.size.width, picture.size.height, std::move(picture.pixels)};
}

RgbaPixels resize(const RgbaPixels& picture, int width, int height) {
  if (width < 1 || height < 1 || picture.width < 1 || picture.height < 1 ||
      picture.pixels.size() != std::size_t(picture.width) * std::size_t(picture.height) * 4)
    throw std::invalid_argument("resize: not a picture or not a size");
  const ui::RgbaPicture source{{picture.width, picture.height}, picture.pixels};
  ui::RgbaPicture out = ui::resample(source, {width, height}, ui::Filter::catmull_rom);
  return {out.size.width, out.size.height, std::move(out.pixels)};
}

}  // namespace

ImageLibrary image_library() {
  return {decode, resize};
}

}  // namespace kr::calculator
