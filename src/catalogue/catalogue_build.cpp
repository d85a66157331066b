#include "catalogue/catalogue_build.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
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

struct ParsedFile {
  std::optional<ItemRecord> record;
  std::string lower_name;
};

// Walks the items folder and parses its files on several threads at once: a listed folder's files are
// parsed while other folders are still being listed. Folders are listed before files are parsed, so that
// the work is known early. The results come back in walk order; the caller's thread takes part and, once
// the walk order is known, reports progress in that order as the results before it complete.
class ParallelBuild {
 public:
  ParallelBuild(const std::filesystem::path& items_folder, ParseMode mode)
      : mode_(mode), root_{items_folder, std::string(1, '.'), {}, {}} {
    folders_.push_back(&root_);
  }

  void run(unsigned threads, const ProgressFn& progress, std::size_t& found) {
    // Every reader made here, sized for a usual item file: their large buffers then come from this
    // thread's allocator arena, once, and go back to it, instead of growing in each parsing thread's own
    // arena, which would keep the pages after the threads end.
    std::vector<std::unique_ptr<ItemFileReader>> readers;
    for (unsigned t = 0; t < threads; ++t)
      readers.push_back(std::make_unique<ItemFileReader>(USUAL_FILE_BYTES));
    {
      std::vector<std::jthread> helpers;  // joined on every way out
      helpers.reserve(threads - 1);
      for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back([this, reader = readers[t].get()] { work_all(*reader); });
      try {
        while (step(*readers[0])) {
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

  // After run(): every file's result, in walk order; they live as long as this build.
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

  void work_all(ItemFileReader& reader) {
    try {
      while (step(reader)) {
      }
    } catch (...) {
      keep_failure(std::current_exception());
    }
  }

  // Lists one folder or parses one chunk of files; false when nothing is left to do.
  bool step(ItemFileReader& reader) {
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
      out.record = reader.read(chunk.folder->files[i], mode_);
      if (out.record) out.lower_name = core::to_lower(out.record->name);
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
      const bool made = order_[cursor_].parsed->record.has_value();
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
  return item.id == "pre001" && core::casefold(item.name) == "протоартефакт";
}

std::vector<ItemRecord> add_known_market_items(std::vector<ItemRecord> items) {
  std::erase_if(items, is_protoartefact);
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
    if (!file.record) continue;
    const auto [it, first] = place.try_emplace(file.record->id, unique.size());
    if (first)
      unique.push_back(&file);
    else
      unique[it->second] = &file;
  }
  std::erase_if(unique, [](const ParsedFile* file) { return is_protoartefact(*file->record); });

  // Lower-cased names compared as UTF-8 bytes, which orders them by code point; equal names keep their
  // order.
  std::stable_sort(unique.begin(), unique.end(),
                   [](const ParsedFile* a, const ParsedFile* b) { return a->lower_name < b->lower_name; });
  // Copied, not moved: the texts then lie in this thread's memory, and what the parsing threads allocated
  // is all freed, so that their allocator arenas can hand their pages back.
  scan.records.reserve(unique.size());
  scan.lower_names.reserve(unique.size());
  for (const ParsedFile* file : unique) {
    const ItemRecord& record = *file->record;
    scan.records.push_back({record.id, record.name, record.category});
    scan.lower_names.push_back(file->lower_name);
  }
  return scan;
}

}  // namespace kr::catalogue
