#include "platform/system.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "core/failure.hpp"

namespace kr::platform {
using core::os_error;

std::filesystem::path executable_dir() {
  std::vector<char> buf(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) throw os_error(errno, "'/proc/self/exe'");
    if (static_cast<std::size_t>(n) < buf.size())
      return std::filesystem::path(std::string(buf.data(), static_cast<std::size_t>(n))).parent_path();
    buf.resize(buf.size() * 2);
  }
}

std::filesystem::path home_dir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd pw {};
  struct passwd* found = nullptr;
  int err = 0;
  while ((err = ::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found)) == ERANGE)
    buf.resize(buf.size() * 2);
  if (err == 0 && found && found->pw_dir && *found->pw_dir) return found->pw_dir;
  throw os_error(err ? err : ENOENT, "home folder of user " + std::to_string(::getuid()));
}

std::optional<std::string> environment(const char* name) {
  if (const char* value = std::getenv(name)) return std::string(value);
  return std::nullopt;
}

std::filesystem::path current_dir() {
  std::error_code ec;
  auto dir = std::filesystem::current_path(ec);
  if (ec) throw os_error(ec.value(), "current working folder");
  return dir;
}

}  // namespace kr::platform
