// Shared by the catalogue tests: a real temporary program folder with an items folder to fill, and a
// recorder of what the loader hands to the GUI.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/database_loader.hpp"
#include "support/temp_folder.hpp"

namespace kr::catalogue::testing_support {

namespace fs = std::filesystem;

class TempProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() / ("kr_catalogue_" + std::to_string(::getpid()) + "_" +
                                         info->test_suite_name() + "_" + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    files_ = {root_ / "stalzone-database-main", root_ / "items_cache.json"};
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    testing_files::remove_tree(root_);
  }

  fs::path items() const { return files_.items_folder(); }
  // Writes bytes at a path below the items folder, creating its folders.
  fs::path write_item(const fs::path& relative, const std::string& bytes) const {
    return write_file(items() / relative, bytes);
  }
  static fs::path write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path root_;
  CatalogueFiles files_;
};

// Every loader hook call as one line, in order: "status <colour> <text>", "error <title>|<message>",
// "search".
struct HookLog {
  std::vector<std::string> events;
  LoaderHooks hooks() {
    LoaderHooks h;
    h.status = [this](StatusText s) { events.push_back("status " + s.colour + " " + s.text); };
    h.error_dialog = [this](std::string title, std::string message) {
      events.push_back("error " + title + "|" + message);
    };
    h.search_again = [this] { events.push_back("search"); };
    return h;
  }
};

// {"id": id, "name": name} with an optional category, as item-file text.
inline std::string item_json(const std::string& id, const std::string& name,
                             const std::string& category = {}) {
  std::string text =
      "{\"id\": \"" + id + "\", \"name\": {\"lines\": {\"en\": \"x\", \"ru\": \"" + name + "\"}}";
  if (!category.empty()) text += ", \"category\": \"" + category + "\"";
  return text + ", \"stats\": [1, 2, 3]}";
}

}  // namespace kr::catalogue::testing_support
