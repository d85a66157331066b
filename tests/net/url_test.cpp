/*
 * Pins down how a URL is split, how a relative reference is joined to a base, and which strings
 * pass as strict ASCII URLs. The tests share no state: each passes literal strings to the
 * functions and compares the results.
 */
#include "net/url.hpp"

#include <gtest/gtest.h>

namespace kr::net {
namespace {

TEST(SplitUrl, KeepsEveryPartAsWritten) {
  const UrlParts p = split_url("HTTPS://user@Host.example:8443/a/b?x=1#top");
  EXPECT_EQ(p.scheme, "https");
  EXPECT_EQ(p.authority, "user@Host.example:8443");
  EXPECT_EQ(p.path, "/a/b");
  EXPECT_EQ(p.query, "x=1");
  EXPECT_EQ(p.fragment, "top");
  // A bare "?" gives an empty query text, so has_query is what tells that the mark was there.
  const UrlParts empty_query = split_url("https://h/p?");
  EXPECT_TRUE(empty_query.has_query);
  EXPECT_EQ(empty_query.query, "");
  EXPECT_EQ(split_url("/only/path").scheme, "");
  EXPECT_EQ(split_url("/a:b").path, "/a:b");
  EXPECT_EQ(authority_without_user("user:pw@h:1"), "h:1");
}

TEST(ResolveReference, FollowsRfc3986) {
  // The base has a query and a fragment to show what survives: a path reference drops both, the
  // empty reference keeps ?q and loses only #f.
  const std::string base = "https://h.example:8443/updates/windows/Setup.exe?q#f";
  struct Case {
    const char* reference;
    const char* target;
  };
  // Paths start from /updates/windows/, so ../mirror/./ becomes /updates/mirror/, and climbing
  // four levels from two folders stops at the root.
  const Case cases[] = {
      {"https://other.example/x", "https://other.example/x"},
      {"//other.example/x", "https://other.example/x"},
      {"http://h.example:8443/x", "http://h.example:8443/x"},
      {"/updates/mirror/Setup.exe", "https://h.example:8443/updates/mirror/Setup.exe"},
      {"Other.exe", "https://h.example:8443/updates/windows/Other.exe"},
      {"../mirror/./Setup.exe", "https://h.example:8443/updates/mirror/Setup.exe"},
      {"../../../../x", "https://h.example:8443/x"},
      {"?v=2", "https://h.example:8443/updates/windows/Setup.exe?v=2"},
      {"", "https://h.example:8443/updates/windows/Setup.exe?q"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_reference(base, c.reference), c.target) << c.reference;
}

TEST(StrictAsciiUrl, RefusesWhatCouldHideInAnAddress) {
  EXPECT_TRUE(is_strict_ascii_url("https://h.example/updates/windows/a.exe?x=%20"));
  // Space, tab, line feed, 0x7f, bytes above it, a backslash and the empty string each fail on
  // their own.
  for (const char* bad : {"", "https://h/a b", "https://h/a\tb", "https://h/a\n", "https://h\\a",
                          "https://h/\x7f", "https://h/\xd0\xb0", " https://h/"}) {
    EXPECT_FALSE(is_strict_ascii_url(bad)) << bad;
  }
}

}  // namespace
}  // namespace kr::net
