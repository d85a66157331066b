// The Windows process start: CreateProcessW with a quoted command line, no inherited handle, no wait.
// Compiled only for Windows.
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "core/failure.hpp"
#include "platform/process.hpp"

namespace kr::platform {
namespace {

std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
  if (n <= 0) throw core::Failure("OSError", "[WinError 1113] text is not UTF-8: '" + utf8 + "'");
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string narrow(const wchar_t* text, int length) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
  return out;
}

// "[WinError 193] %1 is not a valid Win32 application: '<what>'", the system's text of `error`.
core::Failure win_error(DWORD error, const std::string& what) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length ? narrow(buffer, static_cast<int>(length)) : "unknown error";
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return core::Failure("OSError", "[WinError " + std::to_string(error) + "] " + text + ": '" + what + "'");
}

}  // namespace

long start_process(const ProcessStart& start) {
  const std::u8string program_u8 = start.program.u8string();
  const std::string program(program_u8.begin(), program_u8.end());
  std::vector<std::string> words{program};
  words.insert(words.end(), start.arguments.begin(), start.arguments.end());
  std::wstring command_line = wide(windows_command_line(words));
  const std::wstring application = start.program.wstring();
  const std::wstring folder = start.working_dir.wstring();

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // bInheritHandles FALSE: the installer gets no handle of ours (sockets, files, standard handles).
  if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT, nullptr, folder.c_str(), &startup, &process)) {
    throw win_error(GetLastError(), program);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);  // not waited for
  return static_cast<long>(process.dwProcessId);
}

}  // namespace kr::platform
#endif
