// The browser opener on Windows: the shell's "open" of the link, which starts the default browser.
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// after windows.h
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "core/utf16.hpp"
#include "platform/open_url.hpp"

namespace kr::platform {
namespace {

// The shell starts the browser with a command line made from its registered template ("%1" and the like),
// so a blank, a quote or a backslash (before a quote) in the link could split it into several words or end
// the template's quotes. None has a meaning of its own in a web address: percent-encoded, the link stays
// one word whatever the template. "https://a/b c" -> "https://a/b%20c".
std::string as_one_word(std::string_view url) {
  std::string link;
  for (const char c : url) {
    if (c == ' ')
      link += "%20";
    else if (c == '"')
      link += "%22";
    else if (c == '\\')
      link += "%5C";
    else
      link += c;
  }
  return link;
}

}  // namespace

bool open_url(std::string_view url) {
  if (!is_web_link(url)) return false;
  const std::wstring link = core::widen(as_one_word(url));
  // The shell may hand the link to its handler through COM, so the calling thread (a worker) gets an
  // apartment of its own for the call, as ShellExecuteW asks.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // Above 32 means started; the shell does not wait for the browser.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (SUCCEEDED(com)) CoUninitialize();
  return result > 32;
}

}  // namespace kr::platform
#endif
