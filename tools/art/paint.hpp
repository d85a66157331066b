// Small helpers for drawing pictures pixel by pixel: colours, blending, easing and value noise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace kr::art {

// Colours are plain float triples whose sums may pass 1, so glows can pile up and callers clamp
// when storing bytes. The noise is layered: fbm sums octaves of noise2, which blends hash2 values
// from four grid corners. Nothing keeps state, so equal coordinates give equal results.
struct Rgb {
  float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb operator*(Rgb a, float k) {
  return {a.r * k, a.g * k, a.b * k};
}

// "#08a7b9" -> 0..1 channels.
constexpr Rgb hex(std::string_view h) {
  auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  auto byte = [&](int i) { return float(nib(h[i]) * 16 + nib(h[i + 1])) / 255.0f; };
  return {byte(1), byte(3), byte(5)};
}

inline constexpr float PI = 3.14159265f;

// The radar's colours, which the banner and the program's icon share.
inline constexpr Rgb NIGHT = hex("#040d14");      // the sky's top, the icon tile's foot
inline constexpr Rgb DEEP_TEAL = hex("#0f3d4a");  // the horizon, the icon tile's top
inline constexpr Rgb CYAN = hex("#32d9e6");
inline constexpr Rgb ACCENT = hex("#16cedc");
inline constexpr Rgb AMBER = hex("#e6b85c");

inline float sq(float v) {
  return v * v;
}
inline float cube(float v) {
  return v * v * v;
}
inline float clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
// Reversed edges give a falling ramp: smoothstep(460, 430, y) is 0 at 460 and 1 at 430. Equal
// edges would divide by zero.
inline float smoothstep(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
inline Rgb mix(Rgb a, Rgb b, float t) {
  return a * (1 - t) + b * t;
}

// Deterministic hash of two integers to 0..1.
inline float hash2(int x, int y) {
  // Unsigned arithmetic lets the products wrap, where signed overflow would be undefined.
  std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xffffff) / float(0xffffff);
}

// Smooth value noise in 2D, 0..1.
inline float noise2(float x, float y) {
  // Floor, not a plain cast, keeps fractions in 0..1 below zero: -0.3 gives cell -1 and fraction
  // 0.7.
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  float fx = x - xi, fy = y - yi;
  float u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy);
  float a = hash2(xi, yi), b = hash2(xi + 1, yi), c = hash2(xi, yi + 1), d = hash2(xi + 1, yi + 1);
  return (a * (1 - u) + b * u) * (1 - v) + (c * (1 - u) + d * u) * v;
}

// Fractal sum of noise octaves, 0..1.
inline float fbm(float x, float y, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += noise2(x, y) * amp;
    norm += amp;
    x *= 2.03f;
    y *= 2.03f;
    amp *= 0.5f;
  }
  return sum / norm;
}

// Distance from point p to the segment a-b.
inline float segment_distance(float px, float py, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  // The end points must differ, or this divides zero by zero.
  float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace kr::art
