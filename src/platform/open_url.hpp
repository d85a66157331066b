// Hands a web link to the default browser: xdg-open on Linux, the shell's "open" (ShellExecuteW) on Windows.
// Only http and https links are handed over, each as one argument with no shell in between (on Windows with
// its blanks, quotes and backslashes percent-encoded, since the browser's command line is made from a
// template there).
#pragma once

#include <string_view>

namespace kr::platform {

// True when `url` is an http:// or https:// link without control characters or blanks at its ends.
bool is_web_link(std::string_view url);

// Starts the browser opener for a web link and waits for the opener (not the browser) to end; call it from a
// worker thread (on Windows it makes the thread's COM apartment for the call). Returns false, starting
// nothing, for anything that is not a web link or when the opener cannot be started.
bool open_url(std::string_view url);

}  // namespace kr::platform
