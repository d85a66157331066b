// Lists the item files below the items folder in walk order: the files of a folder in the order the file
// system lists them, then each of its sub-folders in listing order, the same way, recursively. Folders
// that cannot be listed are passed over; symbolic links to folders are not followed.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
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

// One folder of the tree: its item files and its sub-folders, both in listing order.
struct WalkFolder {
  std::filesystem::path path;
  std::string relative;  // "." for the items folder itself
  std::vector<ItemFile> files;
  std::vector<std::unique_ptr<WalkFolder>> sub_folders;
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
