#include "catalogue/catalogue_build.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "catalogue/folder_walk.hpp"
#include "core/text.hpp"

namespace kr::catalogue {
namespace {

constexpr std::size_t FILES_PER_CLAIM = 8;
// The item files of the game data are up to about 40 KB; a reader grows for a larger one.
constexpr std::size_t USUAL_FILE_BYTES = 64 * 1024;

// Texts kept for the length of a build in blocks that never move: a parsing thread's results, with an
// allocation per block rather than several per file. The allocator's arenas are shared by all threads
// (platform::ALLOCATOR_ARENAS), so every allocation on a parsing thread is a lock the others wait for.
class TextStore {
 public:
  TextStore() { grow(0); }

  std::string_view keep(std::string_view text) {
    if (free_ < text.size()) grow(text.size());
    char* const at = next_;
    std::memcpy(at, text.data(), text.size());
    next_ += text.size();
    free_ -= text.size();
    return {at, text.size()};
  }

 private:
  static constexpr std::size_t BLOCK_BYTES = 64 * 1024;

  void grow(std::size_t at_least) {
    const std::size_t size = std::max(BLOCK_BYTES, at_least);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    next_ = blocks_.back().get();
    free_ = size;
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  std::size_t free_ = 0;
};

// What one parsing thread works with.
struct Worker {
  ItemFileReader reader{USUAL_FILE_BYTES};
  TextStore texts;
  std::string lower_name;  // reused for every record
};

// A record made of one file (or none, when the file was skipped); its texts lie in a Worker's store.
struct ParsedFile {
  bool made = false;
  std::string_view id, name, category, lower_name;
};

bool is_protoartefact(std::string_view id, std::string_view name) {
  return id == "pre001" && core::casefold(name) == "протоартефакт";
}

// Walks the items folder and parses its files on several threads at once: a listed folder's files are
// parsed while other folders are still being listed. Folders are listed before files are parsed, so that
// the work is known early. The results come back in walk order; the caller's thread takes part and, once
// the walk order is known, reports progress in that order as the results before it complete.
class ParallelBuild {
 public:
  ParallelBuild(const std::filesystem::path& items_folder, ParseMode mode) : mode_(mode) {
    root_.path = items_folder;
    root_.relative.assign(1, '.');  // (not from a literal: GCC 12 warns falsely there)
    folders_.push_back(&root_);
  }

  void run(unsigned threads, const ProgressFn& progress, std::size_t& found) {
    // Every worker made here, its reader sized for a usual item file: their large buffers then come from
    // this thread's allocator arena, once, and go back to it, rather than growing in the arenas the parsing
    // threads share.
    for (unsigned t = 0; t < threads; ++t) workers_.push_back(std::make_unique<Worker>());
    {
      std::vector<std::jthread> helpers;  // joined on every way out
      helpers.reserve(threads - 1);
      for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back([this, worker = workers_[t].get()] { work_all(*worker); });
      try {
        while (step(*workers_[0])) {
          if (order_known()) report(progress, found);
        }
      } catch (...) {
        keep_failure(std::current_exception());
      }
    }
    if (failure_) std::rethrow_exception(failure_);
    order_known();
    report(progress, found);
  }

  // After run(): every file's result, in walk order; they and their texts live as long as this build.
  std::size_t files() const { return order_.size(); }
  ParsedFile& parsed(std::size_t i) const { return *order_[i].parsed; }

 private:
  // The results of one listed folder's files, in its listing order.
  struct FolderResults {
    explicit FolderResults(std::size_t files) : parsed(files), done(new std::atomic<bool>[files]()) {}
    std::vector<ParsedFile> parsed;
    std::unique_ptr<std::atomic<bool>[]> done;
  };
  struct Chunk {
    const WalkFolder* folder;
    FolderResults* results;
    std::size_t begin, end;
  };
  struct Slot {
    ParsedFile* parsed;
    const std::atomic<bool>* done;
  };

  void work_all(Worker& worker) {
    try {
      while (step(worker)) {
      }
    } catch (...) {
      keep_failure(std::current_exception());
    }
  }

  // Lists one folder or parses one chunk of files; false when nothing is left to do.
  bool step(Worker& worker) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock,
                  [this] { return stopped_ || !folders_.empty() || !chunks_.empty() || listing_ == 0; });
    if (stopped_) return false;
    if (!folders_.empty()) {
      WalkFolder* folder = folders_.back();
      folders_.pop_back();
      lock.unlock();
      list(*folder);
      return true;
    }
    if (chunks_.empty()) return false;  // every folder is listed and every file taken
    const Chunk chunk = chunks_.front();
    chunks_.pop_front();
    lock.unlock();
    for (std::size_t i = chunk.begin; i < chunk.end; ++i) {
      ParsedFile& out = chunk.results->parsed[i];
      if (const ItemRecord* record = worker.reader.read(*chunk.folder, chunk.folder->files[i], mode_)) {
        core::to_lower_into(record->name, worker.lower_name);
        out.made = true;
        out.id = worker.texts.keep(record->id);
        out.name = worker.texts.keep(record->name);
        out.category = worker.texts.keep(record->category);
        out.lower_name = worker.texts.keep(worker.lower_name);
      }
      chunk.results->done[i].store(true, std::memory_order_release);
    }
    return true;
  }

  void list(WalkFolder& folder) {
    try {
      list_folder(folder);
    } catch (...) {
      folder.files.clear();
      folder.sub_folders.clear();
      keep_failure(std::current_exception());
    }
    std::lock_guard lock(mutex_);
    FolderResults& results = results_.emplace_back(folder.files.size());
    results_of_.emplace(&folder, &results);
    for (std::size_t begin = 0; begin < folder.files.size(); begin += FILES_PER_CLAIM)
      chunks_.push_back({&folder, &results, begin, std::min(begin + FILES_PER_CLAIM, folder.files.size())});
    for (const auto& sub : folder.sub_folders) folders_.push_back(sub.get());
    listing_ += folder.sub_folders.size();
    --listing_;
    changed_.notify_all();
  }

  // True once every folder is listed; the first time, lays out the results in walk order.
  bool order_known() {
    if (order_laid_) return true;
    {
      std::lock_guard lock(mutex_);
      if (listing_ != 0) return false;
    }
    visit_in_walk_order(root_, [this](WalkFolder& folder) {
      FolderResults* results = results_of_.at(&folder);
      for (std::size_t i = 0; i < results->parsed.size(); ++i)
        order_.push_back({&results->parsed[i], &results->done[i]});
    });
    order_laid_ = true;
    return true;
  }

  // Walks the finished prefix of the results, counting records and reporting each 250th file.
  void report(const ProgressFn& progress, std::size_t& found) {
    while (cursor_ < order_.size() && order_[cursor_].done->load(std::memory_order_acquire)) {
      const bool made = order_[cursor_].parsed->made;
      ++cursor_;
      if (!made) continue;
      ++found;
      if (cursor_ % PROGRESS_EVERY_FILES == 0 && progress) progress(cursor_, found);
    }
  }

  void keep_failure(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = failure;
    stopped_ = true;  // the others stop at their next step
    changed_.notify_all();
  }

  const ParseMode mode_;
  std::vector<std::unique_ptr<Worker>> workers_;
  WalkFolder root_;
  std::mutex mutex_;  // guards what follows up to order_
  std::condition_variable changed_;
  std::vector<WalkFolder*> folders_;  // listed next, deepest first
  std::deque<Chunk> chunks_;
  std::size_t listing_ = 1;  // folders queued or being listed
  std::deque<FolderResults> results_;
  std::unordered_map<const WalkFolder*, FolderResults*> results_of_;
  bool stopped_ = false;
  std::exception_ptr failure_;
  // The caller's thread only.
  std::vector<Slot> order_;
  bool order_laid_ = false;
  std::size_t cursor_ = 0;
};

}  // namespace

unsigned configured_threads(const BuildOptions& options) {
  return std::max(options.threads != 0 ? options.threads : std::thread::hardware_concurrency(), 1u);
}

unsigned parsing_threads(const BuildOptions& options, std::size_t files) {
  unsigned threads = configured_threads(options);
  const std::size_t useful = (files + FILES_PER_CLAIM - 1) / FILES_PER_CLAIM;
  threads =
      static_cast<unsigned>(std::min<std::size_t>(std::max(threads, 1u), std::max<std::size_t>(useful, 1)));
  return threads;
}

bool is_protoartefact(const ItemRecord& item) {
  return is_protoartefact(item.id, item.name);
}

std::vector<ItemRecord> add_known_market_items(std::vector<ItemRecord> items) {
  std::erase_if(items, [](const ItemRecord& item) { return is_protoartefact(item); });
  return items;
}

ItemsScan scan_items_folder(const std::filesystem::path& items_folder, const BuildOptions& options,
                            const ProgressFn& progress) {
  ItemsScan scan;
  ParallelBuild build(items_folder, options.mode);
  build.run(configured_threads(options), progress, scan.found);
  scan.checked = build.files();

  // One record per id: the last one met, at the place where the id first appeared. The results stay
  // where the parse left them; only pointers to them are ordered.
  std::vector<ParsedFile*> unique;
  std::unordered_map<std::string_view, std::size_t> place;
  place.reserve(scan.checked);
  for (std::size_t i = 0; i < scan.checked; ++i) {
    ParsedFile& file = build.parsed(i);
    if (!file.made) continue;
    const auto [it, first] = place.try_emplace(file.id, unique.size());
    if (first)
      unique.push_back(&file);
    else
      unique[it->second] = &file;
  }
  std::erase_if(unique, [](const ParsedFile* file) { return is_protoartefact(file->id, file->name); });

  // Lower-cased names compared as UTF-8 bytes, which orders them by code point; equal names keep their
  // order.
  std::stable_sort(unique.begin(), unique.end(),
                   [](const ParsedFile* a, const ParsedFile* b) { return a->lower_name < b->lower_name; });
  // The texts leave the workers' stores for this thread's memory, and the stores are freed with the build.
  scan.records.reserve(unique.size());
  scan.lower_names.reserve(unique.size());
  for (const ParsedFile* file : unique) {
    scan.records.push_back({std::string(file->id), std::string(file->name), std::string(file->category)});
    scan.lower_names.emplace_back(file->lower_name);
  }
  return scan;
}

}  // namespace kr::catalogue
