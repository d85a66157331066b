#include "catalogue/folder_walk.hpp"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#endif

#include "catalogue/item_fields.hpp"
#include "core/text.hpp"
#include "core/utf16.hpp"

namespace kr::catalogue {

#ifdef _WIN32
namespace {

// A file name as UTF-8 text. On POSIX names are bytes: one that is not UTF-8 is kept readable rather than
// carried into the catalogue's text as broken bytes (on Windows the UTF-16 name converts as it is).
std::string name_text(const std::filesystem::path& name) {
  return core::replace_invalid_utf8(core::path_utf8(name));
}

}  // namespace

void list_folder(WalkFolder& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder.path, ec);
  if (ec) return;
  std::string category = folder.relative;
  std::replace(category.begin(), category.end(), '\\', '/');
  // A failed step ends the iteration with `ec` set.
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    const std::filesystem::directory_entry& entry = *it;
    std::error_code type_ec;
    // Like a directory listing in a scripting language: a link to a folder counts as a folder (and is
    // not walked); anything else, a broken link included, counts as a file.
    if (entry.is_directory(type_ec)) {
      if (!entry.is_symlink(type_ec)) {
        std::string name = name_text(entry.path().filename());
        auto sub = std::make_unique<WalkFolder>();
        sub->path = entry.path();
        sub->relative = folder.relative == "." ? std::move(name) : folder.relative + "/" + name;
        folder.sub_folders.push_back(std::move(sub));
      }
      continue;
    }
    std::string file_name = name_text(entry.path().filename());
    if (!is_item_file_name(file_name)) continue;
    // From the listing's own entry type (d_type) where there is one; a stat only where there is none.
    const bool regular = !entry.is_symlink(type_ec) && entry.is_regular_file(type_ec);
    folder.files.push_back({entry.path().native(), std::move(file_name), category, regular});
  }
  if (ec) {
    folder.files.clear();
    folder.sub_folders.clear();
  }
}
#else
// The same listing straight from readdir: the entries' names become the files' texts without a path
// object per entry, which the listing of ten thousand files would spend most of its time building. A name
// that is not UTF-8 (names are bytes here) is kept readable rather than carried into the catalogue's text
// as broken bytes.
void list_folder(WalkFolder& folder) {
  DIR* const dir = ::opendir(folder.path.c_str());
  if (dir == nullptr) return;
  std::string category = folder.relative;
  std::replace(category.begin(), category.end(), '\\', '/');
  const std::string& base = folder.path.native();
  const bool add_separator = !base.empty() && base.back() != '/';
  const auto path_of = [&](std::string_view name) {
    std::string path;
    path.reserve(base.size() + 1 + name.size());
    path.append(base);
    if (add_separator) path.push_back('/');
    path.append(name);
    return path;
  };
  bool failed = false;
  for (;;) {
    errno = 0;
    const dirent* const entry = ::readdir(dir);
    if (entry == nullptr) {
      failed = errno != 0;  // a failed step ends the listing
      break;
    }
    const std::string_view raw(entry->d_name);
    if (raw == "." || raw == "..") continue;
    unsigned char type = entry->d_type;
    std::string path = path_of(raw);
    if (type == DT_UNKNOWN) {  // no type in the listing: one lstat
      struct stat st {};
      if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
          type = DT_LNK;
        else if (S_ISDIR(st.st_mode))
          type = DT_DIR;
        else if (S_ISREG(st.st_mode))
          type = DT_REG;
      }
    }
    // Like a directory listing in a scripting language: a link to a folder counts as a folder (and is
    // not walked); anything else, a broken link included, counts as a file.
    if (type == DT_DIR) {
      std::string name = core::replace_invalid_utf8(raw);
      auto sub = std::make_unique<WalkFolder>();
      sub->path = std::move(path);
      sub->relative = folder.relative == "." ? std::move(name) : folder.relative + "/" + name;
      folder.sub_folders.push_back(std::move(sub));
      continue;
    }
    if (type == DT_LNK) {
      struct stat st {};
      if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    }
    std::string file_name = core::replace_invalid_utf8(raw);
    if (!is_item_file_name(file_name)) continue;
    folder.files.push_back({std::move(path), std::move(file_name), category, type == DT_REG});
  }
  ::closedir(dir);
  if (failed) {
    folder.files.clear();
    folder.sub_folders.clear();
  }
}
#endif

void visit_in_walk_order(WalkFolder& root, const std::function<void(WalkFolder&)>& visit) {
  // An explicit stack, deepest last.
  std::vector<WalkFolder*> stack{&root};
  while (!stack.empty()) {
    WalkFolder* folder = stack.back();
    stack.pop_back();
    visit(*folder);
    for (auto sub = folder->sub_folders.rbegin(); sub != folder->sub_folders.rend(); ++sub)
      stack.push_back(sub->get());
  }
}

namespace {

// Lists every folder of the tree below `root`, several at a time. Listing one folder does not depend on
// when the others are listed, so the tree is the same as a listing on one thread.
class ParallelListing {
 public:
  void run(WalkFolder& root, unsigned threads) {
    pending_.push_back(&root);
    outstanding_ = 1;
    std::vector<std::jthread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back([this] { work(); });
    work();
    for (std::jthread& helper : helpers) helper.join();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return !pending_.empty() || outstanding_ == 0; });
      if (pending_.empty()) return;  // every folder is listed
      WalkFolder* folder = pending_.back();
      pending_.pop_back();
      lock.unlock();
      try {
        list_folder(*folder);
      } catch (...) {
        folder->sub_folders.clear();
        std::lock_guard failure_lock(failure_mutex_);
        if (!failure_) failure_ = std::current_exception();
      }
      lock.lock();
      for (const auto& sub : folder->sub_folders) pending_.push_back(sub.get());
      outstanding_ += folder->sub_folders.size();
      --outstanding_;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<WalkFolder*> pending_;
  std::size_t outstanding_ = 0;  // folders queued or being listed
  std::mutex failure_mutex_;
  std::exception_ptr failure_;
};

}  // namespace

std::vector<ItemFile> list_item_files(const std::filesystem::path& items_folder, unsigned threads) {
  WalkFolder root{items_folder, std::string(1, '.'), {}, {}};
  ParallelListing().run(root, std::max(threads, 1u));
  std::vector<ItemFile> files;
  visit_in_walk_order(root, [&files](WalkFolder& folder) {
    std::move(folder.files.begin(), folder.files.end(), std::back_inserter(files));
  });
  return files;
}

}  // namespace kr::catalogue
