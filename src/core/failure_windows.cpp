// Win32 error codes as failures of the program. Compiled only for Windows.
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cerrno>

#include "core/failure.hpp"
#include "core/utf16.hpp"

namespace kr::core {
namespace {

// The C library's own mapping of the codes a file operation meets (its _dosmaperr table).
int errno_of(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_DRIVE_LOCKED:
    case ERROR_LOCK_FAILED:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
      return EINVAL;
    case ERROR_BROKEN_PIPE:
      return EPIPE;
    // No errno constant is 0, so windows_error can test the result as a condition and take 0 as
    // "no match".
    default:
      return 0;
  }
}

std::string system_text(DWORD code) {
  wchar_t* buffer = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call allocates the text and stores its address, so it
  // is given the address of buffer, cast, and not a buffer. FORMAT_MESSAGE_IGNORE_INSERTS leaves
  // marks such as %1 as they are, since no arguments are passed for them.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // A length of 0 means the call failed, for instance because the system has no text for the code.
  std::string text = length ? narrow(std::wstring_view(buffer, length)) : "Unknown error";
  if (buffer) LocalFree(buffer);
  // System texts tend to end in ".\r\n". Without the end, "Access is denied" can be followed
  // directly by ": ".
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return text;
}

}  // namespace

// ERROR_SHARING_VIOLATION, for example, goes to os_error as EACCES. A code that errno_of does not
// list keeps its number and gives "[WinError <code>] <system text>: <what>".
Failure windows_error(unsigned long code, std::string_view what) {
  if (const int err = errno_of(code)) return os_error(err, what);
  std::string message = "[WinError " + std::to_string(code) + "] " + system_text(code) + ": ";
  message += what;
  return Failure("OSError", std::move(message));
}

}  // namespace kr::core
#endif
