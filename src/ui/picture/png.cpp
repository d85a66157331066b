/*
 * Turns PNG bytes, or Base64 text of them, into RGBA pixels or into palette indices with their
 * colours. A Reader on the stack holds the libpng state for one decode: its constructor parses the
 * header, then size and palette can be asked, then read converts the pixels once. The palette
 * question must come before read, which overwrites the format it looks at. Failures leave as
 * core::Failure.
 */
#include "ui/picture/png.hpp"

#include <png.h>

#include <string>

#include "core/base64.hpp"
#include "core/failure.hpp"

namespace kr::ui {

namespace {

// libpng's simplified reader keeps its own error handling: no longjmp ever crosses these frames.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> png) {
    if (png.empty()) throw core::Failure("ValueError", "the picture is empty");
    image_.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image_, png.data(), png.size())) throw failure();
    if (image_.width == 0 || image_.height == 0 || image_.width > 65535 || image_.height > 65535) {
      // A constructor that throws never gets its destructor run, so the libpng state is released
      // here by hand; failure() does the same for the throw above.
      png_image_free(&image_);
      throw core::Failure("ValueError", "the picture has no usable size");
    }
    image_.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;  // 16-bit data without a gamma chunk is sRGB, as 8-bit is
  }
  ~Reader() { png_image_free(&image_); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  PictureSize size() const { return {int(image_.width), int(image_.height)}; }
  bool has_palette() const { return (image_.format & PNG_FORMAT_FLAG_COLORMAP) != 0; }

  // The pixels in `format` (one of PNG_FORMAT_*) into `pixels`, and for a colour-mapped format the
  // colours into `colormap`; returns the number of colours.
  unsigned read(png_uint_32 format, std::vector<std::uint8_t>& pixels, std::vector<std::uint8_t>* colormap) {
    // The size macros below compute from this field, so it is set first: 3 x 2 pixels in RGBA need
    // 24 bytes, as colour-map indices 6.
    image_.format = format;
    pixels.resize(PNG_IMAGE_SIZE(image_));
    if (colormap) colormap->resize(PNG_IMAGE_COLORMAP_SIZE(image_));
    if (!png_image_finish_read(&image_, nullptr, pixels.data(), 0, colormap ? colormap->data() : nullptr))
      throw failure();
    return image_.colormap_entries;
  }

 private:
  core::Failure failure() {
    // Copied out first, since the text lives inside the image struct being released.
    const std::string message = image_.message;
    png_image_free(&image_);
    return core::Failure("ValueError", "cannot read the picture: " + message);
  }
  png_image image_{};
};

}  // namespace

RgbaPicture decode_png(std::span<const std::uint8_t> png) {
  Reader reader(png);
  RgbaPicture out{reader.size(), {}};
  reader.read(PNG_FORMAT_RGBA, out.pixels, nullptr);
  return out;
}

std::optional<PalettePicture> decode_palette_png(std::span<const std::uint8_t> png) {
  Reader reader(png);
  if (!reader.has_palette()) return std::nullopt;
  PalettePicture out{reader.size(), {}, {}};
  std::vector<std::uint8_t> colormap;
  const unsigned colours = reader.read(PNG_FORMAT_RGBA_COLORMAP, out.indices, &colormap);
  for (unsigned i = 0; i < colours; ++i)
    out.colours.push_back({colormap[i * 4], colormap[i * 4 + 1], colormap[i * 4 + 2], colormap[i * 4 + 3]});
  // Later code looks colours up by index without asking again: with 3 colours, index 3 is refused
  // here.
  for (std::uint8_t index : out.indices)
    if (index >= out.colours.size()) throw core::Failure("ValueError", "the picture uses a colour it lacks");
  return out;
}

RgbaPicture decode_base64_png(std::string_view base64_png) {
  const auto bytes = core::decode_base64(base64_png);
  if (!bytes) throw core::Failure("ValueError", "the picture is not Base64 text");
  return decode_png(*bytes);
}

}  // namespace kr::ui
