#include "catalogue/folder_walk.hpp"

#include <algorithm>
#include <system_error>

#include "catalogue/item_fields.hpp"
#include "core/text.hpp"

namespace kr::catalogue {
namespace {

struct Folder {
  std::filesystem::path path;
  std::string relative;  // "." for the items folder itself
};

// File names are bytes on this platform; a name that is not UTF-8 is kept readable rather than carried
// into the catalogue's text as broken bytes.
std::string name_text(const std::filesystem::path& name) {
  return core::replace_invalid_utf8(name.native());
}

std::string category_text(std::string relative) {
  std::replace(relative.begin(), relative.end(), '\\', '/');
  return relative;
}

}  // namespace

std::vector<ItemFile> list_item_files(const std::filesystem::path& items_folder) {
  std::vector<ItemFile> files;
  std::vector<Folder> pending{{items_folder, "."}};  // a stack: the next folder to walk is at the back
  std::vector<Folder> sub_folders;
  while (!pending.empty()) {
    Folder folder = std::move(pending.back());
    pending.pop_back();
    sub_folders.clear();
    std::error_code ec;
    std::filesystem::directory_iterator it(folder.path, ec);
    if (ec) continue;
    const std::string category = category_text(folder.relative);
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) break;
      const std::filesystem::directory_entry& entry = *it;
      std::error_code type_ec;
      // Like a directory listing in a scripting language: a link to a folder counts as a folder (and is
      // not walked); anything else, a broken link included, counts as a file.
      if (entry.is_directory(type_ec)) {
        if (!entry.is_symlink(type_ec)) {
          std::string name = name_text(entry.path().filename());
          sub_folders.push_back({entry.path(), folder.relative == "." ? name : folder.relative + "/" + name});
        }
        continue;
      }
      std::string file_name = name_text(entry.path().filename());
      if (!is_item_file_name(file_name)) continue;
      files.push_back({entry.path(), std::move(file_name), category});
    }
    // Sub-folders in listing order: push them reversed so the first one is walked next.
    for (auto sub = sub_folders.rbegin(); sub != sub_folders.rend(); ++sub)
      pending.push_back(std::move(*sub));
  }
  return files;
}

}  // namespace kr::catalogue
