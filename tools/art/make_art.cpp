// kr_make_art <folder>: writes zone_banner.png (8-bit palette), protoartifact_icon.png and
// loot_filter_icon.png (8-bit RGBA) into the folder.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "art.hpp"
#include "png_file.hpp"

// Draws the three pictures one at a time and writes each before drawing the next, so a failure
// leaves the earlier files in the folder. It returns 2 for a wrong argument count, 1 for an
// exception and 0 on success.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kr_make_art <folder>\n");
    return 2;
  }
  try {
    using kr::art::PngKind;
    std::filesystem::path dir = argv[1];
    kr::art::write_png(kr::art::draw_banner(), dir / "zone_banner.png", PngKind::palette);
    kr::art::write_png(kr::art::draw_protoartifact_icon(), dir / "protoartifact_icon.png", PngKind::rgba);
    kr::art::write_png(kr::art::draw_loot_filter_icon(), dir / "loot_filter_icon.png", PngKind::rgba);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kr_make_art: %s\n", e.what());
    return 1;
  }
  return 0;
}
