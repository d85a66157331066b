// What a window object owns in the interpreter: its Tcl commands, its GUI timers and the right of its
// workers' results to reach it. Everything goes when the scope closes: when the object is destroyed or its
// toplevel window is, whichever comes first. After that a widget still naming one of its commands finds no
// command (nothing of the object runs), a timer never fires and a posted callback is dropped.
//
//   class AlertWindow {
//     AlertWindow(tk::Tk& gui, std::string top) : scope_(gui, "alert", top) {
//       gui.call({"button", top + ".ok", "-command", scope_.action("close", [this] { close(); })});
//       scope_.after(15000, [this] { close(); });
//     }
//     tk::Scope scope_;  // the last member, so it closes before the others go
//   };
//
// Command names are "kr_<stem><n>_<purpose>", with n counting the scopes of the interpreter, so two
// windows of one kind never share or replace each other's commands. GUI thread only, except the tokens.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tk/tk.hpp"

namespace kr::tk {

// Open while the scope is; safe to copy to and read on any thread.
class ScopeToken {
 public:
  ScopeToken() = default;  // always closed
  bool open() const noexcept { return alive_ && alive_->load(std::memory_order_acquire); }

 private:
  friend class Scope;
  explicit ScopeToken(std::shared_ptr<const std::atomic<bool>> alive) : alive_(std::move(alive)) {}
  std::shared_ptr<const std::atomic<bool>> alive_;
};

// Posts to the GUI thread for a scope: a callback arriving after the scope has closed is dropped. Safe to
// copy and use on any thread, also after the scope and the interpreter are gone.
class ScopePoster {
 public:
  ScopePoster() = default;  // refuses every post
  // False when refused (the interpreter is shutting down); a dropped callback still counts as posted.
  bool operator()(std::function<void()> fn) const {
    return poster_.post([token = token_, fn = std::move(fn)] {
      if (token.open()) fn();
    });
  }
  const ScopeToken& token() const noexcept { return token_; }

 private:
  friend class Scope;
  ScopePoster(Poster poster, ScopeToken token) : poster_(std::move(poster)), token_(std::move(token)) {}
  Poster poster_;
  ScopeToken token_;
};

class Scope {
 public:
  // `stem`: a short word for the owner in command names ("main", "alert"). `toplevel`: the owner's window
  // (it must exist), whose destruction closes the scope; empty for a scope that only the object ends.
  Scope(Tk& tk, std::string_view stem, const std::string& toplevel = {});
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  Tk& tk() const noexcept;
  bool open() const noexcept;
  ScopeToken token() const;
  ScopePoster poster() const;

  // A command of this scope named after it and `purpose` (letters, digits, "_"). Returns the name, which
  // is also the constant script to give -command or a binding (append " %W" and the like for arguments).
  // Throws std::logic_error once the scope has closed.
  std::string command(std::string_view purpose, Command fn);
  // The same for a command that takes no arguments and returns nothing.
  std::string action(std::string_view purpose, std::function<void()> fn);

  // A one-shot timer that never fires after the scope has closed. Throws std::logic_error once closed.
  TimerId after(int milliseconds, std::function<void()> fn);
  // Cancels one of this scope's timers; a fired, cancelled or unknown one is ignored.
  void cancel(TimerId id);

  // Deletes the commands, cancels the timers and closes the token; later calls do nothing. Idempotent.
  void close();

  struct Inner;  // defined in scope.cpp

 private:
  std::unique_ptr<Inner> inner_;
};

}  // namespace kr::tk
