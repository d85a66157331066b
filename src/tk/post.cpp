// Posting callbacks from any thread to the GUI thread through a mutex-guarded queue and a wake-up pipe.
#include <fcntl.h>
#include <tcl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "tk/state.hpp"
#include "tk/tk.hpp"

namespace kr::tk {
namespace detail {

PostQueue::PostQueue() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe2");
  read_fd = fds[0];
  write_fd = fds[1];
}

PostQueue::~PostQueue() {
  ::close(read_fd);
  ::close(write_fd);
}

bool PostQueue::push(std::function<void()> fn) {
  if (!fn) return false;
  std::lock_guard lock(mutex_);
  if (closed_.load(std::memory_order_relaxed)) return false;  // fn is destroyed after the unlock
  items_.push_back(std::move(fn));
  if (!signalled_) {
    signalled_ = true;
    const char byte = 1;
    // Never blocks: the pipe is non-blocking and holds at most a few bytes (EAGAIN means it is readable).
    while (::write(write_fd, &byte, 1) < 0 && errno == EINTR) {
    }
  }
  return true;
}

void PostQueue::take(std::deque<std::function<void()>>& into) {
  char buffer[64];
  while (::read(read_fd, buffer, sizeof buffer) > 0) {
  }
  std::lock_guard lock(mutex_);
  signalled_ = false;
  if (closed_.load(std::memory_order_relaxed)) return;
  for (auto& fn : items_) into.push_back(std::move(fn));
  items_.clear();
}

void PostQueue::close() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_.store(true, std::memory_order_release);
    dropped.swap(items_);
  }
}  // the dropped callbacks are destroyed here, unlocked

void run_posts(ClientData data, int) {
  auto* state = static_cast<TkState*>(data);
  state->posts->take(state->ready);
  // One at a time from the shared `ready` list: a nested event loop inside a callback continues with the
  // next ones in order, then with newer posts appended behind them.
  while (!state->ready.empty() && !state->posts->closed()) {
    const std::function<void()> fn = std::move(state->ready.front());
    state->ready.pop_front();
    state->run_guarded(fn);
  }
}

}  // namespace detail

bool Poster::post(std::function<void()> fn) const {
  return queue_ && queue_->push(std::move(fn));
}

bool Tk::post(std::function<void()> fn) {
  return state_->posts->push(std::move(fn));
}

void Tk::shut_down_posts() {
  state_->posts->close();
  std::deque<std::function<void()>> dropped;
  dropped.swap(state_->ready);
}

Poster Tk::poster() const {
  return Poster(state_->posts);
}

void start_worker(std::function<void()> fn) {
  std::thread([fn = std::move(fn)]() mutable {
    try {
      fn();
    } catch (...) {
    }
    fn = nullptr;  // its captures go while the thread can still release what they held
    // Posting makes no Tcl call; this only frees Tcl's per-thread data should anything have made one.
    Tcl_FinalizeThread();
  }).detach();
}

}  // namespace kr::tk
