// Banner decoding (libpng) and Lanczos-3 resampling, both through ui/picture.
#include "ui/main/banner_image.hpp"

#include "kr_resources_embedded.hpp"
#include "ui/picture/png.hpp"
#include "ui/picture/resample.hpp"

namespace kr::ui {

std::string_view zone_banner_png() {
  return resources::zone_banner_base64();
}

std::optional<PictureSize> banner_target_size(int width, int height) {
  PictureSize size{width > 1 ? width : 1, height > 1 ? height : 1};
  if (size.width < 2 || size.height < 2) return std::nullopt;
  return size;
}

BannerSource::BannerSource(std::shared_ptr<const RgbaPicture> picture) : picture_(std::move(picture)) {}

BannerSource BannerSource::from_base64(std::string_view base64_png) {
  return BannerSource(std::make_shared<const RgbaPicture>(decode_base64_png(base64_png)));
}

PictureSize BannerSource::size() const {
  return picture_->size;
}

RgbaPicture BannerSource::resample(PictureSize size) const {
  return ui::resample(*picture_, size, Filter::lanczos3);
}

}  // namespace kr::ui
