// Draws the calculator's two built-in icons: a glowing protoartefact stone and a gas-mask filter canister.
// Each object sits inside the crop box the calculator cuts out of its picture; the rest stays transparent.
#include <cmath>
#include <functional>

#include "art.hpp"
#include "paint.hpp"

namespace kr::art {
namespace {

struct Rgba {
  Rgb c;
  float a = 0;
};

// Samples `shade` 4 x 4 times per pixel and stores straight (not premultiplied) RGBA.
Picture render(int width, int height, const std::function<Rgba(float, float)>& shade) {
  const int ss = 4;
  Picture pic{width, height, 4, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      Rgb sum{};
      float alpha = 0;
      for (int sy = 0; sy < ss; ++sy)
        for (int sx = 0; sx < ss; ++sx) {
          Rgba s = shade(px + (sx + 0.5f) / ss, py + (sy + 0.5f) / ss);
          sum = sum + s.c * s.a;
          alpha += s.a;
        }
      std::uint8_t* out = &pic.pixels[(std::size_t(py) * width + px) * 4];
      Rgb c = alpha > 0 ? sum * (1 / alpha) : Rgb{};
      alpha /= ss * ss;
      out[0] = std::uint8_t(clamp01(c.r) * 255 + 0.5f);
      out[1] = std::uint8_t(clamp01(c.g) * 255 + 0.5f);
      out[2] = std::uint8_t(clamp01(c.b) * 255 + 0.5f);
      out[3] = std::uint8_t(clamp01(alpha) * 255 + 0.5f);
    }
  return pic;
}

// "Over" for straight colours.
Rgba over(Rgba top, Rgba under) {
  float a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {};
  Rgb c = (top.c * top.a + under.c * (under.a * (1 - top.a))) * (1 / a);
  return {c, a};
}

Rgba protoartifact(float x, float y) {
  const float cx = 44, cy = 36, radius = 24;
  float dx = (x - cx) / radius, dy = (y - cy) / radius;
  // A slightly lumpy stone: the outline wobbles with the angle.
  float angle = std::atan2(dy, dx);
  float wobble = 1 + 0.07f * std::sin(angle * 5 + 0.6f) + 0.04f * std::sin(angle * 9 + 2.0f);
  float r = std::sqrt(dx * dx + dy * dy) / wobble;
  Rgba halo{hex("#32d9e6"),
            0.55f * std::exp(-sq(std::max(0.0f, r - 0.9f) * 3.2f)) * (r > 0.9f ? 1.0f : 0.0f)};
  // Sparks orbiting the stone.
  for (int i = 0; i < 5; ++i) {
    float a = 0.7f + i * 1.3f, rr = 1.18f + 0.08f * (i % 2);
    float sx = cx + std::cos(a) * rr * radius, sy = cy + std::sin(a) * rr * radius * 0.9f;
    float d = std::hypot(x - sx, y - sy);
    halo.a = std::max(halo.a, 0.95f * std::exp(-d * d / 2.0f));
  }
  if (r >= 1) return halo;
  float z = std::sqrt(std::max(0.0f, 1 - r * r));
  // Light from the upper left.
  float light = clamp01(0.25f + 0.75f * (-dx * 0.45f - dy * 0.55f + z * 0.7f));
  Rgb body = mix(hex("#141f3a"), hex("#3a5f86"), light);
  // Glowing veins where the noise crosses its middle value.
  float n = fbm(dx * 2.2f + 5, dy * 2.2f + 1, 4);
  float vein = std::exp(-sq((n - 0.5f) / 0.035f));
  float core = std::exp(-r * r * 3.0f);
  Rgb c = body + hex("#5ff2ff") * (0.9f * vein) + hex("#8a7dff") * (0.55f * core);
  // Rim light and a small specular highlight.
  c = c + hex("#32d9e6") * (0.5f * cube(1 - z));
  float hx = dx + 0.38f, hy = dy + 0.42f;
  c = c + Rgb{1, 1, 1} * (0.55f * std::exp(-(hx * hx + hy * hy) * 28));
  float edge = clamp01((1 - r) * radius);  // anti-aliased rim
  return over({c, edge}, halo);
}

Rgba loot_filter(float x, float y) {
  const float cx = 41, half = 21, top = 26, bottom = 72, ry = 6;
  const float neck_half = 9, neck_top = 15, neck_ry = 3;
  Rgba out{};
  auto metal = [](float t, Rgb dark, Rgb light) {
    // t: -1 left edge .. 1 right edge of a cylinder; highlight a third from the left.
    float h = std::exp(-sq((t + 0.35f) / 0.32f));
    float shade = clamp01(0.35f + 0.5f * (1 - t * t) + 0.15f * -t);
    return mix(dark, light, shade) + Rgb{1, 1, 1} * (0.28f * h);
  };
  float t = (x - cx) / half;
  // Soft shadow below.
  float sh = sq((x - cx) / (half * 1.25f)) + sq((y - bottom - 3) / 5.0f);
  if (sh < 1) out = over({hex("#000000"), 0.35f * (1 - sh)}, out);
  // Body: between the top and the bottom ellipses.
  if (std::fabs(t) < 1) {
    float e = std::sqrt(1 - t * t) * ry;
    if (y > top - e && y < bottom + e) {
      Rgb c = metal(t, hex("#2a3324"), hex("#7d8c62"));
      float u = y - top;
      // Ribs.
      float rib = std::fmod(u + 100, 7.0f);
      if (u > 4 && u < 18 && rib < 1.6f) c = c * 0.55f;
      if (u > 34 && rib < 1.6f) c = c * 0.55f;
      // Label band.
      if (u > 20 && u < 32) {
        c = metal(t, hex("#6b4e16"), hex("#e6b85c"));
        if (u > 24.5f && u < 27.5f) c = c * 0.45f;
      }
      float aa =
          clamp01((1 - std::fabs(t)) * half) * clamp01(y - (top - e) + 0.5f) * clamp01(bottom + e - y + 0.5f);
      out = over({c, aa}, out);
    }
  }
  // Top cap face.
  float cap = sq((x - cx) / half) + sq((y - top) / ry);
  if (cap < 1)
    out = over(
        {mix(hex("#9aa982"), hex("#56623f"), clamp01((y - top + ry) / (2 * ry))), clamp01((1 - cap) * 8)},
        out);
  // Threaded neck on the cap.
  float tn = (x - cx) / neck_half;
  if (std::fabs(tn) < 1) {
    float e = std::sqrt(1 - tn * tn) * neck_ry;
    if (y > neck_top - e && y < top - 1 + e) {
      Rgb c = metal(tn, hex("#2b2f33"), hex("#a8b3bb"));
      if (std::fmod(y + 100, 2.5f) < 1.0f) c = c * 0.6f;
      out = over({c, clamp01((1 - std::fabs(tn)) * neck_half)}, out);
    }
  }
  float ring = sq((x - cx) / neck_half) + sq((y - neck_top) / neck_ry);
  if (ring < 1) out = over({ring > 0.45f ? hex("#c5ced4") : hex("#0b0f12"), clamp01((1 - ring) * 6)}, out);
  return out;
}

}  // namespace

Picture draw_protoartifact_icon() {
  return render(99, 77, protoartifact);
}
Picture draw_loot_filter_icon() {
  return render(100, 98, loot_filter);
}

}  // namespace kr::art
