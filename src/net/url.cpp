/*
 * Splits web addresses into five parts, joins parts back into text, and resolves one address
 * against another. Resolving runs on the other two steps: both texts go through split_url, the
 * target's parts are picked from the reference or the base, dot segments are removed where the
 * reference brings a path, and join_url writes the result. The has_ flags travel with the texts,
 * because "/a?" and "/a" differ only in has_query. Nothing is decoded or checked on the way;
 * is_strict_ascii_url is a separate test that the caller has to make.
 */
#include "net/url.hpp"

#include <vector>

namespace kr::net {
namespace {

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// RFC 3986 5.2.4: "/a/b/../c/./d" -> "/a/c/d".
std::string remove_dot_segments(std::string_view path) {
  // Segments are views into `path`, so they stay valid only while the caller's text lives; the
  // result is a copy.
  std::vector<std::string_view> out;
  const bool absolute = !path.empty() && path.front() == '/';
  std::string_view rest = absolute ? path.substr(1) : path;
  bool trailing_slash = false;
  while (true) {
    const auto slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    const bool last = slash == std::string_view::npos;
    if (segment == "..") {
      // At the root there is nothing to pop, so "/../a" gives "/a" instead of climbing above it.
      if (!out.empty()) out.pop_back();
      trailing_slash = true;
    } else if (segment == ".") {
      trailing_slash = true;
    } else {
      out.push_back(segment);
      trailing_slash = false;
    }
    if (last) break;
    rest.remove_prefix(slash + 1);
  }
  std::string result = absolute ? "/" : "";
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i > 0) result += '/';
    result += out[i];
  }
  // A path ending in "." or ".." names a directory: "/a/b/.." leaves only "a" in `out` and becomes
  // "/a/". An empty result stays empty, since a slash there would turn a relative path into an
  // absolute one.
  if (trailing_slash && !result.empty() && result.back() != '/') result += '/';
  return result;
}

// RFC 3986 5.2.3.
std::string merge_paths(const UrlParts& base, std::string_view reference_path) {
  if (base.has_authority && base.path.empty()) return "/" + std::string(reference_path);
  const auto slash = base.path.rfind('/');
  if (slash == std::string::npos) return std::string(reference_path);
  // Everything after the base's last slash is replaced: base "/a/b" with "../c" gives "/a/../c",
  // which the dot-segment step then reduces to "/c".
  return base.path.substr(0, slash + 1) + std::string(reference_path);
}

}  // namespace

UrlParts split_url(std::string_view url) {
  UrlParts out;
  const auto colon = url.find(':');
  const auto first_delimiter = url.find_first_of("/?#");
  // A colon counts as the scheme's end only before the first "/", "?" or "#", so "a/b:c" is all
  // path. With no such delimiter, first_delimiter is npos and the comparison still holds.
  if (colon != std::string_view::npos && colon > 0 && colon < first_delimiter && is_alpha(url[0])) {
    bool scheme_ok = true;
    for (std::size_t i = 0; i < colon && scheme_ok; ++i) {
      const char c = url[i];
      scheme_ok = is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    }
    if (scheme_ok) {
      for (std::size_t i = 0; i < colon; ++i) out.scheme += lower(url[i]);
      url.remove_prefix(colon + 1);
    }
  }
  if (url.substr(0, 2) == "//") {
    url.remove_prefix(2);
    const auto end = url.find_first_of("/?#");
    out.authority = std::string(url.substr(0, end));
    out.has_authority = true;
    url = end == std::string_view::npos ? std::string_view() : url.substr(end);
  }
  // The fragment has to come off before the query is looked for: in "/a#b?c" the "?" belongs to
  // the fragment, and there is no query.
  if (const auto hash = url.find('#'); hash != std::string_view::npos) {
    out.fragment = std::string(url.substr(hash + 1));
    out.has_fragment = true;
    url = url.substr(0, hash);
  }
  if (const auto question = url.find('?'); question != std::string_view::npos) {
    out.query = std::string(url.substr(question + 1));
    out.has_query = true;
    url = url.substr(0, question);
  }
  out.path = std::string(url);
  return out;
}

std::string join_url(const UrlParts& parts) {
  std::string out;
  if (!parts.scheme.empty()) out += parts.scheme + ":";
  if (parts.has_authority) out += "//" + parts.authority;
  out += parts.path;
  if (parts.has_query) out += "?" + parts.query;
  if (parts.has_fragment) out += "#" + parts.fragment;
  return out;
}

std::string resolve_reference(std::string_view base_text, std::string_view reference) {
  const UrlParts base = split_url(base_text);
  const UrlParts ref = split_url(reference);
  UrlParts target;
  if (!ref.scheme.empty()) {
    target = ref;
    target.path = remove_dot_segments(ref.path);
  } else {
    target.scheme = base.scheme;
    if (ref.has_authority) {
      target.authority = ref.authority;
      target.has_authority = true;
      target.path = remove_dot_segments(ref.path);
      target.query = ref.query;
      target.has_query = ref.has_query;
    } else {
      target.authority = base.authority;
      target.has_authority = base.has_authority;
      // An empty reference path keeps the base's path as it stands. The base's query survives only
      // when the reference has none of its own; a bare "?" counts as one and replaces it with an
      // empty query.
      if (ref.path.empty()) {
        target.path = base.path;
        target.query = ref.has_query ? ref.query : base.query;
        target.has_query = ref.has_query || base.has_query;
      } else {
        target.path = remove_dot_segments(ref.path.front() == '/' ? ref.path : merge_paths(base, ref.path));
        target.query = ref.query;
        target.has_query = ref.has_query;
      }
    }
    target.fragment = ref.fragment;
    target.has_fragment = ref.has_fragment;
  }
  return join_url(target);
}

bool is_strict_ascii_url(std::string_view url) {
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f || c == '\\') return false;
  }
  // An empty text passes the loop untouched, yet it is no address and gives false.
  return !url.empty();
}

std::string authority_without_user(std::string_view authority) {
  // The last "@" is the divider, so for "a@b@h:1" the result is "h:1".
  const auto at = authority.rfind('@');
  return std::string(at == std::string_view::npos ? authority : authority.substr(at + 1));
}

}  // namespace kr::net
