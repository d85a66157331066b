// Watching the toplevels of a list of windows: a Tk event handler per toplevel, and the drop after the
// <Destroy> event on a timer of the watch's own scope.
#include "tk/window_list.hpp"

#include <tcl.h>
#include <tk.h>

#include <algorithm>
#include <optional>

#include "tk/scope.hpp"
#include "tk/state.hpp"
#include "tk/utf8.hpp"

namespace kr::tk {

namespace {

struct Watched {
  ToplevelWatch::Inner* inner;
  const void* key;
  Tk_Window window;  // null once destroyed (or never found)
  std::optional<TimerId> closing;
};

void on_toplevel_event(ClientData data, XEvent* event);

}  // namespace

struct ToplevelWatch::Inner {
  std::function<void(const void*)> closed;
  std::unique_ptr<Scope> timers;  // made with the first watch; closing it cancels every drop on its way
  std::vector<std::unique_ptr<Watched>> watched;

  void stop(Watched& w) noexcept {
    if (w.window) Tk_DeleteEventHandler(w.window, StructureNotifyMask, on_toplevel_event, &w);
    w.window = nullptr;
    if (w.closing) timers->cancel(*w.closing);
    w.closing.reset();
  }

  // The toplevel of `w` has gone: after the event, the entry goes and the owner hears of it.
  void destroyed(Watched& w) {
    if (w.window) Tk_DeleteEventHandler(w.window, StructureNotifyMask, on_toplevel_event, &w);
    w.window = nullptr;
    if (w.closing || !timers->open()) return;
    w.closing = timers->after(0, [this, key = w.key] {
      std::erase_if(watched, [key](const std::unique_ptr<Watched>& e) { return e->key == key; });
      closed(key);
    });
  }
};

namespace {

void on_toplevel_event(ClientData data, XEvent* event) {
  auto* w = static_cast<Watched*>(data);
  if (event->type != DestroyNotify || event->xdestroywindow.window != Tk_WindowId(w->window)) return;
  try {
    w->inner->destroyed(*w);
  } catch (...) {
    // No timer could be made (the interpreter is shutting down): the owner's own end lets go.
  }
}

}  // namespace

ToplevelWatch::ToplevelWatch(std::function<void(const void* key)> closed)
    : inner_(std::make_unique<Inner>()) {
  inner_->closed = std::move(closed);
}

ToplevelWatch::~ToplevelWatch() {
  for (const std::unique_ptr<Watched>& w : inner_->watched) inner_->stop(*w);
  if (inner_->timers) inner_->timers->close();
}

void ToplevelWatch::watch(Tk& tk, const std::string& toplevel, const void* key) {
  if (!inner_->timers) inner_->timers = std::make_unique<Scope>(tk, "windows");
  forget(key);
  tk.state_->check_thread("WindowList");
  Tcl_Interp* in = tk.state_->interp;
  Tk_Window main = Tk_MainWindow(in);
  Tk_Window window = main ? Tk_NameToWindow(in, detail::to_tcl_form(toplevel).c_str(), main) : nullptr;
  if (!window) Tcl_ResetResult(in);
  auto& w = *inner_->watched.emplace_back(std::make_unique<Watched>(Watched{inner_.get(), key, window, {}}));
  if (window)
    Tk_CreateEventHandler(window, StructureNotifyMask, on_toplevel_event, &w);
  else
    inner_->destroyed(w);
}

void ToplevelWatch::forget(const void* key) noexcept {
  auto& watched = inner_->watched;
  for (auto it = watched.begin(); it != watched.end(); ++it) {
    if ((*it)->key != key) continue;
    inner_->stop(**it);
    watched.erase(it);
    return;
  }
}

}  // namespace kr::tk
