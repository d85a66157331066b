// Runs a piece of a test as an ordinary user would. Root reads and writes every file whatever its
// permissions, so as root the body runs in a child process that has given up its privileges (user and
// group "nobody") and hands its result back as text; as any other user it runs in place. Only for tests
// without threads or a display: the child exits with _exit and touches nothing but files. On Windows there
// is no privilege to give up here (the kinds of special_files.hpp that would need it are POSIX ones): the
// body runs in place.
#pragma once

#include <gtest/gtest.h>
#ifndef _WIN32
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <string>

namespace kr::testing_files {

inline constexpr unsigned NOBODY = 65534;

inline bool running_as_root() {
#ifdef _WIN32
  return false;
#else
  return ::geteuid() == 0;
#endif
}

// Makes `path` (and what is in a folder there, links themselves not followed) the unprivileged user's own,
// when the test runs as root: the files of a user who runs the program.
inline void give_to_unprivileged_user([[maybe_unused]] const std::filesystem::path& path) {
  if (!running_as_root()) return;
#ifndef _WIN32
  std::error_code ec;
  ::lchown(path.c_str(), NOBODY, NOBODY);
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, ec))) return;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ec))
    ::lchown(entry.path().c_str(), NOBODY, NOBODY);
#endif
}

// The body's text, from a child without privileges when the test runs as root.
inline std::string run_unprivileged(const std::function<std::string()>& body) {
  if (!running_as_root()) return body();
#ifdef _WIN32
  return {};
#else
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) {
    ADD_FAILURE() << "pipe";
    return {};
  }
  const pid_t child = ::fork();
  if (child < 0) {
    ADD_FAILURE() << "fork";
    return {};
  }
  if (child == 0) {
    ::close(pipe_fds[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) ::_exit(3);
    std::string out;
    try {
      out = body();
    } catch (...) {
      ::_exit(5);
    }
    const bool written = ::write(pipe_fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
    ::_exit(written ? 0 : 4);
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return text;
#endif
}

}  // namespace kr::testing_files
