#include "platform/open_url.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kr::platform {
namespace {

TEST(OpenUrl, OnlyWebLinksAreHandedToTheBrowser) {
  struct Case {
    const char* name;
    const char* url;
    bool web;
  };
  const Case cases[] = {
      {"https link", "https://t.me/kovra_support", true},
      {"http link, scheme in capitals", "HTTP://example.org/a?b=c d", true},
      {"empty", "", false},
      {"scheme only", "https://", false},
      {"an option for the opener", "--help", false},
      {"a local file", "file:///etc/passwd", false},
      {"a plain path", "/usr/bin/xterm", false},
      {"another scheme", "javascript:alert(1)", false},
      {"control character inside", "https://a.example/\nrm", false},
      {"trailing blank", "https://a.example/ ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_web_link(c.url), c.web) << c.name;
}

TEST(OpenUrl, RefusedLinksStartNothing) {
  EXPECT_FALSE(open_url("--version"));
  EXPECT_FALSE(open_url("file:///"));
}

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
