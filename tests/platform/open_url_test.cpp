#include "platform/open_url.hpp"

#include <gtest/gtest.h>

namespace kr::platform {
namespace {

TEST(OpenUrl, OnlyWebLinksAreHandedToTheBrowser) {
  struct Case {
    const char* name;
    const char* url;
    bool web;
  };
  // Unlike a bot link, plain http passes, and so does a blank inside; a blank at the end or a
  // control character does not.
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

}  // namespace
}  // namespace kr::platform
