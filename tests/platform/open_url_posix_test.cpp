// The POSIX browser opener (xdg-open) against a stand-in script on PATH.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/open_url.hpp"

namespace kr::platform {
namespace {

// A stand-in opener on PATH reports its argument and whether a descriptor of ours (without close-on-exec)
// reached it.
TEST(OpenUrl, TheOpenerGetsTheLinkAsOneWordAndNoDescriptorOfOurs) {
  const auto dir = std::filesystem::temp_directory_path() / ("kr_open_url_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto record = dir / "record";
  const int leaked = ::open("/dev/null", O_RDONLY);  // inheritable on purpose
  ASSERT_GE(leaked, 3);
  {
    std::ofstream script(dir / "xdg-open");
    script << "#!/bin/sh\n"
           << "if [ -e /proc/$$/fd/" << leaked << " ]; then s=open; else s=closed; fi\n"
           << "printf '%s\\n' \"$#\" \"$1\" \"$s\" > '" << record.string() << "'\n";
  }
  ::chmod((dir / "xdg-open").c_str(), 0755);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  ::setenv("PATH", (dir.string() + ":" + old_path).c_str(), 1);

  const std::string link = "https://t.me/kovra_support?start=a b;touch x";
  const bool started = open_url(link);
  ::setenv("PATH", old_path.c_str(), 1);
  ::close(leaked);

  EXPECT_TRUE(started);
  std::ifstream in(record);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1\n" + link + "\nclosed\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kr::platform
