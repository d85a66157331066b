#include "catalogue/folder_walk.hpp"

#include <gtest/gtest.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dirent.h>
#endif

#include <algorithm>

#include "catalogue_fixture.hpp"
#include "core/utf16.hpp"

namespace kr::catalogue {
namespace {

using testing_support::TempProgramFolder;
namespace fs = std::filesystem;

// The names of a folder in the order of the system's own listing (readdir, FindNextFileW).
std::vector<std::string> raw_listing(const fs::path& folder) {
  std::vector<std::string> names;
#ifdef _WIN32
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder / L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = core::narrow(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
#else
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
#endif
  return names;
}

// The expected walk, from the raw directory listing: a folder's files in listing order, then each
// sub-folder (listing order) the same way.
void expected_walk(const fs::path& folder, const std::string& relative, std::vector<std::string>& out) {
  std::vector<std::string> folders;
  for (const std::string& name : raw_listing(folder)) {
    if (fs::is_directory(folder / core::path_from_utf8(name)))
      folders.push_back(name);
    else if (name.size() >= 5 && (name.ends_with(".json") || name.ends_with(".JSON")))
      out.push_back(relative + "|" + name);
  }
  for (const std::string& sub : folders)
    if (!fs::is_symlink(folder / core::path_from_utf8(sub)))
      expected_walk(folder / core::path_from_utf8(sub), relative == "." ? sub : relative + "/" + sub, out);
}

std::vector<std::string> walked(const fs::path& items, unsigned threads = 1) {
  std::vector<std::string> out;
  for (const ItemFile& f : list_item_files(items, threads)) {
    EXPECT_EQ(core::path_utf8(fs::path(f.path).filename()), f.file_name);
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

TEST_F(FolderWalk, CyrillicFolderAndFileNamesComeAsUtf8) {
  write_item(core::path_from_utf8("оружие/винтовки/АК.json"), "{}");
  write_item(core::path_from_utf8("Аптечка.JSON"), "{}");
  std::vector<std::string> got = walked(items());
  EXPECT_EQ(got, (std::vector<std::string>{".|Аптечка.JSON", "оружие/винтовки|АК.json"}));
}

TEST_F(FolderWalk, MissingFolderGivesNothing) {
  EXPECT_TRUE(list_item_files(items() / "none").empty());
}

}  // namespace
}  // namespace kr::catalogue
