/*
 * Checks what the platform layer reports about the running process: its program folder,
 * environment variables, home folder and working folder. The tests change the real process state
 * and then ask the platform functions what they see. That state is shared by all tests in the
 * program, so variables are put back by EnvGuard and the working folder by a second change at the
 * end of the test.
 */
#include "platform/system.hpp"

#include <gtest/gtest.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>
#endif

#include "core/failure.hpp"
#include "core/utf16.hpp"
#include "support/temp_folder.hpp"

namespace kr::platform {
namespace {

namespace fs = std::filesystem;

TEST(Platform, ExecutableDirHoldsTheTestProgram) {
  const auto dir = executable_dir();
  EXPECT_TRUE(dir.is_absolute());
#ifdef _WIN32
  EXPECT_TRUE(fs::exists(dir / "kr_core_tests.exe"));
#else
  EXPECT_TRUE(fs::exists(dir / "kr_core_tests"));
#endif
}

// Sets (text) or removes (no value) one environment variable, restoring it when it goes out of scope.
class EnvGuard {
 public:
  // The old value is read through environment(), so restoring depends on that function telling
  // empty from unset. Only the pointer to the name is kept, so the name must outlive the guard, as
  // a string literal does.
  explicit EnvGuard(const char* name) : name_(name), old_(environment(name)) {}
  ~EnvGuard() { set(old_); }
  void set(const std::optional<std::string>& value) const {
#ifdef _WIN32
    // The process's environment block, in UTF-16: what the program reads.
    SetEnvironmentVariableW(core::widen(name_).c_str(), value ? core::widen(*value).c_str() : nullptr);
#else
    if (value)
      ::setenv(name_, value->c_str(), 1);
    else
      ::unsetenv(name_);
#endif
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Platform, EnvironmentTellsEmptyFromUnsetAndComesAsUtf8) {
  EnvGuard guard("KR_PLATFORM_TEST_VAR");
  guard.set(std::nullopt);
  EXPECT_EQ(environment("KR_PLATFORM_TEST_VAR"), std::nullopt);
  guard.set("");
  EXPECT_EQ(environment("KR_PLATFORM_TEST_VAR"), "");
  guard.set("C:\\Users\\Юля Ёлкина\\AppData\\Local");
  EXPECT_EQ(environment("KR_PLATFORM_TEST_VAR"), "C:\\Users\\Юля Ёлкина\\AppData\\Local");
  const std::string long_value(5000, 'x');  // longer than a first guess at its size
  guard.set(long_value);
  EXPECT_EQ(environment("KR_PLATFORM_TEST_VAR"), long_value);
}

#ifdef _WIN32
// An empty USERPROFILE counts as absent, so "D:" and "\Дом" are joined. Without HOMEPATH the drive
// alone is not enough, and home_dir throws.
TEST(Platform, HomeIsTheUserProfileElseHomeDriveAndPath) {
  EnvGuard profile("USERPROFILE"), drive("HOMEDRIVE"), path("HOMEPATH");
  profile.set("C:\\Users\\Юля");
  EXPECT_EQ(core::path_utf8(home_dir()), "C:\\Users\\Юля");
  profile.set("");
  drive.set("D:");
  path.set("\\Дом");
  EXPECT_EQ(core::path_utf8(home_dir()), "D:\\Дом");
  profile.set(std::nullopt);
  path.set(std::nullopt);
  EXPECT_THROW(home_dir(), core::Failure);
}

// The earlier folder is made current again before temp goes out of scope, because Windows does not
// remove a folder that is a process's current directory.
TEST(Platform, CurrentDirFollowsTheWorkingFolderWithACyrillicName) {
  testing_files::TempFolder temp;
  const fs::path folder = temp.path() / core::path_from_utf8("рабочая папка");
  fs::create_directories(folder);
  const auto before = current_dir();
  ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
  EXPECT_EQ(core::path_utf8(current_dir().filename()), "рабочая папка");
  ASSERT_TRUE(SetCurrentDirectoryW(before.c_str()));
}
#else
TEST(Platform, HomeFromEnvironmentElseAccount) {
  EnvGuard guard("HOME");
  guard.set("/tmp/some home");
  EXPECT_EQ(home_dir(), "/tmp/some home");
  guard.set("");
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(home_dir(), pw->pw_dir);
  guard.set(std::nullopt);
  EXPECT_EQ(home_dir(), pw->pw_dir);
}

// The expected path is canonical because /tmp may be a symbolic link, while the system reports the
// resolved folder.
TEST(Platform, CurrentDirFollowsChdir) {
  const auto before = current_dir();
  ASSERT_EQ(::chdir("/tmp"), 0);
  EXPECT_EQ(current_dir(), std::filesystem::canonical("/tmp"));
  ASSERT_EQ(::chdir(before.c_str()), 0);
}
#endif

}  // namespace
}  // namespace kr::platform
