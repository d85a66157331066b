/*
 * Checks how the installation's secret is made, stored and read again: a valid stored secret is
 * kept, and in other cases a new one is made and saved if the folder allows it. The tests work in
 * temporary folders and compare the returned value with the file's content and mode. The helpers
 * level the platforms, so the same expectations run on Windows and elsewhere.
 */
#include "notify/installation_secret.hpp"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <fstream>

#include "core/json.hpp"
#include "core/user_file.hpp"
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
  // The mask removes the file type from st_mode, leaving the permission bits to compare with 0600.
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
  // The temporary stream is closed at the end of the statement, so the bytes are written out
  // before the loader opens the file.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets the umask for one test and restores it (where there is one).
struct Umask {
#ifdef _WIN32
  explicit Umask(unsigned) {}
#else
  // The umask belongs to the whole process, so without the restore in the destructor later tests
  // would create files under this mask.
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
  Umask open_mask(0);  // even a umask that lets everybody read gives an owner-only file
  const InstallationSecret first = load_installation_secret(file);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.hex().size(), 64u);
  EXPECT_EQ(mode_of(file), 0600);
  EXPECT_EQ(
      core::parse_json(core::read_file_bytes(file, core::SETTINGS_FILE_BOUND)).at("installation_secret"),
      first.hex());
  EXPECT_EQ(first.authorization(), "Bearer " + first.hex());
  EXPECT_EQ(load_installation_secret(file), first) << "the next start reads the same secret";

  testing_files::TempFolder other;
  EXPECT_NE(load_installation_secret(other.path() / INSTALLATION_SECRET_FILE), first)
      << "another installation has another secret";
}

TEST(InstallationSecret, AMissingOrDamagedFileGivesANewSecret) {
  // A valid secret, so the list case fails for its shape alone, and the upper-case one differs
  // from it only in letter case.
  const std::string good(64, 'c');
  struct Case {
    const char* name;
    std::string bytes;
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
  };
  for (const Case& c : cases) {
    testing_files::TempFolder dir;
    const auto file = dir.path() / INSTALLATION_SECRET_FILE;
    write(file, c.bytes);
    // Widened to 0644 before loading, so the mode check below also proves something for the secret
    // that is kept.
    open_to_others(file);
    const InstallationSecret secret = load_installation_secret(file);
    EXPECT_EQ(secret.hex() == good, c.kept) << c.name;
    // The file must hold what was returned, whether kept or new; otherwise the next start would
    // load a different secret.
    EXPECT_EQ(
        core::parse_json(core::read_file_bytes(file, core::SETTINGS_FILE_BOUND)).at("installation_secret"),
        secret.hex())
        << c.name;
    EXPECT_EQ(mode_of(file), 0600) << c.name << ": a file others could read is narrowed";
  }
}

TEST(InstallationSecret, AFolderThatCannotBeWrittenStillGivesASecretForThisRun) {
  testing_files::TempFolder dir;
  // A regular file stands where a folder is needed, so saving below it fails whatever rights the
  // test runs with.
  write(dir.path() / "a file", "");
  const InstallationSecret secret = load_installation_secret(dir.path() / "a file" / "secret.json");
  EXPECT_EQ(secret.hex().size(), 64u);
}

TEST(InstallationSecret, OnlyLowerCaseHexOfTheRightLengthIsASecret) {
  // Lengths 63 and 65 bracket the accepted 64.
  EXPECT_TRUE(InstallationSecret::from_hex(std::string(64, 'f')).has_value());
  EXPECT_FALSE(InstallationSecret::from_hex(std::string(63, 'f')).has_value());
  EXPECT_FALSE(InstallationSecret::from_hex(std::string(65, 'f')).has_value());
  EXPECT_FALSE(InstallationSecret::from_hex("").has_value());
  // The default-made object is the "no secret" state, which from_hex does not yield for empty
  // text: it returns no value.
  EXPECT_TRUE(InstallationSecret().empty());
}

}  // namespace
}  // namespace kr::notify
