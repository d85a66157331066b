/*
 * Checks how the installation secret is created, stored and loaded again, with a temporary folder
 * for each scenario. load_installation_secret returns the secret together with lost_link, a text
 * for the user that is set when an existing file could not be used. The tests plant a file, load
 * it, then compare the returned secret with what is on disk. They go from a first start through
 * damaged, oversized and unreadable files to a path that can't be written, and check the mode bits
 * where the platform has them.
 */
#include "notify/installation_secret.hpp"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <fstream>

#include "core/json.hpp"
#include "core/user_file.hpp"
#include "support/hang_guard.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"

namespace kr::notify {
namespace {

// The file's mode bits; on Windows, where the data folder's access list keeps others out, 0600 as well.
unsigned mode_of([[maybe_unused]] const std::filesystem::path& file) {
#ifdef _WIN32
  return 0600;
#else
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type and keeps the permission, set-id and sticky bits: a regular
  // file's 0100600 becomes 0600.
  return st.st_mode & 07777;
#endif
}

// Lets others read the file, where files have modes.
void open_to_others([[maybe_unused]] const std::filesystem::path& file) {
#ifndef _WIN32
  ::chmod(file.c_str(), 0644);
#endif
}

void write(const std::filesystem::path& file, const std::string& bytes) {
  // Binary mode keeps the bytes exactly as given, which the later comparison with the damaged copy
  // needs. The temporary stream closes at the end of the statement, so the file is complete before
  // it is loaded.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets the umask for one test and restores it (where there is one).
struct Umask {
#ifdef _WIN32
  explicit Umask(unsigned) {}
#else
  // umask returns the mask it replaces. The mask belongs to the whole process, so without the
  // destructor it would leak into later tests.
  explicit Umask(mode_t mask) : old(::umask(mask)) {}
  ~Umask() {
    ::umask(old);
  }
  mode_t old;
#endif
};

TEST(InstallationSecret, ANewSecretIsRandomStoredForTheUserAloneAndKept) {
  testing_files::TempFolder dir;
  const auto file = dir.path() / INSTALLATION_SECRET_FILE;
  // With mask 0 a file created with mode 0666 would really get 0666, so the 0600 expected below
  // can come only from the loader.
  Umask open_mask(0);  // even a umask that lets everybody read gives an owner-only file
  const LoadedSecret loaded = load_installation_secret(file);
  EXPECT_EQ(loaded.lost_link, std::nullopt) << "nothing was linked before the first start";
  const InstallationSecret first = loaded.secret;
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.hex().size(), 64u);
  EXPECT_EQ(mode_of(file), 0600);
  EXPECT_EQ(
      core::parse_json(core::read_file_bytes(file, core::SETTINGS_FILE_BOUND)).at("installation_secret"),
      first.hex());
  EXPECT_EQ(first.authorization(), "Bearer " + first.hex());
  EXPECT_EQ(load_installation_secret(file).secret, first) << "the next start reads the same secret";
  EXPECT_EQ(load_installation_secret(file).lost_link, std::nullopt);

  testing_files::TempFolder other;
  EXPECT_NE(load_installation_secret(other.path() / INSTALLATION_SECRET_FILE).secret, first)
      << "another installation has another secret";
}

TEST(InstallationSecret, ADamagedFileIsKeptAsACopyThenGetsANewSecret) {
  const std::string good(64, 'c');
  struct Case {
    const char* name;
    std::string bytes;
    // True when the bytes already hold a valid secret, which must then be returned unchanged,
    // without a copy or a notice.
    bool kept;
  };
  const Case cases[] = {
      {"a stored secret", R"({"installation_secret": ")" + good + "\"}", true},
      {"not JSON", "{\"installation_secret\": ", false},
      {"a list", "[\"" + good + "\"]", false},
      {"too short", R"({"installation_secret": "abc"})", false},
      {"upper-case digits", R"({"installation_secret": ")" + std::string(64, 'C') + "\"}", false},
      {"not hex", R"({"installation_secret": ")" + std::string(64, 'z') + "\"}", false},
      {"a number", R"({"installation_secret": 5})", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_files::TempFolder dir;
    const auto file = dir.path() / INSTALLATION_SECRET_FILE;
    write(file, c.bytes);
    open_to_others(file);
    const LoadedSecret loaded = load_installation_secret(file);
    // Checks both directions at once: the valid file must give back its own secret, and a damaged
    // one must not, even where the good digits stand in it, as in the list case.
    EXPECT_EQ(loaded.secret.hex() == good, c.kept);
    // Holds for each case: whether the secret was read or newly made, the file ends up with the
    // one that was returned.
    EXPECT_EQ(
        core::parse_json(core::read_file_bytes(file, core::SETTINGS_FILE_BOUND)).at("installation_secret"),
        loaded.secret.hex());
    EXPECT_EQ(mode_of(file), 0600) << "a file others could read is narrowed";
    const auto copy = dir.path() / "telegram_identity.json.damaged";
    if (c.kept) {
      EXPECT_EQ(loaded.lost_link, std::nullopt);
      EXPECT_FALSE(std::filesystem::exists(copy));
      continue;
    }
    // The comparison is byte for byte, so the empty file must leave an empty copy too.
    EXPECT_EQ(testing_files::read_file(copy), c.bytes) << "what the file held, kept before it is replaced";
    EXPECT_EQ(mode_of(copy), 0600);
    EXPECT_EQ(
        loaded.lost_link,
        "Файл привязки telegram_identity.json был повреждён, его копия сохранена как telegram_identity.json.damaged. Привязка потеряна: нажмите «ПРИВЯЗАТЬ TELEGRAM», чтобы привязать заново.");
  }
}

// Each damaged file of a later start gets a copy of its own, an older one is never overwritten; a file
// over the bound is kept whole as well.
TEST(InstallationSecret, CopiesAreNumberedAndAnOversizedFileIsKeptWhole) {
  testing_files::TempFolder dir;
  const auto file = dir.path() / INSTALLATION_SECRET_FILE;
  write(file, "first damage");
  // This load copies the damage aside and stores a valid secret. The next write damages the file a
  // second time while the first copy is still there.
  load_installation_secret(file);
  // Two braces around as many spaces as the bound allows make the file two bytes too long. The
  // content is a valid JSON object, but it holds no secret.
  const std::string oversized = "{" + std::string(core::SETTINGS_FILE_BOUND, ' ') + "}";
  write(file, oversized);
  const LoadedSecret loaded = load_installation_secret(file);
  EXPECT_EQ(testing_files::read_file(dir.path() / "telegram_identity.json.damaged"), "first damage");
  EXPECT_EQ(testing_files::read_file(dir.path() / "telegram_identity.json.damaged.2"), oversized);
  ASSERT_TRUE(loaded.lost_link);
  // The dot after the number ends the sentence, so the notice must name exactly copy 2, not the
  // first copy or one numbered 20.
  EXPECT_NE(loaded.lost_link->find("сохранена как telegram_identity.json.damaged.2."), std::string::npos)
      << *loaded.lost_link;
  EXPECT_EQ(load_installation_secret(file).secret, loaded.secret) << "the new secret was stored";
}

// Narrowing takes group and other bits away and never adds one.
TEST(InstallationSecret, NarrowingOnlyRemovesGroupAndOtherBits) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no mode bits; the data folder's access list keeps others out";
#else
  const std::string stored = R"({"installation_secret": ")" + std::string(64, 'c') + "\"}";
  struct Case {
    mode_t before, after;
  };
  // Each result is the old mode with the group and other bits cleared: 0644 becomes 0600. 0444
  // becomes 0400 and gains no write bit, and 0200 stays as it is and gains no read bit.
  for (const Case c : {Case{0644, 0600}, Case{0444, 0400}, Case{0640, 0600}, Case{0604, 0600},
                       Case{0400, 0400}, Case{0200, 0200}}) {
    // The trace prints the mode in decimal, so 0644 appears as 420.
    SCOPED_TRACE(std::to_string(c.before));
    testing_files::TempFolder dir;
    const auto file = dir.path() / INSTALLATION_SECRET_FILE;
    write(file, stored);
    ::chmod(file.c_str(), c.before);
    // Only the mode is checked, not the secret: with 0200 the owner has no read bit.
    load_installation_secret(file);
    EXPECT_EQ(mode_of(file), c.after);
  }
#endif
}

// What cannot be read is never replaced unseen: it stays as it was, the new secret serves this run, and
// the user is told that the link must be made again.
TEST(InstallationSecret, AFileThatCannotBeReadIsLeftAsItIsAndTheUserIsTold) {
  using testing_files::Special;
  for (const Special kind : {Special::fifo, Special::directory, Special::dangling_link}) {
    SCOPED_TRACE(testing_files::special_name(kind));
    testing_files::TempFolder dir;
    const auto file = dir.path() / INSTALLATION_SECRET_FILE;
    // A kind that plant doesn't set up is skipped rather than counted as a failure.
    if (!testing_files::plant(file, kind, "", core::SETTINGS_FILE_BOUND)) continue;
    const std::string before = testing_files::snapshot(file);
    // Opening a FIFO for reading can block until a writer appears, so the load runs under a guard
    // against hanging.
    testing_files::HangGuard guard;
    const LoadedSecret loaded = load_installation_secret(file);
    EXPECT_EQ(loaded.secret.hex().size(), 64u);
    EXPECT_EQ(testing_files::snapshot(file), before);
    ASSERT_TRUE(loaded.lost_link);
    EXPECT_EQ(
        *loaded.lost_link,
        "Файл привязки telegram_identity.json не читается и оставлен как есть. Привязка потеряна: нажмите «ПРИВЯЗАТЬ TELEGRAM», чтобы привязать заново (до закрытия программы).");
    // The planted entry must be the only one in the folder. Iterating lists a dangling link
    // itself, so the count is 1 for that kind as well.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no copy beside it";
  }
}

TEST(InstallationSecret, AFolderThatCannotBeWrittenStillGivesASecretForThisRun) {
  testing_files::TempFolder dir;
  // A regular file stands where the path needs a folder, so creating the secret fails for every
  // user. Permission bits alone would not stop a test run as root.
  write(dir.path() / "a file", "");
  const InstallationSecret secret = load_installation_secret(dir.path() / "a file" / "secret.json").secret;
  EXPECT_EQ(secret.hex().size(), 64u);
}

TEST(InstallationSecret, OnlyLowerCaseHexOfTheRightLengthIsASecret) {
  // Lengths 63, 64 and 65 test both sides of the limit with digits that are valid in themselves.
  EXPECT_TRUE(InstallationSecret::from_hex(std::string(64, 'f')).has_value());
  EXPECT_FALSE(InstallationSecret::from_hex(std::string(63, 'f')).has_value());
  EXPECT_FALSE(InstallationSecret::from_hex(std::string(65, 'f')).has_value());
  EXPECT_FALSE(InstallationSecret::from_hex("").has_value());
  // The empty secret comes from the default constructor only; from_hex gives no value for an empty
  // text instead of an empty secret.
  EXPECT_TRUE(InstallationSecret().empty());
}

}  // namespace
}  // namespace kr::notify
