// The banner picture as pixels: the embedded PNG decoded once (kept as palette indices when it is a palette
// PNG, as the banner is: 1.3 MB instead of 5.2 MB of RGBA) and resampled with the Lanczos filter to any
// size, for the widget code to hand to Tk. No widgets here.
//
//   BannerSource source = BannerSource::from_base64(zone_banner_png());  // 2800 x 460
//   RgbaPicture pic = source.resample({600, 228});  // exactly 600 x 228, stretched, not cropped
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <variant>

#include "ui/picture/picture.hpp"

namespace kr::ui {

// The embedded banner: Base64 text of a 2800 x 460 PNG in 8-bit palette colours.
std::string_view zone_banner_png();

// The size the banner takes for a frame whose <Configure> event reports `width` x `height`: each side at
// least 1; no value (keep the picture on show) while either side is below 2, as before the first layout.
std::optional<PictureSize> banner_target_size(int width, int height);

// The decoded full-size picture. Every resample starts from it, never from an earlier result. Copies
// share the pixels.
class BannerSource {
 public:
  // Decodes Base64 PNG text. Throws core::Failure("ValueError", ...) for text or data that is not a
  // readable picture.
  static BannerSource from_base64(std::string_view base64_png);

  PictureSize size() const;
  // The whole picture resampled to exactly `size` (aspect ratio not kept) with the Lanczos-3 filter.
  // Throws core::Failure("ValueError", ...) for a side below 1.
  RgbaPicture resample(PictureSize size) const;

 private:
  using Pixels = std::variant<PalettePicture, RgbaPicture>;
  explicit BannerSource(std::shared_ptr<const Pixels> pixels);
  std::shared_ptr<const Pixels> pixels_;
};

}  // namespace kr::ui
