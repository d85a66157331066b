// kr_bench_catalogue [--path <program folder>] [--runs N]
//
// (--one-build FOLDER CACHE: the child run that builds once and prints its milliseconds.)
//
// Without --path it generates a game-data folder of the real catalogue's size (9,802 files, 200 MB, 2,300
// distinct ids) once into the temporary folder and reuses it on later runs. It reads every file once so
// the build measures parsing with the files in the page cache, then prints min / median / max of: the
// first build on all hardware threads (walk, parse, merge, sort, publish, write the items cache), each in a
// new process as at a first start, against its goal of 30 ms, then the same build again in one process,
// beside the floor of the same run (walking the folder and reading every file on all
// threads, parsing nothing), the parts of the build, the build on one thread, and the load from the items
// cache against its goal.
#include <unistd.h>
#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <atomic>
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
#include "core/user_file.hpp"
#include "core/utf16.hpp"
#include "game_data/game_data.hpp"
#include "platform/memory.hpp"

#ifndef _WIN32
extern char** environ;
#endif

namespace {

constexpr const char* USAGE =
    "usage: kr_bench_catalogue [--path FOLDER] [--runs N]\n"
    "  --path FOLDER  a program folder holding stalzone-database-main (default: a generated bench-size one)\n"
    "  --runs N       timed runs of each figure (default 21, 1 to 1000)\n"
    "Prints min / median / max of the catalogue build and of the load from the items cache, with their\n"
    "goals, beside the floor of reading every file without parsing.\n";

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

// One line of figures; with a goal, the median against it and the verdict. Returns whether the goal is met.
bool report(const char* what, std::vector<double> times, double goal_ms = 0) {
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2] * 1e3;
  std::printf("%-46s %7.1f ms %8.1f ms %8.1f ms  %4zu", what, times.front() * 1e3, median, times.back() * 1e3,
              times.size());
  const bool met = goal_ms <= 0 || median <= goal_ms;
  if (goal_ms > 0) std::printf("   goal: median <= %.0f ms %s", goal_ms, met ? "\u2714" : "\u2718");
  std::printf("\n");
  return met;
}

// The floor of a build: the same walk and every file read whole, on all hardware threads, without a
// parse.
void read_all_files(const fs::path& items_folder) {
  const std::vector<kr::catalogue::ItemFile> files =
      kr::catalogue::list_item_files(items_folder, std::thread::hardware_concurrency());
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> bytes{0};
  const auto read = [&] {
    std::vector<char> buffer;
    std::size_t total = 0;
    for (std::size_t i; (i = next.fetch_add(8)) < files.size();) {
      for (std::size_t j = i; j < std::min(i + 8, files.size()); ++j)
        total += kr::core::read_file_into(files[j].path, kr::core::ITEM_FILE_BOUND, [&](std::size_t size) {
          if (buffer.size() < size) buffer.resize(size);
          return buffer.data();
        });
    }
    bytes += total;
  };
  {
    std::vector<std::jthread> helpers;
    for (unsigned t = 1; t < std::thread::hardware_concurrency(); ++t) helpers.emplace_back(read);
    read();
  }
  if (bytes.load() == 0) std::abort();
}

std::vector<double> repeat(int runs, const std::function<void()>& fn) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(seconds_of(fn));
  return times;
}

fs::path prepared_program_folder() {
  const kr::game_data::BenchShape shape;
  const fs::path folder =
      fs::temp_directory_path() / ("kr_bench_catalogue-v" + std::to_string(kr::game_data::GENERATOR_VERSION) +
                                   "-" + std::to_string(shape.files) + "-" + std::to_string(shape.ids) + "-" +
                                   std::to_string(shape.average_bytes) + "-" + std::to_string(shape.seed));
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

#ifndef _WIN32
// The first build as the program does it: once, in a new process. Runs this benchmark again with
// --one-build, which builds once and prints its milliseconds.
double build_in_new_process(const char* self, const CatalogueFiles& files) {
  int out[2];
  if (::pipe(out) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string folder = files.database_folder.string(), cache = files.items_cache_file.string();
  std::string flag = "--one-build";
  char* argv[] = {const_cast<char*>(self), flag.data(), folder.data(), cache.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self, &actions, nullptr, argv, environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char chunk[64];
  for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return std::strtod(text.c_str(), nullptr) / 1e3;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--one-build") {
    kr::platform::limit_allocator_arenas();
    const CatalogueFiles files{argv[2], argv[3]};
    fs::remove(files.items_cache_file);
    CatalogueState state;
    const double s = seconds_of([&] {
      if (!kr::catalogue::build_database_cache(files, state, {})) std::abort();
    });
    std::printf("%.3f\n", s * 1e3);
    return 0;
  }
  kr::platform::limit_allocator_arenas();  // as the program does
  fs::path program_folder;
  int runs = 21;
  kr::bench::CommandLine line(argc, argv, USAGE);
  while (line.next()) {
    if (line.is("--path")) {
      if (!line.next()) line.refuse("--path needs a folder");
      program_folder = std::string(line.arg());
    } else if (!line.number("--runs", runs, 1, 1000)) {
      line.refuse();
    }
  }
  if (program_folder.empty()) program_folder = prepared_program_folder();

  const fs::path scratch =
      fs::temp_directory_path() / ("kr_bench_catalogue_cache-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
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

  const auto build = [&](const BuildOptions& options) {
    return [&files, options] {
      CatalogueState state;
      fs::remove(files.items_cache_file);
      if (!kr::catalogue::build_database_cache(files, state, {}, options)) std::abort();
    };
  };
  std::printf("%-46s %10s %11s %11s  %4s\n", "", "min", "median", "max", "runs");
#ifndef _WIN32
  std::vector<double> first_builds;  // as the new process measured it: without its start and end
  for (int i = 0; i < runs; ++i) first_builds.push_back(build_in_new_process(argv[0], files));
  bool met = report("first build, in a new process as at a start", first_builds, 30);
  report("build again in the same process", repeat(runs, build({})));
#else
  bool met = report("first build, all threads", repeat(runs, build({})), 30);
#endif
  report("  floor: walk and read every file, no parse",
         repeat(runs, [&] { read_all_files(files.items_folder()); }));
  report("  of which walk + parse + merge + sort",
         repeat(runs, [&] { (void)kr::catalogue::scan_items_folder(files.items_folder()); }));
  report("  of which a walk alone (folders in parallel)", repeat(runs, [&] {
           (void)kr::catalogue::list_item_files(files.items_folder(), std::thread::hardware_concurrency());
         }));
  {
    CatalogueState state;
    kr::catalogue::build_database_cache(files, state, {});
    report("  of which the items cache written", repeat(runs, [&] {
             kr::catalogue::write_items_cache(files.items_cache_file, state.catalogue().item_database());
           }));
  }
  report("build, one thread", repeat(std::max(3, runs / 3), build({.threads = 1})));

  report("build, one thread, core::parse_json only",
         repeat(2, build({.threads = 1, .mode = kr::catalogue::ParseMode::reference})));

  // The items cache as the last build wrote it.
  CatalogueState built;
  kr::catalogue::build_database_cache(files, built, {});
  std::printf("items cache: %.1f KB, %zu records\n",
              static_cast<double>(fs::file_size(files.items_cache_file)) / 1e3, built.catalogue().size());
  met = report("load from the items cache",
               repeat(runs * 3,
                      [&] {
                        CatalogueState state;
                        kr::catalogue::load_item_database(files, state, {});
                        if (!state.database_ready()) std::abort();
                      }),
               30) &&
        met;
  fs::remove_all(scratch);
  std::printf("%s\n", met ? "PASS" : "FAIL");
  return met ? 0 : 1;
}
