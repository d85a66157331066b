// Writes kr_make_art's pictures as PNG files with libpng: RGBA as it is, or reduced to a palette of at most
// 256 colours (median cut, Floyd-Steinberg dithering) for the large banner.
#pragma once

#include <filesystem>

#include "art.hpp"

namespace kr::art {

enum class PngKind { rgba, palette };

// Throws std::runtime_error when the file cannot be written.
void write_png(const Picture& pic, const std::filesystem::path& path, PngKind kind);

}  // namespace kr::art
