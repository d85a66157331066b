#include "platform/system.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

namespace kr::platform {
namespace {

TEST(Platform, ExecutableDirHoldsTheTestProgram) {
  const auto dir = executable_dir();
  EXPECT_TRUE(dir.is_absolute());
  EXPECT_TRUE(std::filesystem::exists(dir / "kr_core_tests"));
}

// Restores one environment variable when it goes out of scope.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name), old_(environment(name)) {}
  ~EnvGuard() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Platform, HomeFromEnvironmentElseAccount) {
  EnvGuard guard("HOME");
  ::setenv("HOME", "/tmp/some home", 1);
  EXPECT_EQ(home_dir(), "/tmp/some home");
  ::setenv("HOME", "", 1);
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(home_dir(), pw->pw_dir);
  ::unsetenv("HOME");
  EXPECT_EQ(home_dir(), pw->pw_dir);
}

TEST(Platform, EnvironmentTellsEmptyFromUnset) {
  EnvGuard guard("KR_PLATFORM_TEST_VAR");
  ::unsetenv("KR_PLATFORM_TEST_VAR");
  EXPECT_EQ(environment("KR_PLATFORM_TEST_VAR"), std::nullopt);
  ::setenv("KR_PLATFORM_TEST_VAR", "", 1);
  EXPECT_EQ(environment("KR_PLATFORM_TEST_VAR"), "");
}

TEST(Platform, CurrentDirFollowsChdir) {
  const auto before = current_dir();
  ASSERT_EQ(::chdir("/tmp"), 0);
  EXPECT_EQ(current_dir(), std::filesystem::canonical("/tmp"));
  ASSERT_EQ(::chdir(before.c_str()), 0);
}

}  // namespace
}  // namespace kr::platform
