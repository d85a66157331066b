// The inside of a Tk object, shared by the binding's source files (not part of the public interface).
#pragma once

#include <tcl.h>
#include <tk.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "tk/tk.hpp"

namespace kr::tk::detail {

// How a post wakes the GUI thread's event loop, the one part of posting that differs between systems
// (post_wake_posix.cpp, post_wake_windows.cpp). On POSIX a pipe whose read end Tcl's notifier watches
// (Tcl_CreateFileHandler); Tcl's notifier watches it with select(), so the pipe is made at start-up, while
// descriptor numbers are far below FD_SETSIZE. On Windows, where Tcl has no file handlers, a message-only
// window of the GUI thread: Tcl's notifier dispatches the thread's messages inside Tcl_DoOneEvent, so its
// window procedure runs on the GUI thread. Either way signal() makes no Tcl call.
class PostWake {
 public:
  using Drain = void (*)(void* data);

  PostWake();   // POSIX: makes the pipe (throws std::system_error when it cannot)
  ~PostWake();  // any thread; unwatch() first, on the GUI thread
  PostWake(const PostWake&) = delete;
  PostWake& operator=(const PostWake&) = delete;

  // GUI thread: from now on the event loop calls drain(data) on the GUI thread after a signal(). Windows:
  // throws std::system_error when the window cannot be made.
  void watch(Drain drain, void* data);
  // GUI thread, once no signal() can come any more (the queue is closed): drain is never called again,
  // wake-ups on their way are dropped. Safe when never watched.
  void unwatch() noexcept;
  // Any thread: wakes the event loop. False when no wake-up could be sent (the caller tries again with
  // its next post).
  bool signal() noexcept;
  // GUI thread, before taking the waiting posts: forgets the wake-ups sent so far.
  void clear() noexcept;
  // GUI thread, from the system's event hook (file handler, window procedure): runs the drain if watched.
  void deliver() noexcept {
    if (drain_) drain_(data_);
  }

 private:
  Drain drain_ = nullptr;
  void* data_ = nullptr;
#ifdef _WIN32
  void* window_ = nullptr;  // the HWND of the message-only window, while watched
#else
  int read_fd_ = -1;
  int write_fd_ = -1;
#endif
};

// Callbacks posted by any thread for the GUI thread. Posting only locks the mutex and, for the first item
// after a drain, signals the wake-up: a worker makes no Tcl call at all. Shared by the Tk object and every
// Poster, so a late post after the Tk object is gone finds a closed queue rather than freed memory; a
// closed queue never signals again, so the wake-up may be unwatched once the queue is closed.
struct PostQueue {
  bool push(std::function<void()> fn);
  // GUI thread: moves every waiting callback to the end of `into` (unless closed) and clears the wake-up.
  void take(std::deque<std::function<void()>>& into);
  // Refuses later posts and drops the waiting ones.
  void close();
  bool closed() const noexcept { return closed_.load(std::memory_order_acquire); }

  PostWake wake;

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> items_;
  bool signalled_ = false;  // a wake-up is on its way for the items waiting
  std::atomic<bool> closed_{false};
};

struct TkState {
  struct Timer {
    TkState* state;
    TimerId id;
    Tcl_TimerToken token;
    std::function<void()> fn;
  };

  TkState() = default;
  ~TkState();  // closes the post queue, destroys ".", deletes the interpreter, then cancels the timers
  TkState(const TkState&) = delete;
  TkState& operator=(const TkState&) = delete;

  // Sends an error to the handler (or stderr); never throws.
  void report(const std::string& message, const std::string& error_info) noexcept;
  // Runs fn; whatever it throws goes to report().
  void run_guarded(const std::function<void()>& fn) noexcept;
  // Throws std::logic_error on any thread but the GUI thread (a Tcl call there would corrupt memory).
  void check_thread(const char* what) const;

  Tcl_Interp* interp = nullptr;
  Tcl_ThreadId gui_thread{};
  std::shared_ptr<PostQueue> posts;
  std::deque<std::function<void()>> ready;  // taken off the queue, not yet run (kept across nested loops)
  std::unordered_map<TimerId, std::unique_ptr<Timer>> timers;
  TimerId last_timer = 0;
  std::uint64_t last_command = 0;
  std::uint64_t last_scope = 0;
  BackgroundErrorHandler background_error;
  std::vector<Tk_Font> held_fonts;  // resolved by hold_font(), freed before the windows go
};

// The interpreter's result and error information as a TclError; resets the result.
TclError error_from(Tcl_Interp* interp, int code);

// Runs the posted callbacks that are ready (the drain of the post queue's wake-up). Never throws.
void run_posts(void* state) noexcept;

}  // namespace kr::tk::detail

namespace kr::tk {
struct Tk::State : detail::TkState {};
}  // namespace kr::tk
