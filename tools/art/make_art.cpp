// kr_make_art <folder>: writes zone_banner.png (8-bit palette), protoartifact_icon.png and
// loot_filter_icon.png (8-bit RGBA) into the folder.
#include <Magick++.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "art.hpp"

namespace {

void write_png(const kr::art::Picture& pic, const std::filesystem::path& path, bool palette) {
  Magick::Blob raw(pic.pixels.data(), pic.pixels.size());
  Magick::Image image(raw, Magick::Geometry(pic.width, pic.height), 8, pic.channels == 4 ? "RGBA" : "RGB");
  image.interlaceType(Magick::NoInterlace);
  if (palette) {
    image.quantizeColors(256);
    image.quantizeDither(true);
    image.quantize();
    image.magick("PNG8");
  } else {
    image.magick("PNG32");
  }
  image.write(path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kr_make_art <folder>\n");
    return 2;
  }
  try {
    Magick::InitializeMagick(argv[0]);
    std::filesystem::path dir = argv[1];
    write_png(kr::art::draw_banner(), dir / "zone_banner.png", true);
    write_png(kr::art::draw_protoartifact_icon(), dir / "protoartifact_icon.png", false);
    write_png(kr::art::draw_loot_filter_icon(), dir / "loot_filter_icon.png", false);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kr_make_art: %s\n", e.what());
    return 1;
  }
  return 0;
}
