#include "ui/picture/resample.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <numbers>
#include <thread>
#include <vector>

#include "core/failure.hpp"

namespace kr::ui {

namespace {

// sinc(x) sinc(x / 3) with one sine: sin(3t) = sin(t) (3 - 4 sin(t)^2) for t = pi x / 3.
double lanczos3(double x) {
  if (x == 0) return 1;
  const double t = std::numbers::pi * x / 3;
  const double s = std::sin(t);
  return s * (3 - 4 * s * s) * s / (3 * t * t);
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

// The nearest level, halves rounded up; overshoot clamped.
std::uint8_t level(float v) {
  return std::uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

// sum = the `n` pixels (4 floats each) from `s` on weighed by `w` and summed: one vector step per tap
// where the compiler has 4-float vectors.
#if defined(__GNUC__)
using Float4 = float __attribute__((vector_size(16)));
Float4 pixel_at(const float* s, int k) {
  Float4 pixel;
  std::memcpy(&pixel, s + k * 4, sizeof pixel);
  return pixel;
}
// Four sums side by side, so that each addition need not wait for the one before.
void sum_pixels(const float* s, const float* w, int n, float* sum) {
  Float4 a = {0, 0, 0, 0}, b = a, c = a, d = a;
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    a += w[k] * pixel_at(s, k);
    b += w[k + 1] * pixel_at(s, k + 1);
    c += w[k + 2] * pixel_at(s, k + 2);
    d += w[k + 3] * pixel_at(s, k + 3);
  }
  for (; k < n; ++k) a += w[k] * pixel_at(s, k);
  const Float4 total = (a + b) + (c + d);
  std::memcpy(sum, &total, sizeof total);
}
#else
void sum_pixels(const float* s, const float* w, int n, float* sum) {
  sum[0] = sum[1] = sum[2] = sum[3] = 0;
  for (int k = 0; k < n; ++k)
    for (int c = 0; c < 4; ++c) sum[c] += w[k] * s[k * 4 + c];
}
#endif

// One row of 4-channel floats filtered across into destination levels (alpha 255 when `opaque`, else
// colour divided back out of the premultiplied sums).
void filter_across(const float* row, const Taps& taps, bool opaque, std::uint8_t* out) {
  const int dst = int(taps.first.size());
  for (int x = 0; x < dst; ++x) {
    const float* s = row + std::size_t(taps.first[x]) * 4;
    const float* w = &taps.weights[std::size_t(x) * taps.per_pixel];
    float sum[4];
    sum_pixels(s, w, taps.count[x], sum);
    std::uint8_t* p = out + std::size_t(x) * 4;
    if (opaque) {
      p[0] = level(sum[0]);
      p[1] = level(sum[1]);
      p[2] = level(sum[2]);
      p[3] = 255;
    } else {
      const float a = std::clamp(sum[3], 0.0f, 255.0f);
      p[3] = level(a);
      const float unpremultiply = p[3] == 0 ? 0.0f : 255.0f / a;
      p[0] = level(sum[0] * unpremultiply);
      p[1] = level(sum[1] * unpremultiply);
      p[2] = level(sum[2] * unpremultiply);
    }
  }
}

// A source row as floats, colour weighed by alpha unless the picture is opaque.
void to_floats(const std::uint8_t* row, int width, bool opaque, float* out) {
  const std::size_t n = std::size_t(width) * 4;
  if (opaque) {
    for (std::size_t i = 0; i < n; ++i) out[i] = row[i];
    return;
  }
  for (std::size_t i = 0; i < n; i += 4) {
    const float a = row[i + 3] / 255.0f;
    out[i] = row[i] * a;
    out[i + 1] = row[i + 1] * a;
    out[i + 2] = row[i + 2] * a;
    out[i + 3] = row[i + 3];
  }
}

#if defined(__GNUC__)
#define KR_ALWAYS_INLINE __attribute__((always_inline))
#else
#define KR_ALWAYS_INLINE
#endif

// out = the `n` rows weighed by `w` and summed, `floats` long. The rows beyond a multiple of four set the
// sums, then four rows at a time add to them, so the sums go through memory as few times as may be.
// Inlined into each build below, whose target the vectoriser then uses.
KR_ALWAYS_INLINE inline void sum_rows_body(const float* const* rows, const float* w, int n,
                                           std::size_t floats, float* out) {
  int k = n % 4;
  const float *a = rows[0], *b = rows[1 % n], *c = rows[2 % n];
  const float wa = w[0], wb = w[1 % n], wc = w[2 % n];
  switch (k) {
    case 0:
      std::fill(out, out + floats, 0.0f);
      break;
    case 1:
      for (std::size_t i = 0; i < floats; ++i) out[i] = wa * a[i];
      break;
    case 2:
      for (std::size_t i = 0; i < floats; ++i) out[i] = wa * a[i] + wb * b[i];
      break;
    default:
      for (std::size_t i = 0; i < floats; ++i) out[i] = wa * a[i] + wb * b[i] + wc * c[i];
      break;
  }
  for (; k < n; k += 4) {
    const float *r0 = rows[k], *r1 = rows[k + 1], *r2 = rows[k + 2], *r3 = rows[k + 3];
    const float w0 = w[k], w1 = w[k + 1], w2 = w[k + 2], w3 = w[k + 3];
    for (std::size_t i = 0; i < floats; ++i) out[i] += w0 * r0[i] + w1 * r1[i] + w2 * r2[i] + w3 * r3[i];
  }
}

using SumRows = void(const float* const* rows, const float* w, int n, std::size_t floats, float* out);

void sum_rows_plain(const float* const* rows, const float* w, int n, std::size_t floats, float* out) {
  sum_rows_body(rows, w, n, floats, out);
}

// On x86-64 Linux the row sums come in an AVX2 build too (8 floats a step instead of 4), taken on processors
// that have it (not on Windows, where GCC keeps the stack short of the 32-byte alignment AVX spills need).
// The choice is made at the first use, not by the loader: an ifunc resolver runs before a sanitizer's
// run-time is ready, and ThreadSanitizer's crashes there.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__)
__attribute__((target("avx2"))) void sum_rows_avx2(const float* const* rows, const float* w, int n,
                                                   std::size_t floats, float* out) {
  sum_rows_body(rows, w, n, floats, out);
}

SumRows* choose_sum_rows() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? sum_rows_avx2 : sum_rows_plain;
}
#else
SumRows* choose_sum_rows() {
  return sum_rows_plain;
}
#endif

// The build of the row sums for this processor, chosen once (a function-local static is initialised once
// even when several threads get here first together).
SumRows* sum_rows_for_this_processor() {
  static SumRows* const chosen = choose_sum_rows();
  return chosen;
}

bool is_opaque(const RgbaPicture& pic) {
  std::uint8_t all = 255;
  for (std::size_t i = 3; i < pic.pixels.size(); i += 4) all &= pic.pixels[i];
  return all == 255;
}

}  // namespace

double filter_weight(Filter filter, double x) {
  x = std::abs(x);
  if (filter == Filter::lanczos3) return x < 3 ? lanczos3(x) : 0.0;
  if (x < 1) return (1.5 * x - 2.5) * x * x + 1;
  if (x < 2) return ((-0.5 * x + 2.5) * x - 4) * x + 2;
  return 0;
}

namespace {

// The resampling itself, for a source whose row `row` `to_floats(row, out)` writes as 4 floats a pixel
// (colour premultiplied unless `opaque`).
// Destination rows [y0, y1) of `out`: columns first, each row from a ring of the source rows under the
// filter (as floats, each converted once), then that row across. Every loop over a whole row is plain and
// contiguous.
template <typename RowToFloats>
void resample_band(PictureSize from, const Taps& down, const Taps& across, bool opaque,
                   const RowToFloats& to_floats, int y0, int y1, RgbaPicture& out) {
  const std::size_t src_floats = std::size_t(from.width) * 4;
  const int ring_rows = down.per_pixel;
  std::vector<float> ring(src_floats * ring_rows);
  std::vector<int> ring_holds(ring_rows, -1);  // the source row each slot holds
  std::vector<float> column_sums(src_floats);
  std::vector<const float*> rows(ring_rows);
  SumRows* const sum_rows = sum_rows_for_this_processor();
  for (int y = y0; y < y1; ++y) {
    const int n = down.count[y];
    for (int k = 0; k < n; ++k) {
      const int row = down.first[y] + k;
      float* slot = &ring[std::size_t(row % ring_rows) * src_floats];
      if (ring_holds[row % ring_rows] != row) {
        to_floats(row, slot);
        ring_holds[row % ring_rows] = row;
      }
      rows[k] = slot;
    }
    sum_rows(rows.data(), &down.weights[std::size_t(y) * down.per_pixel], n, src_floats, column_sums.data());
    filter_across(column_sums.data(), across, opaque, &out.pixels[std::size_t(y) * out.size.width * 4]);
  }
}

// Pictures from this many destination pixels on are made in two halves at once.
constexpr std::size_t SPLIT_PIXELS = 100000;

// The resampling itself, for a source whose row `row` `to_floats(row, out)` writes as 4 floats a pixel
// (colour premultiplied unless `opaque`). A large picture's lower half is made on a helper thread that
// ends with the call; the rows come out the same either way.
template <typename RowToFloats>
RgbaPicture resample_rows(PictureSize from, PictureSize size, Filter filter, bool opaque,
                          const RowToFloats& to_floats) {
  if (size.width < 1 || size.height < 1) throw core::Failure("ValueError", "a picture side is below 1");
  const Taps down = make_taps(from.height, size.height, filter);
  const Taps across = make_taps(from.width, size.width, filter);
  RgbaPicture out{size, std::vector<std::uint8_t>(std::size_t(size.width) * size.height * 4)};
  const bool split = std::size_t(size.width) * size.height >= SPLIT_PIXELS && size.height >= 2 &&
                     std::thread::hardware_concurrency() > 1;
  if (!split) {
    resample_band(from, down, across, opaque, to_floats, 0, size.height, out);
    return out;
  }
  const int middle = size.height / 2;
  std::exception_ptr helper_failed;
  std::thread helper([&] {
    try {
      resample_band(from, down, across, opaque, to_floats, middle, size.height, out);
    } catch (...) {
      helper_failed = std::current_exception();
    }
  });
  try {
    resample_band(from, down, across, opaque, to_floats, 0, middle, out);
  } catch (...) {
    helper.join();
    throw;
  }
  helper.join();
  if (helper_failed) std::rethrow_exception(helper_failed);
  return out;
}

}  // namespace

RgbaPicture resample(const RgbaPicture& source, PictureSize size, Filter filter) {
  const PictureSize from = source.size;
  if (from.width < 1 || from.height < 1 ||
      source.pixels.size() != std::size_t(from.width) * std::size_t(from.height) * 4)
    throw core::Failure("ValueError", "the picture has no pixels");
  const bool opaque = is_opaque(source);
  return resample_rows(from, size, filter, opaque, [&](int row, float* out) {
    to_floats(&source.pixels[std::size_t(row) * from.width * 4], from.width, opaque, out);
  });
}

RgbaPicture resample(const PalettePicture& source, PictureSize size, Filter filter) {
  const PictureSize from = source.size;
  if (from.width < 1 || from.height < 1 || source.indices.size() != std::size_t(from.width) * from.height)
    throw core::Failure("ValueError", "the picture has no pixels");
  if (*std::max_element(source.indices.begin(), source.indices.end()) >= source.colours.size())
    throw core::Failure("ValueError", "the picture uses a colour it lacks");
  bool opaque = true;
  for (const auto& colour : source.colours) opaque = opaque && colour[3] == 255;
  std::vector<float> colours(256 * 4, 0.0f);  // as floats, premultiplied unless opaque
  for (std::size_t i = 0; i < source.colours.size() && i < 256; ++i)
    to_floats(source.colours[i].data(), 1, opaque, &colours[i * 4]);
  return resample_rows(from, size, filter, opaque, [&](int row, float* out) {
    const std::uint8_t* index = &source.indices[std::size_t(row) * from.width];
    for (int x = 0; x < from.width; ++x) std::memcpy(out + std::size_t(x) * 4, &colours[index[x] * 4], 16);
  });
}

}  // namespace kr::ui
