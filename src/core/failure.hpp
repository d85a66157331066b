// Failures as the program reports them: a kind name ("RuntimeError"), a message and an optional short
// reason. Shown to the user and stored as "<kind>: <message>". Not a logging facility.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace kr::core {

class Failure : public std::runtime_error {
 public:
  Failure(std::string kind, std::string message, std::string reason = {});

  const std::string& kind() const noexcept { return kind_; }
  const std::string& message() const noexcept { return message_; }
  const std::string& reason() const noexcept { return reason_; }

 private:
  std::string kind_;
  std::string message_;
  std::string reason_;
};

// The failure raised by the program's own code: kind "RuntimeError".
Failure runtime_error(std::string message);

// A failed system call as Python reports it: Failure("OSError", "[Errno <err>] <text of err>: <what>"), where
// `what` names the object, e.g. "'/data/settings.json'" for a file.
Failure os_error(int err, std::string_view what);

// The same for the error of a std::filesystem call (errno values; on Windows also Win32 codes).
Failure os_error(const std::error_code& error, std::string_view what);

#ifdef _WIN32
// A failed Win32 call (GetLastError's `code`): os_error with the C library's errno where it has one, as
// Python's open() reports it ("[Errno 2] No such file or directory: 'C:\\d\\x.json'"), so a failure reads
// the same on every system; else Failure("OSError", "[WinError <code>] <the system's text>: <what>").
Failure windows_error(unsigned long code, std::string_view what);
#endif

// Kind name of any exception: Failure::kind(), else a fixed name for standard exceptions.
std::string kind_name(const std::exception& e);
// Message text of any exception (Failure::message() or what()).
std::string message_of(const std::exception& e);
// "<kind>: <message>", the form every failure is shown and stored in.
std::string describe_failure(const std::exception& e);

}  // namespace kr::core
