// The POSIX wake-up of the post queue: one byte into a pipe whose read end Tcl's notifier watches.
#ifndef _WIN32
#include <fcntl.h>
#include <tcl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "tk/state.hpp"

namespace kr::tk::detail {
namespace {

void on_readable(ClientData wake, int) {
  static_cast<PostWake*>(wake)->deliver();
}

}  // namespace

PostWake::PostWake() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe2");
  read_fd_ = fds[0];
  write_fd_ = fds[1];
}

// May run on a worker (the last Poster let go there): no Tcl call, the owner has unwatched already.
PostWake::~PostWake() {
  ::close(read_fd_);
  ::close(write_fd_);
}

void PostWake::watch(Drain drain, void* data) {
  drain_ = drain;
  data_ = data;
  Tcl_CreateFileHandler(read_fd_, TCL_READABLE, on_readable, this);
}

void PostWake::unwatch() noexcept {
  if (!drain_) return;
  Tcl_DeleteFileHandler(read_fd_);
  drain_ = nullptr;
  data_ = nullptr;
}

bool PostWake::signal() noexcept {
  const char byte = 1;
  // Never blocks: the pipe is non-blocking and holds at most a few bytes (EAGAIN means it is readable).
  while (::write(write_fd_, &byte, 1) < 0) {
    if (errno == EAGAIN) return true;
    if (errno != EINTR) return false;
  }
  return true;
}

void PostWake::clear() noexcept {
  char buffer[64];
  while (::read(read_fd_, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace kr::tk::detail
#endif
