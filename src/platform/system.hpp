// What the program asks the operating system about itself: its own folder, the user's home folder, the
// working folder and environment variables. Opening links and starting processes live elsewhere.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kr::platform {

// The folder of the running executable (from /proc/self/exe; on Windows GetModuleFileNameW). Throws
// core::Failure("OSError", ...).
std::filesystem::path executable_dir();

// $HOME when set and not empty, else the home folder of the user's account (on Windows %USERPROFILE%,
// else %HOMEDRIVE%%HOMEPATH%). Throws core::Failure("OSError", ...) when neither is known.
std::filesystem::path home_dir();

// The value of an environment variable in UTF-8 (on Windows read as UTF-16), or no value when it is not
// set (an empty value is a value).
std::optional<std::string> environment(const char* name);

// The current working folder. Throws core::Failure("OSError", ...).
std::filesystem::path current_dir();

}  // namespace kr::platform
