// Thin C++ binding over the Tcl/Tk C API. Every Tcl word is its own Tcl_Obj handed to Tcl_EvalObjv: no
// script text is ever built from data, and there is no quoting function. Strings cross this boundary as
// standard UTF-8 (converted to and from Tcl's internal form here, emoji included).
//
//   tk.call({tree, "insert", "", "end", "-values", Obj::list(values)});
//   tk.command("kr_refresh", [this](Args) { refresh(); return Obj(); });
//
// Threads. Everything here belongs to the GUI thread except post(), Poster and start_worker(); call(),
// command(), set_var(), get_var() and after() throw std::logic_error on another thread. A worker never
// makes a Tcl call: post() only locks a mutex and, for the first item of a batch, wakes the GUI thread's
// event loop (one byte into a pipe it watches on POSIX, a message to a message-only window of the GUI
// thread on Windows). Posted callbacks must not
// capture Obj (Tcl objects belong to the GUI thread; a refused callback is destroyed on the posting
// thread). Nested event loops (tk_messageBox, tkwait, update) also run posted callbacks and timers,
// always in posting order: a callback checks that its target still exists or is still current.
//
// Shutdown. Worker threads are daemon threads that nobody waits for. The executable therefore ends the
// process with std::_Exit (or std::quick_exit) right after main_loop() returns, before any destructor
// could free state that a still running worker uses. A worker that may outlive the Tk object holds a
// Poster (a counted handle on the post queue, not on Tk): once Tk is gone, or after shut_down_posts(),
// every post is refused and dropped safely. Never destroy Tk while a worker may still call tk.post().
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct Tcl_Obj;

namespace kr::tk {

// One reference to a Tcl_Obj: copy increments, move steals, destructor decrements.
class Obj {
 public:
  Obj();  // the empty string
  Obj(std::string_view utf8);
  Obj(const std::string& utf8) : Obj(std::string_view(utf8)) {}
  Obj(const char* utf8) : Obj(std::string_view(utf8)) {}
  Obj(int value);
  Obj(long value);
  Obj(long long value);
  Obj(double value);
  Obj(bool value) = delete;  // say Obj(1) / Obj(0) or a string: avoids surprising conversions

  Obj(const Obj& other);
  Obj(Obj&& other) noexcept;
  Obj& operator=(Obj other) noexcept;
  ~Obj();

  // Takes a new reference to an existing object.
  static Obj borrow(Tcl_Obj* obj);
  // Takes ownership of a freshly created object (reference count 0 or one reference handed over).
  static Obj adopt(Tcl_Obj* obj);

  static Obj list(std::span<const Obj> items);
  static Obj list(std::initializer_list<Obj> items);
  static Obj list(const std::vector<std::string>& items);

  std::string str() const;            // standard UTF-8
  std::int64_t as_int() const;        // throws TclError when not an integer
  double as_double() const;           // throws TclError when not a number
  bool as_bool() const;               // Tcl boolean rules; throws TclError
  std::vector<Obj> elements() const;  // list elements; throws TclError when not a list

  Tcl_Obj* get() const noexcept { return obj_; }

 private:
  struct Owned {};
  Obj(Tcl_Obj* obj, Owned) noexcept : obj_(obj) {}  // takes over a reference already counted
  Tcl_Obj* obj_ = nullptr;
};

// A Tcl error coming back into C++: the interpreter's result and errorInfo.
class TclError : public std::runtime_error {
 public:
  TclError(std::string message, std::string error_info = {});
  const std::string& error_info() const noexcept { return error_info_; }

 private:
  std::string error_info_;
};

using Args = std::span<const Obj>;  // the words after the command name
using Command = std::function<Obj(Args)>;

// Handle of a one-shot GUI timer.
using TimerId = std::uint64_t;

// Receives errors of event callbacks (Tcl's background errors, failed timer and posted callbacks). The
// default writes them to stderr; no dialog is ever shown.
using BackgroundErrorHandler = std::function<void(const std::string& message, const std::string& error_info)>;

namespace detail {
struct PostQueue;
}

// A counted handle on a Tk object's post queue that any thread may copy, keep and use, even after the Tk
// object is gone (then every post is refused). Default-constructed, it refuses every post.
class Poster {
 public:
  Poster() = default;
  // Same contract as Tk::post().
  bool post(std::function<void()> fn) const;

 private:
  friend class Tk;
  explicit Poster(std::shared_ptr<detail::PostQueue> queue) : queue_(std::move(queue)) {}
  std::shared_ptr<detail::PostQueue> queue_;
};

// Whether Tk's `send` command stays (the build option KR_KEEP_TK_SEND, for automated checks that drive the
// running window from another process). By default every Tk object removes it as it starts, so no other
// program on the X display can run commands in this one.
bool send_command_kept() noexcept;

// The interpreter with Tk loaded, owned by the GUI thread. Only post() may be called from other threads.
class Tk {
 public:
  // Tcl_FindExecutable, Tcl_CreateInterp, Tcl_Init, Tk_Init, ttk theme "clam", our bgerror handler. On
  // Windows the library scripts come from lib/tcl8.6 and lib/tk8.6 beside the executable where it has them.
  // Throws TclError when Tk cannot start (no display).
  Tk();
  // Closes the post queue, destroys "." (its windows' commands go with them), deletes the interpreter and
  // cancels the timers (also those its windows' <Destroy> bindings started).
  ~Tk();
  Tk(const Tk&) = delete;
  Tk& operator=(const Tk&) = delete;

  // Runs one command, each word its own object. Throws TclError on TCL_ERROR.
  Obj call(Args words);
  Obj call(std::initializer_list<Obj> words) { return call(Args(words.begin(), words.size())); }

  // A Tcl command implemented in C++. Exceptions become TCL_ERROR with their message. Returns the name.
  // With `owner_window`, the command is deleted when that window is destroyed.
  std::string command(const std::string& name, Command fn, const std::string& owner_window = {});
  // Same with a fresh unique name (prefix + counter).
  std::string unique_command(const std::string& prefix, Command fn, const std::string& owner_window = {});
  void delete_command(const std::string& name);

  // Tk/Tcl global variables (for -textvariable, -variable).
  void set_var(const std::string& name, const Obj& value);
  Obj get_var(const std::string& name);

  // Resolves the font `font` (a named font or a font description) now and keeps it resolved for the life
  // of this object: Tk frees a font as soon as no widget holds it, and ttk styles hold theirs only while
  // drawing, so without this such a font is looked up from the system again for every redraw.
  void hold_font(const std::string& font);

  // Runs fn once, on the GUI thread, when the window `window` is mapped for the first time: at once when it
  // already is, never when the window is destroyed first. For work the window need not wait for before it
  // is on screen. Throws TclError for a window that does not exist.
  void after_first_map(const std::string& window, std::function<void()> fn);

  // One-shot GUI-thread timer; cancel() of a fired or unknown timer does nothing.
  TimerId after(int milliseconds, std::function<void()> fn);
  void cancel(TimerId id);

  // From any thread: run fn on the GUI thread, in order of posting. Returns false (and drops fn) once
  // shutting down.
  bool post(std::function<void()> fn);
  // Refuses every later post and drops those not yet run. GUI thread only.
  void shut_down_posts();
  // A handle for workers that may outlive this object (see the file comment).
  Poster poster() const;

  // Where background errors go; an empty handler restores the default (stderr).
  void set_background_error_handler(BackgroundErrorHandler handler);
  // Hands an error to the background error handler (GUI thread).
  void report_background_error(const std::string& message, const std::string& error_info = {});

  // Event loop. do_one_event(false) does not wait; returns true when an event was handled.
  bool do_one_event(bool wait);
  // Runs until the window "." (of this interpreter) is destroyed.
  void main_loop();
  // Handles pending events until `done()` holds or `timeout_ms` has passed; returns done().
  bool pump_until(const std::function<bool()>& done, int timeout_ms);

 private:
  friend class Scope;
  friend class ToplevelWatch;
  friend std::string make_photo(Tk&, const std::string&, int, int, std::span<const std::uint8_t>);
  friend struct PhotoPixels photo_pixels(Tk&, const std::string&);
  struct State;
  std::unique_ptr<State> state_;
};

// Starts a detached daemon thread (the program never waits for it) that may post() to the GUI thread.
// Releases the thread's Tcl resources when fn returns or throws; an escaping exception is swallowed.
// (Posting makes no Tcl call, so a well-behaved worker has none to release.)
void start_worker(std::function<void()> fn);

}  // namespace kr::tk
