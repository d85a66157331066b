// zone_banner: the backdrop label, Tk's own decoding first, then Lanczos rescaling on every resize.
#include "ui/main/banner_widget.hpp"

#include <optional>

#include "app/kovra_auction_radar.hpp"
#include "core/failure.hpp"
#include "tk/photo.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/widgets.hpp"
#include "ui/main/banner_image.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr::ui {

using tk::Obj;

namespace {

// Each banner label shows one photo image named after the label. A new picture replaces the image of that
// name (the label shows it at once) and the image goes when the label goes.
std::string photo_name(const std::string& label) {
  return "kr_banner" + label;
}

void register_release(tk::Tk& gui) {
  gui.command("kr_banner_release", [&gui](tk::Args args) {
    const std::string photo = photo_name(arg(args, 0).str());
    for (const Obj& name : gui.call({"image", "names"}).elements())
      if (name.str() == photo) gui.call({"image", "delete", photo});
    return Obj();
  });
}

}  // namespace

std::string lay_banner(tk::Tk& gui, const std::string& parent, std::string_view base64_png,
                       ImageLibrary library) {
  const std::string label = parent + std::string(paths::banner_suffix);
  const std::string photo = photo_name(label);
  gui.call({"label", label, "-bg", ui::palette::header, "-borderwidth", 0, "-anchor", "e"});
  gui.call({"place", label, "-x", 0, "-y", 0, "-relwidth", 1, "-relheight", 1});
  register_release(gui);
  gui.call({"bind", label, "<Destroy>", "kr_banner_release %W"});

  try {
    gui.call({"image", "create", "photo", photo, "-data", Obj(base64_png)});
    gui.call({label, "configure", "-image", photo});
  } catch (const tk::TclError&) {
    return label;  // plain: no picture, no resizing
  }
  if (library == ImageLibrary::unavailable) return label;
  std::optional<BannerSource> source;
  try {
    source = BannerSource::from_base64(base64_png);
  } catch (const core::Failure&) {
    return label;  // full size, unscaled
  }
  // The handler holds the full-size source for as long as the parent lives.
  std::string resize = gui.unique_command(
      "kr_banner_resize",
      [&gui, photo, source = *source](tk::Args args) {
        auto size = banner_target_size(int(arg(args, 0).as_int()), int(arg(args, 1).as_int()));
        if (!size) return Obj();
        const RgbaPicture picture = source.resample(*size);
        tk::make_photo(gui, photo, picture.size.width, picture.size.height, picture.pixels);
        return Obj();
      },
      parent);
  gui.call({"bind", parent, "<Configure>", "+" + resize + " %w %h"});
  return label;
}

}  // namespace kr::ui

namespace kr {

std::string KovraAuctionRadar::zone_banner(const std::string& parent) {
  return ui::lay_banner(gui, parent, ui::zone_banner_png());
}

}  // namespace kr
