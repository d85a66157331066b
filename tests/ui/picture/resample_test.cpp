#include "ui/picture/resample.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "core/failure.hpp"

namespace kr::ui {
namespace {

RgbaPicture picture(PictureSize size, auto pixel) {
  RgbaPicture pic{size, std::vector<std::uint8_t>(std::size_t(size.width) * size.height * 4)};
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x) {
      const std::array<std::uint8_t, 4> p = pixel(x, y);
      std::copy(p.begin(), p.end(), &pic.pixels[(std::size_t(y) * size.width + x) * 4]);
    }
  return pic;
}

std::array<int, 4> at(const RgbaPicture& pic, int x, int y) {
  const std::uint8_t* p = &pic.pixels[(std::size_t(y) * pic.size.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Neither symmetric nor smooth, so a mixed-up axis, a shifted phase or a lost channel shows.
RgbaPicture pattern(PictureSize size) {
  return picture(size, [](int x, int y) {
    return std::array<std::uint8_t, 4>{std::uint8_t(x * 37 + y * 11), std::uint8_t(x * x + 3 * y),
                                       std::uint8_t((x ^ y) * 29), 255};
  });
}

RgbaPicture transposed(const RgbaPicture& pic) {
  return picture({pic.size.height, pic.size.width}, [&](int x, int y) {
    const auto p = at(pic, y, x);
    return std::array<std::uint8_t, 4>{std::uint8_t(p[0]), std::uint8_t(p[1]), std::uint8_t(p[2]),
                                       std::uint8_t(p[3])};
  });
}

TEST(FilterWeight, KnownValuesOfBothKernels) {
  struct Case {
    const char* name;
    Filter filter;
    double x, expected;
  };
  // Lanczos-3: sinc(x) sinc(x/3), sinc(x) = sin(pi x) / (pi x). Catmull-Rom: 3/2|x|^3 - 5/2|x|^2 + 1 below 1,
  // -1/2|x|^3 + 5/2|x|^2 - 4|x| + 2 below 2.
  const Case cases[] = {
      {"lanczos3 at 0", Filter::lanczos3, 0, 1},
      {"lanczos3 at 1/2 is 6 / pi^2", Filter::lanczos3, 0.5, 6 / (std::numbers::pi * std::numbers::pi)},
      {"lanczos3 at a whole pixel is 0", Filter::lanczos3, 1, 0},
      {"lanczos3 at -3/2 is -4 / (3 pi^2)", Filter::lanczos3, -1.5,
       -4 / (3 * std::numbers::pi * std::numbers::pi)},
      {"lanczos3 ends at 3", Filter::lanczos3, 3, 0},
      {"catmull-rom at 0", Filter::catmull_rom, 0, 1},
      {"catmull-rom at 1/2 is 9/16", Filter::catmull_rom, 0.5, 0.5625},
      {"catmull-rom at 1 is 0", Filter::catmull_rom, 1, 0},
      {"catmull-rom at -3/2 is -1/16", Filter::catmull_rom, -1.5, -0.0625},
      {"catmull-rom ends at 2", Filter::catmull_rom, 2, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(filter_weight(c.filter, c.x), c.expected, 1e-12) << c.name;
}

TEST(Resample, GivesExactlyTheAskedSize) {
  const RgbaPicture source = pattern({50, 20});
  for (Filter filter : {Filter::lanczos3, Filter::catmull_rom})
    for (PictureSize size : {PictureSize{7, 3}, PictureSize{200, 90}, PictureSize{1, 1}, PictureSize{50, 1},
                             PictureSize{3, 60}}) {
      const RgbaPicture pic = resample(source, size, filter);
      EXPECT_EQ(pic.size, size);
      ASSERT_EQ(pic.pixels.size(), std::size_t(size.width) * size.height * 4);
      for (std::size_t i = 3; i < pic.pixels.size(); i += 4) ASSERT_EQ(pic.pixels[i], 255) << "opaque stays";
    }
}

TEST(Resample, TheSameSizeGivesBackTheSamePixels) {
  // Every tap then falls on a whole pixel distance, where both kernels are 0 but at the centre.
  const RgbaPicture source = pattern({23, 9});
  for (Filter filter : {Filter::lanczos3, Filter::catmull_rom})
    EXPECT_EQ(resample(source, source.size, filter).pixels, source.pixels);
}

TEST(Resample, AConstantPictureStaysConstantToTheEdges) {
  const RgbaPicture source = picture({7, 5}, [](int, int) {
    return std::array<std::uint8_t, 4>{37, 140, 250, 255};
  });
  for (Filter filter : {Filter::lanczos3, Filter::catmull_rom})
    for (PictureSize size : {PictureSize{3, 2}, PictureSize{16, 11}, PictureSize{1, 1}, PictureSize{40, 3}}) {
      const RgbaPicture pic = resample(source, size, filter);
      for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
          ASSERT_EQ(at(pic, x, y), (std::array<int, 4>{37, 140, 250, 255})) << x << "," << y;
    }
}

TEST(Resample, AStepEdgeRingsAsTheKernelSays) {
  // A row 64 64 64 64 | 192 192 192 192 doubled to 16 pixels: destination pixel x sits at source position
  // x/2 - 1/4, so its taps lie at distances 1/4, 3/4, 5/4, 7/4 (Catmull-Rom weights 111/128, 29/128,
  // -9/128, -3/128). Pixel 6 (position 2.75) has only the -9/128 tap beyond the edge: 64 - 128 * 9/128 =
  // 55; pixel 7: 64 + 128 * (29 - 3)/128 = 90. Lanczos-3 has six taps, weighed up to 1.
  // Halving 16 pixels 64 x 8 | 160 x 8: destination pixel x sits at 2x + 1/2, its taps at half the
  // kernel's distances, weights halved. Catmull-Rom pixel 3: 64 + 96 * (29 - 9 - 3)/256 = 70.375 -> 70.
  struct Case {
    const char* name;
    Filter filter;
    std::vector<int> row;
    int width;
    std::vector<int> expected;
  };
  const std::vector<int> step8 = {64, 64, 64, 64, 192, 192, 192, 192};
  const std::vector<int> step16 = {64, 64, 64, 64, 64, 64, 64, 64, 160, 160, 160, 160, 160, 160, 160, 160};
  const Case cases[] = {
      {"catmull-rom doubled",
       Filter::catmull_rom,
       step8,
       16,
       {64, 64, 64, 64, 64, 61, 55, 90, 166, 201, 195, 192, 192, 192, 192, 192}},
      {"lanczos3 doubled",
       Filter::lanczos3,
       step8,
       16,
       {64, 64, 64, 65, 68, 56, 51, 91, 165, 205, 200, 188, 191, 192, 192, 192}},
      {"catmull-rom halved", Filter::catmull_rom, step16, 8, {64, 64, 63, 70, 154, 161, 160, 160}},
      {"lanczos3 halved", Filter::lanczos3, step16, 8, {64, 64, 63, 69, 155, 161, 160, 160}},
  };
  for (const Case& c : cases) {
    // The same row in every channel and on three rows, then the same across columns.
    const int n = int(c.row.size());
    const RgbaPicture across = picture({n, 3}, [&](int x, int) {
      const auto v = std::uint8_t(c.row[x]);
      return std::array<std::uint8_t, 4>{v, v, v, 255};
    });
    const RgbaPicture pic = resample(across, {c.width, 3}, c.filter);
    const RgbaPicture down = resample(transposed(across), {3, c.width}, c.filter);
    for (int x = 0; x < c.width; ++x) {
      for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(at(pic, x, y), (std::array<int, 4>{c.expected[x], c.expected[x], c.expected[x], 255}))
            << c.name << ": pixel " << x << " of row " << y;
        EXPECT_EQ(at(down, y, x)[1], c.expected[x]) << c.name << ": down the columns, pixel " << x;
      }
    }
  }
}

TEST(Resample, BothAxesAreFilteredAlike) {
  // Turning the picture a quarter turn before or after resampling gives the same (to rounding). The large
  // size is made in two halves, split at different rows in the two orientations.
  const RgbaPicture source = pattern({31, 17});
  for (Filter filter : {Filter::lanczos3, Filter::catmull_rom})
    for (PictureSize size : {PictureSize{12, 40}, PictureSize{64, 5}, PictureSize{350, 331}}) {
      const RgbaPicture a = transposed(resample(source, size, filter));
      const RgbaPicture b = resample(transposed(source), {size.height, size.width}, filter);
      ASSERT_EQ(a.size, b.size);
      for (std::size_t i = 0; i < a.pixels.size(); ++i)
        ASSERT_LE(std::abs(int(a.pixels[i]) - int(b.pixels[i])), 1) << "byte " << i;
    }
}

TEST(Resample, TransparentPixelsLendNoColour) {
  // Opaque red beside fully transparent green: weighed by alpha, the blend never turns greenish, and the
  // edge fades in alpha only.
  const RgbaPicture source = picture({6, 2}, [](int x, int) {
    return x < 3 ? std::array<std::uint8_t, 4>{255, 0, 0, 255} : std::array<std::uint8_t, 4>{0, 255, 0, 0};
  });
  for (Filter filter : {Filter::lanczos3, Filter::catmull_rom}) {
    const RgbaPicture pic = resample(source, {15, 4}, filter);
    bool faded = false;
    for (int x = 0; x < 15; ++x) {
      const auto p = at(pic, x, 1);
      if (p[3] == 0) continue;
      EXPECT_EQ(p[0], 255) << x;
      EXPECT_EQ(p[1], 0) << x;
      faded = faded || (p[3] > 0 && p[3] < 255);
    }
    EXPECT_TRUE(faded);
    EXPECT_EQ(at(pic, 14, 1)[3], 0);
    EXPECT_EQ(at(pic, 0, 1)[3], 255);
  }
}

TEST(Resample, APalettePictureResamplesAsItsRgbaForm) {
  struct Case {
    const char* name;
    std::vector<std::array<std::uint8_t, 4>> colours;
  };
  const Case cases[] = {
      {"opaque colours", {{7, 25, 35, 255}, {200, 120, 40, 255}, {255, 255, 255, 255}}},
      {"with transparent ones", {{7, 25, 35, 255}, {200, 120, 40, 0}, {255, 255, 255, 128}}},
  };
  for (const Case& c : cases) {
    PalettePicture palette{{13, 7}, {}, c.colours};
    for (int i = 0; i < 13 * 7; ++i) palette.indices.push_back(std::uint8_t((i * 7 + i / 5) % 3));
    const RgbaPicture rgba = picture(palette.size, [&](int x, int y) {
      return palette.colours[palette.indices[std::size_t(y) * 13 + x]];
    });
    for (Filter filter : {Filter::lanczos3, Filter::catmull_rom})
      for (PictureSize size : {PictureSize{5, 3}, PictureSize{40, 19}})
        EXPECT_EQ(resample(palette, size, filter).pixels, resample(rgba, size, filter).pixels) << c.name;
  }
  PalettePicture lacking{{2, 1}, {0, 3}, {{1, 2, 3, 255}}};
  EXPECT_THROW(resample(lacking, {4, 2}, Filter::lanczos3), core::Failure) << "index 3 has no colour";
}

TEST(Resample, RefusesASideBelowOneAndAnEmptySource) {
  const RgbaPicture source = pattern({4, 4});
  struct Case {
    const char* name;
    RgbaPicture source;
    PictureSize size;
  };
  const Case cases[] = {
      {"width 0", source, {0, 10}},
      {"negative height", source, {10, -1}},
      {"a source without pixels", RgbaPicture{}, {10, 10}},
      {"fewer bytes than the size says", RgbaPicture{{4, 4}, std::vector<std::uint8_t>(60)}, {2, 2}},
  };
  for (const Case& c : cases) {
    try {
      resample(c.source, c.size, Filter::lanczos3);
      ADD_FAILURE() << c.name << ": resampled";
    } catch (const core::Failure& e) {
      EXPECT_EQ(e.kind(), "ValueError") << c.name;
    }
  }
}

}  // namespace
}  // namespace kr::ui
