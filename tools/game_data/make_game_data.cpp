// kr_make_game_data: writes a game-data folder into a program folder.
//
//   kr_make_game_data [--demo | --bench] [--files N] [--ids N] [--average-bytes N] [--seed N] [--replace]
//                     <program folder>
// creates <program folder>/stalzone-database-main/ru/items/...
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/utf16.hpp"
#include "game_data/game_data.hpp"

namespace {

// Returns the exit status for a bad command line, 2, so that callers can tell it from 1, a refused
// or failed write.
int usage() {
  std::fputs(
      "usage: kr_make_game_data [--demo | --bench] [--files N] [--ids N] [--average-bytes N] [--seed N]\n"
      "                         [--replace] <program folder>\n",
      stderr);
  return 2;
}

// Takes plain decimal digits only: a sign, a space, an empty text or a value beyond 64 bits fails.
// "12x" fails too, but only after 12 has gone into `out`, so a caller must not use `out` on false.
bool read_number(const char* text, std::uint64_t& out) {
  const std::string_view s(text);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

int main(int argc, char** argv) {
  bool demo = false, replace = false;
  kr::game_data::BenchShape shape;
  std::filesystem::path program_folder;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::uint64_t value = 0;
    // Steps `i` onto the option's value and sets `target` only on success. On failure `arg` still
    // holds the option name, so the chain below falls through to usage().
    const auto number_option = [&](std::uint64_t& target) {
      if (i + 1 >= argc || !read_number(argv[++i], value)) return false;
      target = value;
      return true;
    };
    // std::size_t need not be the same type as std::uint64_t, so these copies give number_option
    // something to bind to; the seed already has the right type.
    std::uint64_t files = shape.files, ids = shape.ids, bytes = shape.average_bytes;
    if (arg == "--demo") {
      demo = true;
    } else if (arg == "--bench") {
      demo = false;
    } else if (arg == "--replace") {
      replace = true;
    } else if (arg == "--files" && number_option(files)) {
      shape.files = files;
    } else if (arg == "--ids" && number_option(ids)) {
      shape.ids = ids;
    } else if (arg == "--average-bytes" && number_option(bytes)) {
      shape.average_bytes = bytes;
    } else if (arg == "--seed" && number_option(shape.seed)) {
    } else if (!arg.starts_with("--") && program_folder.empty()) {
      program_folder = arg;
    } else {
      return usage();
    }
  }
  if (program_folder.empty()) return usage();
  try {
    const std::filesystem::path database = program_folder / kr::game_data::DATABASE_FOLDER_NAME;
    if (std::filesystem::exists(database)) {
      if (!replace) {
        std::fprintf(stderr, "%s exists; pass --replace to write it anew\n",
                     kr::core::path_utf8(database).c_str());
        return 1;
      }
      // Generation replaces only files of the same names, so leftovers of a larger earlier run
      // would otherwise stay among the new ones.
      std::filesystem::remove_all(database);
    }
    const kr::game_data::Summary s = demo ? kr::game_data::make_demo_database(database)
                                          : kr::game_data::make_bench_database(database, shape);
    // Megabytes are decimal here: 200,000,000 bytes print as 200.0 MB.
    std::printf("%s: %zu files, %zu distinct ids, %.1f MB\n", kr::core::path_utf8(database).c_str(), s.files,
                s.ids, static_cast<double>(s.bytes) / 1e6);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kr_make_game_data: %s\n", e.what());
    return 1;
  }
}
