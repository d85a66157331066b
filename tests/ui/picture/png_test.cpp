/*
 * Writes small PNG files into memory with libpng and feeds them to decode_png and
 * decode_palette_png, comparing the returned sizes, pixels and indices with values written out by
 * hand. The palette test also decodes its file through decode_png, so the two functions check each
 * other. Bytes that cannot be read must surface as core::Failure, and most of the bad inputs are
 * cut or altered from a good file made by the same helper.
 */
#include "ui/picture/png.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <optional>
#include <string>
#include <vector>

#include "core/failure.hpp"

namespace kr::ui {
namespace {

// A PNG file in memory written by libpng from `pixels` in `format` (one of PNG_FORMAT_*).
std::vector<std::uint8_t> png_file(int width, int height, png_uint_32 format,
                                   const std::vector<std::uint8_t>& pixels,
                                   const std::vector<std::uint8_t>& colormap = {}) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  // A map entry is three bytes, so {7, 25, 35, 200, 120, 40} gives 2 entries. This fits
  // PNG_FORMAT_RGB_COLORMAP; a map with alpha would need another divisor.
  image.colormap_entries = png_uint_32(colormap.size() / 3);
  png_alloc_size_t size = 0;
  const void* map = colormap.empty() ? nullptr : colormap.data();
  // With a null buffer libpng only stores the byte count it needs in size; the second call then
  // fills a vector of that length. The row stride 0 means rows packed without padding.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, map));
  std::vector<std::uint8_t> file(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, map));
  file.resize(size);
  return file;
}

TEST(DecodePng, EveryColourTypeBecomesEightBitRgba) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    std::vector<std::uint8_t> expected;  // 3 x 1 RGBA
  };
  const Case cases[] = {
      {"RGBA keeps its alpha",
       png_file(3, 1, PNG_FORMAT_RGBA, {255, 0, 0, 255, 0, 255, 0, 128, 7, 25, 35, 0}),
       {255, 0, 0, 255, 0, 255, 0, 128, 7, 25, 35, 0}},
      {"RGB becomes opaque",
       png_file(3, 1, PNG_FORMAT_RGB, {1, 2, 3, 100, 150, 200, 255, 255, 255}),
       {1, 2, 3, 255, 100, 150, 200, 255, 255, 255, 255, 255}},
      {"grey spreads to three channels",
       png_file(3, 1, PNG_FORMAT_GRAY, {0, 77, 255}),
       {0, 0, 0, 255, 77, 77, 77, 255, 255, 255, 255, 255}},
      {"palette entries as they are, like the banner's",
       png_file(3, 1, PNG_FORMAT_RGB_COLORMAP, {1, 0, 1}, {7, 25, 35, 200, 120, 40}),
       {200, 120, 40, 255, 7, 25, 35, 255, 200, 120, 40, 255}},
  };
  for (const Case& c : cases) {
    const RgbaPicture pic = decode_png(c.file);
    EXPECT_EQ(pic.size, (PictureSize{3, 1})) << c.name;
    EXPECT_EQ(pic.pixels, c.expected) << c.name;
  }
}

TEST(DecodePng, RowsComeTopToBottom) {
  // One grey byte per row, 10 above 20, so a decoder that flipped the rows would return the 20
  // first.
  const RgbaPicture pic = decode_png(png_file(1, 2, PNG_FORMAT_GRAY, {10, 20}));
  EXPECT_EQ(pic.size, (PictureSize{1, 2}));
  EXPECT_EQ(pic.pixels, (std::vector<std::uint8_t>{10, 10, 10, 255, 20, 20, 20, 255}));
}

TEST(DecodePalettePng, KeepsIndicesAndColoursOfAPaletteFile) {
  const std::vector<std::uint8_t> file =
      png_file(4, 2, PNG_FORMAT_RGB_COLORMAP, {0, 1, 2, 1, 2, 2, 0, 1}, {7, 25, 35, 200, 120, 40, 1, 2, 3});
  const std::optional<PalettePicture> pic = decode_palette_png(file);
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->size, (PictureSize{4, 2}));
  ASSERT_EQ(pic->indices.size(), 8u);
  // The same pixels as the RGBA decoding, through the colours.
  const RgbaPicture rgba = decode_png(file);
  for (std::size_t i = 0; i < pic->indices.size(); ++i) {
    // The bound is asserted before the index is used, because an index past the colours would read
    // outside the vector.
    ASSERT_LT(pic->indices[i], pic->colours.size());
    const auto& colour = pic->colours[pic->indices[i]];
    EXPECT_EQ(std::vector<std::uint8_t>(colour.begin(), colour.end()),
              std::vector<std::uint8_t>(rgba.pixels.begin() + i * 4, rgba.pixels.begin() + i * 4 + 4))
        << "pixel " << i;
  }
}

TEST(DecodePalettePng, AnyOtherColourTypeGivesNoValue) {
  EXPECT_EQ(decode_palette_png(png_file(2, 1, PNG_FORMAT_RGB, {1, 2, 3, 4, 5, 6})), std::nullopt);
  EXPECT_EQ(decode_palette_png(png_file(2, 1, PNG_FORMAT_GRAY, {1, 2})), std::nullopt);
  // A readable PNG of another colour type is an ordinary answer without a value, while bytes that
  // are no PNG at all throw.
  EXPECT_THROW(decode_palette_png(std::vector<std::uint8_t>{'G', 'I', 'F'}), core::Failure);
}

TEST(DecodePng, UnreadableDataIsAValueError) {
  const std::vector<std::uint8_t> whole =
      png_file(40, 30, PNG_FORMAT_RGB, std::vector<std::uint8_t>(40 * 30 * 3, 9));
  std::vector<std::uint8_t> corrupt = whole;
  corrupt[corrupt.size() / 2] ^= 0xff;  // inside the compressed pixels: the checksum no longer holds
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"no bytes", {}},
      {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
      {"only the signature", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 8)},
      {"cut off inside the pixels",
       std::vector<std::uint8_t>(whole.begin(), whole.begin() + whole.size() / 2)},
      {"a damaged byte", corrupt},
  };
  for (const Case& c : cases) {
    // Caught by hand because the test also looks at kind(), which EXPECT_THROW alone does not
    // show. ADD_FAILURE is reached only when the decoder returns normally.
    try {
      decode_png(c.bytes);
      ADD_FAILURE() << c.name << ": decoded";
    } catch (const core::Failure& e) {
      EXPECT_EQ(e.kind(), "ValueError") << c.name;
    }
  }
}

}  // namespace
}  // namespace kr::ui
