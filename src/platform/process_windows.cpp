// The Windows process start: CreateProcessW with a quoted command line, no inherited handle, no wait; a
// program that needs administrator rights through the shell's ShellExecuteExW. Compiled only for Windows.
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// after windows.h
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "core/failure.hpp"
#include "core/utf16.hpp"
#include "platform/process.hpp"
#include "platform/process_windows.hpp"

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

namespace windows_start {

Outcome create_process(const ProcessStart& start) {
  std::vector<std::string> words{core::path_utf8(start.program)};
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
    return {GetLastError(), 0};
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);  // not waited for
  return {0, static_cast<long>(process.dwProcessId)};
}

Outcome shell_execute(const ProcessStart& start) {
  const std::wstring file = start.program.wstring();
  const std::wstring parameters = core::widen(windows_command_line(start.arguments));
  const std::wstring folder = start.working_dir.wstring();
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // NOCLOSEPROCESS: the process handle, for its id; FLAG_NO_UI: no error box of the shell's own (the caller
  // tells the failure); NOASYNC: the start is complete when the call returns, even if the program closes
  // right after it.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = L"runas";  // start it elevated: the system asks the user
  info.lpFile = file.c_str();
  info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  // The shell may go through COM; the calling thread gets an apartment for the call, as ShellExecuteExW asks.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const bool started = ShellExecuteExW(&info);
  const DWORD error = started ? 0 : GetLastError();
  if (SUCCEEDED(com)) CoUninitialize();
  // (A failure without an error code would read as a start: it is told as a failure all the same.)
  if (!started) return {error != 0 ? error : static_cast<DWORD>(ERROR_GEN_FAILURE), 0};
  long pid = 0;
  if (info.hProcess) {
    pid = static_cast<long>(GetProcessId(info.hProcess));
    CloseHandle(info.hProcess);  // not waited for
  }
  return {0, pid};
}

long start_with(const ProcessStart& start, Way create, Way shell) {
  Outcome outcome = create(start);
  if (outcome.error == ELEVATION_REQUIRED) outcome = shell(start);
  if (outcome.error != 0) throw win_error(outcome.error, core::path_utf8(start.program));
  return outcome.pid;
}

}  // namespace windows_start

long start_process(const ProcessStart& start) {
  return windows_start::start_with(start, windows_start::create_process, windows_start::shell_execute);
}

}  // namespace kr::platform
#endif
