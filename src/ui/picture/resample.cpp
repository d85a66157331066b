#include "ui/picture/resample.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/failure.hpp"

namespace kr::ui {

namespace {

double sinc(double x) {
  if (x == 0) return 1;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

double radius(Filter filter) {
  return filter == Filter::lanczos3 ? 3.0 : 2.0;
}

// For one axis: the source taps of every destination pixel and their weights (summing to 1).
struct Taps {
  int per_pixel = 0;           // the most taps any pixel has: weights has this many per pixel
  std::vector<int> first;      // first source index
  std::vector<int> count;      // taps of the pixel
  std::vector<float> weights;  // per_pixel entries for each pixel, the unused ones 0
};

Taps make_taps(int src, int dst, Filter filter) {
  const double scale = double(src) / dst;
  const double stretch = std::max(scale, 1.0);
  const double support = radius(filter) * stretch;
  Taps taps;
  taps.per_pixel = std::min(src, int(std::ceil(support)) * 2 + 1);
  taps.first.resize(dst);
  taps.count.resize(dst);
  taps.weights.assign(std::size_t(dst) * taps.per_pixel, 0.0f);
  std::vector<double> w(taps.per_pixel);
  for (int i = 0; i < dst; ++i) {
    const double centre = (i + 0.5) * scale;  // in source coordinates, pixel j covering [j, j + 1)
    int lo = std::max(0, int(std::floor(centre - support + 0.5)));
    int hi = std::min(src, int(std::floor(centre + support + 0.5)));  // exclusive
    if (hi - lo > taps.per_pixel) hi = lo + taps.per_pixel;
    double sum = 0;
    for (int j = lo; j < hi; ++j) sum += w[j - lo] = filter_weight(filter, (j + 0.5 - centre) / stretch);
    if (hi <= lo || std::abs(sum) < 1e-12) {  // nothing under the filter: the nearest pixel
      lo = std::clamp(int(centre), 0, src - 1);
      hi = lo + 1;
      w[0] = sum = 1;
    }
    taps.first[i] = lo;
    taps.count[i] = hi - lo;
    float* out = &taps.weights[std::size_t(i) * taps.per_pixel];
    for (int j = lo; j < hi; ++j) out[j - lo] = float(w[j - lo] / sum);
  }
  return taps;
}

// One source row (4 channels, T = uint8 or premultiplied float) filtered across to dst_w pixels.
template <typename T>
void filter_row(const T* row, const Taps& taps, float* out) {
  const int dst = int(taps.first.size());
  for (int x = 0; x < dst; ++x) {
    const T* s = row + std::size_t(taps.first[x]) * 4;
    const float* w = &taps.weights[std::size_t(x) * taps.per_pixel];
    float r = 0, g = 0, b = 0, a = 0;
    for (int k = 0, n = taps.count[x]; k < n; ++k) {
      r += w[k] * float(s[k * 4 + 0]);
      g += w[k] * float(s[k * 4 + 1]);
      b += w[k] * float(s[k * 4 + 2]);
      a += w[k] * float(s[k * 4 + 3]);
    }
    out[x * 4 + 0] = r;
    out[x * 4 + 1] = g;
    out[x * 4 + 2] = b;
    out[x * 4 + 3] = a;
  }
}

// The nearest level, halves rounded up; overshoot clamped.
std::uint8_t level(float v) {
  return std::uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

bool is_opaque(const RgbaPicture& pic) {
  for (std::size_t i = 3; i < pic.pixels.size(); i += 4)
    if (pic.pixels[i] != 255) return false;
  return true;
}

// Rows across into a ring of the last rows needed, then each destination row down from the ring.
template <typename T>
RgbaPicture resample_from(const T* src, PictureSize from, PictureSize size, Filter filter, bool opaque) {
  const Taps across = make_taps(from.width, size.width, filter);
  const Taps down = make_taps(from.height, size.height, filter);
  const std::size_t row_floats = std::size_t(size.width) * 4;
  const int ring_rows = down.per_pixel;
  std::vector<float> ring(row_floats * ring_rows);
  std::vector<int> ring_holds(ring_rows, -1);  // the source row each ring slot holds
  std::vector<float> sum(row_floats);
  RgbaPicture out{size, std::vector<std::uint8_t>(row_floats * size.height)};
  for (int y = 0; y < size.height; ++y) {
    const int first = down.first[y], n = down.count[y];
    const float* w = &down.weights[std::size_t(y) * down.per_pixel];
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (int k = 0; k < n; ++k) {
      const int row = first + k;
      float* filtered = &ring[std::size_t(row % ring_rows) * row_floats];
      if (ring_holds[row % ring_rows] != row) {
        filter_row(src + std::size_t(row) * from.width * 4, across, filtered);
        ring_holds[row % ring_rows] = row;
      }
      const float wk = w[k];
      for (std::size_t i = 0; i < row_floats; ++i) sum[i] += wk * filtered[i];
    }
    std::uint8_t* dst = &out.pixels[std::size_t(y) * row_floats];
    if (opaque) {
      for (std::size_t i = 0; i < row_floats; i += 4) {
        dst[i] = level(sum[i]);
        dst[i + 1] = level(sum[i + 1]);
        dst[i + 2] = level(sum[i + 2]);
        dst[i + 3] = 255;
      }
    } else {
      for (std::size_t i = 0; i < row_floats; i += 4) {
        const float a = std::clamp(sum[i + 3], 0.0f, 255.0f);
        const std::uint8_t alpha = level(a);
        const float unpremultiply = alpha == 0 ? 0.0f : 255.0f / a;
        dst[i] = level(sum[i] * unpremultiply);
        dst[i + 1] = level(sum[i + 1] * unpremultiply);
        dst[i + 2] = level(sum[i + 2] * unpremultiply);
        dst[i + 3] = alpha;
      }
    }
  }
  return out;
}

}  // namespace

double filter_weight(Filter filter, double x) {
  x = std::abs(x);
  if (filter == Filter::lanczos3) return x < 3 ? sinc(x) * sinc(x / 3) : 0.0;
  if (x < 1) return (1.5 * x - 2.5) * x * x + 1;
  if (x < 2) return ((-0.5 * x + 2.5) * x - 4) * x + 2;
  return 0;
}

RgbaPicture resample(const RgbaPicture& source, PictureSize size, Filter filter) {
  if (size.width < 1 || size.height < 1) throw core::Failure("ValueError", "a picture side is below 1");
  const PictureSize from = source.size;
  if (from.width < 1 || from.height < 1 ||
      source.pixels.size() != std::size_t(from.width) * std::size_t(from.height) * 4)
    throw core::Failure("ValueError", "the picture has no pixels");
  if (is_opaque(source)) return resample_from(source.pixels.data(), from, size, filter, true);
  // Colour weighed by alpha, so that fully transparent pixels lend no colour to their neighbours.
  std::vector<float> premultiplied(source.pixels.size());
  for (std::size_t i = 0; i < source.pixels.size(); i += 4) {
    const float a = source.pixels[i + 3] / 255.0f;
    premultiplied[i] = source.pixels[i] * a;
    premultiplied[i + 1] = source.pixels[i + 1] * a;
    premultiplied[i + 2] = source.pixels[i + 2] * a;
    premultiplied[i + 3] = source.pixels[i + 3];
  }
  return resample_from(premultiplied.data(), from, size, filter, false);
}

}  // namespace kr::ui
