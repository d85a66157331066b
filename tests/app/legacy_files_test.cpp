/*
 * Copies data files of an earlier layout into the data folder and checks what arrives there. The
 * fixture lays out three folders under one temporary root: program, work and data. A test plants
 * files in the first two, runs the migration, and reads the data folder back. The rules under test
 * are that the program folder is searched before the working folder, that an existing target wins
 * over both, and that trouble with a source or target raises nothing.
 */
#include "app/legacy_files.hpp"

#include <gtest/gtest.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "support/temp_folder.hpp"

namespace kr::app {
namespace {

namespace fs = std::filesystem;
using testing_files::read_file;
using testing_files::TempFolder;
using testing_files::write_file;

class LegacyCopy : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(app_dir_);
    fs::create_directories(work_dir_);
    fs::create_directories(data_dir_);
  }
  void migrate() { migrate_legacy_app_files(paths(), work_dir_); }
  AppPaths paths() const { return AppPaths::from(app_dir_, data_dir_); }

  // Must stay the first member: the three paths below are built from it, and members are
  // initialised in order of declaration.
  TempFolder root_;
  fs::path app_dir_ = root_.path() / "program";
  fs::path work_dir_ = root_.path() / "work";
  fs::path data_dir_ = root_.path() / "local" / "KovraRadar";
};

TEST_F(LegacyCopy, CopiesByteIdenticalAndKeepsSource) {
  // The explicit length carries the string past its zero byte, where a plain literal would end.
  // With \r\n and \xff also present, a copy in text mode or through a decoder would show up as a
  // difference.
  const std::string bytes = std::string("[{\"id\": \"gdj6\"}]\r\n\xff\0end", 22);
  write_file(app_dir_ / "watchlist.json", bytes);
  migrate();
  EXPECT_EQ(read_file(data_dir_ / "watchlist.json"), bytes);
  EXPECT_EQ(read_file(app_dir_ / "watchlist.json"), bytes);
}

TEST_F(LegacyCopy, AllFiveNamesAndProgramFolderFirst) {
  for (const char* name : {"watchlist.json", "tradeability_cache.json", "market_items.json",
                           "auction_errors.json", "config.ini"}) {
    // The content names its folder, so the check after the migration tells which of the two copies
    // was taken.
    write_file(app_dir_ / name, std::string("program ") + name);
    write_file(work_dir_ / name, std::string("work ") + name);
  }
  migrate();
  for (const char* name : {"watchlist.json", "tradeability_cache.json", "market_items.json",
                           "auction_errors.json", "config.ini"})
    EXPECT_EQ(read_file(data_dir_ / name), std::string("program ") + name);
}

TEST_F(LegacyCopy, WorkingFolderWhenProgramFolderLacksIt) {
  write_file(work_dir_ / "config.ini", "[STALZONE]\nregion = eu\n");
  migrate();
  EXPECT_EQ(read_file(data_dir_ / "config.ini"), "[STALZONE]\nregion = eu\n");
}

// Whatever already holds the target name counts as present: an empty file is not filled, and a
// folder is neither replaced nor written into.
TEST_F(LegacyCopy, ExistingTargetEvenEmptyOrAFolderIsKept) {
  write_file(app_dir_ / "watchlist.json", "new");
  write_file(data_dir_ / "watchlist.json", "");
  write_file(app_dir_ / "market_items.json", "new");
  fs::create_directory(data_dir_ / "market_items.json");
  migrate();
  EXPECT_EQ(read_file(data_dir_ / "watchlist.json"), "");
  EXPECT_TRUE(fs::is_directory(data_dir_ / "market_items.json"));
}

TEST_F(LegacyCopy, FolderNamedLikeTheFileIsSkipped) {
  // A folder cannot be copied as a file, so the search must go on to the working folder instead of
  // stopping at the first match by name.
  fs::create_directory(app_dir_ / "config.ini");
  write_file(work_dir_ / "config.ini", "from work");
  migrate();
  EXPECT_EQ(read_file(data_dir_ / "config.ini"), "from work");
}

TEST_F(LegacyCopy, OtherFilesAreNeverCopied) {
  for (const char* name :
       {"calculator.json", "trade_journal.json", "market_snapshots.jsonl", "items_cache.json"}) {
    write_file(app_dir_ / name, "x");
    write_file(work_dir_ / name, "x");
  }
  migrate();
  // Counts the entries of the data folder, so a stray temporary file would fail this as well as a
  // wrongly copied one.
  EXPECT_EQ(std::distance(fs::directory_iterator(data_dir_), {}), 0);
}

TEST_F(LegacyCopy, DataFolderAsSearchFolderIsSkipped) {
  // The program was started from the data folder: its own file is never copied onto itself.
  const auto p = AppPaths::from(data_dir_, data_dir_);
  // The same folder spelled differently, so comparing the two paths as plain text would not
  // recognise it.
  migrate_legacy_app_files(p, data_dir_ / "." / ".." / "KovraRadar");
  EXPECT_FALSE(fs::exists(data_dir_ / "watchlist.json"));
}

TEST_F(LegacyCopy, UnreadableSourceFallsBackToWorkingFolder) {
#ifdef _WIN32
  // A file that another program holds open without sharing it cannot be read.
  write_file(app_dir_ / "watchlist.json", "held");
  const HANDLE held = CreateFileW((app_dir_ / "watchlist.json").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
#else
  // /proc/self/mem is a regular file whose first bytes cannot be read.
  fs::create_symlink("/proc/self/mem", app_dir_ / "watchlist.json");
#endif
  write_file(work_dir_ / "watchlist.json", "from work");
  migrate();
  EXPECT_EQ(read_file(data_dir_ / "watchlist.json"), "from work");
#ifdef _WIN32
  // Closed only after the migration and the check, since the file has to stay locked while they
  // run.
  CloseHandle(held);
#endif
}

TEST_F(LegacyCopy, UnusableDataFolderIsIgnoredSilently) {
  write_file(app_dir_ / "watchlist.json", "x");
  write_file(root_.path() / "blocker", "a file where a folder should be");
  // No folder can be created beneath a regular file, so this data folder can never come into
  // being.
  const auto p = AppPaths::from(app_dir_, root_.path() / "blocker" / "KovraRadar");
  EXPECT_NO_THROW(migrate_legacy_app_files(p, work_dir_));
  EXPECT_EQ(read_file(app_dir_ / "watchlist.json"), "x");
}

TEST_F(LegacyCopy, UnknownWorkingFolderUsesProgramFolderOnly) {
  write_file(app_dir_ / "config.ini", "p");
  // With no working folder given, the search has just the program folder to look in and must still
  // succeed.
  migrate_legacy_app_files(paths(), std::nullopt);
  EXPECT_EQ(read_file(data_dir_ / "config.ini"), "p");
}

}  // namespace
}  // namespace kr::app
