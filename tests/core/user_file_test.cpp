#include "core/user_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>
#include <thread>

#include "core/failure.hpp"
#include "support/file_size_limit.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"
#include "support/unprivileged.hpp"

namespace kr::core {
namespace {

namespace fs = std::filesystem;
using testing_files::FileSizeLimit;
using testing_files::plant;
using testing_files::run_unprivileged;
using testing_files::snapshot;
using testing_files::Special;

// A read or write that hangs ends the test process (SIGALRM) instead of stalling the suite.
class HangGuard {
 public:
  explicit HangGuard(unsigned seconds = 20) { ::alarm(seconds); }
  ~HangGuard() { ::alarm(0); }
};

std::string quoted(const fs::path& p) {
  return "'" + p.string() + "'";
}

std::string status_name(FileRead::Status status) {
  switch (status) {
    case FileRead::Status::missing:
      return "missing";
    case FileRead::Status::read:
      return "read";
    case FileRead::Status::failed:
      return "failed";
  }
  return "?";
}

class UserFiles : public testing::Test {
 protected:
  // A fresh folder of its own for each case of a table.
  fs::path folder(const std::string& name) const {
    const fs::path dir = root_.path() / name;
    fs::create_directories(dir);
    return dir;
  }
  // The names in `dir` that look like a temporary file of a save.
  static std::vector<std::string> temporaries(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".") && name.find(".tmp-") != std::string::npos) out.push_back(name);
    }
    return out;
  }
  static std::string content(const fs::path& p) { return testing_files::read_file(p); }

  testing_files::TempFolder root_;
  HangGuard guard_;
};

TEST_F(UserFiles, ReadTakesOnlyRegularFilesWithinTheBoundAndNeverWaits) {
  constexpr std::size_t bound = 16;
  const std::string good = R"(["abc", "def"])";  // 14 bytes
  struct Case {
    Special kind;
    std::string result;  // "<status>|<bytes>|<failure>", with P for the file's path
  };
  const Case cases[] = {
      {Special::unreadable, "failed||[Errno 13] Permission denied: 'P'"},
      {Special::read_only, "read|" + good + "|"},
      {Special::fifo, "failed||Not a regular file (a named pipe): 'P'"},
      {Special::device, "failed||Not a regular file (a device): 'P'"},
      {Special::directory, "failed||[Errno 21] Is a directory: 'P'"},
      {Special::symlink, "read|" + good + "|"},
      {Special::dangling_link, "failed||[Errno 2] No such file or directory: 'P' -> 'P.target'"},
      {Special::truncated, "read|" + good.substr(0, 7) + "|"},
      {Special::huge, "failed||[Errno 27] File too large: 'P'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing_files::special_name(c.kind));
    const fs::path path = folder(testing_files::special_name(c.kind)) / "f.json";
    plant(path, c.kind, good, bound);
    const std::string before = snapshot(path);
    const std::string got = run_unprivileged([&] {
      const FileRead r = read_file(path, bound);
      return status_name(r.status) + "|" + r.bytes + "|" + r.failure;
    });
    std::string expected = c.result;
    for (std::size_t at; (at = expected.find("'P")) != std::string::npos;)
      expected.replace(at, 2, "'" + path.string());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(snapshot(path), before) << "the reader changed what it found";
  }
}

TEST_F(UserFiles, ReadHasNothingToSayOfAMissingFileAndTakesAFileOfExactlyTheBound) {
  const fs::path dir = folder("edge");
  EXPECT_EQ(read_file(dir / "none.json", 16).status, FileRead::Status::missing);
  EXPECT_EQ(read_file(dir / "no_folder" / "none.json", 16).status, FileRead::Status::missing);
  testing_files::write_bytes(dir / "sixteen.json", std::string(16, 'x'));
  const FileRead r = read_file(dir / "sixteen.json", 16);
  EXPECT_EQ(r.status, FileRead::Status::read);
  EXPECT_EQ(r.bytes, std::string(16, 'x'));
  EXPECT_EQ(read_file(dir / "sixteen.json", 15).failure,
            "[Errno 27] File too large: " + quoted(dir / "sixteen.json"));
  // For callers to whom a missing file is a failure as well.
  try {
    read_file_bytes(dir / "none.json", 16);
    ADD_FAILURE() << "a missing file was read";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind(), "OSError");
    EXPECT_EQ(f.message(), "[Errno 2] No such file or directory: " + quoted(dir / "none.json"));
  }
  EXPECT_EQ(read_file_bytes(dir / "sixteen.json", 16), std::string(16, 'x'));
}

TEST_F(UserFiles, ReadIntoAsksForTheFilesSizeAndOnlyForARegularFile) {
  const fs::path dir = folder("into");
  testing_files::write_bytes(dir / "a.json", "{\"a\": 1}");
  std::string buffer;
  std::size_t asked = 0;
  const auto place = [&](std::size_t size) {
    asked = size;
    buffer.assign(size + 8, '#');
    return buffer.data();
  };
  EXPECT_EQ(read_file_into(dir / "a.json", 64, place), 8u);
  EXPECT_EQ(asked, 8u);
  EXPECT_EQ(buffer, "{\"a\": 1}########");
  asked = 99;
  plant(dir / "pipe.json", Special::fifo, "", 64);
  EXPECT_THROW(read_file_into(dir / "pipe.json", 64, place), Failure);
  EXPECT_THROW(read_file_into(dir / "a.json", 7, place), Failure);
  EXPECT_EQ(asked, 99u) << "memory was asked for a file that is not read";
}

TEST_F(UserFiles, WriteNeverReplacesWhatIsNotARegularFileItMayWrite) {
  struct Case {
    Special kind;
    std::string failure;  // P for the file's path
  };
  const Case cases[] = {
      {Special::read_only, "[Errno 13] Permission denied: 'P'"},
      {Special::fifo, "Not a regular file (a named pipe): 'P'"},
      {Special::device, "Not a regular file (a device): 'P'"},
      {Special::directory, "[Errno 21] Is a directory: 'P'"},
      {Special::dangling_link, "[Errno 2] No such file or directory: 'P' -> 'P.target'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing_files::special_name(c.kind));
    const fs::path dir = folder(std::string("w-") + testing_files::special_name(c.kind));
    // Everybody may make files in the folder: what is refused is the file itself.
    fs::permissions(dir, fs::perms::all);
    const fs::path path = dir / "f.json";
    plant(path, c.kind, "[\"old\"]", 16);
    const std::string before = snapshot(path);
    const std::string got = run_unprivileged([&] {
      try {
        write_file_atomic(path, "[\"new\"]");
        return std::string("written");
      } catch (const Failure& f) {
        return f.message();
      }
    });
    std::string expected = c.failure;
    for (std::size_t at; (at = expected.find("'P")) != std::string::npos;)
      expected.replace(at, 2, "'" + path.string());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(snapshot(path), before);
    EXPECT_TRUE(temporaries(dir).empty());
  }
}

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

TEST_F(UserFiles, AWriteIntoAMissingFolderIsAnOsError) {
  const fs::path file = folder("none") / "missing" / "x.json";
  try {
    write_file_atomic(file, "1");
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.message(), "[Errno 2] No such file or directory: " + quoted(file));
  }
}

TEST_F(UserFiles, WriteInPlaceRewritesTheFileItselfButNoPipeOrDevice) {
  const fs::path dir = folder("in_place");
  const fs::path file = dir / "items_cache.json";
  testing_files::write_bytes(file, std::string(100, 'o'));
  fs::create_hard_link(file, dir / "same_file.json");
  write_file_in_place(file, "[]");
  EXPECT_EQ(content(dir / "same_file.json"), "[]") << "not replaced by another file";
  for (Special kind : {Special::fifo, Special::device, Special::directory, Special::dangling_link}) {
    SCOPED_TRACE(testing_files::special_name(kind));
    const fs::path path = folder(std::string("p-") + testing_files::special_name(kind)) / "items_cache.json";
    plant(path, kind, "", 16);
    const std::string before = snapshot(path);
    EXPECT_THROW(write_file_in_place(path, "[]"), Failure);
    EXPECT_EQ(snapshot(path), before);
  }
}

TEST_F(UserFiles, DamagedCopiesAreNumberedAndNeverOverwritten) {
  const fs::path dir = folder("copies");
  const fs::path file = dir / "watchlist.json";
  testing_files::write_bytes(dir / "watchlist.json.damaged", "from an older start");
  testing_files::write_bytes(dir / "watchlist.json.damaged.3", "kept by the user");
  EXPECT_EQ(keep_numbered_copy(file, "second"), dir / "watchlist.json.damaged.2");
  EXPECT_EQ(keep_numbered_copy(file, "third"), dir / "watchlist.json.damaged.4");
  EXPECT_EQ(content(dir / "watchlist.json.damaged"), "from an older start");
  EXPECT_EQ(content(dir / "watchlist.json.damaged.2"), "second");
  EXPECT_EQ(content(dir / "watchlist.json.damaged.3"), "kept by the user");
  EXPECT_EQ(content(dir / "watchlist.json.damaged.4"), "third");
  EXPECT_EQ(fs::status(dir / "watchlist.json.damaged.4").permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(temporaries(dir).empty());
}

TEST_F(UserFiles, StaleTemporariesOfTheFileAreRemovedAndNothingElse) {
  const fs::path dir = folder("stale");
  const fs::path file = dir / "watchlist.json";
  testing_files::write_bytes(file, "[]");
  const std::vector<std::string> stale = {".watchlist.json.tmp-0123456789abcdef",
                                          ".watchlist.json.tmp-00000000000000ff"};
  const std::vector<std::string> kept = {
      ".watchlist.json.tmp-fedcba9876543210",  // held by a save that is running
      ".watchlist.json.tmp-0123",              // not a name a save makes
      ".watchlist.json.tmp-0123456789ABCDEF",
      "watchlist.json.tmp-0123456789abcdef",
      ".calculator.json.tmp-0123456789abcdef",  // another file's, not asked for
      ".watchlist.json.tmp-1111111111111111",   // a folder
  };
  for (const auto& name : stale) testing_files::write_bytes(dir / name, "cut off");
  for (const auto& name : kept) testing_files::write_bytes(dir / name, "x");
  fs::remove(dir / kept.back());
  fs::create_directory(dir / kept.back());
  const int running = ::open((dir / kept.front()).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(running, 0);
  ASSERT_EQ(::flock(running, LOCK_EX), 0);

  EXPECT_EQ(remove_stale_temporaries(file), stale.size());
  ::close(running);
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_EQ(content(file), "[]");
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
// next start leaves no temporary file behind.
TEST_F(UserFiles, SavesKilledAtRandomPointsLeaveOldOrNewContentAndNoTemporaryAfterTheNextStart) {
  const HangGuard slow_runs(180);  // 150 processes, slow in the sanitizer build
  const fs::path dir = folder("killed");
  const fs::path file = dir / "watchlist.json";
  const std::string old_content(1 << 18, 'o');
  const std::string new_content((1 << 18) + 7, 'n');
  const auto save_in_child = [&] {
    const pid_t child = ::fork();
    if (child == 0) {
      try {
        write_file_atomic(file, new_content);
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    return child;
  };
  // How long a whole save takes from the fork on (the quickest of a few), so that the kills spread over
  // all of it.
  long whole = std::numeric_limits<long>::max();
  int status = 0;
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
  EXPECT_GT(left_temporary, 0) << "no kill came during a save";
  RecordProperty("killed_mid_save", left_temporary);
  RecordProperty("old_kept", old_seen);
  RecordProperty("new_written", new_seen);
}

TEST_F(UserFiles, AUserFileWhoseReadFailedIsNeverReplaced) {
  for (Special kind :
       {Special::unreadable, Special::fifo, Special::directory, Special::dangling_link, Special::huge}) {
    SCOPED_TRACE(testing_files::special_name(kind));
    const fs::path path = folder(std::string("held-") + testing_files::special_name(kind)) / "data.json";
    plant(path, kind, "[\"mine\"]", 16);
    const std::string before = snapshot(path);
    const std::string got = run_unprivileged([&] {
      UserFile file(path, 16);
      const FileRead r = file.read();
      if (r.status != FileRead::Status::failed || file.held() != r.failure) return std::string("not held");
      try {
        file.write("[]");
        return std::string("replaced");
      } catch (const Failure& f) {
        return f.message() == "Файл оставлен как есть до перезапуска программы: " + r.failure
                   ? std::string("refused")
                   : f.message();
      }
    });
    EXPECT_EQ(got, "refused");
    EXPECT_EQ(snapshot(path), before);
  }
}

TEST_F(UserFiles, AUserFileThatWasMissingReadOrCopiedIsReplaced) {
  const fs::path dir = folder("replaced");
  UserFile missing(dir / "new.json");
  EXPECT_EQ(missing.read().status, FileRead::Status::missing);
  missing.write("[1]");
  EXPECT_EQ(content(dir / "new.json"), "[1]");

  testing_files::write_bytes(dir / "damaged.json", "[{");
  UserFile damaged(dir / "damaged.json");
  const FileRead r = damaged.read();
  ASSERT_EQ(r.status, FileRead::Status::read);
  EXPECT_EQ(damaged.keep_damaged_copy(r.bytes), std::nullopt);
  damaged.write("[2]");
  EXPECT_EQ(content(dir / "damaged.json"), "[2]");
  EXPECT_EQ(content(dir / "damaged.json.damaged"), "[{");
  EXPECT_FALSE(damaged.held());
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
