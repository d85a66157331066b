#include "ui/picture/png.hpp"

#include <png.h>

#include <string>

#include "core/base64.hpp"
#include "core/failure.hpp"

namespace kr::ui {

RgbaPicture decode_png(std::span<const std::uint8_t> png) {
  if (png.empty()) throw core::Failure("ValueError", "the picture is empty");
  // libpng's simplified reader keeps its own error handling: no longjmp ever crosses this frame.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  const auto fail = [&image]() -> core::Failure {
    const std::string message = image.message;
    png_image_free(&image);
    return core::Failure("ValueError", "cannot read the picture: " + message);
  };
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) throw fail();
  image.format = PNG_FORMAT_RGBA;
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;  // 16-bit data without a gamma chunk is sRGB, as 8-bit data is
  if (image.width == 0 || image.height == 0 || image.width > 65535 || image.height > 65535) {
    png_image_free(&image);
    throw core::Failure("ValueError", "the picture has no usable size");
  }
  RgbaPicture out{{int(image.width), int(image.height)}, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) throw fail();
  return out;
}

RgbaPicture decode_base64_png(std::string_view base64_png) {
  const auto bytes = core::decode_base64(base64_png);
  if (!bytes) throw core::Failure("ValueError", "the picture is not Base64 text");
  return decode_png(*bytes);
}

}  // namespace kr::ui
