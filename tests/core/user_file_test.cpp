/*
 * Tests reading, writing, copying and clearing away user files in real folders, with pipes,
 * devices, links and the like planted where a plain file is expected. A refusal test plants the
 * obstacle, takes a snapshot, makes the call and compares a second snapshot to show that the
 * obstacle is as it was. Where access rights can decide the result, the call runs inside
 * run_unprivileged and hands back a string, which is checked outside. The UserFile tests at the
 * end join these parts: how its read ended decides whether its write goes through.
 */
#include "core/user_file.hpp"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "core/failure.hpp"
#include "core/user_file_fixture.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"
#include "support/unprivileged.hpp"

namespace kr::core {
namespace {

namespace fs = std::filesystem;
using testing_files::plant;
using testing_files::run_unprivileged;
using testing_files::snapshot;
using testing_files::Special;

// A temporary file as a save that is running holds it: locked (POSIX), or open at all (Windows).
class HeldBySave {
 public:
  explicit HeldBySave(const fs::path& path) {
#ifdef _WIN32
    // An open stream is enough on Windows: the C runtime opens it without delete sharing, so the
    // file cannot be removed while the stream lives.
    open_.open(path, std::ios::binary);
    EXPECT_TRUE(open_.is_open());
#else
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd_, 0);
    // A flock lock belongs to this one opening of the file, so a second opening conflicts with it
    // even inside the same process. Read access is enough for an exclusive lock.
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
#endif
  }
  // Closing the descriptor gives the lock up; on Windows the stream member closes itself.
  ~HeldBySave() {
#ifndef _WIN32
    ::close(fd_);
#endif
  }

 private:
#ifdef _WIN32
  std::ifstream open_;
#else
  int fd_ = -1;
#endif
};

TEST_F(UserFiles, ReadTakesOnlyRegularFilesWithinTheBoundAndNeverWaits) {
  // The 14 bytes of the good content stay below this bound, so a refusal of a file that holds just
  // them cannot come from its size.
  constexpr std::size_t BOUND = 16;
  const std::string good = R"(["abc", "def"])";  // 14 bytes
  for (const testing_files::SpecialFile& c : testing_files::SPECIAL_FILES) {
    SCOPED_TRACE(testing_files::special_name(c.kind));
    const fs::path path = folder(testing_files::special_name(c.kind)) / "f.json";
    if (!plant(path, c.kind, good, BOUND)) continue;  // a kind of POSIX only
    const std::string before = snapshot(path);
    const std::string got = run_unprivileged([&] {
      const FileRead r = read_file(path, BOUND);
      // Joining all three fields lets one comparison also show that a successful read has an empty
      // failure text.
      return status_name(r.status) + "|" + r.bytes + "|" + r.failure;
    });
    // "<status>|<bytes>|<failure>", with P for the file's path
    std::string expected =
        testing_files::outcome(c, "failed||", "read|" + good + "|", "read|" + good.substr(0, 7) + "|");
    // A file read whole gives all 14 bytes between the bars; the shorter form expects the first 7,
    // which end after the first comma.
    EXPECT_EQ(got, with_path(expected, path));
    EXPECT_EQ(snapshot(path), before) << "the reader changed what it found";
  }
}

TEST_F(UserFiles, ReadHasNothingToSayOfAMissingFileAndTakesAFileOfExactlyTheBound) {
  const fs::path dir = folder("edge");
  // A missing file and a missing parent folder both count as missing, not as failed, so a first
  // start needs no special case.
  EXPECT_EQ(read_file(dir / "none.json", 16).status, FileRead::Status::missing);
  EXPECT_EQ(read_file(dir / "no_folder" / "none.json", 16).status, FileRead::Status::missing);
  testing_files::write_bytes(dir / "sixteen.json", std::string(16, 'x'));
  // The bound is inclusive: 16 bytes pass with a bound of 16, and the same file fails below with a
  // bound of 15.
  const FileRead r = read_file(dir / "sixteen.json", 16);
  EXPECT_EQ(r.status, FileRead::Status::read);
  EXPECT_EQ(r.bytes, std::string(16, 'x'));
  EXPECT_EQ(read_file(dir / "sixteen.json", 15).failure,
            "[Errno 27] File too large: " + quoted(dir / "sixteen.json"));
  // For callers to whom a missing file is a failure as well.
  try {
    // Unlike read_file, this call has no status to return, so a missing file must arrive as an
    // exception; without one the next line records the failure.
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
  // The reader calls this with the file's size and puts the bytes where the returned pointer
  // points. Eight spare '#' characters follow that room, so that a write past the asked size
  // shows.
  const auto place = [&](std::size_t size) {
    asked = size;
    buffer.assign(size + 8, '#');
    return buffer.data();
  };
  // The file is 8 bytes long, so the buffer has 16 characters: the content and then eight
  // untouched '#'.
  EXPECT_EQ(read_file_into(dir / "a.json", 64, place), 8u);
  EXPECT_EQ(asked, 8u);
  EXPECT_EQ(buffer, "{\"a\": 1}########");
  // A marker that differs from the size of a.json: had either refused read below called place, the
  // size would have overwritten it.
  asked = 99;
  // A named pipe where there are such in folders, else a folder.
  const Special other = testing_files::plantable(Special::fifo) ? Special::fifo : Special::directory;
  ASSERT_TRUE(plant(dir / "other.json", other, "", 64));
  EXPECT_THROW(read_file_into(dir / "other.json", 64, place), Failure);
  // A bound of 7 is one byte less than the file, so the size has to be checked before memory is
  // asked for.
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
    if (!plant(path, c.kind, "[\"old\"]", 16)) continue;  // a kind of POSIX only
    const std::string before = snapshot(path);
    // Both outcomes come back as text: a write that wrongly succeeds yields "written", which
    // matches none of the expected failures.
    const std::string got = run_unprivileged([&] {
      try {
        write_file_atomic(path, "[\"new\"]");
        return std::string("written");
      } catch (const Failure& f) {
        return f.message();
      }
    });
    std::string expected = c.failure;
    EXPECT_EQ(got, with_path(expected, path));
    EXPECT_EQ(snapshot(path), before);
    // A refused write must not leave its own temporary file behind either, although the folder
    // would have let it make one.
    EXPECT_TRUE(temporaries(dir).empty());
  }
}

TEST_F(UserFiles, AWriteIntoAMissingFolderIsAnOsError) {
  const fs::path file = folder("none") / "missing" / "x.json";
  try {
    // The expected text names the file that was asked for, not the missing folder or a temporary
    // name.
    write_file_atomic(file, "1");
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.message(), "[Errno 2] No such file or directory: " + quoted(file));
  }
}

TEST_F(UserFiles, WriteInPlaceRewritesTheFileItselfButNoPipeOrDevice) {
  const fs::path dir = folder("in_place");
  const fs::path file = dir / "items_cache.json";
  // The old content is longer than the new one: if the file were not cut, 98 of the 'o' characters
  // would still follow "[]".
  testing_files::write_bytes(file, std::string(100, 'o'));
  // Both names lead to one file. Replacing items_cache.json by a rename would leave the old
  // content under the second name, so this link tells a rewrite from a replacement.
  fs::create_hard_link(file, dir / "same_file.json");
  write_file_in_place(file, "[]");
  EXPECT_EQ(content(dir / "same_file.json"), "[]") << "not replaced by another file";
  for (Special kind : {Special::fifo, Special::device, Special::directory, Special::dangling_link}) {
    SCOPED_TRACE(testing_files::special_name(kind));
    const fs::path path = folder(std::string("p-") + testing_files::special_name(kind)) / "items_cache.json";
    if (!plant(path, kind, "", 16)) continue;  // a kind of POSIX only
    const std::string before = snapshot(path);
    EXPECT_THROW(write_file_in_place(path, "[]"), Failure);
    EXPECT_EQ(snapshot(path), before);
  }
}

// A fresh file is its one writer's: what has its name already is never written through, opened or waited
// on, and only a regular file that an unfinished write left is taken away; it goes unless put in place.
TEST_F(UserFiles, AFreshFileIsMadeAnewAndNeverThroughWhatHasItsName) {
  for (const testing_files::SpecialFile& c : testing_files::SPECIAL_FILES_REFUSED_FOR_A_FRESH_FILE) {
    SCOPED_TRACE(testing_files::special_name(c.kind));
    const fs::path path = folder(std::string("fresh-") + testing_files::special_name(c.kind)) / "x.exe.part";
    if (!plant(path, c.kind, "the user's own file", 16)) continue;  // a kind of POSIX only
    const std::string before = snapshot(path);
    try {
      // The refusal may come from the constructor or from append. If the constructor throws, no
      // destructor runs for the object, so the snapshot below shows what construction alone did.
      FreshFile file(path);
      file.append("installer");
      ADD_FAILURE() << "made";
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), "OSError");
      EXPECT_EQ(f.message(), with_path(c.failure, path));
    }
    EXPECT_EQ(snapshot(path), before);
  }

  const fs::path dir = folder("fresh");
  const fs::path part = dir / "x.exe.part";
  testing_files::write_bytes(part, "left by a write that did not end");
  // The second link keeps the old file reachable after its first name is removed. Had the file
  // been emptied and written again, the new bytes would show here too.
  fs::create_hard_link(part, dir / "second name");
  testing_files::write_bytes(dir / "x.exe", "an older one");
  {
    // The inner scope matters: the destructor runs before the checks, and after put_in_place it
    // must not take the finished x.exe away.
    FreshFile file(part);
    file.append("new ");
    file.append("installer");
    file.put_in_place(dir / "x.exe");
  }
  EXPECT_EQ(content(dir / "x.exe"), "new installer");
  EXPECT_EQ(content(dir / "second name"), "left by a write that did not end") << "removed, not emptied";
  EXPECT_FALSE(fs::exists(part));
  {
    // No put_in_place follows, so leaving the scope has to remove the half-written part and leave
    // x.exe alone.
    FreshFile dropped(part);
    dropped.append("half");
  }
  EXPECT_FALSE(fs::exists(part)) << "a file not put in place goes with its object";
  EXPECT_EQ(content(dir / "x.exe"), "new installer");
}

TEST_F(UserFiles, DamagedCopiesAreNumberedAndNeverOverwritten) {
  const fs::path dir = folder("copies");
  const fs::path file = dir / "watchlist.json";
  testing_files::write_bytes(dir / "watchlist.json.damaged", "from an older start");
  testing_files::write_bytes(dir / "watchlist.json.damaged.3", "kept by the user");
  // The plain name counts as the first of the series and is taken, so this copy gets .2; the next
  // one finds .3 taken as well and goes on to .4.
  EXPECT_EQ(keep_numbered_copy(file, "second"), dir / "watchlist.json.damaged.2");
  EXPECT_EQ(keep_numbered_copy(file, "third"), dir / "watchlist.json.damaged.4");
  EXPECT_EQ(content(dir / "watchlist.json.damaged"), "from an older start");
  EXPECT_EQ(content(dir / "watchlist.json.damaged.2"), "second");
  EXPECT_EQ(content(dir / "watchlist.json.damaged.3"), "kept by the user");
  EXPECT_EQ(content(dir / "watchlist.json.damaged.4"), "third");
#ifndef _WIN32  // on Windows the folder's access list holds for the copy
  // Only the owner may read or write the copy, since it holds the same private content as the
  // user's file.
  EXPECT_EQ(fs::status(dir / "watchlist.json.damaged.4").permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write);
#endif
  EXPECT_TRUE(temporaries(dir).empty());
}

// A window opened again over the same damaged file, or a later start, finds its copy already there.
TEST_F(UserFiles, ADamagedContentIsCopiedOnce) {
  const fs::path dir = folder("once");
  const fs::path file = dir / "trade_journal.json";
  testing_files::write_bytes(file, "[{\"id\": ");
  for (int opening = 0; opening < 3; ++opening) {
    UserFile journal(file);  // each window has its own
    const FileRead r = journal.read();
    // An empty result comes back both when the copy is made, in the first round, and when it is
    // already there; six calls leave one file.
    EXPECT_EQ(journal.keep_damaged_copy(r.bytes), std::nullopt);
    EXPECT_EQ(journal.keep_damaged_copy(r.bytes), std::nullopt);
  }
  EXPECT_EQ(content(dir / "trade_journal.json.damaged"), "[{\"id\": ");
  EXPECT_FALSE(fs::exists(dir / "trade_journal.json.damaged.2"));
  // Gone since (moved away by the user): not made again in this run.
  fs::remove(dir / "trade_journal.json.damaged");
  // The name made earlier in this run is returned although no file has it any more. Callers must
  // not take the returned path as proof that the copy still exists.
  EXPECT_EQ(keep_numbered_copy(file, "[{\"id\": "), dir / "trade_journal.json.damaged");
  EXPECT_FALSE(fs::exists(dir / "trade_journal.json.damaged"));
  // Another content gets a copy of its own; each suffix is its own series.
  EXPECT_EQ(keep_numbered_copy(file, "{"), dir / "trade_journal.json.damaged");
  EXPECT_EQ(keep_numbered_copy(file, "["), dir / "trade_journal.json.damaged.2");
  // The bytes "[" already have a copy under .damaged.2, but that does not count for another
  // suffix, whose series starts at its own plain name.
  EXPECT_EQ(keep_numbered_copy(file, "[", ".old"), dir / "trade_journal.json.old");
  EXPECT_TRUE(temporaries(dir).empty());
}

// What an earlier start left: a copy with the same bytes under any number counts; a longer or shorter one,
// another name or a folder of that name does not.
TEST_F(UserFiles, ACopyWithTheSameBytesBesideTheFileIsKeptInsteadOfANewOne) {
  const fs::path dir = folder("beside");
  const fs::path file = dir / "calculator.json";
  testing_files::write_bytes(dir / "calculator.json.damaged", "[{\"id\": 1");
  testing_files::write_bytes(dir / "calculator.json.damaged.2", "[{\"id\"");
  testing_files::write_bytes(dir / "calculator.json.damaged.7", "[{\"id\":");
  testing_files::write_bytes(dir / "calculator.json.damaged.x", "[{\"id\": ");
  testing_files::write_bytes(dir / "calculator.json.damaged.03", "[{\"id\": ");
  fs::create_directories(dir / "calculator.json.damaged.4");
  // The search goes on past the gap at .3 and finds the equal bytes at .7, so no new file is made.
  EXPECT_EQ(keep_numbered_copy(file, "[{\"id\":"), dir / "calculator.json.damaged.7");
  // The equal bytes under .x and .03 do not count, as neither is a number the series writes. The
  // plain name and .2 are taken, so the first free one is .3.
  EXPECT_EQ(keep_numbered_copy(file, "[{\"id\": "), dir / "calculator.json.damaged.3");
  EXPECT_EQ(content(dir / "calculator.json.damaged.3"), "[{\"id\": ");
  EXPECT_EQ(content(dir / "calculator.json.damaged"), "[{\"id\": 1");
  EXPECT_EQ(content(dir / "calculator.json.damaged.2"), "[{\"id\"");
  // By now .3 is taken too, and the folder at .4 blocks that number without being a copy, which
  // leaves .5. Empty content is kept like any other.
  EXPECT_EQ(keep_numbered_copy(file, ""), dir / "calculator.json.damaged.5");
  // The same bytes lie beside calculator.json, but a series belongs to one file name, so
  // other.json starts its own.
  EXPECT_EQ(keep_numbered_copy(dir / "other.json", "[{\"id\":"), dir / "other.json.damaged");
}

TEST_F(UserFiles, StaleTemporariesOfTheFileAreRemovedAndNothingElse) {
  const fs::path dir = folder("stale");
  const fs::path file = dir / "watchlist.json";
  testing_files::write_bytes(file, "[]");
  // A save's temporary name is a dot, the file's name, ".tmp-" and 16 lower-case hex digits.
  const std::vector<std::string> stale = {".watchlist.json.tmp-0123456789abcdef",
                                          ".watchlist.json.tmp-00000000000000ff"};
  const std::vector<std::string> kept = {
      ".watchlist.json.tmp-fedcba9876543210",  // held by a save that is running
      ".watchlist.json.tmp-0123",              // not a name a save makes
      ".watchlist.json.tmp-ABCDEF0123456789",  // upper case (no twin of a stale name where case is ignored)
      "watchlist.json.tmp-0123456789abcdef",
      ".calculator.json.tmp-0123456789abcdef",  // another file's, not asked for
      ".watchlist.json.tmp-1111111111111111",   // a folder
  };
  for (const auto& name : stale) testing_files::write_bytes(dir / name, "cut off");
  for (const auto& name : kept) testing_files::write_bytes(dir / name, "x");
  // The loop above made a plain file of every kept name; this one has to go first, or the folder
  // could not take its place.
  fs::remove(dir / kept.back());
  fs::create_directory(dir / kept.back());
  {
    // The holder must outlive the call below: without it the first kept name would look like any
    // other stale temporary and be removed.
    const HeldBySave running(dir / kept.front());
    EXPECT_EQ(remove_stale_temporaries(file), stale.size());
  }
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_EQ(content(file), "[]");
}

TEST_F(UserFiles, AUserFileWhoseReadFailedIsNeverReplaced) {
  for (Special kind :
       {Special::unreadable, Special::fifo, Special::directory, Special::dangling_link, Special::huge}) {
    SCOPED_TRACE(testing_files::special_name(kind));
    const fs::path path = folder(std::string("held-") + testing_files::special_name(kind)) / "data.json";
    if (!plant(path, kind, "[\"mine\"]", 16)) continue;  // a kind of POSIX only
    const std::string before = snapshot(path);
    const std::string got = run_unprivileged([&] {
      UserFile file(path, 16);
      const FileRead r = file.read();
      // The object must remember the failed read with the same text that the read returned, since
      // write builds its refusal from it.
      if (r.status != FileRead::Status::failed || file.held() != r.failure) return std::string("not held");
      try {
        file.write("[]");
        return std::string("replaced");
      } catch (const Failure& f) {
        // Any other message is returned as it is, so that a failing check shows what was really
        // said.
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
  // A missing file holds nothing to lose, so write may make it.
  missing.write("[1]");
  EXPECT_EQ(content(dir / "new.json"), "[1]");

  testing_files::write_bytes(dir / "damaged.json", "[{");
  UserFile damaged(dir / "damaged.json");
  // Broken JSON is still a successful read: the status tells whether the bytes could be fetched,
  // not whether they make sense.
  const FileRead r = damaged.read();
  ASSERT_EQ(r.status, FileRead::Status::read);
  // The copy is made before the write, which replaces the only other place on disk where the
  // damaged bytes are.
  EXPECT_EQ(damaged.keep_damaged_copy(r.bytes), std::nullopt);
  damaged.write("[2]");
  EXPECT_EQ(content(dir / "damaged.json"), "[2]");
  EXPECT_EQ(content(dir / "damaged.json.damaged"), "[{");
  EXPECT_FALSE(damaged.held());
}

}  // namespace
}  // namespace kr::core
