// Banner decoding and Lanczos resampling with GraphicsMagick's Magick++.
#include "ui/main/banner_image.hpp"

#include <Magick++.h>

#include <exception>
#include <mutex>
#include <string>

#include "core/failure.hpp"
#include "kr_resources_embedded.hpp"

namespace kr::ui {

struct BannerSource::Image {
  Magick::Image picture;
};

namespace {

void init_magick() {
  static std::once_flag once;
  std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

bool is_base64_text(std::string_view text) {
  for (unsigned char c : text) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
              c == '/' || c == '=' || c == '\n' || c == '\r';
    if (!ok) return false;
  }
  return !text.empty();
}

}  // namespace

std::string_view zone_banner_png() {
  return resources::zone_banner_base64();
}

std::optional<PictureSize> banner_target_size(int width, int height) {
  PictureSize size{width > 1 ? width : 1, height > 1 ? height : 1};
  if (size.width < 2 || size.height < 2) return std::nullopt;
  return size;
}

BannerSource::BannerSource(std::shared_ptr<const Image> image) : image_(std::move(image)) {}

BannerSource BannerSource::from_base64(std::string_view base64_png) {
  if (!is_base64_text(base64_png)) throw core::Failure("ValueError", "the picture is not Base64 text");
  try {
    init_magick();
    Magick::Blob blob;
    blob.base64(std::string(base64_png));
    if (blob.length() == 0) throw core::Failure("ValueError", "the picture is empty");
    auto image = std::make_shared<Image>();
    image->picture.magick("PNG");
    image->picture.read(blob);
    image->picture.type(Magick::TrueColorType);
    image->picture.depth(8);
    if (image->picture.columns() == 0 || image->picture.rows() == 0)
      throw core::Failure("ValueError", "the picture has no pixels");
    return BannerSource(std::move(image));
  } catch (const core::Failure&) {
    throw;
  } catch (const Magick::Exception& e) {
    throw core::Failure("ValueError", std::string("cannot read the picture: ") + e.what());
  } catch (const std::exception& e) {
    throw core::Failure("OSError", std::string("image library failed: ") + e.what());
  }
}

PictureSize BannerSource::size() const {
  return {int(image_->picture.columns()), int(image_->picture.rows())};
}

RgbaPicture BannerSource::resample(PictureSize size) const {
  if (size.width < 1 || size.height < 1) throw core::Failure("ValueError", "a picture side is below 1");
  try {
    Magick::Image copy = image_->picture;  // shares pixels until changed
    copy.filterType(Magick::LanczosFilter);
    Magick::Geometry geometry(size.width, size.height);
    geometry.aspect(true);  // exactly this size, stretched in each direction
    copy.resize(geometry);
    RgbaPicture out{size, std::vector<std::uint8_t>(std::size_t(size.width) * size.height * 4)};
    copy.write(0, 0, size.width, size.height, "RGBA", Magick::CharPixel, out.pixels.data());
    // The source has no transparency: make every pixel opaque whatever the library reports.
    for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    return out;
  } catch (const Magick::Exception& e) {
    throw core::Failure("ValueError", std::string("cannot resample the picture: ") + e.what());
  }
}

}  // namespace kr::ui
