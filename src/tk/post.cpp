// Posting callbacks from any thread to the GUI thread through a mutex-guarded queue; the wake-up of the
// event loop is the system's part (post_wake_posix.cpp, post_wake_windows.cpp).
#include <tcl.h>

#include <thread>

#include "tk/state.hpp"
#include "tk/tk.hpp"

namespace kr::tk {
namespace detail {

bool PostQueue::push(std::function<void()> fn) {
  if (!fn) return false;
  std::lock_guard lock(mutex_);
  if (closed_.load(std::memory_order_relaxed)) return false;  // fn is destroyed after the unlock
  items_.push_back(std::move(fn));
  // One wake-up per batch: the drain takes every item waiting, so later posts ride on this one.
  if (!signalled_) signalled_ = wake.signal();
  return true;
}

void PostQueue::take(std::deque<std::function<void()>>& into) {
  // Cleared before the flag goes down under the lock: a post after that signals anew, and one before it
  // is taken now.
  wake.clear();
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

void run_posts(void* data) noexcept {
  auto* state = static_cast<TkState*>(data);
  state->posts->take(state->ready);  // only out of memory could throw here: then the process ends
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
