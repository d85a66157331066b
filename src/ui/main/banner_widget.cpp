// zone_banner: the backdrop label, a decode on a worker thread, then Lanczos rescaling on every resize.
#include "ui/main/banner_widget.hpp"

#include <memory>
#include <optional>

#include "app/kovra_auction_radar.hpp"
#include "core/failure.hpp"
#include "platform/memory.hpp"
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

// One banner's state, owned by its command (deleted with the frame); GUI thread only.
struct Banner {
  std::string frame, label, photo;
  std::string text;                    // the Base64 PNG, until the decode starts
  bool decoding = false;               // the worker has been started
  std::optional<BannerSource> source;  // once the worker has decoded it
  std::optional<PictureSize> wanted;   // the frame's last size
  std::optional<PictureSize> shown;
};

void start_decoding(tk::Tk& gui, const std::shared_ptr<Banner>& banner);

// Puts the picture of the wanted size on show, once there is one to make and the label is on screen; the
// first time the label is on screen, starts the decode.
void show(tk::Tk& gui, const std::shared_ptr<Banner>& banner) {
  if (!banner->wanted || banner->shown == banner->wanted) return;
  if (!gui.call({"winfo", "viewable", banner->label}).as_bool()) return;  // <Visibility> comes back here
  if (!banner->source) {
    if (!banner->decoding) start_decoding(gui, banner);
    return;  // the decoded picture comes back here
  }
  const RgbaPicture picture = banner->source->resample(*banner->wanted);
  tk::make_photo(gui, banner->photo, picture.size.width, picture.size.height, picture.pixels);
  const bool first = !banner->shown;
  if (first) gui.call({banner->label, "configure", "-image", banner->photo});
  banner->shown = banner->wanted;
  // The decode and the first resample are a burst at the start, while the catalogue is loaded: what they
  // freed goes back to the system.
  if (first) platform::release_free_memory();
}

// The decode runs on a worker thread. Its result reaches the banner only while the frame lives: the
// command, which owns the state, goes with the frame.
void start_decoding(tk::Tk& gui, const std::shared_ptr<Banner>& banner) {
  banner->decoding = true;
  std::weak_ptr<Banner> target = banner;
  // The text goes with the worker (the banner needs it no more), and with it its memory once decoded.
  tk::start_worker([poster = gui.poster(), target, text = std::move(banner->text), &gui] {
    std::optional<BannerSource> source;
    try {
      source = BannerSource::from_base64(text);
    } catch (const core::Failure&) {
      return;  // no readable picture: the label stays plain
    }
    poster.post([&gui, target, source = std::move(*source)] {
      const std::shared_ptr<Banner> banner = target.lock();
      if (!banner) return;
      banner->source = source;
      show(gui, banner);
    });
  });
}

}  // namespace

std::string lay_banner(tk::Tk& gui, const std::string& parent, std::string_view base64_png) {
  auto banner = std::make_shared<Banner>();
  banner->frame = parent;
  banner->label = parent + std::string(paths::banner_suffix);
  banner->photo = photo_name(banner->label);
  banner->text = std::string(base64_png);
  const std::string& label = banner->label;
  gui.call({"label", label, "-bg", ui::palette::HEADER, "-borderwidth", 0, "-anchor", "e"});
  gui.call({"place", label, "-x", 0, "-y", 0, "-relwidth", 1, "-relheight", 1});
  register_release(gui);
  gui.call({"bind", label, "<Destroy>", "kr_banner_release %W"});

  // `<command> W H` on a size change of the frame, `<command>` when the label comes on screen.
  const std::string update = gui.unique_command(
      "kr_banner_update",
      [&gui, banner](tk::Args args) {
        if (args.size() >= 2) {
          const auto size = banner_target_size(int(arg(args, 0).as_int()), int(arg(args, 1).as_int()));
          if (!size) return Obj();
          banner->wanted = size;
        }
        show(gui, banner);
        return Obj();
      },
      parent);
  gui.call({"bind", parent, "<Configure>", "+" + update + " %w %h"});
  gui.call({"bind", label, "<Visibility>", update});

  return label;
}

}  // namespace kr::ui

namespace kr {

std::string KovraAuctionRadar::zone_banner(const std::string& parent) {
  return ui::lay_banner(gui, parent, ui::zone_banner_png());
}

}  // namespace kr
