// Lists the item files below the items folder in walk order: the files of a folder in the order the file
// system lists them, then each of its sub-folders in listing order, the same way, recursively. Folders
// that cannot be listed are passed over; symbolic links to folders are not followed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kr::catalogue {

struct ItemFile {
  std::filesystem::path path;
  std::string file_name;  // e.g. "a1.json"
  std::string folder;     // folder below the items folder: "." at the top, else "weapon/rifle"
};

// Every file whose name ends in ".json" in any letter case (is_item_file_name), in walk order. The folders
// are listed on `threads` threads (the caller's included); the order does not depend on it.
std::vector<ItemFile> list_item_files(const std::filesystem::path& items_folder, unsigned threads = 1);

}  // namespace kr::catalogue
