// The windows of one kind that an owner may have open at once (sales-history windows, their price graphs,
// Telegram settings dialogs, deal alerts): every one still open, in opening order. A window whose toplevel
// is destroyed (the user closed it, or it closed itself) leaves the list on a zero-delay timer, after the
// <Destroy> event has run to the end; a window the list lets go of itself (clear(), the list's end) is no
// longer watched first, so nothing comes back for it.
//
//   tk::WindowList<AlertWindow> alerts;  // a member of the owner, after what the windows' callbacks use
//   alerts.add(gui, top, std::make_shared<AlertWindow>(gui, top, ...));
//
// The list holds its windows by shared_ptr. A window's code that runs a nested event loop (a modal message
// box) while the user may close it holds `shared_from_this()` across the loop: the list then drops its
// reference inside the loop and the object goes when that code returns. Late worker results need nothing
// of the list: the window's scope drops them once its toplevel has gone. GUI thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tk/tk.hpp"

namespace kr::tk {

// The untyped half of WindowList: watches toplevels and calls `closed(key)` on a zero-delay timer after
// the destruction of a watched one.
class ToplevelWatch {
 public:
  explicit ToplevelWatch(std::function<void(const void* key)> closed);
  // Stops watching every toplevel; no `closed` comes any more.
  ~ToplevelWatch();
  ToplevelWatch(const ToplevelWatch&) = delete;
  ToplevelWatch& operator=(const ToplevelWatch&) = delete;

  // Watches `toplevel` for `key`; every call passes the same `tk`. A toplevel that does not exist (any
  // more) counts as destroyed now.
  void watch(Tk& tk, const std::string& toplevel, const void* key);
  // Stops watching the toplevel of `key`, also when its `closed` is already on its way.
  void forget(const void* key) noexcept;

  struct Inner;  // defined in window_list.cpp

 private:
  std::unique_ptr<Inner> inner_;
};

template <class W>
class WindowList {
 public:
  using const_iterator = typename std::vector<std::shared_ptr<W>>::const_iterator;

  WindowList() = default;
  // Lets go of every window still open (their objects destroy their toplevels).
  ~WindowList() { clear(); }
  WindowList(const WindowList&) = delete;
  WindowList& operator=(const WindowList&) = delete;

  // Adds `window`, whose toplevel is `toplevel`, at the end; returns it.
  W& add(Tk& tk, const std::string& toplevel, std::shared_ptr<W> window) {
    W& added = *window;
    windows_.push_back(std::move(window));
    watch_.watch(tk, toplevel, &added);
    return added;
  }
  // Lets go of every window now, in opening order.
  void clear() {
    std::vector<std::shared_ptr<W>> gone = std::move(windows_);
    windows_.clear();
    for (const std::shared_ptr<W>& window : gone) watch_.forget(window.get());
    for (std::shared_ptr<W>& window : gone) window.reset();
  }

  std::size_t size() const noexcept { return windows_.size(); }
  bool empty() const noexcept { return windows_.empty(); }
  const std::shared_ptr<W>& front() const { return windows_.front(); }
  const std::shared_ptr<W>& back() const { return windows_.back(); }
  const std::shared_ptr<W>& operator[](std::size_t i) const { return windows_[i]; }
  const_iterator begin() const noexcept { return windows_.begin(); }
  const_iterator end() const noexcept { return windows_.end(); }

 private:
  void drop(const void* key) {
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
      if (it->get() != key) continue;
      // Out of the list before the object goes: its destructor may open or close other windows.
      std::shared_ptr<W> gone = std::move(*it);
      windows_.erase(it);
      return;
    }
  }

  std::vector<std::shared_ptr<W>> windows_;
  ToplevelWatch watch_{[this](const void* key) { drop(key); }};  // after windows_: stops watching first
};

}  // namespace kr::tk
