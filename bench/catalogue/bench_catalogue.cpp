// kr_bench_catalogue [--path <program folder>] [--runs N]
//
// Without --path it generates the bench-size game-data folder once into the temporary folder and reuses it
// on later runs. It reads every file once so the build measures parsing with the files in the page cache,
// then prints min / median of: the full build on all hardware threads (walk, parse, merge, sort, publish,
// write the items cache), the same on one thread, and the load from the items cache.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_args.hpp"
#include "catalogue/catalogue_build.hpp"
#include "catalogue/database_loader.hpp"
#include "catalogue/folder_walk.hpp"
#include "catalogue/items_cache.hpp"
#include "core/utf16.hpp"
#include "game_data/game_data.hpp"

namespace {

// Times the catalogue build and the load from its cache file on one game-data folder, either given
// with --path or generated. main picks the folder, makes a scratch folder for the cache file and
// scans once to warm up. It then passes lambdas to repeat, whose list of seconds goes to report.
// The builds come before the loads, because the loads read the cache file that a build leaves in
// the scratch folder. The scratch folder is deleted at the end, while a generated game-data folder
// stays for later runs.
constexpr const char* kUsage =
    "usage: kr_bench_catalogue [--path FOLDER] [--runs N]\n"
    "  --path FOLDER  a program folder holding stalzone-database-main (default: a generated bench-size one)\n"
    "  --runs N       timed runs of each figure (default 9, 1 to 1000)\n"
    "Prints min / median of the catalogue build and of the load from the items cache.\n";

namespace fs = std::filesystem;
using kr::catalogue::BuildOptions;
using kr::catalogue::CatalogueFiles;
using kr::catalogue::CatalogueState;

// The steady clock never steps back, so a change of the system time during a run cannot distort
// the figure.
double seconds_of(const std::function<void()>& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes the list by value because it sorts it. The list must hold at least one time. The median is
// the element at size / 2: index 4 of 9 runs, and for an even count the upper of the two middle
// ones.
void report(const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%-50s min %8.1f ms   median %8.1f ms   (%zu runs)\n", what, times.front() * 1e3,
              times[times.size() / 2] * 1e3, times.size());
}

std::vector<double> repeat(int runs, const std::function<void()>& fn) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(seconds_of(fn));
  return times;
}

// The folder name carries the generator version and the shape's numbers, so a change to one of
// them leads to a new folder instead of reusing data of another shape.
fs::path prepared_program_folder() {
  const kr::game_data::BenchShape shape;
  const fs::path folder =
      fs::temp_directory_path() / ("kr_bench_catalogue-v" + std::to_string(kr::game_data::GENERATOR_VERSION) +
                                   "-" + std::to_string(shape.files) + "-" + std::to_string(shape.ids) + "-" +
                                   std::to_string(shape.average_bytes) + "-" + std::to_string(shape.seed));
  // The stamp is written last, so a folder left by an interrupted generation lacks it and is made
  // again from nothing.
  const fs::path stamp = folder / "complete";
  if (fs::exists(stamp)) return folder;
  std::printf("generating the bench folder in %s ...\n", kr::core::path_utf8(folder).c_str());
  fs::remove_all(folder);
  const auto summary =
      kr::game_data::make_bench_database(folder / kr::game_data::DATABASE_FOLDER_NAME, shape);
  std::printf("  %zu files, %zu ids, %.1f MB\n", summary.files, summary.ids,
              static_cast<double>(summary.bytes) / 1e6);
  std::ofstream(stamp) << "";
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path program_folder;
  int runs = 9;
  kr::bench::CommandLine line(argc, argv, kUsage);
  while (line.next()) {
    if (line.is("--path")) {
      // This second next() moves on to the option's value, so line.arg() below is the folder and
      // not "--path" itself.
      if (!line.next()) line.refuse("--path needs a folder");
      program_folder = std::string(line.arg());
    } else if (!line.number("--runs", runs, 1, 1000)) {
      line.refuse();
    }
  }
  if (program_folder.empty()) program_folder = prepared_program_folder();

  // The process id in the name keeps two benches running at the same time from sharing a cache
  // file.
  const fs::path scratch =
      fs::temp_directory_path() / ("kr_bench_catalogue_cache-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  // The cache file goes to the scratch folder, so a real program folder given with --path keeps
  // its own items cache untouched.
  CatalogueFiles files{program_folder / kr::game_data::DATABASE_FOLDER_NAME, scratch / "items_cache.json"};

  // Warm the page cache and show what the folder holds.
  const kr::catalogue::ItemsScan warm = kr::catalogue::scan_items_folder(files.items_folder());
  std::uintmax_t bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(files.items_folder()))
    if (entry.is_regular_file()) bytes += entry.file_size();
  std::printf("folder: %s\n  %zu item files, %.1f MB, %zu records made, %zu in the catalogue\n",
              kr::core::path_utf8(files.items_folder()).c_str(), warm.checked,
              static_cast<double>(bytes) / 1e6, warm.found, warm.records.size());
  std::printf("  hardware threads: %u\n", std::thread::hardware_concurrency());

  // Returns a callable for repeat. It holds its own copy of the options and makes a fresh
  // CatalogueState for each run.
  const auto build = [&](const BuildOptions& options) {
    return [&files, options] {
      CatalogueState state;
      // Deleting the old cache file makes each run start without one. The deletion is inside the
      // timed call and counts in the figure.
      fs::remove(files.items_cache_file);
      // A failed build ends the program, so that its short time cannot pass for a good result.
      if (!kr::catalogue::build_database_cache(files, state, {}, options)) std::abort();
    };
  };
  report("build, all threads (target < 150 ms)", repeat(runs, build({})));
  report("  of which walk + parse + merge + sort",
         repeat(runs, [&] { (void)kr::catalogue::scan_items_folder(files.items_folder()); }));
  report("  of which the walk (folders listed in parallel)", repeat(runs, [&] {
           (void)kr::catalogue::list_item_files(files.items_folder(), std::thread::hardware_concurrency());
         }));
  // One thread is slower, so a third of the runs is enough, but at least 3: 9 gives 3, 30 gives 10
  // and 1 still gives 3.
  report("build, one thread", repeat(std::max(3, runs / 3), build({.threads = 1})));

  report("build, one thread, core::parse_json only",
         repeat(2, build({.threads = 1, .mode = kr::catalogue::ParseMode::reference})));

  // The items cache as the last build wrote it.
  CatalogueState built;
  kr::catalogue::build_database_cache(files, built, {});
  std::printf("items cache: %.1f KB, %zu records\n",
              static_cast<double>(fs::file_size(files.items_cache_file)) / 1e3, built.catalogue().size());
  // Loads are short, so there are three times as many: 27 with the default of 9. The new state in
  // each run keeps an earlier load from making database_ready() true.
  report("load from the items cache (target < 30 ms)", repeat(runs * 3, [&] {
           CatalogueState state;
           kr::catalogue::load_item_database(files, state, {});
           if (!state.database_ready()) std::abort();
         }));
  fs::remove_all(scratch);
  return 0;
}
