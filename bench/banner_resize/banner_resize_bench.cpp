// kr_bench_banner_resize [--runs N]: min / median / max times (ms) of the banner's steps on this machine:
//   decode      Base64 PNG -> 8-bit RGBA source (once per banner, on a worker thread)
//   resample    Lanczos-3 from 2800x460 to the frame's size (every resize)
//   put_block   RGBA into the Tk photo with Tk_PhotoPutBlock (every resize)
//   rescale     resample + put_block: what one resize costs the GUI thread (goal: at most 8 ms for a
//               1500-pixel-wide frame, every run, so judged on the max)
//   png_route   the alternative: encode the resampled picture as PNG (libpng) and let Tk decode it
// Needs an X display (Xvfb). Exit status 1 when the goal is missed.
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_args.hpp"
#include "bench_figures.hpp"
#include "tk/photo.hpp"
#include "tk/tk.hpp"
#include "ui/main/banner_image.hpp"

namespace {

constexpr const char* USAGE =
    "usage: kr_bench_banner_resize [--runs N]\n"
    "  --runs N  timed runs of each step (default 15, 1 to 1000)\n"
    "Needs an X display. Prints the banner's decode, resample and hand-over times (min / median / max)\n"
    "and the rescale's goal and verdict.\n";

std::vector<double> times_ms(int runs, const std::function<void()>& fn) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    fn();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return times;
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
  static constexpr char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t n = std::uint32_t(bytes[i]) << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                            (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += LETTERS[n >> 18 & 63];
    out += LETTERS[n >> 12 & 63];
    out += i + 1 < bytes.size() ? LETTERS[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? LETTERS[n & 63] : '=';
  }
  return out;
}

std::vector<std::uint8_t> png_of(const kr::ui::RgbaPicture& pic) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = pic.size.width;
  image.height = pic.size.height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pic.pixels.data(), 0, nullptr);
  std::vector<std::uint8_t> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, pic.pixels.data(), 0, nullptr);
  out.resize(size);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 15;
  kr::bench::CommandLine line(argc, argv, USAGE);
  while (line.next())
    if (!line.number("--runs", runs, 1, 1000)) line.refuse();
  using kr::ui::BannerSource;
  using kr::ui::PictureSize;
  kr::tk::Tk gui;
  kr::bench::Report report;
  report.figure("decode 2800x460",
                times_ms(runs, [] { BannerSource::from_base64(kr::ui::zone_banner_png()); }), "ms");
  BannerSource source = BannerSource::from_base64(kr::ui::zone_banner_png());
  for (PictureSize size : {PictureSize{650, 228}, PictureSize{1000, 164}, PictureSize{1010, 112},
                           PictureSize{1500, 228}, PictureSize{2800, 460}}) {
    kr::ui::RgbaPicture pic = source.resample(size);
    auto put = [&](const kr::ui::RgbaPicture& p) {
      kr::tk::make_photo(gui, "bench_photo", p.size.width, p.size.height, p.pixels);
    };
    const std::string label = std::to_string(size.width) + "x" + std::to_string(size.height);
    report.figure(label + " resample", times_ms(runs, [&] { source.resample(size); }), "ms");
    report.figure(label + " put_block", times_ms(runs, [&] { put(pic); }), "ms");
    const auto rescale = times_ms(runs, [&] { put(source.resample(size)); });
    if (size.width == 1500)
      report.figure(label + " rescale", rescale, "ms", kr::bench::max_at_most(8));
    else
      report.figure(label + " rescale", rescale, "ms");
    report.figure(label + " png_route",
                  times_ms(runs,
                           [&] {
                             gui.call({"image", "create", "photo", "bench_photo", "-format", "png", "-data",
                                       base64(png_of(pic))});
                           }),
                  "ms");
  }
  return report.finish();
}
