// The two ways the Windows start can go, and the choice between them (process_windows.cpp). CreateProcessW
// starts a program as ours, with our rights; a program whose manifest asks for administrator rights (as most
// installers do) is refused with ERROR_ELEVATION_REQUIRED, and is then started through the shell, which asks
// the user for those rights. The ways are passed in, so that tests can give the choice an error that this
// machine cannot produce (wine does not elevate).
#pragma once
#ifdef _WIN32

#include "platform/process.hpp"

namespace kr::platform::windows_start {

// ERROR_ELEVATION_REQUIRED, the refusal of CreateProcessW for a program that needs administrator rights
// (mingw-w64's winerror.h lacks the name).
constexpr unsigned long ELEVATION_REQUIRED = 740;

// What one way of starting gave: the process id, or the system's error code (no process then).
struct Outcome {
  unsigned long error = 0;
  long pid = 0;
};
using Way = Outcome (*)(const ProcessStart& start);

// CreateProcessW: the given file with its quoted command line, no handle of ours, in the given folder.
Outcome create_process(const ProcessStart& start);
// ShellExecuteExW: the same file, words and folder, through the shell, which asks for elevation when the
// program's manifest needs it (ERROR_CANCELLED when the user declines). It returns once the start is done.
Outcome shell_execute(const ProcessStart& start);

// `create` first; on ELEVATION_REQUIRED `shell`. Returns the process id or throws the Failure of the
// last error ("[WinError <n>] <text>: '<program>'"). start_process is start_with(start, create_process,
// shell_execute).
long start_with(const ProcessStart& start, Way create, Way shell);

}  // namespace kr::platform::windows_start

#endif
