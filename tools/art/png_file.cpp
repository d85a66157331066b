/*
 * Turns pictures held in memory into PNG and icon files. A palette PNG takes three steps:
 * median_cut chooses the colours, dither maps the pixels to indices into that list, and libpng
 * receives the indices and the list together. An icon has its pictures encoded first, because the
 * directory at its head states the size and offset of the images that follow. Encoding and writing
 * failures end in std::runtime_error.
 */
#include "png_file.hpp"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kr::art {
namespace {

using Colour = std::array<int, 3>;

// A box of colours of the median cut: the pixels' colours it holds.
struct Box {
  std::vector<Colour> colours;
  // Gives the channel with the largest spread, or -1 when all colours are equal and a split would
  // gain nothing. The box must hold a colour, as both iterators are read. Ranges 10, 40, 40 give
  // 1, since only a greater range replaces the best.
  int widest_channel() const {
    int best = 0, best_range = -1;
    for (int c = 0; c < 3; ++c) {
      const auto [lo, hi] = std::minmax_element(
          colours.begin(), colours.end(), [c](const Colour& a, const Colour& b) { return a[c] < b[c]; });
      if ((*hi)[c] - (*lo)[c] > best_range) best_range = (*hi)[c] - (*lo)[c], best = c;
    }
    return best_range <= 0 ? -1 : best;
  }
};

// At most `count` colours: the box with the most colours is split at its median along its widest channel
// until there are `count` boxes; each box gives its mean.
std::vector<Colour> median_cut(const Picture& pic, std::size_t count) {
  std::vector<Box> boxes(1);
  // The step skips the alpha of a four-channel picture. Repeated colours stay in, which gives
  // frequent ones more weight.
  for (std::size_t i = 0; i + 2 < pic.pixels.size(); i += pic.channels)
    boxes[0].colours.push_back({pic.pixels[i], pic.pixels[i + 1], pic.pixels[i + 2]});
  while (boxes.size() < count) {
    // One-coloured boxes count as empty, so a large flat area is passed over while another box can
    // still be split.
    auto it = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      return (a.widest_channel() < 0 ? 0 : a.colours.size()) <
             (b.widest_channel() < 0 ? 0 : b.colours.size());
    });
    const int c = it->widest_channel();
    if (c < 0) break;  // every box holds one colour only
    auto& v = it->colours;
    // At least two different colours are in the box here, so neither half is empty: 5 colours give
    // 2 below and 3 above.
    auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end(), [c](const Colour& a, const Colour& b) { return a[c] < b[c]; });
    Box upper{std::vector<Colour>(mid, v.end())};
    v.erase(mid, v.end());
    // Comes last, because growing the vector may move the boxes and leave v and it dangling.
    boxes.push_back(std::move(upper));
  }
  std::vector<Colour> palette;
  for (const Box& box : boxes) {
    if (box.colours.empty()) continue;
    Colour sum{0, 0, 0};
    for (const Colour& colour : box.colours)
      for (int c = 0; c < 3; ++c) sum[c] += colour[c];
    const int n = int(box.colours.size());
    // Adding half the count rounds to nearest: a sum of 5 over 2 colours gives (5 + 1) / 2 = 3.
    palette.push_back({(sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n});
  }
  return palette;
}

// Squared distance orders colours as the true one does. The first of equally near entries wins,
// and the index fits a byte because write_png asks for 256 colours at most.
std::uint8_t nearest(const std::vector<Colour>& palette, const std::array<float, 3>& colour) {
  std::size_t best = 0;
  float best_distance = 1e30f;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    float d = 0;
    for (int c = 0; c < 3; ++c) d += (colour[c] - palette[i][c]) * (colour[c] - palette[i][c]);
    if (d < best_distance) best_distance = d, best = i;
  }
  return std::uint8_t(best);
}

// Palette indices for every pixel, the rounding error spread to the neighbours (Floyd-Steinberg).
std::vector<std::uint8_t> dither(const Picture& pic, const std::vector<Colour>& palette) {
  const int w = pic.width, h = pic.height;
  // Two rows of carried error, used in turn. Pixel x owns cell x + 1, so what is pushed past
  // either end of a row lands in spare cells that no pixel reads.
  std::vector<std::array<float, 3>> error(std::size_t(w + 2) * 2, {0, 0, 0});
  std::vector<std::uint8_t> indices(std::size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    auto* now = &error[std::size_t(y % 2) * (w + 2)];
    auto* next = &error[std::size_t((y + 1) % 2) * (w + 2)];
    // These cells still hold the errors the previous row used.
    std::fill(next, next + w + 2, std::array<float, 3>{0, 0, 0});
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = &pic.pixels[(std::size_t(y) * w + x) * pic.channels];
      std::array<float, 3> want;
      // Clamping bounds the error handed on, so it cannot pile up where the palette has no near
      // colour.
      for (int c = 0; c < 3; ++c) want[c] = std::clamp(p[c] + now[x + 1][c], 0.0f, 255.0f);
      const std::uint8_t index = nearest(palette, want);
      indices[std::size_t(y) * w + x] = index;
      for (int c = 0; c < 3; ++c) {
        // The shares add up to 16/16: an error of 16 gives 7 to the right and 3, 5 and 1 below.
        const float e = want[c] - palette[index][c];
        now[x + 2][c] += e * 7 / 16;
        next[x][c] += e * 3 / 16;
        next[x + 1][c] += e * 5 / 16;
        next[x + 2][c] += e * 1 / 16;
      }
    }
  }
  return indices;
}

void write(png_image& image, const std::filesystem::path& path, const void* pixels, const void* colormap) {
  if (!png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, colormap))
    throw std::runtime_error("cannot write " + path.string() + ": " + image.message);
}

// Little-endian fields of the icon file.
void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

std::vector<std::uint8_t> png_bytes(const Picture& pic) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(pic.width);
  image.height = png_uint_32(pic.height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pic.pixels.data(), 0, nullptr))
    throw std::runtime_error(std::string("cannot encode the icon: ") + image.message);
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pic.pixels.data(), 0, nullptr))
    throw std::runtime_error(std::string("cannot encode the icon: ") + image.message);
  bytes.resize(size);
  return bytes;
}

// BITMAPINFOHEADER (twice the height: colour and mask), BGRA rows bottom up, then the 1-bit mask (set where
// fully transparent), its rows padded to 32 bits.
std::vector<std::uint8_t> dib_bytes(const Picture& pic) {
  const int w = pic.width, h = pic.height;
  const std::size_t mask_row = std::size_t((w + 31) / 32) * 4;
  std::vector<std::uint8_t> out;
  put32(out, 40);
  put32(out, std::uint32_t(w));
  put32(out, std::uint32_t(h * 2));
  put16(out, 1);   // planes
  put16(out, 32);  // bits per pixel
  put32(out, 0);   // BI_RGB
  put32(out, std::uint32_t(std::size_t(w) * h * 4 + mask_row * h));
  for (int i = 0; i < 4; ++i) put32(out, 0);
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = &pic.pixels[(std::size_t(y) * w + x) * 4];
      out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(mask_row, 0);
    // The leftmost pixel takes the highest bit: x = 10 sets 0x20 in byte 1.
    for (int x = 0; x < w; ++x)
      if (pic.pixels[(std::size_t(y) * w + x) * 4 + 3] == 0)
        row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

void write_ico(const std::vector<Picture>& pictures, const std::filesystem::path& path) {
  std::vector<std::vector<std::uint8_t>> images;
  for (const Picture& pic : pictures) {
    // Checked before the file is opened, so a refused picture leaves an existing icon untouched.
    if (pic.channels != 4 || pic.width != pic.height || pic.width < 1 || pic.width > 256)
      throw std::runtime_error("an icon picture must be square RGBA of 1 to 256 pixels");
    images.push_back(pic.width == 256 ? png_bytes(pic) : dib_bytes(pic));
  }
  std::vector<std::uint8_t> out;
  put16(out, 0);
  put16(out, 1);  // an icon, not a cursor
  put16(out, unsigned(pictures.size()));
  // 8 pictures put the first image at 6 + 16 * 8 = 134; after a 16-pixel bitmap of 40 + 1088 bytes
  // the next starts at 1262.
  std::uint32_t offset = std::uint32_t(6 + 16 * pictures.size());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    out.push_back(std::uint8_t(pictures[i].width & 0xff));  // 0 means 256
    out.push_back(std::uint8_t(pictures[i].height & 0xff));
    out.push_back(0);  // no palette
    out.push_back(0);
    put16(out, 1);   // planes
    put16(out, 32);  // bits per pixel
    put32(out, std::uint32_t(images[i].size()));
    put32(out, offset);
    offset += std::uint32_t(images[i].size());
  }
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  // A failed opening or write only sets the stream's state, so this one test catches both.
  if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

void write_png(const Picture& pic, const std::filesystem::path& path, PngKind kind) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(pic.width);
  image.height = png_uint_32(pic.height);
  // The channel count decides whether the PNG has alpha: three channels go out as RGB.
  if (kind == PngKind::rgba) {
    image.format = pic.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    write(image, path, pic.pixels.data(), nullptr);
    return;
  }
  const std::vector<Colour> palette = median_cut(pic, 256);
  std::vector<std::uint8_t> colormap;
  for (const Colour& colour : palette)
    for (int c = 0; c < 3; ++c) colormap.push_back(std::uint8_t(colour[c]));
  // The indices count palette entries in the order colormap lists them, so both must come from the
  // same palette.
  const std::vector<std::uint8_t> indices = dither(pic, palette);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = png_uint_32(palette.size());
  write(image, path, indices.data(), colormap.data());
}

}  // namespace kr::art
