// The file layer where only POSIX has the means of the test: symbolic links, modes and owners, a size
// limit that makes writes fail, and saves killed at random points in child processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <random>
#include <thread>

#include "core/failure.hpp"
#include "core/user_file.hpp"
#include "core/user_file_fixture.hpp"
#include "support/file_size_limit.hpp"
#include "support/temp_folder.hpp"
#include "support/unprivileged.hpp"

namespace kr::core {
namespace {

namespace fs = std::filesystem;
using testing_files::FileSizeLimit;
using testing_files::HangGuard;

TEST_F(UserFiles, WriteThroughALinkReplacesItsTargetAndKeepsItsPermissions) {
  const fs::path data = folder("data"), synced = folder("synced");
  const fs::path target = synced / "watchlist.json";
  testing_files::write_bytes(target, "[\"old\"]");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  if (testing_files::running_as_root()) {
    ASSERT_EQ(::chown(target.c_str(), testing_files::NOBODY, 0), 0);
  }
  fs::create_symlink("../synced/watchlist.json", data / "watchlist.json");  // relative, from its folder
  fs::create_symlink("watchlist.json", data / "second.json");               // a link to the link

  write_file_atomic(data / "watchlist.json", "[\"new\"]");
  write_file_atomic(data / "second.json", "[\"newer\"]");

  EXPECT_EQ(fs::read_symlink(data / "watchlist.json"), "../synced/watchlist.json");
  EXPECT_EQ(fs::read_symlink(data / "second.json"), "watchlist.json");
  EXPECT_EQ(content(target), "[\"newer\"]");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  if (testing_files::running_as_root()) {
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, testing_files::NOBODY) << "the owner of the replaced file is kept";
  }
  EXPECT_TRUE(temporaries(data).empty());
  EXPECT_TRUE(temporaries(synced).empty());
}

TEST_F(UserFiles, WriteKeepsThePermissionsOfTheReplacedFile) {
  const fs::path file = folder("perms") / "data.json";
  write_file_atomic(file, "old");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  write_file_atomic(file, "new");
  EXPECT_EQ(content(file), "new");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(UserFiles, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  const fs::path dir = folder("full");
  const fs::path file = dir / "data.json";
  write_file_atomic(file, "old content");
  bool threw = false;
  {
    const FileSizeLimit limit(16);  // the write itself fails (EFBIG), as on a full disk
    try {
      write_file_atomic(file, std::string(1000, 'x'));
    } catch (const Failure& f) {
      threw = true;
      EXPECT_EQ(f.kind(), "OSError");
      EXPECT_EQ(f.message(), "[Errno 27] File too large: " + quoted(file));
    }
  }
  EXPECT_TRUE(threw);
  EXPECT_EQ(content(file), "old content");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

TEST_F(UserFiles, StaleTemporariesBesideALinksTargetAreRemovedToo) {
  const fs::path data = folder("data"), synced = folder("synced");
  testing_files::write_bytes(synced / "list.json", "[]");
  fs::create_symlink(synced / "list.json", data / "watchlist.json");
  testing_files::write_bytes(synced / ".list.json.tmp-0123456789abcdef", "cut off");
  testing_files::write_bytes(data / ".watchlist.json.tmp-0123456789abcdef", "cut off");  // a damaged copy's
  EXPECT_EQ(remove_stale_temporaries(data / "watchlist.json"), 2u);
  EXPECT_TRUE(temporaries(synced).empty());
  EXPECT_TRUE(temporaries(data).empty());
}

// A save killed at any moment (kill -9) leaves the old or the new content under the file's name, and the
// next start leaves no temporary file behind. Where the kills land is shown at any speed: first by kills
// that come at points the test chooses inside the writing of the new content (the kernel ends the child
// as its write reaches a size limit, as kill -9 would), then by kills after random delays, which reach the
// other steps of a save (syncing, renaming) as well.
TEST_F(UserFiles, SavesKilledAtRandomPointsLeaveOldOrNewContentAndNoTemporaryAfterTheNextStart) {
  const HangGuard slow_runs(180);  // 150 processes, slow in the sanitizer build
  const fs::path dir = folder("killed");
  const fs::path file = dir / "watchlist.json";
  const std::string old_content(1 << 18, 'o');
  const std::string new_content((1 << 18) + 7, 'n');
  // A child that saves the new content; with `killed_after`, the kernel kills it (SIGXFSZ, no handler,
  // no core) when its write would take the temporary file past that many bytes.
  const auto save_in_child = [&](std::optional<rlim_t> killed_after = std::nullopt) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (killed_after) {
        const struct rlimit no_core = {0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::signal(SIGXFSZ, SIG_DFL);
        struct rlimit size {};
        ::getrlimit(RLIMIT_FSIZE, &size);
        size.rlim_cur = *killed_after;
        ::setrlimit(RLIMIT_FSIZE, &size);
      }
      try {
        write_file_atomic(file, new_content);
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    return child;
  };
  int status = 0;
  for (const rlim_t killed_after : {rlim_t{0}, rlim_t{1}, rlim_t{1} << 17, rlim_t{new_content.size() - 1}}) {
    SCOPED_TRACE("killed after " + std::to_string(killed_after) + " bytes");
    write_file_atomic(file, old_content);
    const pid_t child = save_in_child(killed_after);
    ASSERT_GT(child, 0);
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was not killed: " << status;
    const auto left = temporaries(dir);
    ASSERT_EQ(left.size(), 1u) << "a kill during a save leaves its temporary file";
    EXPECT_EQ(fs::file_size(dir / left.front()), killed_after);
    EXPECT_EQ(content(file), old_content);
    remove_stale_temporaries(file);  // what the next start does
    EXPECT_EQ(content(file), old_content);
    EXPECT_TRUE(temporaries(dir).empty());
  }

  // How long a whole save takes from the fork on (the quickest of a few), so that the kills spread over
  // all of it.
  long whole = std::numeric_limits<long>::max();
  for (int timing = 0; timing < 5; ++timing) {
    write_file_atomic(file, old_content);
    const auto start = std::chrono::steady_clock::now();
    const pid_t timed = save_in_child();
    ASSERT_GT(timed, 0);
    ::waitpid(timed, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto took = std::chrono::steady_clock::now() - start;
    whole = std::min<long>(whole, std::chrono::duration_cast<std::chrono::microseconds>(took).count());
  }

  std::mt19937 random(20240611);
  std::uniform_int_distribution<long> delay(0, std::max<long>(whole, 1) * 5 / 4);
  int left_temporary = 0, old_seen = 0, new_seen = 0;
  for (int run = 0; run < 150; ++run) {
    write_file_atomic(file, old_content);
    const pid_t child = save_in_child();
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    if (!temporaries(dir).empty()) ++left_temporary;

    remove_stale_temporaries(file);  // what the next start does
    const std::string now = content(file);
    ASSERT_TRUE(now == old_content || now == new_content) << "run " << run << ": " << now.size() << " bytes";
    (now == old_content ? old_seen : new_seen)++;
    ASSERT_TRUE(temporaries(dir).empty()) << "run " << run;
  }
  RecordProperty("killed_mid_save", left_temporary);
  RecordProperty("old_kept", old_seen);
  RecordProperty("new_written", new_seen);
}

TEST_F(UserFiles, ADamagedUserFileWithoutACopyIsHeld) {
  const fs::path dir = folder("no_copy");
  testing_files::write_bytes(dir / "data.json", "[{ cut off");
  UserFile file(dir / "data.json");
  const FileRead r = file.read();
  std::optional<std::string> failure;
  {
    const FileSizeLimit limit(4);  // the copy cannot be written
    failure = file.keep_damaged_copy(r.bytes);
  }
  EXPECT_EQ(failure, "[Errno 27] File too large: " + quoted(dir / "data.json"));
  EXPECT_EQ(file.held(), failure);
  EXPECT_THROW(file.write("[]"), Failure);
  EXPECT_EQ(content(dir / "data.json"), "[{ cut off");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1) << "no copy and no temporary left";
}

}  // namespace
}  // namespace kr::core
