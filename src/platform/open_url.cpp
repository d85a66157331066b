#include "platform/open_url.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

extern char** environ;

namespace kr::platform {

namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool is_web_link(std::string_view url) {
  const bool scheme = starts_with_ignoring_case(url, "https://") || starts_with_ignoring_case(url, "http://");
  if (!scheme) return false;
  const std::size_t rest = url.find("//") + 2;
  if (rest >= url.size()) return false;
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return false;
  return url.back() != ' ';
}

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
