// The POSIX process start (Linux): posix_spawn with an argument vector, never a shell.
#ifndef _WIN32
#include <spawn.h>
#include <unistd.h>

#include "core/failure.hpp"
#include "platform/process.hpp"

extern char** environ;

namespace kr::platform {

long start_process(const ProcessStart& start) {
  std::string program = start.program.string();
  std::vector<std::string> words{program};
  words.insert(words.end(), start.arguments.begin(), start.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Nothing of ours beyond the standard three (network sockets, data files), and its own working folder.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawn_file_actions_addchdir_np(&actions, start.working_dir.c_str());
  pid_t pid = 0;
  // posix_spawn, not posix_spawnp: the program is the given path, and a file that is no executable is not
  // handed to a shell.
  const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw core::os_error(failed, "'" + program + "'");
  return pid;
}

}  // namespace kr::platform
#endif
