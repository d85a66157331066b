// Web addresses as text: split into their five parts, a redirect's Location resolved against the address it
// came from, and the strict form the updater accepts. No network here.
//
//   split_url("HTTPS://h.example:8443/a/b?x=1#top") -> {"https", "h.example:8443", "/a/b", "x=1", "top"}
//   resolve_reference("https://h.example/a/b?q", "../c") -> "https://h.example/c"
#pragma once

#include <string>
#include <string_view>

namespace kr::net {

struct UrlParts {
  std::string scheme;     // lower case; empty when the text has none
  std::string authority;  // as written, user information and port included
  std::string path;
  std::string query;     // without the "?"
  std::string fragment;  // without the "#"
  bool has_authority = false;
  bool has_query = false;
  bool has_fragment = false;
};

// The five parts of an address, nothing dropped or trimmed (a "?" with nothing after it gives an empty
// query).
UrlParts split_url(std::string_view url);

// The parts joined again (the scheme as stored, so in lower case).
std::string join_url(const UrlParts& parts);

// A reference (absolute, "//host/...", "/path", "path", "?query") resolved against an absolute base address
// as RFC 3986 section 5.2 does it, dot segments removed; the base's fragment is dropped.
std::string resolve_reference(std::string_view base, std::string_view reference);

// True when every byte is printable ASCII other than a blank and "\": no control character, tab, line
// break, space or non-ASCII byte can hide in the address.
bool is_strict_ascii_url(std::string_view url);

// The authority without user information: "user@Host:8443" -> "Host:8443".
std::string authority_without_user(std::string_view authority);

}  // namespace kr::net
