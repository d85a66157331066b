// Tk::after_first_map: a one-shot handler of the window's StructureNotify events (no Tcl binding, so no
// script and no command that could outlive it).
#include <tcl.h>
#include <tk.h>

#include <memory>
#include <stdexcept>

#include "tk/state.hpp"
#include "tk/utf8.hpp"

namespace kr::tk {
namespace {

struct FirstMap {
  detail::TkState* state;
  Tk_Window window;
  std::function<void()> fn;
};

// Other structure events, such as a resize, leave the handler waiting. The first map or destroy
// ends it: `wait` takes back the record that after_first_map released, so it is freed on both
// paths, and a destroy drops fn without running it.
void on_structure(ClientData data, XEvent* event) {
  if (event->type != MapNotify && event->type != DestroyNotify) return;
  std::unique_ptr<FirstMap> wait(static_cast<FirstMap*>(data));
  // Unhooked before fn runs, since fn may enter a nested event loop where another MapNotify would
  // reach this same record.
  Tk_DeleteEventHandler(wait->window, StructureNotifyMask, on_structure, data);
  if (event->type == MapNotify) wait->state->run_guarded(wait->fn);
}

}  // namespace

void Tk::after_first_map(const std::string& window, std::function<void()> fn) {
  state_->check_thread("Tk::after_first_map");
  if (!fn) throw std::invalid_argument("Tk::after_first_map: empty function");
  Tk_Window main = Tk_MainWindow(state_->interp);
  Tk_Window tkwin =
      main ? Tk_NameToWindow(state_->interp, detail::to_tcl_form(window).c_str(), main) : nullptr;
  if (!tkwin) throw detail::error_from(state_->interp, TCL_ERROR);
  // A window already mapped may send no further MapNotify, so fn runs at once.
  if (Tk_IsMapped(tkwin)) {
    fn();
    return;
  }
  auto wait = std::make_unique<FirstMap>(FirstMap{state_.get(), tkwin, std::move(fn)});
  Tk_CreateEventHandler(tkwin, StructureNotifyMask, on_structure, wait.release());
}

}  // namespace kr::tk
