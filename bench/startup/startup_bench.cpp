// kr_bench_startup [--rounds N] [--settle SECONDS] [--settles N] [--keep] [--program FILE]: how long the
// program takes from process start to its main window being mapped, side by side with the bare-Tk floor
// (kr_bench_startup_floor: a 1500x860 window with a 200-row treeview and a 1500x250 photo), and what it
// keeps once it has settled.
//
// The program runs from a staged program folder in the temporary folder: a copy of the executable, a
// generated game-data folder of the real catalogue's size (9,802 files, 200 MB, 2,300 distinct ids) and its
// items cache, a CA bundle of a fresh test CA and an install.ini that points at a service address where
// nothing listens. The program on its items cache, the program on a first start (no items cache: it builds
// the catalogue from the game-data folder) and the floor run in turn after one warm-up run each; a round
// ends with SIGTERM as soon as the window is mapped. Then each, in turn and several times, is left running
// for the settle time and its resident memory and threads are read from /proc. Needs an X display (Xvfb).
//
// Goals: median ratio program / floor at most 1.3, for both starts; median resident memory after the settle
// time at most 35 MB, for both starts; when idle no more threads than the floor (the main thread and Tcl's
// notifier thread): workers end with their work.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_args.hpp"
#include "catalogue/database_loader.hpp"
#include "game_data/game_data.hpp"
#include "support/fake/test_ca.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* USAGE =
    "usage: kr_bench_startup [--rounds N] [--settle SECONDS] [--settles N] [--keep] [--program FILE]\n"
    "  --rounds N        timed rounds of each program after one warm-up (default 11, 1 to 100)\n"
    "  --settle SECONDS  how long each program runs before its memory and threads are read (default 5;\n"
    "                    0 skips the memory figures)\n"
    "  --settles N       settled runs of each program, in turn (default 3, 1 to 100)\n"
    "  --keep            keep the staged program folder (its path is printed) instead of removing it\n"
    "  --program FILE    stage this build of kovra_radar instead of the one built with the benchmark\n"
    "Needs an X display. Prints start-to-map times of the program and the bare-Tk floor side by side.\n";

// Sees the top-level windows made and mapped on the display.
class MapWatcher {
 public:
  MapWatcher() : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("cannot open the X display (is DISPLAY set?)");
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, True);
  }
  ~MapWatcher() { XCloseDisplay(display_); }
  MapWatcher(const MapWatcher&) = delete;
  MapWatcher& operator=(const MapWatcher&) = delete;

  void forget_pending() { XSync(display_, True); }

  // Waits for a top-level window made after the last forget_pending() to be mapped; false after `timeout`.
  bool wait_for_map(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::vector<Window> made;
    for (;;) {
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == CreateNotify) made.push_back(event.xcreatewindow.window);
        if (event.type == MapNotify && !event.xmap.override_redirect &&
            std::find(made.begin(), made.end(), event.xmap.window) != made.end())
          return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left.count()));
    }
  }

 private:
  Display* display_;
};

class Child {
 public:
  Child(const fs::path& exe, const std::vector<std::string>& extra_env, const fs::path& log) {
    std::vector<std::string> env_text(extra_env);
    for (char** e = environ; *e; ++e) {
      const std::string_view entry(*e);
      const bool replaced = std::any_of(extra_env.begin(), extra_env.end(), [&](const std::string& x) {
        return entry.substr(0, entry.find('=') + 1) == x.substr(0, x.find('=') + 1);
      });
      if (!replaced) env_text.emplace_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = exe.string();
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int err = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) throw std::runtime_error("cannot start " + path);
  }
  ~Child() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool running() const {
    int status = 0;
    return waitpid(pid_, &status, WNOHANG) == 0;
  }

 private:
  pid_t pid_ = 0;
};

struct Program {
  const char* name;
  fs::path exe;
  std::vector<std::string> env;
};

// Milliseconds from starting `program` to its window being mapped.
double time_to_map(MapWatcher& watcher, const Program& program, const fs::path& log) {
  watcher.forget_pending();
  const auto start = Clock::now();
  Child child(program.exe, program.env, log);
  if (!watcher.wait_for_map(std::chrono::seconds(20)))
    throw std::runtime_error(std::string(program.name) + " mapped no window in 20 s (see " + log.string() +
                             ")");
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Settled {
  double rss_mb = 0;
  int threads = 0;
  std::map<std::string, int> thread_names;
};

Settled settle(MapWatcher& watcher, const Program& program, const fs::path& log, int seconds) {
  watcher.forget_pending();
  Child child(program.exe, program.env, log);
  if (!watcher.wait_for_map(std::chrono::seconds(20)))
    throw std::runtime_error(std::string(program.name) + " mapped no window in 20 s (see " + log.string() +
                             ")");
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  if (!child.running()) throw std::runtime_error(std::string(program.name) + " ended early");
  Settled s;
  std::ifstream status("/proc/" + std::to_string(child.pid()) + "/status");
  for (std::string line; std::getline(status, line);) {
    std::istringstream words(line);
    std::string key;
    long value = 0;
    words >> key >> value;
    if (key == "VmRSS:") s.rss_mb = value / 1024.0;
    if (key == "Threads:") s.threads = static_cast<int>(value);
  }
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(child.pid()) + "/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    ++s.thread_names[name];
  }
  return s;
}

struct Stats {
  double min = 0, median = 0, max = 0;
};

Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// The program folder: executable, install.ini, CA bundle, game data and its items cache.
fs::path stage_program_folder(const fs::path& program) {
  std::string pattern = (fs::temp_directory_path() / "kr_bench_startup-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder in the temporary folder");
  const fs::path stage = pattern;
  fs::copy_file(program, stage / "kovra_radar");
  // Port 9 on the loopback: nothing listens there, so every request is refused at once.
  write_file(stage / "install.ini",
             "[install]\nservice_base_url = https://127.0.0.1:9\nca_bundle = ca-bundle.pem\n");
  write_file(stage / "ca-bundle.pem", kr::test::TestCa::make().cert_pem());
  const kr::game_data::Summary made = kr::game_data::make_bench_database(
      stage / kr::game_data::DATABASE_FOLDER_NAME, kr::game_data::BenchShape{});
  std::printf("game data: %zu files, %zu distinct ids, %.1f MB\n", made.files, made.ids,
              static_cast<double>(made.bytes) / 1e6);
  fs::create_directories(stage / "userdata");
  return stage;
}

kr::catalogue::CatalogueFiles catalogue_files(const fs::path& stage) {
  return {stage / kr::game_data::DATABASE_FOLDER_NAME, stage / "items_cache.json"};
}

void write_items_cache(const fs::path& stage) {
  kr::catalogue::CatalogueState state;
  if (!kr::catalogue::build_database_cache(catalogue_files(stage), state, {}))
    throw std::runtime_error("the staged catalogue did not build");
}

const char* verdict(bool met) {
  return met ? "\u2714" : "\u2718";
}

// Several settled runs of one program: min / median / max of the resident memory and, with a goal, the
// verdict on the median; the threads of the run with the most. Returns whether the goal is met.
bool print_settled(const char* what, const std::vector<Settled>& runs, double goal_mb = 0) {
  std::vector<double> rss;
  const Settled* most = &runs.front();
  for (const Settled& s : runs) {
    rss.push_back(s.rss_mb);
    if (s.threads > most->threads) most = &s;
  }
  const Stats memory = stats(rss);
  std::string names;
  for (const auto& [name, count] : most->thread_names)
    names += (names.empty() ? "" : ", ") + name + (count > 1 ? " x" + std::to_string(count) : "");
  const bool met = goal_mb <= 0 || memory.median <= goal_mb;
  const std::string goal = goal_mb > 0 ? std::string(verdict(met)) : "";
  std::printf("  %-34s %6.1f MB %6.1f MB %6.1f MB  %-2s %2d thread(s): %s\n", what, memory.min, memory.median,
              memory.max, goal.c_str(), most->threads, names.c_str());
  return met;
}

constexpr double MEMORY_GOAL_MB = 35;
constexpr double RATIO_GOAL = 1.3;

void print_times(const char* what, const Stats& s) {
  std::printf("  %-36s %8.1f ms %8.1f ms %8.1f ms\n", what, s.min, s.median, s.max);
}

// Pair by pair against the floor; returns whether the median meets the goal.
bool print_ratio(const char* what, const Stats& s) {
  const bool met = s.median <= RATIO_GOAL;
  std::printf("  %-36s %8.2f    %8.2f    %8.2f      goal: median <= %.2f %s\n", what, s.min, s.median, s.max,
              RATIO_GOAL, verdict(met));
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 11;
  int settle_seconds = 5;
  int settles = 3;
  bool keep = false;
  fs::path program_file = KR_PROGRAM_PATH;
  kr::bench::CommandLine line(argc, argv, USAGE);
  while (line.next()) {
    if (line.is("--keep")) {
      keep = true;
    } else if (line.is("--program")) {
      if (!line.next()) line.refuse("--program needs a file");
      program_file = std::string(line.arg());
    } else if (!line.number("--rounds", rounds, 1, 100) && !line.number("--settle", settle_seconds, 0, 600) &&
               !line.number("--settles", settles, 1, 100)) {
      line.refuse();
    }
  }
  try {
    MapWatcher watcher;
    const fs::path stage = stage_program_folder(program_file);
    write_items_cache(stage);
    const fs::path cache = catalogue_files(stage).items_cache_file;
    const fs::path kept_cache = stage / "items_cache.kept";
    fs::copy_file(cache, kept_cache);
    // A start on the items cache gets the whole cache back (a first start ended at its window may have left
    // it cut short); a first start finds none.
    const auto with_cache = [&] { fs::copy_file(kept_cache, cache, fs::copy_options::overwrite_existing); };
    const auto without_cache = [&] { fs::remove(cache); };
    const fs::path log = stage / "runs.log";
    const Program program{
        "program", stage / "kovra_radar", {"LOCALAPPDATA=" + (stage / "userdata").string()}};
    const Program floor{"floor", KR_FLOOR_PATH, {}};
    std::printf("stage: %s\n", stage.c_str());

    with_cache();
    time_to_map(watcher, program, log);  // warm-up: page cache, first data files
    without_cache();
    time_to_map(watcher, program, log);
    time_to_map(watcher, floor, log);
    std::vector<double> cached, first, bare, cached_ratio, first_ratio;
    for (int r = 0; r < rounds; ++r) {
      with_cache();
      cached.push_back(time_to_map(watcher, program, log));
      without_cache();
      first.push_back(time_to_map(watcher, program, log));
      bare.push_back(time_to_map(watcher, floor, log));
      cached_ratio.push_back(cached.back() / bare.back());
      first_ratio.push_back(first.back() / bare.back());
    }
    std::printf("start to mapped window (%d rounds, in turn)  min        median     max\n", rounds);
    print_times("program, items cache", stats(cached));
    print_times("program, first start (builds)", stats(first));
    print_times("bare-Tk floor", stats(bare));
    bool ok = print_ratio("ratio items cache / floor", stats(cached_ratio));
    ok = print_ratio("ratio first start / floor", stats(first_ratio)) && ok;

    if (settle_seconds > 0) {
      std::printf(
          "after %d s, %d runs each in turn: resident memory (goal: median <= %.0f MB) and threads "
          "(goal: as the floor)\n",
          settle_seconds, settles, MEMORY_GOAL_MB);
      std::printf("  %-34s %9s %9s %9s\n", "", "min", "median", "max");
      std::vector<Settled> bare_settled, cached_settled, first_settled;
      for (int r = 0; r < settles; ++r) {
        bare_settled.push_back(settle(watcher, floor, log, settle_seconds));
        with_cache();
        cached_settled.push_back(settle(watcher, program, log, settle_seconds));
        without_cache();
        first_settled.push_back(settle(watcher, program, log, settle_seconds));
        if (!fs::exists(cache)) throw std::runtime_error("the first start wrote no items cache");
      }
      print_settled("bare-Tk floor", bare_settled);
      ok = print_settled("program, items cache", cached_settled, MEMORY_GOAL_MB) && ok;
      ok = print_settled("program, first start (builds)", first_settled, MEMORY_GOAL_MB) && ok;
      int floor_threads = 0;
      for (const Settled& s : bare_settled) floor_threads = std::max(floor_threads, s.threads);
      for (const auto* runs : {&cached_settled, &first_settled})
        for (const Settled& s : *runs) ok = ok && s.threads <= floor_threads;
    }
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    std::error_code ec;
    if (!keep) fs::remove_all(stage, ec);
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kr_bench_startup: %s\n", e.what());
    return 1;
  }
}
