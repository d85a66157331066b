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

// Callbacks posted by any thread for the GUI thread. Posting only locks the mutex and, for the first item
// after a drain, writes one byte to a pipe whose read end the GUI thread's event loop watches: a worker
// makes no Tcl call at all. (Tcl's notifier watches the pipe with select(), so it is made at start-up,
// while descriptor numbers are far below FD_SETSIZE.) Shared by the Tk object and every Poster, so a late
// post after the Tk object is gone finds a closed queue rather than freed memory.
struct PostQueue {
  PostQueue();  // throws std::system_error when no pipe can be made
  ~PostQueue();
  PostQueue(const PostQueue&) = delete;
  PostQueue& operator=(const PostQueue&) = delete;

  bool push(std::function<void()> fn);
  // GUI thread: moves every waiting callback to the end of `into` (unless closed) and empties the pipe.
  void take(std::deque<std::function<void()>>& into);
  // Refuses later posts and drops the waiting ones.
  void close();
  bool closed() const noexcept { return closed_.load(std::memory_order_acquire); }

  int read_fd = -1;
  int write_fd = -1;

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> items_;
  bool signalled_ = false;  // a byte is in the pipe for the items waiting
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
  bool watching_posts = false;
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

// Runs the posted callbacks that are ready (the pipe's file handler).
void run_posts(ClientData state, int mask);

}  // namespace kr::tk::detail

namespace kr::tk {
struct Tk::State : detail::TkState {};
}  // namespace kr::tk
