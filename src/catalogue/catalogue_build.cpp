#include "catalogue/catalogue_build.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <unordered_map>

#include "catalogue/folder_walk.hpp"
#include "core/text.hpp"

namespace kr::catalogue {
namespace {

constexpr std::size_t FILES_PER_CLAIM = 8;

struct ParsedFile {
  std::optional<ItemRecord> record;
  std::string lower_name;
};

// Parses files[i] into parsed[i] on several threads; the caller's thread takes part and reports progress
// in walk order as the results before it complete.
class ParallelParse {
 public:
  ParallelParse(const std::vector<ItemFile>& files, ParseMode mode)
      : files_(files), mode_(mode), parsed_(files.size()), done_(new std::atomic<bool>[files.size()]()) {}

  std::vector<ParsedFile> run(unsigned threads, const ProgressFn& progress, std::size_t& found) {
    std::vector<std::jthread> helpers;  // joined on every way out
    helpers.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back([this] { work_all(); });
    ItemFileReader reader;
    try {
      while (claim(reader)) report(progress, found);
    } catch (...) {
      keep_failure(std::current_exception());
    }
    for (std::jthread& helper : helpers) helper.join();
    if (failure_) std::rethrow_exception(failure_);
    report(progress, found);
    return std::move(parsed_);
  }

 private:
  void work_all() {
    try {
      ItemFileReader reader;
      while (claim(reader)) {
      }
    } catch (...) {
      keep_failure(std::current_exception());
    }
  }

  // Parses the next few unclaimed files; false when none are left.
  bool claim(ItemFileReader& reader) {
    const std::size_t begin = next_.fetch_add(FILES_PER_CLAIM, std::memory_order_relaxed);
    if (begin >= files_.size()) return false;
    const std::size_t end = std::min(begin + FILES_PER_CLAIM, files_.size());
    for (std::size_t i = begin; i < end; ++i) {
      ParsedFile& out = parsed_[i];
      out.record = reader.read(files_[i], mode_);
      if (out.record) out.lower_name = core::to_lower(out.record->name);
      done_[i].store(true, std::memory_order_release);
    }
    return true;
  }

  // Walks the finished prefix of the results, counting records and reporting each 250th file.
  void report(const ProgressFn& progress, std::size_t& found) {
    while (cursor_ < files_.size() && done_[cursor_].load(std::memory_order_acquire)) {
      const bool made = parsed_[cursor_].record.has_value();
      ++cursor_;
      if (!made) continue;
      ++found;
      if (cursor_ % PROGRESS_EVERY_FILES == 0 && progress) progress(cursor_, found);
    }
  }

  void keep_failure(std::exception_ptr failure) {
    std::lock_guard lock(failure_mutex_);
    if (!failure_) failure_ = failure;
    next_.store(files_.size(), std::memory_order_relaxed);  // the others stop at their next claim
  }

  const std::vector<ItemFile>& files_;
  const ParseMode mode_;
  std::vector<ParsedFile> parsed_;
  std::unique_ptr<std::atomic<bool>[]> done_;
  std::atomic<std::size_t> next_{0};
  std::size_t cursor_ = 0;  // caller's thread only
  std::mutex failure_mutex_;
  std::exception_ptr failure_;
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
  const std::vector<ItemFile> files = list_item_files(items_folder, configured_threads(options));
  ItemsScan scan;
  scan.checked = files.size();
  std::vector<ParsedFile> parsed =
      ParallelParse(files, options.mode).run(parsing_threads(options, files.size()), progress, scan.found);

  // One record per id: the last one met, at the place where the id first appeared.
  std::vector<ParsedFile> unique;
  std::unordered_map<std::string, std::size_t> place;
  place.reserve(parsed.size());
  for (ParsedFile& file : parsed) {
    if (!file.record) continue;
    const auto [it, first] = place.try_emplace(file.record->id, unique.size());
    if (first)
      unique.push_back(std::move(file));
    else
      unique[it->second] = std::move(file);
  }
  std::erase_if(unique, [](const ParsedFile& file) { return is_protoartefact(*file.record); });

  // Lower-cased names compared as UTF-8 bytes, which orders them by code point; equal names keep their
  // order.
  std::vector<std::size_t> order(unique.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return unique[a].lower_name < unique[b].lower_name; });
  scan.records.reserve(order.size());
  scan.lower_names.reserve(order.size());
  for (std::size_t i : order) {
    scan.records.push_back(std::move(*unique[i].record));
    scan.lower_names.push_back(std::move(unique[i].lower_name));
  }
  return scan;
}

}  // namespace kr::catalogue
