// The folder walk where only POSIX has the means of the test: symbolic links, and folders that an
// unprivileged user cannot list.
#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/catalogue_build.hpp"
#include "catalogue/folder_walk.hpp"
#include "catalogue_fixture.hpp"
#include "support/unprivileged.hpp"

namespace kr::catalogue {
namespace {

using testing_support::TempProgramFolder;
namespace fs = std::filesystem;

std::vector<std::string> walked(const fs::path& items) {
  std::vector<std::string> out;
  for (const ItemFile& f : list_item_files(items)) out.push_back(f.folder + "|" + f.file_name);
  return out;
}

class FolderWalkPosix : public TempProgramFolder {};

TEST_F(FolderWalkPosix, TakesOnlyJsonNamesAndDoesNotFollowFolderLinks) {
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
  // Only the plain files are marked as such; a link is judged by the reader through its path.
  std::vector<std::string> regular;
  for (const ItemFile& f : list_item_files(items()))
    if (f.listed_regular) regular.push_back(f.file_name);
  std::sort(regular.begin(), regular.end());
  EXPECT_EQ(regular, (std::vector<std::string>{"B.Json", "a.json", "e.json"}));
}

// Names are bytes here: one that is not UTF-8 is read by its own bytes, and its text is kept readable.
TEST_F(FolderWalkPosix, ReadsFilesWhoseNamesAreNotUtf8) {
  write_item("r\xffx/caf\xe9.json", R"({"name": "Кофе"})");
  write_item("r\xffx/ok.json", R"({"id": "k1", "name": "Чай"})");
  std::vector<std::string> got = walked(items());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"r\uFFFDx|caf\uFFFD.json", "r\uFFFDx|ok.json"}));
  for (unsigned threads : {1u, 4u}) {
    const ItemsScan scan = scan_items_folder(items(), {.threads = threads});
    EXPECT_EQ(scan.records,
              (std::vector<ItemRecord>{{"caf\uFFFD", "Кофе", "r\uFFFDx"}, {"k1", "Чай", "r\uFFFDx"}}));
  }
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

TEST_F(FolderWalkPosix, PassesOverFoldersThatCannotBeListed) {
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

}  // namespace
}  // namespace kr::catalogue
