// Starts another program as a process of its own: the program's path, its arguments as a list (never
// through a shell), its working folder, no descriptor or handle of ours, and no waiting for it. POSIX
// (posix_spawn) on Linux, CreateProcessW on Windows.
//
//   start_process({"/data/updates/Setup.exe", {"/S"}, "/data/updates"});
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kr::platform {

struct ProcessStart {
  std::filesystem::path program;       // run as given, not looked up on PATH
  std::vector<std::string> arguments;  // after the program's own name; UTF-8
  std::filesystem::path working_dir;
};

// Starts the process and returns its process id at once. It inherits only the standard input, output and
// error on POSIX (nothing at all on Windows). Throws core::Failure("OSError", "[Errno <n>] <text>:
// '<program>'") when it cannot be started (on Windows "[WinError <n>] <text>: '<program>'"), e.g. for a file
// that is not an executable of this system or a working folder that does not exist.
long start_process(const ProcessStart& start);

// The Windows command line of `words` (the program first), quoted so that CommandLineToArgvW and the C
// run-time read back exactly these words: `a b`, `x"y`, `c:\dir\` -> `"a b" "x\"y" c:\dir\`. Pure; used by
// the Windows start and tested everywhere.
std::string windows_command_line(const std::vector<std::string>& words);

}  // namespace kr::platform
