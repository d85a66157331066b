// Banner decoding (libpng) and Lanczos-3 resampling, both through ui/picture.
#include "ui/main/banner_image.hpp"

#include "core/base64.hpp"
#include "core/failure.hpp"
#include "kr_resources_embedded.hpp"
#include "ui/picture/png.hpp"
#include "ui/picture/resample.hpp"

namespace kr::ui {

std::string_view zone_banner_png() {
  return resources::zone_banner_base64();
}

std::optional<PictureSize> banner_target_size(int width, int height) {
  // A side of 0 or less becomes 1 and is then turned away by the check below: (0, 228) gives no
  // value, (600, 228) passes unchanged.
  PictureSize size{width > 1 ? width : 1, height > 1 ? height : 1};
  if (size.width < 2 || size.height < 2) return std::nullopt;
  return size;
}

BannerSource::BannerSource(std::shared_ptr<const Pixels> pixels) : pixels_(std::move(pixels)) {}

BannerSource BannerSource::from_base64(std::string_view base64_png) {
  // Text that is no Base64 ends in the same exception type that the banner's worker catches, so
  // the label just stays plain.
  const auto bytes = core::decode_base64(base64_png);
  if (!bytes) throw core::Failure("ValueError", "the picture is not Base64 text");
  // The compact palette form is tried first; only when it gives no value are the same bytes
  // decoded as RGBA.
  if (std::optional<PalettePicture> palette = decode_palette_png(*bytes))
    return BannerSource(std::make_shared<const Pixels>(std::move(*palette)));
  return BannerSource(std::make_shared<const Pixels>(decode_png(*bytes)));
}

PictureSize BannerSource::size() const {
  return std::visit([](const auto& pixels) { return pixels.size; }, *pixels_);
}

RgbaPicture BannerSource::resample(PictureSize size) const {
  // The variant picks the matching overload, so callers get RGBA from either storage form.
  return std::visit([&](const auto& pixels) { return ui::resample(pixels, size, Filter::lanczos3); },
                    *pixels_);
}

}  // namespace kr::ui
