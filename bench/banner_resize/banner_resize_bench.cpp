// kr_bench_banner_resize [--runs N]: median times (ms) of the banner's steps on this machine (and the
// fastest run of a whole rescale):
//   decode      Base64 PNG -> 8-bit RGBA source (once per banner, on a worker thread)
//   resample    Lanczos-3 from 2800x460 to the frame's size (every resize)
//   put_block   RGBA into the Tk photo with Tk_PhotoPutBlock (every resize)
//   rescale     resample + put_block: what one resize costs the GUI thread (target: at most 8 ms for a
//               1500-pixel-wide frame)
//   png_route   the alternative: encode the resampled picture as PNG (libpng) and let Tk decode it
// Needs an X display (Xvfb).
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_args.hpp"
#include "tk/photo.hpp"
#include "tk/tk.hpp"
#include "ui/main/banner_image.hpp"

namespace {

constexpr const char* kUsage =
    "usage: kr_bench_banner_resize [--runs N]\n"
    "  --runs N  timed runs of each step, the median printed (default 15, 1 to 1000)\n"
    "Needs an X display. Prints the banner's decode, resample and hand-over times.\n";

struct Times {
  double median, min;
};

Times times_ms(int runs, const std::function<void()>& fn) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    fn();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.front()};
}

double median_ms(int runs, const std::function<void()>& fn) {
  return times_ms(runs, fn).median;
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
  static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t n = std::uint32_t(bytes[i]) << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                            (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += letters[n >> 18 & 63];
    out += letters[n >> 12 & 63];
    out += i + 1 < bytes.size() ? letters[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? letters[n & 63] : '=';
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
  kr::bench::CommandLine line(argc, argv, kUsage);
  while (line.next())
    if (!line.number("--runs", runs, 1, 1000)) line.refuse();
  using kr::ui::BannerSource;
  using kr::ui::PictureSize;
  kr::tk::Tk gui;
  double decode = median_ms(runs, [] { BannerSource::from_base64(kr::ui::zone_banner_png()); });
  BannerSource source = BannerSource::from_base64(kr::ui::zone_banner_png());
  std::printf("decode 2800x460: %.1f ms\n", decode);
  std::printf("%-10s %12s %12s %22s %12s\n", "size", "resample", "put_block", "rescale (min)", "png_route");
  for (PictureSize size : {PictureSize{650, 228}, PictureSize{1000, 164}, PictureSize{1010, 112},
                           PictureSize{1500, 228}, PictureSize{2800, 460}}) {
    kr::ui::RgbaPicture pic = source.resample(size);
    auto put = [&](const kr::ui::RgbaPicture& p) {
      kr::tk::make_photo(gui, "bench_photo", p.size.width, p.size.height, p.pixels);
    };
    const double resample = median_ms(runs, [&] { source.resample(size); });
    const double put_block = median_ms(runs, [&] { put(pic); });
    const Times rescale = times_ms(runs, [&] { put(source.resample(size)); });
    const double png = median_ms(runs, [&] {
      gui.call({"image", "create", "photo", "bench_photo", "-format", "png", "-data", base64(png_of(pic))});
    });
    char label[32];
    std::snprintf(label, sizeof label, "%dx%d", size.width, size.height);
    std::printf("%-10s %9.1f ms %9.2f ms %9.1f ms (%5.1f ms) %9.1f ms\n", label, resample, put_block,
                rescale.median, rescale.min, png);
  }
  return 0;
}
