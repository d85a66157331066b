// kr_make_art <folder>: writes zone_banner.png (8-bit palette), protoartifact_icon.png and
// loot_filter_icon.png (8-bit RGBA), and the program's icon kovra_radar.ico (the Windows executable's,
// 16 to 256 pixels) into the folder.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <vector>

#include "art.hpp"
#include "png_file.hpp"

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
    // The small icons at 100 to 200 % (16 to 32), the large ones (32 to 64), the shell's big views (256).
    std::vector<kr::art::Picture> icon;
    for (int size : {16, 20, 24, 32, 40, 48, 64, 256}) icon.push_back(kr::art::draw_program_icon(size));
    kr::art::write_ico(icon, dir / "kovra_radar.ico");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kr_make_art: %s\n", e.what());
    return 1;
  }
  return 0;
}
