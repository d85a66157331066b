// The browser opener on Linux: xdg-open with the link as its one argument, no shell, no descriptor of ours.
#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

#include "platform/open_url.hpp"

extern char** environ;

namespace kr::platform {

bool open_url(std::string_view url) {
  if (!is_web_link(url)) return false;
  std::string program = "xdg-open";
  std::string link(url);
  char* argv[] = {program.data(), link.data(), nullptr};
  // The opener gets no descriptor of ours beyond the standard three (network sockets, data files).
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace kr::platform
#endif
