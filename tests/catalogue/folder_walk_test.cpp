#include "catalogue/folder_walk.hpp"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue_fixture.hpp"
#include "support/unprivileged.hpp"

namespace kr::catalogue {
namespace {

using testing_support::TempProgramFolder;
namespace fs = std::filesystem;

// The expected walk, from the raw directory listing: a folder's files in listing order, then each
// sub-folder (listing order) the same way.
void expected_walk(const fs::path& folder, const std::string& relative, std::vector<std::string>& out) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  std::vector<std::string> folders;
  for (const std::string& name : names) {
    if (fs::is_directory(folder / name))
      folders.push_back(name);
    else if (name.size() >= 5 && (name.ends_with(".json") || name.ends_with(".JSON")))
      out.push_back(relative + "|" + name);
  }
  for (const std::string& sub : folders)
    if (!fs::is_symlink(folder / sub))
      expected_walk(folder / sub, relative == "." ? sub : relative + "/" + sub, out);
}

std::vector<std::string> walked(const fs::path& items, unsigned threads = 1) {
  std::vector<std::string> out;
  for (const ItemFile& f : list_item_files(items, threads)) {
    EXPECT_EQ(f.path.filename().string(), f.file_name);
    out.push_back(f.folder + "|" + f.file_name);
  }
  return out;
}

class FolderWalk : public TempProgramFolder {};

TEST_F(FolderWalk, FilesOfAFolderBeforeItsSubFoldersDepthFirst) {
  // Many files and folders side by side, so that a listing mixes them and an interleaving walk shows.
  for (int i = 0; i < 12; ++i) {
    write_item("top" + std::to_string(i) + ".json", "{}");
    for (int j = 0; j < 3; ++j) {
      const std::string sub = "f" + std::to_string(i) + "/s" + std::to_string(j);
      write_item(fs::path("f" + std::to_string(i)) / ("mid" + std::to_string(j) + ".json"), "{}");
      write_item(fs::path(sub) / "leaf.json", "{}");
      write_item(fs::path(sub) / "deeper" / "bottom.JSON", "{}");
    }
  }
  std::vector<std::string> expected;
  expected_walk(items(), ".", expected);
  const std::vector<std::string> got = walked(items());
  ASSERT_EQ(got.size(), 12u + 12 * 3 * 3);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(walked(items(), 8), expected);  // folders listed on several threads, same order
  // Spelled out: every top-level file comes before any file of a sub-folder.
  const auto first_nested =
      std::find_if(got.begin(), got.end(), [](const std::string& s) { return s[0] != '.'; });
  EXPECT_EQ(first_nested - got.begin(), 12);
}

TEST_F(FolderWalk, TakesOnlyJsonNamesAndDoesNotFollowFolderLinks) {
  write_item("a.json", "{}");
  write_item("B.Json", "{}");
  write_item("c.json.bak", "{}");
  write_item("d.txt", "{}");
  write_item("real/e.json", "{}");
  fs::create_directory_symlink(items() / "real", items() / "linked");
  fs::create_directories(root_ / "outside");
  write_file(root_ / "outside" / "f.json", "{}");
  fs::create_symlink(root_ / "outside" / "f.json", items() / "file_link.json");
  fs::create_symlink(root_ / "nowhere.json", items() / "broken.json");
  std::vector<std::string> got = walked(items());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{".|B.Json", ".|a.json", ".|broken.json", ".|file_link.json",
                                           "real|e.json"}));
}

// The walk as an unprivileged user sees it: root lists every folder whatever its permissions, so as root
// the walk runs in a child process that has given up its privileges.
std::vector<std::string> walked_without_privileges(const fs::path& items) {
  const std::string text = testing_files::run_unprivileged([&items] {
    std::string out;
    for (const ItemFile& f : list_item_files(items)) out += f.folder + "|" + f.file_name + "\n";
    return out;
  });
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

TEST_F(FolderWalk, PassesOverFoldersThatCannotBeListed) {
  write_item("a.json", "{}");
  write_item("closed/b.json", "{}");
  write_item("closed/inner/d.json", "{}");
  write_item("open/c.json", "{}");
  // Every folder readable by others, except the closed one.
  for (fs::path p = items() / "open"; p != root_.parent_path(); p = p.parent_path())
    fs::permissions(p, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(items() / "closed", fs::perms::none);
  std::vector<std::string> got = walked_without_privileges(items());
  fs::permissions(items() / "closed", fs::perms::owner_all);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{".|a.json", "open|c.json"}));
}

TEST_F(FolderWalk, MissingFolderGivesNothing) {
  EXPECT_TRUE(list_item_files(items() / "none").empty());
}

}  // namespace
}  // namespace kr::catalogue
