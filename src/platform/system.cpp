/*
 * Answers questions about the process's surroundings, with separate Windows and POSIX code and one
 * shared working-folder query. Where an answer's length is not known beforehand, the call is
 * repeated with a larger buffer until it fits. Nothing is cached, so a later call sees a changed
 * environment or working folder.
 */
#include "platform/system.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "core/failure.hpp"
#include "core/utf16.hpp"

namespace kr::platform {
using core::os_error;

#ifdef _WIN32
std::filesystem::path executable_dir() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) throw core::windows_error(GetLastError(), "the program's own file");
    // A name that does not fit is cut to the buffer's size.
    if (n < buf.size()) return std::filesystem::path(std::wstring(buf.data(), n)).parent_path();
    buf.resize(buf.size() * 2);
  }
}

std::optional<std::string> environment(const char* name) {
  // From the process's own environment block, which (unlike the C library's copy) holds empty values.
  const std::wstring wide_name = core::widen(name);
  std::vector<wchar_t> buf(256);
  for (;;) {
    // An empty value also returns 0, and a successful call need not clear the last error; a stale
    // ERROR_ENVVAR_NOT_FOUND would then make an empty variable look unset.
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(wide_name.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    if (n < buf.size()) return core::narrow(std::wstring_view(buf.data(), n));
    buf.resize(n);  // the size it needs, its terminating zero included
  }
}

std::filesystem::path home_dir() {
  if (auto profile = environment("USERPROFILE"); profile && !profile->empty())
    return core::path_from_utf8(*profile);
  const auto drive = environment("HOMEDRIVE"), path = environment("HOMEPATH");
  // The two parts are joined as they are: "C:" and "\Users\x" give "C:\Users\x".
  if (drive && path && !path->empty()) return core::path_from_utf8(*drive + *path);
  throw os_error(ENOENT, "home folder (USERPROFILE)");
}
#else
std::filesystem::path executable_dir() {
  std::vector<char> buf(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) throw os_error(errno, "'/proc/self/exe'");
    // readlink cuts a long path without an error and adds no terminating zero, so a result that
    // fills the buffer exactly counts as cut and is read again.
    if (static_cast<std::size_t>(n) < buf.size())
      return std::filesystem::path(std::string(buf.data(), static_cast<std::size_t>(n))).parent_path();
    buf.resize(buf.size() * 2);
  }
}

std::optional<std::string> environment(const char* name) {
  if (const char* value = std::getenv(name)) return std::string(value);
  return std::nullopt;
}

std::filesystem::path home_dir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd pw {};
  struct passwd* found = nullptr;
  int err = 0;
  // ERANGE means the account's strings did not fit. found->pw_dir points into buf, so buf must
  // stay alive and unchanged until the path has been made from it.
  while ((err = ::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found)) == ERANGE)
    buf.resize(buf.size() * 2);
  if (err == 0 && found && found->pw_dir && *found->pw_dir) return found->pw_dir;
  // An account that is not found leaves err at 0 with a null `found`, so ENOENT is reported
  // instead.
  throw os_error(err ? err : ENOENT, "home folder of user " + std::to_string(::getuid()));
}
#endif

std::filesystem::path current_dir() {
  std::error_code ec;
  auto dir = std::filesystem::current_path(ec);
  if (ec) throw os_error(ec, "current working folder");
  return dir;
}

}  // namespace kr::platform
