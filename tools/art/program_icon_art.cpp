// Draws the program's icon: the banner's radar (rings, the sweep with its fading trail, the amber target
// blip) on a dark rounded tile, at any size from 16 to 256 pixels. Strokes never get thinner than about one
// pixel, so the small sizes keep the rings and the sweep visible.
#include <cmath>

#include "art.hpp"
#include "paint.hpp"

namespace kr::art {
namespace {

const Rgb TILE_TOP = DEEP_TEAL;
const Rgb TILE_BOTTOM = NIGHT;
const Rgb DISC = hex("#0b4652");

constexpr float SWEEP = -0.62f;  // leading edge, radians (0 = east, negative = up), as on the banner

struct Rgba {
  Rgb c;
  float a = 0;
};

// Coverage of a line of `width` (in pixels) at distance `d` (in pixels) from its centre.
float stroke(float d, float width) {
  return clamp01(width * 0.5f + 0.5f - std::fabs(d));
}

// One sample; x and y in pixels of a picture `size` wide.
Rgba shade(float x, float y, float size) {
  const float px = 1.0f / size;  // one pixel in units of the picture
  const float u = x / size, v = y / size;
  // The tile: a square with rounded corners, a little inset, lit from the top.
  const float inset = 0.03f, corner = 0.2f;
  const float qx = std::fabs(u - 0.5f) - (0.5f - inset - corner),
              qy = std::fabs(v - 0.5f) - (0.5f - inset - corner);
  const float outside =
      std::hypot(std::fmax(qx, 0.0f), std::fmax(qy, 0.0f)) + std::fmin(std::fmax(qx, qy), 0.0f) - corner;
  const float tile = clamp01(0.5f - outside / px);
  if (tile <= 0) return {};
  Rgb c = mix(TILE_TOP, TILE_BOTTOM, smoothstep(0.05f, 0.95f, v));
  // A thin light edge around the tile.
  c = c + ACCENT * (0.35f * stroke((outside + 1.2f * px) / px, std::fmax(1.0f, size / 64)));

  // The radar disc.
  const float cx = 0.5f, cy = 0.5f, radius = 0.39f;
  const float du = (u - cx) / radius, dv = (v - cy) / radius;
  const float r = std::sqrt(du * du + dv * dv);
  const float rpx = px / radius;                  // one pixel in units of the radius
  const float line = std::fmax(1.1f, size / 48);  // stroke width in pixels
  if (r < 1) c = c + DISC * (0.45f * smoothstep(1.0f, 0.0f, r));
  c = c + CYAN * (0.95f * stroke((r - 1.0f) / rpx, line * 1.3f));
  c = c + ACCENT * (0.18f * std::exp(-sq((r - 1.0f) / (5 * rpx))));
  if (size >= 24) c = c + CYAN * (0.45f * stroke((r - 0.55f) / rpx, line * 0.8f));
  if (r < 1) {
    const float angle = std::atan2(dv, du);
    // The trail behind the edge (counter-clockwise), and the bright edge itself.
    const float behind = std::fmod(angle - SWEEP + 4 * PI, 2 * PI);
    if (behind < 1.6f) c = c + ACCENT * (0.9f * std::exp(-behind * 1.6f) * smoothstep(0.0f, 0.1f, r));
    const float edge = std::sin(angle - SWEEP) * r / rpx;
    if (std::cos(angle - SWEEP) > 0) c = c + CYAN * (0.95f * stroke(edge, line * 1.2f));
  }
  // The target blip ahead of the sweep, with its ring on the larger sizes, and the centre dot.
  const float bx = cx + std::cos(-0.25f) * 0.66f * radius, by = cy + std::sin(-0.25f) * 0.66f * radius;
  const float d = std::hypot(u - bx, v - by) / px;  // in pixels
  const float blip = std::fmax(1.2f, size / 30);
  c = c + AMBER * (1.1f * std::exp(-sq(d / blip)));
  if (size >= 32) c = c + AMBER * (0.8f * stroke(d - blip * 2.6f, line));
  c = c + CYAN * std::exp(-sq(std::hypot(u - cx, v - cy) / px / std::fmax(1.0f, size / 40)));
  return {c, tile};
}

}  // namespace

Picture draw_program_icon(int size) {
  const int ss = 4;  // samples per pixel along each side
  Picture pic{size, size, 4, std::vector<std::uint8_t>(std::size_t(size) * size * 4)};
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      Rgb sum{};
      float alpha = 0;
      for (int sy = 0; sy < ss; ++sy)
        for (int sx = 0; sx < ss; ++sx) {
          const Rgba s = shade(px + (sx + 0.5f) / ss, py + (sy + 0.5f) / ss, float(size));
          sum = sum + s.c * s.a;
          alpha += s.a;
        }
      std::uint8_t* out = &pic.pixels[(std::size_t(py) * size + px) * 4];
      const Rgb c = alpha > 0 ? sum * (1 / alpha) : Rgb{};
      out[0] = std::uint8_t(clamp01(c.r) * 255 + 0.5f);
      out[1] = std::uint8_t(clamp01(c.g) * 255 + 0.5f);
      out[2] = std::uint8_t(clamp01(c.b) * 255 + 0.5f);
      out[3] = std::uint8_t(clamp01(alpha / (ss * ss)) * 255 + 0.5f);
    }
  return pic;
}

}  // namespace kr::art
