/*
 * Checks how the calculator finds and prepares item pictures. build_icon_index() maps lower-cased
 * file stems to picture paths over several folders in order of priority. For built-in pictures the
 * path is base64 text, decoded bytes, a size check from the header, full decoding, a crop to the
 * icon's box and a resize to 36 by 36.
 */
#include "calculator/calculator_icons.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "calculator/calculator_file.hpp"
#include "support/temp_folder.hpp"

namespace kr::calculator {
namespace {

namespace fs = std::filesystem;
using testing_files::TempFolder;
using testing_files::write_file;

TEST(CalculatorIcons, TheIndexTakesAFoldersFilesFirstAndTheFirstFileWins) {
  TempFolder root;
  const fs::path db = root.path() / "stalzone-database-main";
  const fs::path assets = root.path() / "assets";
  // The expected winners follow from two rules: files directly in a folder come before those in
  // its subfolders, and an earlier root comes before a later one. "TOP.Png" therefore beats
  // "sub/top.png", and "MixedCase.GIF" beats the PNG in assets.
  write_file(db / "sub" / "deep.png", "x");
  write_file(db / "sub" / "top.png", "x");  // the top folder's own top.png wins
  write_file(db / "TOP.Png", "x");
  write_file(db / "MixedCase.GIF", "x");
  write_file(db / "notes.txt", "x");
  write_file(db / "archive.png.bak", "x");
  write_file(assets / "mixedcase.png", "x");  // below the database folder wins
  write_file(assets / "only_here.png", "x");
#ifndef _WIN32  // wine makes no links
  write_file(root.path() / "elsewhere" / "linked.png", "x");
  fs::create_directory_symlink(root.path() / "elsewhere", db / "link");
#endif

  // The last root does not exist and must be passed over without an error.
  const IconIndex index = build_icon_index({db, assets, root.path() / "missing"});
  // The four keys are top, mixedcase, deep and only_here. The text file and the ".png.bak" file
  // are not pictures by their last extension.
  EXPECT_EQ(index.size(), 4u);
  EXPECT_EQ(index.at("top"), db / "TOP.Png");
  EXPECT_EQ(index.at("mixedcase"), db / "MixedCase.GIF");
  EXPECT_EQ(index.at("deep"), db / "sub" / "deep.png");
  EXPECT_EQ(index.at("only_here"), assets / "only_here.png");
#ifndef _WIN32
  EXPECT_FALSE(index.contains("linked")) << "folder links are not followed";
#endif
}

TEST(CalculatorIcons, KeysAndShrinkFactors) {
  EXPECT_EQ(icon_key("MedKit.PNG"), "medkit");
  EXPECT_EQ(icon_key("a.b.gif"), "a.b");
  // A name that is nothing but an extension keeps its text, so the key is never empty here.
  EXPECT_EQ(icon_key(".png"), ".png");
  EXPECT_EQ(icon_key("ПРИЦЕЛ.png"), "прицел");
  // The factor is the size divided by 36, rounded up: 100 / 36 is about 2.8 and gives 3, and 37
  // already needs 2. Rounding down would leave the picture larger than the icon.
  EXPECT_EQ(fallback_shrink_factor(100), 3);
  EXPECT_EQ(fallback_shrink_factor(36), 1);
  EXPECT_EQ(fallback_shrink_factor(37), 2);
  EXPECT_EQ(fallback_shrink_factor(1), 1);
}

TEST(CalculatorIcons, SizesComeFromTheHeaderAndHugePicturesAreRefused) {
  const std::string png = decode_base64(builtin_icon(PROTOARTIFACT_ID)->base64_png);
  const auto size = picture_dimensions(png);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 99);
  EXPECT_EQ(size->height, 77);
  const auto filter = picture_dimensions(decode_base64(builtin_icon(LOOT_FILTER_ID)->base64_png));
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->width, 100);
  EXPECT_EQ(filter->height, 98);
  // The length 10 is passed because the bytes contain zeros, which would end a plain C string
  // early. Width and height are stored low byte first: 0x64 0x00 is 100 and 0x25 0x00 is 37.
  const auto gif = picture_dimensions(std::string("GIF89a\x64\x00\x25\x00", 10));
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->width, 100);
  EXPECT_EQ(gif->height, 37);
  EXPECT_FALSE(picture_dimensions("not a picture"));
  EXPECT_FALSE(fits_pixel_cap({5000, 5000}));
  // A side of zero is refused too, although its pixel count is below any cap.
  EXPECT_FALSE(fits_pixel_cap({0, 5}));
  EXPECT_TRUE(fits_pixel_cap({4096, 4096}));
}

TEST(CalculatorIcons, TheBuiltInPicturesAreCroppedAndResizedTo36) {
  const ImageLibrary library = image_library();
  for (const char* id : {PROTOARTIFACT_ID, LOOT_FILTER_ID}) {
    const BuiltinIcon icon = *builtin_icon(id);
    const RgbaPixels cropped = crop(library.decode(decode_base64(icon.base64_png)), icon.box);
    EXPECT_EQ(cropped.width, icon.box.right - icon.box.left) << id;
    EXPECT_EQ(cropped.height, 68) << id;
    const RgbaPixels resized = library.resize(cropped, ICON_SIZE, ICON_SIZE);
    EXPECT_EQ(resized.width, 36);
    EXPECT_EQ(resized.height, 36);
    // Four bytes per pixel, so 36 * 36 * 4 = 5184.
    EXPECT_EQ(resized.pixels.size(), 36u * 36u * 4u);
  }
  EXPECT_FALSE(builtin_icon("gdj6"));
  // The 16 bytes are right for 2 by 2 pixels, so the cause of the throw is the box, whose 3
  // reaches past the picture's edge.
  EXPECT_THROW(crop({2, 2, std::vector<std::uint8_t>(16)}, {0, 0, 3, 1}), std::invalid_argument);
  // The signature is a valid PNG one, so the failure has to come from decoding what follows and
  // not from an unknown format.
  EXPECT_THROW(library.decode("\x89PNG\r\n\x1a\n broken"), std::exception);
}

}  // namespace
}  // namespace kr::calculator
