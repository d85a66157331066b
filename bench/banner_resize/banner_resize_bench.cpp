// Prints median times (ms) of the banner's steps on this machine:
//   decode      Base64 PNG -> 8-bit RGB source (once per banner)
//   resample    Lanczos from 2800x460 to the frame's size (every resize)
//   put_block   RGBA into a new Tk photo with Tk_PhotoPutBlock (every resize)
//   png_route   the alternative: encode the resampled picture as PNG and let Tk decode it
#include <Magick++.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "tk/photo.hpp"
#include "tk/tk.hpp"
#include "ui/main/banner_image.hpp"

namespace {

double median_ms(int runs, const std::function<void()>& fn) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    fn();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  using kr::ui::BannerSource;
  using kr::ui::PictureSize;
  kr::tk::Tk gui;
  double decode = median_ms(9, [] { BannerSource::from_base64(kr::ui::zone_banner_png()); });
  BannerSource source = BannerSource::from_base64(kr::ui::zone_banner_png());
  std::printf("decode 2800x460: %.1f ms\n", decode);
  std::printf("%-10s %12s %12s %12s\n", "size", "resample", "put_block", "png_route");
  for (PictureSize size : {PictureSize{650, 228}, PictureSize{1000, 164}, PictureSize{1010, 112},
                           PictureSize{1500, 228}, PictureSize{2800, 460}}) {
    kr::ui::RgbaPicture pic = source.resample(size);
    double resample = median_ms(9, [&] { source.resample(size); });
    double put = median_ms(
        9, [&] { kr::tk::make_photo(gui, "bench_photo", pic.size.width, pic.size.height, pic.pixels); });
    double png = median_ms(9, [&] {
      Magick::Image image(Magick::Blob(pic.pixels.data(), pic.pixels.size()),
                          Magick::Geometry(size.width, size.height), 8, "RGBA");
      image.magick("PNG");
      Magick::Blob blob;
      image.write(&blob);
      gui.call({"image", "create", "photo", "bench_photo", "-data", blob.base64()});
    });
    char label[32];
    std::snprintf(label, sizeof label, "%dx%d", size.width, size.height);
    std::printf("%-10s %9.1f ms %9.2f ms %9.1f ms\n", label, resample, put, png);
  }
  return 0;
}
