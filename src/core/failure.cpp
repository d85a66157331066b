/*
 * Builds the failures the program reports and reads a kind and message back from any standard
 * exception. System errors are worded from their code, and describe_failure joins the two parts
 * into the displayed text.
 */
#include "core/failure.hpp"

#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

namespace kr::core {

Failure::Failure(std::string kind, std::string message, std::string reason)
    : std::runtime_error(message),
      kind_(std::move(kind)),
      message_(std::move(message)),
      reason_(std::move(reason)) {}

Failure runtime_error(std::string message) {
  return Failure("RuntimeError", std::move(message));
}

Failure os_error(int err, std::string_view what) {
  std::string message = "[Errno " + std::to_string(err) + "] " + std::strerror(err) + ": ";
  message += what;
  return Failure("OSError", std::move(message));
}

Failure os_error(const std::error_code& error, std::string_view what) {
#ifdef _WIN32
  // Codes of the system category are Win32 codes here; other categories are taken as errno values
  // below.
  if (error.category() == std::system_category())
    return windows_error(static_cast<unsigned long>(error.value()), what);
#endif
  return os_error(error.value(), what);
}

std::string kind_name(const std::exception& e) {
  // The dynamic type is tested, so a Failure caught as a plain std::exception still gives its own
  // kind.
  if (auto* f = dynamic_cast<const Failure*>(&e)) return f->kind();
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "MemoryError";
  if (dynamic_cast<const std::system_error*>(&e)) return "OSError";  // filesystem_error included
  return "Exception";
}

std::string message_of(const std::exception& e) {
  if (auto* f = dynamic_cast<const Failure*>(&e)) return f->message();
  return e.what();
}

std::string describe_failure(const std::exception& e) {
  return kind_name(e) + ": " + message_of(e);
}

}  // namespace kr::core
