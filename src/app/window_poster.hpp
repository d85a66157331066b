// The handle that a worker of the main window copies and keeps: it posts a callback to the GUI thread, and
// the callback is dropped on arrival when the window is gone by then. Safe to copy and use on any thread,
// also after the window and the interpreter have been destroyed.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "tk/tk.hpp"

namespace kr::app {

// Set and read on the GUI thread only: the window clears it in its destructor.
struct WindowLiveness {
  bool alive = true;
};

class WindowPoster {
 public:
  WindowPoster() = default;
  WindowPoster(tk::Poster poster, std::shared_ptr<WindowLiveness> liveness)
      : poster_(std::move(poster)), liveness_(std::move(liveness)) {}

  // False when the post was refused (the interpreter is shutting down).
  bool operator()(std::function<void()> fn) const {
    return poster_.post([liveness = liveness_, fn = std::move(fn)] {
      if (liveness && liveness->alive) fn();
    });
  }

 private:
  tk::Poster poster_;
  std::shared_ptr<WindowLiveness> liveness_;
};

}  // namespace kr::app
