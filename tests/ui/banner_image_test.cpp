/*
 * Checks the steps from the embedded banner text to pixels: choosing a target size for a frame,
 * decoding the Base64 PNG, and resampling it to that size. The resampling tests share one decoded
 * source, which each of them reads through a const reference. They check the size, the opacity,
 * and that the whole scene is squeezed in without cropping. Bad input is covered as well: a side
 * below one and text that is no picture both end in core::Failure.
 */
#include "ui/main/banner_image.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/failure.hpp"

namespace kr::ui {
namespace {

TEST(BannerTargetSize, KeepsThePictureWhileASideIsBelowTwo) {
  struct Case {
    const char* name;
    int width, height;
    // Empty means that the picture on show stays and nothing is resampled.
    std::optional<PictureSize> expected;
  };
  const Case cases[] = {
      {"a 1x1 frame before its first layout keeps the picture", 1, 1, std::nullopt},
      {"one pixel wide keeps the picture", 1, 228, std::nullopt},
      {"one pixel high keeps the picture", 600, 1, std::nullopt},
      {"zero and negative sides count as 1", 0, -5, std::nullopt},
      {"2x2 is the smallest picture", 2, 2, PictureSize{2, 2}},
      {"the main window's panel", 600, 228, PictureSize{600, 228}},
      {"wider than the source is allowed", 4000, 900, PictureSize{4000, 900}},
  };
  for (const Case& c : cases) EXPECT_EQ(banner_target_size(c.width, c.height), c.expected) << c.name;
}

class BannerSourceTest : public ::testing::Test {
 protected:
  static const BannerSource& source() {
    // Decoded on the first call and then shared, so the full-size decode is paid for once however
    // many tests use it.
    static const BannerSource decoded = BannerSource::from_base64(zone_banner_png());
    return decoded;
  }
  static std::array<int, 3> pixel(const RgbaPicture& pic, int x, int y) {
    // Rows lie one after another with no padding, four bytes a pixel: (0, 114) in a picture 600
    // wide starts at byte 114 * 600 * 4 = 273600. The caller keeps x and y inside the picture.
    const std::uint8_t* p = &pic.pixels[(std::size_t(y) * pic.size.width + x) * 4];
    return {p[0], p[1], p[2]};
  }
};

TEST_F(BannerSourceTest, EmbeddedBannerDecodesAtFullSize) {
  EXPECT_EQ(source().size(), (PictureSize{2800, 460}));
}

TEST_F(BannerSourceTest, ResampleFillsExactlyTheFrameWithOpaquePixels) {
  // A usual panel, the smallest allowed picture, and one larger than the 2800x460 source, so both
  // shrinking and enlarging are covered.
  for (PictureSize size : {PictureSize{600, 228}, PictureSize{2, 2}, PictureSize{3000, 500}}) {
    RgbaPicture pic = source().resample(size);
    EXPECT_EQ(pic.size, size);
    ASSERT_EQ(pic.pixels.size(), std::size_t(size.width) * size.height * 4);
    // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4.
    for (std::size_t i = 3; i < pic.pixels.size(); i += 4) ASSERT_EQ(pic.pixels[i], 255);
  }
}

TEST_F(BannerSourceTest, SqueezesTheWholePictureInsteadOfCropping) {
  // The banner fades into the panel colour #071923 at its left edge and shows the lit scene at its right
  // edge; a squeezed picture keeps both, a crop would lose one of them.
  RgbaPicture pic = source().resample({600, 228});
  auto left = pixel(pic, 0, 114);
  EXPECT_NEAR(left[0], 0x07, 3);
  EXPECT_NEAR(left[1], 0x19, 3);
  EXPECT_NEAR(left[2], 0x23, 3);
  RgbaPicture full = source().resample({2800, 460});
  auto full_right = pixel(full, 2799, 300);
  // The same relative point as (2799, 300) in the full picture: 300 / 460 * 228 is about 149. The
  // wide tolerance is needed because one squeezed pixel covers about 4.7 source columns.
  auto squeezed_right = pixel(pic, 599, 149);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(squeezed_right[c], full_right[c], 40) << c;
}

TEST_F(BannerSourceTest, EveryResampleStartsFromTheFullSizeSource) {
  RgbaPicture first = source().resample({600, 228});
  source().resample({40, 10});  // shrinking hard must not lose detail for the next picture
  RgbaPicture again = source().resample({600, 228});
  EXPECT_EQ(first.pixels, again.pixels);
}

// resample throws for a side below one, so a frame's raw size has to pass through
// banner_target_size first.
TEST_F(BannerSourceTest, SideBelowOneIsRefused) {
  EXPECT_THROW(source().resample({0, 10}), core::Failure);
}

TEST(BannerSourceDecode, UnreadablePicturesAreValueErrors) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The last row cuts the text at 400 characters, a multiple of four, so it is still whole Base64
  // groups (300 bytes) and it is the picture that is incomplete.
  const Case cases[] = {
      {"empty text", ""},
      {"not Base64", "*** not base64 ***"},
      {"Base64 of text that is no PNG", "aGVsbG8gd29ybGQ="},
      {"a cut-off banner", std::string(zone_banner_png().substr(0, 400))},
  };
  for (const Case& c : cases) {
    try {
      BannerSource::from_base64(c.text);
      // ADD_FAILURE does not leave the loop, so the remaining rows still run.
      ADD_FAILURE() << c.name << ": decoded";
    } catch (const core::Failure& e) {
      EXPECT_EQ(e.kind(), "ValueError") << c.name;
    }
  }
}

}  // namespace
}  // namespace kr::ui
