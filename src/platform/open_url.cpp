// Which links go to the browser, on every system; the opener itself is open_url_posix.cpp or
// open_url_windows.cpp.
#include "platform/open_url.hpp"

namespace kr::platform {

namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool is_web_link(std::string_view url) {
  const bool scheme = starts_with_ignoring_case(url, "https://") || starts_with_ignoring_case(url, "http://");
  if (!scheme) return false;
  const std::size_t rest = url.find("//") + 2;
  if (rest >= url.size()) return false;
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return false;
  return url.back() != ' ';
}

}  // namespace kr::platform
