// The embedded pictures are PNG files of the sizes and colour types the program relies on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/base64.hpp"
#include "kr_resources_embedded.hpp"

namespace {

// The fields of the PNG header that the tests compare. All start at zero, so a blob too short to
// read fails the size checks as well.
struct PngHeader {
  std::uint32_t width = 0, height = 0;
  int bit_depth = 0, colour_type = 0, interlace = 0;
};

PngHeader read_header(std::string_view base64) {
  // Text that is not Base64 becomes an empty blob and is reported by the length check.
  const std::vector<std::uint8_t> blob =
      kr::core::decode_base64(base64).value_or(std::vector<std::uint8_t>{});
  // 33 bytes are the 8-byte signature and the whole IHDR chunk: 4 of length, 4 of type, 13 of data
  // and 4 of checksum.
  EXPECT_GE(blob.size(), 33u);
  // EXPECT_GE only records the failure, so this return is what keeps the reads below inside the
  // blob.
  if (blob.size() < 33) return {};
  const unsigned char* bytes = blob.data();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 1, 3), "PNG");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 12, 4), "IHDR");
  // PNG numbers are big-endian: the bytes 00 00 0A F0 give 0x0A * 256 + 0xF0 = 2800. The casts
  // come first so that the shifts are unsigned.
  auto be32 = [&](int at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
           std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
  };
  return {be32(16), be32(20), bytes[24], bytes[25], bytes[28]};
}

TEST(EmbeddedPictures, SizesAndColourTypes) {
  struct Case {
    const char* name;
    std::string_view base64;
    std::uint32_t width, height;
    int colour_type;  // 3: palette, 6: RGBA
  };
  const Case cases[] = {
      {"banner: 2800x460, 8-bit palette", kr::resources::zone_banner_base64(), 2800, 460, 3},
      {"protoartefact icon: 99x77, 8-bit RGBA", kr::resources::protoartifact_icon_base64(), 99, 77, 6},
      {"loot filter icon: 100x98, 8-bit RGBA", kr::resources::loot_filter_icon_base64(), 100, 98, 6},
  };
  for (const Case& c : cases) {
    PngHeader h = read_header(c.base64);
    EXPECT_EQ(h.width, c.width) << c.name;
    EXPECT_EQ(h.height, c.height) << c.name;
    EXPECT_EQ(h.bit_depth, 8) << c.name;
    EXPECT_EQ(h.colour_type, c.colour_type) << c.name;
    EXPECT_EQ(h.interlace, 0) << c.name;
  }
}

}  // namespace
