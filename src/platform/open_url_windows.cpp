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

bool open_url(std::string_view url) {
  if (!is_web_link(url)) return false;
  const std::wstring link = core::widen(url);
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
