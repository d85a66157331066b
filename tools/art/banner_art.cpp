// Draws the header banner: a dark "zone" at night (ridges, power lines, a cooling tower, ruins) under a
// radar sweep. The scene is laid out in a virtual space squeezed 2.1 times horizontally, because the main
// window shows the 2800 x 460 picture at about 650 x 230: there it looks undistorted.
#include <array>
#include <cmath>
#include <vector>

#include "art.hpp"
#include "paint.hpp"

namespace kr::art {
namespace {

constexpr float SQUEEZE = 2.1f;  // source pixels per virtual pixel, horizontally
const Rgb BACKGROUND = hex("#071923");
const Rgb SKY_TOP = NIGHT;
const Rgb HORIZON = DEEP_TEAL;
const Rgb RED = hex("#ff6767");

// Ground heights (y grows downwards) of the three ridges.
float far_ridge(float x) {
  return 262 - 70 * fbm(x / 210 + 3.1f, 0.5f, 5);
}
float mid_ridge(float x) {
  return 318 - 34 * fbm(x / 150 + 9.7f, 2.5f, 5);
}
float near_ground(float x) {
  return 392 - 16 * fbm(x / 90 + 1.3f, 7.5f, 4);
}

struct Radar {
  float cx = 470, cy = 232, radius = 168;
  float sweep = -0.62f;  // leading edge, radians (0 = east, negative = up)
};
const Radar RADAR;

struct Blip {
  float r, angle, size;
  Rgb colour;
  bool target;
};
const std::array<Blip, 7> BLIPS = {{
    {0.52f, -0.95f, 3.2f, hex("#32d9e6"), false},
    {0.80f, -1.35f, 2.6f, hex("#32d9e6"), false},
    {0.30f, -1.75f, 2.2f, hex("#9fe8ef"), false},
    {0.72f, -0.25f, 4.0f, hex("#e6b85c"), true},
    {0.90f, 0.70f, 2.4f, hex("#32d9e6"), false},
    {0.45f, 2.20f, 2.4f, hex("#ff6767"), false},
    {0.62f, 2.90f, 2.0f, hex("#32d9e6"), false},
}};

struct Pylon {
  float x, height;
};
const std::array<Pylon, 6> PYLONS = {
    {{230, 116}, {340, 132}, {470, 148}, {625, 156}, {840, 150}, {1250, 140}}};

float line_cover(float d, float width) {
  return clamp01(width * 0.5f + 0.5f - d);
}

float pylon_cover(float x, float y, const Pylon& p, float ground) {
  float top = ground - p.height;
  if (std::fabs(x - p.x) > 30 || y < top - 4 || y > ground + 1) return 0;
  float half_base = 16, half_top = 3;
  auto leg_x = [&](float yy, float side) {
    float t = (ground - yy) / p.height;
    return p.x + side * (half_base + (half_top - half_base) * t);
  };
  float d = 1e9f;
  for (float side : {-1.0f, 1.0f})
    d = std::min(d, segment_distance(x, y, leg_x(ground, side), ground, leg_x(top, side), top));
  // Cross-bracing between levels.
  const int levels = 6;
  for (int i = 0; i < levels; ++i) {
    float y0 = ground - p.height * 0.8f * i / levels, y1 = ground - p.height * 0.8f * (i + 1) / levels;
    d = std::min(d, segment_distance(x, y, leg_x(y0, -1), y0, leg_x(y1, 1), y1));
    d = std::min(d, segment_distance(x, y, leg_x(y0, 1), y0, leg_x(y1, -1), y1));
    d = std::min(d, segment_distance(x, y, leg_x(y1, -1), y1, leg_x(y1, 1), y1));
  }
  // Two cross-arms and the peak.
  float arm1 = top + 16, arm2 = top + 34;
  d = std::min(d, segment_distance(x, y, p.x - 26, arm1, p.x + 26, arm1));
  d = std::min(d, segment_distance(x, y, p.x - 19, arm2, p.x + 19, arm2));
  d = std::min(d, segment_distance(x, y, p.x - 26, arm1, p.x, top));
  d = std::min(d, segment_distance(x, y, p.x + 26, arm1, p.x, top));
  return line_cover(d, 1.7f);
}

float wire_cover(float x, float y) {
  float cover = 0;
  for (std::size_t i = 0; i + 1 < PYLONS.size(); ++i) {
    const Pylon& a = PYLONS[i];
    const Pylon& b = PYLONS[i + 1];
    if (x < a.x || x > b.x) continue;
    float ta = mid_ridge(a.x) - a.height, tb = mid_ridge(b.x) - b.height;
    float t = (x - a.x) / (b.x - a.x);
    float sag = 0.09f * (b.x - a.x);
    for (float dx : {-26.0f, 26.0f, -19.0f, 19.0f}) {
      float drop = (std::fabs(dx) > 20 ? 16.0f : 34.0f);
      float wy = ta + drop + (tb - ta) * t + sag * 4 * t * (1 - t);
      cover = std::max(cover, line_cover(std::fabs(y - wy), 0.9f) * 0.85f);
    }
  }
  return cover;
}

float cooling_tower_cover(float x, float y, float ground) {
  const float cx = 745, top = 176, waist_y = 246, waist = 27;
  if (y < top || y > ground + 2 || std::fabs(x - cx) > 60) return 0;
  float dy = (y - waist_y) / 58.0f;
  float half = waist * std::sqrt(1 + dy * dy) * (y < waist_y ? 1.0f : 1.08f);
  return clamp01(half + 0.5f - std::fabs(x - cx)) * clamp01(y - top + 0.5f);
}

float chimney_cover(float x, float y, float ground, float cx, float top, float half) {
  if (y < top || y > ground + 2) return 0;
  float h = half + (y - top) * 0.035f;
  return clamp01(h + 0.5f - std::fabs(x - cx)) * clamp01(y - top + 0.5f);
}

// Ruined blocks at the right, with a jagged skyline and a few lit windows. Returns cover; `window` gets the
// glow of a lit window when the point is inside one.
float ruins_cover(float x, float y, float ground, float& window) {
  window = 0;
  if (x < 880 || x > 1333) return 0;
  int block = int((x - 880) / 34);
  float height = 50 + 70 * hash2(block, 17);
  float jag = 10 * fbm(x / 6.0f, float(block), 3);
  float top = ground - height + jag;
  if (y < top) return 0;
  int wx = int(std::floor(x / 7.0f)), wy = int(std::floor(y / 9.0f));
  float fx = x / 7.0f - wx, fy = y / 9.0f - wy;
  if (y > top + 8 && y < ground - 8 && fx > 0.3f && fx < 0.75f && fy > 0.25f && fy < 0.7f &&
      hash2(wx, wy) > 0.93f)
    window = 0.8f + 0.2f * hash2(wy, wx);
  return clamp01(y - top + 0.5f);
}

Rgb sky(float x, float y) {
  float t = smoothstep(0, 300, y);
  Rgb c = mix(SKY_TOP, HORIZON, t * t);
  // Warm-cold glow over the horizon behind the radar.
  float gx = (x - RADAR.cx) / 520, gy = (y - 300) / 120;
  c = c + hex("#0a4a57") * (0.55f * std::exp(-(gx * gx + gy * gy)));
  // Faint bands of haze.
  float band = fbm(x / 160, y / 22, 4);
  c = c + hex("#0b3a46") * (0.35f * smoothstep(0.55f, 0.8f, band) * smoothstep(320, 120, y));
  // Stars.
  int sx = int(x / 3), sy = int(y / 3);
  float star = hash2(sx, sy);
  if (star > 0.992f && y < 240) c = c + hex("#9fd8e0") * ((star - 0.992f) * 90 * smoothstep(240, 60, y));
  return c;
}

Rgb radar_glow(float x, float y) {
  float u = (x - RADAR.cx) / RADAR.radius, v = (y - RADAR.cy) / RADAR.radius;
  float r = std::sqrt(u * u + v * v);
  float px = 1.0f / RADAR.radius;  // one virtual pixel in units of the radius
  Rgb c{};
  if (r > 1.15f) return c;
  // Disc tint and rings.
  c = c + hex("#0b4652") * (0.32f * smoothstep(1.0f, 0.0f, r) * (r < 1 ? 1.0f : 0.0f));
  for (float ring : {0.34f, 0.67f}) c = c + CYAN * (0.32f * std::exp(-sq((r - ring) / (1.1f * px))));
  c = c + CYAN * (0.7f * std::exp(-sq((r - 1.0f) / (1.3f * px))));
  c = c + ACCENT * (0.12f * std::exp(-sq((r - 1.0f) / (6 * px))));
  float angle = std::atan2(v, u);
  // Tick marks outside the outer ring, every 10 degrees.
  if (r > 1.0f && r < 1.05f) {
    float a = angle / (PI / 18);
    float frac = std::fabs(a - std::round(a)) * (PI / 18) * r * RADAR.radius;
    c = c + CYAN * (0.55f * line_cover(frac, 1.4f));
  }
  if (r >= 1.0f) return c;
  // Dashed crosshair.
  float dash = std::fmod(std::fabs(x - RADAR.cx) + std::fabs(y - RADAR.cy), 10.0f) < 6 ? 1.0f : 0.0f;
  c = c + CYAN * (0.22f * dash *
                  (line_cover(std::fabs(x - RADAR.cx), 1.0f) + line_cover(std::fabs(y - RADAR.cy), 1.0f)));
  // The sweep: a bright leading edge and a fading wedge behind it (counter-clockwise trail).
  float behind = std::fmod(angle - RADAR.sweep + 4 * PI, 2 * PI);  // 0 at the edge, grows behind
  if (behind < 1.4f) c = c + ACCENT * (0.6f * std::exp(-behind * 2.2f) * smoothstep(0.0f, 0.12f, r));
  float edge = std::fabs(std::sin(angle - RADAR.sweep)) * r * RADAR.radius;
  if (std::cos(angle - RADAR.sweep) > 0) c = c + CYAN * (0.9f * line_cover(edge, 1.6f));
  // Blips.
  for (const Blip& b : BLIPS) {
    float bx = RADAR.cx + std::cos(b.angle) * b.r * RADAR.radius;
    float by = RADAR.cy + std::sin(b.angle) * b.r * RADAR.radius;
    float d = std::hypot(x - bx, y - by);
    c = c + b.colour * (1.2f * std::exp(-sq(d / b.size)) + 0.35f * std::exp(-d / (b.size * 3)));
    if (b.target) c = c + b.colour * (0.8f * line_cover(std::fabs(d - b.size * 3.2f), 1.2f));
  }
  // Centre dot.
  c = c + CYAN * std::exp(-sq(std::hypot(x - RADAR.cx, y - RADAR.cy) / 2.5f));
  return c;
}

Rgb scene(float x, float y) {
  Rgb c = sky(x, y);
  // Far ridge in haze.
  float far = far_ridge(x);
  if (y > far)
    c = mix(c, mix(hex("#0b2a35"), hex("#0d3440"), smoothstep(far, far + 80, y)), clamp01(y - far + 0.5f));
  // Chimney smoke drifting to the right.
  float smoke = fbm(x / 26 - y / 40, y / 18, 4);
  float plume = smoothstep(60, 0, std::fabs(y - 120 - (x - 806) * 0.25f)) * smoothstep(798, 818, x) *
                smoothstep(1333, 1000, x);
  c = mix(c, hex("#1b3f49"), 0.45f * plume * smoothstep(0.45f, 0.75f, smoke));
  // Mid ridge with its buildings, then fog over it.
  float mid = mid_ridge(x);
  const Rgb silhouette = hex("#041017");
  float cover = clamp01(y - mid + 0.5f);
  cover = std::max(cover, cooling_tower_cover(x, y, mid));
  cover = std::max(cover, chimney_cover(x, y, mid, 800, 150, 5));
  cover = std::max(cover, chimney_cover(x, y, mid, 828, 172, 4));
  float window = 0;
  cover = std::max(cover, ruins_cover(x, y, mid, window));
  for (const Pylon& p : PYLONS) cover = std::max(cover, pylon_cover(x, y, p, mid_ridge(p.x)));
  cover = std::max(cover, wire_cover(x, y));
  c = mix(c, silhouette, cover);
  if (window > 0) c = mix(c, AMBER * 0.85f, window * cover);
  // Aviation lights on the chimneys.
  for (auto [lx, ly] : {std::array<float, 2>{800, 152}, std::array<float, 2>{828, 174}}) {
    float d = std::hypot(x - lx, y - ly);
    c = c + RED * (0.9f * std::exp(-d * d / 3.0f) + 0.18f * std::exp(-d / 7.0f));
  }
  float fog = fbm(x / 120, y / 14 + 4, 4);
  c = mix(c, hex("#123c47"),
          0.38f * smoothstep(0.4f, 0.75f, fog) * smoothstep(270, 320, y) * smoothstep(380, 330, y));
  // Near ground with a perspective grid running to the radar's horizon.
  float near = near_ground(x);
  if (y > near - 1) {
    Rgb ground = mix(hex("#06141c"), hex("#030a10"), smoothstep(near, 460, y));
    float depth = (y - 300) / 160;  // 0 at the horizon, 1 at the bottom edge
    float rays = std::fabs(std::fmod((x - RADAR.cx) / std::max(depth, 0.05f) + 10000, 70.0f) - 35) * depth;
    float rows = std::fabs(std::fmod(1.0f / std::max(depth, 0.05f) * 30, 12.0f) - 6);
    float grid = std::max(line_cover(rays, 1.0f), line_cover(rows * depth * 2, 1.0f) * 0.7f);
    ground = ground + ACCENT * (0.14f * grid * smoothstep(0.55f, 0.9f, depth));
    c = mix(c, ground, clamp01(y - near + 0.5f));
  }
  c = c + radar_glow(x, y);
  return c;
}

}  // namespace

Picture draw_banner() {
  const int width = 2800, height = 460, ss = 3;
  Picture pic{width, height, 3, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      Rgb sum{};
      for (int sy = 0; sy < ss; ++sy)
        for (int sx = 0; sx < ss; ++sx) {
          float x = (px + (sx + 0.5f) / ss) / SQUEEZE, y = py + (sy + 0.5f) / ss;
          sum = sum + scene(x, y);
        }
      Rgb c = sum * (1.0f / (ss * ss));
      // Blend into the panel colour at the left edge and softly at the top and bottom.
      float vx = px / SQUEEZE;
      float edge = smoothstep(40, 300, vx) * smoothstep(0, 26, py) * smoothstep(460, 430, py);
      c = mix(BACKGROUND, c, edge);
      std::uint8_t* out = &pic.pixels[(std::size_t(py) * width + px) * 3];
      out[0] = std::uint8_t(clamp01(c.r) * 255 + 0.5f);
      out[1] = std::uint8_t(clamp01(c.g) * 255 + 0.5f);
      out[2] = std::uint8_t(clamp01(c.b) * 255 + 0.5f);
    }
  }
  return pic;
}

}  // namespace kr::art
