// The pictures kr_make_art draws, as raw 8-bit pixels (RGB or RGBA, rows top to bottom).
#pragma once

#include <cstdint>
#include <vector>

namespace kr::art {

struct Picture {
  int width = 0;
  int height = 0;
  int channels = 3;  // 3: RGB, 4: RGBA (not premultiplied)
  std::vector<std::uint8_t> pixels;
};

Picture draw_banner();                // 2800 x 460, RGB
Picture draw_protoartifact_icon();    // 99 x 77, RGBA
Picture draw_loot_filter_icon();      // 100 x 98, RGBA
Picture draw_program_icon(int size);  // size x size, RGBA (16 to 256)

}  // namespace kr::art
