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

namespace {

// The folder's category text (ItemFile::folder).
std::string category_of(const std::string& relative) {
  std::string category = relative;
  std::replace(category.begin(), category.end(), '\\', '/');
  return category;
}

// Adds one item file to the folder's listing.
void add_file(WalkFolder& folder, std::basic_string_view<std::filesystem::path::value_type> native,
              std::string_view name, bool regular) {
  ListedFile file;
  file.native_begin = static_cast<std::uint32_t>(folder.native_names.size());
  file.native_size = static_cast<std::uint32_t>(native.size());
  file.name_begin = static_cast<std::uint32_t>(folder.names.size());
  file.name_size = static_cast<std::uint32_t>(name.size());
  file.regular = regular;
  folder.native_names.append(native);
  folder.names.append(name);
  folder.files.push_back(file);
}

void add_sub_folder(WalkFolder& folder, std::filesystem::path path, const std::string& name) {
  auto sub = std::make_unique<WalkFolder>();
  sub->path = std::move(path);
  sub->relative = folder.relative == "." ? name : folder.relative + "/" + name;
  folder.sub_folders.push_back(std::move(sub));
}

void forget_listing(WalkFolder& folder) {
  folder.files.clear();
  folder.native_names.clear();
  folder.names.clear();
  folder.sub_folders.clear();
}

}  // namespace

#ifdef _WIN32
void append_file_path(std::filesystem::path::string_type& out, const std::filesystem::path& folder,
                      std::basic_string_view<std::filesystem::path::value_type> name) {
  out = (folder / name).native();
}

void list_folder(WalkFolder& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder.path, ec);
  if (ec) return;
  folder.category = category_of(folder.relative);
  // A failed step ends the iteration with `ec` set.
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    const std::filesystem::directory_entry& entry = *it;
    std::error_code type_ec;
    const std::filesystem::path file_name = entry.path().filename();
    // The UTF-16 name converts as it is; a lone surrogate is kept readable.
    const std::string name = core::replace_invalid_utf8(core::path_utf8(file_name));
    // Like a directory listing in a scripting language: a link to a folder counts as a folder (and is
    // not walked); anything else, a broken link included, counts as a file.
    if (entry.is_directory(type_ec)) {
      if (!entry.is_symlink(type_ec)) add_sub_folder(folder, entry.path(), name);
      continue;
    }
    if (!is_item_file_name(name)) continue;
    // From the listing's own entry type where there is one; a stat only where there is none.
    const bool regular = !entry.is_symlink(type_ec) && entry.is_regular_file(type_ec);
    add_file(folder, file_name.native(), name, regular);
  }
  if (ec) forget_listing(folder);
}
#else
void append_file_path(std::filesystem::path::string_type& out, const std::filesystem::path& folder,
                      std::string_view name) {
  const std::string& base = folder.native();
  out.assign(base);
  if (!base.empty() && base.back() != '/') out.push_back('/');
  out.append(name);
}

// The listing straight from readdir: no path object per entry, and the names go into the folder's texts.
// A name that is not UTF-8 (names are bytes here) is kept readable rather than carried into the
// catalogue's text as broken bytes.
void list_folder(WalkFolder& folder) {
  DIR* const dir = ::opendir(folder.path.c_str());
  if (dir == nullptr) return;
  folder.category = category_of(folder.relative);
  std::string path;  // of the entry at hand, where it needs a stat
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
    if (type == DT_UNKNOWN) {  // no type in the listing: one lstat
      append_file_path(path, folder.path, raw);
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
      append_file_path(path, folder.path, raw);
      add_sub_folder(folder, path, core::replace_invalid_utf8(raw));
      continue;
    }
    if (type == DT_LNK) {
      append_file_path(path, folder.path, raw);
      struct stat st {};
      if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    }
    if (core::is_valid_utf8(raw)) {
      if (is_item_file_name(raw)) add_file(folder, raw, raw, type == DT_REG);
    } else {
      const std::string name = core::replace_invalid_utf8(raw);
      if (is_item_file_name(name)) add_file(folder, raw, name, type == DT_REG);
    }
  }
  ::closedir(dir);
  if (failed) forget_listing(folder);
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
        forget_listing(*folder);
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
  WalkFolder root;
  root.path = items_folder;
  root.relative.assign(1, '.');  // (not from a literal: GCC 12 warns falsely there)
  ParallelListing().run(root, std::max(threads, 1u));
  std::vector<ItemFile> files;
  visit_in_walk_order(root, [&files](const WalkFolder& folder) {
    for (const ListedFile& listed : folder.files) {
      ItemFile& file = files.emplace_back();
      append_file_path(file.path, folder.path, folder.native_name(listed));
      file.file_name = folder.file_name(listed);
      file.folder = folder.category;
      file.listed_regular = listed.regular;
    }
  });
  return files;
}

}  // namespace kr::catalogue
