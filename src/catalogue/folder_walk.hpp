// Lists the item files below the items folder in walk order: the files of a folder in the order the file
// system lists them, then each of its sub-folders in listing order, the same way, recursively. Folders
// that cannot be listed are passed over; symbolic links to folders are not followed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kr::catalogue {

// The path is kept as text: a path object of a file deep in the tree holds a list of its parts besides,
// which for ten thousand files is megabytes in the memory of the threads that list the folders.
struct ItemFile {
  std::filesystem::path::string_type path;  // in the platform's form, as std::filesystem::path::native()
  std::string file_name;                    // e.g. "a1.json"
  std::string folder;  // folder below the items folder: "." at the top, else "weapon/rifle"
  // The listing itself showed a regular file, not a link: it can be opened without a stat first.
  bool listed_regular = false;
};

// The path of a file named `name` in the folder `folder`, both in the platform's form, as
// (folder / name).native() gives it; into `out`, whose memory is reused.
void append_file_path(std::filesystem::path::string_type& out, const std::filesystem::path& folder,
                      std::basic_string_view<std::filesystem::path::value_type> name);

// One item file of a listed folder. Its names lie in texts of the folder, so that listing a folder
// allocates a few times, not several times for each file: with the allocator's arenas shared by the
// threads that list and parse, every allocation is a lock they contend for.
struct ListedFile {
  std::uint32_t native_begin = 0, native_size = 0;  // in WalkFolder::native_names
  std::uint32_t name_begin = 0, name_size = 0;      // in WalkFolder::names
  bool regular = false;                             // as ItemFile::listed_regular
};

// One folder of the tree: its item files and its sub-folders, both in listing order.
struct WalkFolder {
  std::filesystem::path path;
  std::string relative;  // "." for the items folder itself
  std::string category;  // as ItemFile::folder: `relative` with every '\\' made '/'; set by the listing
  std::vector<ListedFile> files;
  // The files' names one after another, as the system gives them and as UTF-8 text (ItemFile::file_name).
  std::filesystem::path::string_type native_names;
  std::string names;
  std::vector<std::unique_ptr<WalkFolder>> sub_folders;

  std::basic_string_view<std::filesystem::path::value_type> native_name(const ListedFile& file) const {
    return std::basic_string_view<std::filesystem::path::value_type>(native_names)
        .substr(file.native_begin, file.native_size);
  }
  std::string_view file_name(const ListedFile& file) const {
    return std::string_view(names).substr(file.name_begin, file.name_size);
  }
};

// Lists one folder (not its sub-folders). A folder that cannot be listed, also one whose listing fails
// part-way, stays empty: neither its files nor its sub-folders are walked. The entries' types come from
// the listing itself where the file system gives them, without a stat per entry.
void list_folder(WalkFolder& folder);

// Calls `visit` for `root` and every folder below it that has been listed, in walk order: a folder, then
// each of its sub-folders the same way.
void visit_in_walk_order(WalkFolder& root, const std::function<void(WalkFolder&)>& visit);

// Every file whose name ends in ".json" in any letter case (is_item_file_name), in walk order. The folders
// are listed on `threads` threads (the caller's included); the order does not depend on it.
std::vector<ItemFile> list_item_files(const std::filesystem::path& items_folder, unsigned threads = 1);

}  // namespace kr::catalogue
