// Writes game-data folders of the shape the catalogue reads: <database folder>/ru/items/<category>/...
// one JSON object per item file, with the name under name.lines.ru among other languages and long
// unrelated content. Two sizes: "bench", by default the size of the real game catalogue (9,802 files of
// 20.4 KB on average, 200 MB, 2,300 distinct ids, the rest variant files of the same ids in nested
// sub-folders; BenchShape sets other sizes) and "demo" (a few dozen named items).
// The content is invented and deterministic for a given shape and seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kr::game_data {

struct BenchShape {
  std::size_t files = 9802;           // item files in all
  std::size_t ids = 2300;             // distinct ids; the other files are variants of them
  std::size_t average_bytes = 19700;  // mean file size asked for (written: about 3 % more)
  std::uint64_t seed = 20240611;
};

struct Summary {
  std::size_t files = 0;
  std::size_t bytes = 0;
  std::size_t ids = 0;
};

// Writes the bench-size folder into `database_folder` (created when missing; existing files of the same
// names are replaced).
Summary make_bench_database(const std::filesystem::path& database_folder, const BenchShape& shape = {});

// One item of the demo folder.
struct DemoItem {
  std::string id;
  std::string name_ru;
  std::string name_en;
  std::string folder;  // below ru/items, "/" between parts
  bool with_category;  // the file names its category (the folder path); otherwise the folder serves
};
// The demo items in file-writing order.
const std::vector<DemoItem>& demo_items();

// Writes the demo folder into `database_folder`.
Summary make_demo_database(const std::filesystem::path& database_folder);

// Changes whenever the generated content changes, so that cached bench folders are made again.
inline constexpr int GENERATOR_VERSION = 2;

// The name of the game-data folder inside a program folder.
inline constexpr const char* DATABASE_FOLDER_NAME = "stalzone-database-main";

}  // namespace kr::game_data
