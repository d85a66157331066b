// The Windows process start: CreateProcessW with a quoted command line, no inherited handle, no wait.
// Compiled only for Windows.
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "core/failure.hpp"
#include "core/utf16.hpp"
#include "platform/process.hpp"

namespace kr::platform {
namespace {

// "[WinError 193] %1 is not a valid Win32 application: '<what>'", the system's text of `error`.
core::Failure win_error(DWORD error, const std::string& what) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length ? core::narrow(std::wstring_view(buffer, length)) : "unknown error";
  if (buffer) LocalFree(buffer);
  // As Python writes it: without the system's closing full stop and line break.
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.'))
    text.pop_back();
  return core::Failure("OSError", "[WinError " + std::to_string(error) + "] " + text + ": '" + what + "'");
}

}  // namespace

long start_process(const ProcessStart& start) {
  const std::string program = core::path_utf8(start.program);
  std::vector<std::string> words{program};
  words.insert(words.end(), start.arguments.begin(), start.arguments.end());
  std::wstring command_line = core::widen(windows_command_line(words));
  const std::wstring application = start.program.wstring();
  const std::wstring folder = start.working_dir.wstring();

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // The program is the given file (lpApplicationName: no search along PATH, no ".exe" added); bInheritHandles
  // FALSE: it gets no handle of ours (sockets, files, standard handles).
  if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    throw win_error(GetLastError(), program);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);  // not waited for
  return static_cast<long>(process.dwProcessId);
}

}  // namespace kr::platform
#endif
