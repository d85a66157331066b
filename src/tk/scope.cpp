// A window object's commands and timers, closed with the object or its toplevel window.
#include "tk/scope.hpp"

#include <tcl.h>
#include <tk.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "tk/state.hpp"
#include "tk/utf8.hpp"

namespace kr::tk {

struct Scope::Inner {
  Tk* tk;
  detail::TkState* state;
  std::string prefix;  // "kr_<stem><n>_"
  std::vector<std::string> commands;
  std::set<TimerId> timers;
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
  Tk_Window owner = nullptr;
  bool closed = false;

  void check_open(const char* what) const {
    state->check_thread(what);
    if (closed) throw std::logic_error(std::string(what) + ": the scope " + prefix + " has closed");
  }
  void close() noexcept;
};

namespace {

void on_owner_event(ClientData data, XEvent* event) {
  auto* inner = static_cast<Scope::Inner*>(data);
  if (event->type != DestroyNotify || event->xdestroywindow.window != Tk_WindowId(inner->owner)) return;
  inner->close();
}

}  // namespace

void Scope::Inner::close() noexcept {
  if (closed) return;
  closed = true;
  alive->store(false, std::memory_order_release);
  if (owner) {
    Tk_DeleteEventHandler(owner, StructureNotifyMask, on_owner_event, this);
    owner = nullptr;
  }
  for (TimerId id : timers) tk->cancel(id);
  timers.clear();
  // A command may be running right now (its callable closes the window): the trampoline keeps its own
  // reference to the callable, so deleting the command here is safe.
  for (const std::string& name : commands)
    Tcl_DeleteCommand(state->interp, detail::to_tcl_form(name).c_str());
  commands.clear();
}

Scope::Scope(Tk& tk, std::string_view stem, const std::string& toplevel) : inner_(std::make_unique<Inner>()) {
  tk.state_->check_thread("Scope");
  inner_->tk = &tk;
  inner_->state = tk.state_.get();
  inner_->prefix = "kr_" + std::string(stem) + std::to_string(++tk.state_->last_scope) + "_";
  if (!toplevel.empty()) {
    Tcl_Interp* in = inner_->state->interp;
    Tk_Window main = Tk_MainWindow(in);
    if (!main) throw detail::error_from(in, TCL_ERROR);
    inner_->owner = Tk_NameToWindow(in, detail::to_tcl_form(toplevel).c_str(), main);
    if (!inner_->owner) throw detail::error_from(in, TCL_ERROR);
    Tk_CreateEventHandler(inner_->owner, StructureNotifyMask, on_owner_event, inner_.get());
  }
}

Scope::~Scope() {
  inner_->close();
}

Tk& Scope::tk() const noexcept {
  return *inner_->tk;
}

bool Scope::open() const noexcept {
  return !inner_->closed;
}

ScopeToken Scope::token() const {
  return ScopeToken(inner_->alive);
}

ScopePoster Scope::poster() const {
  return ScopePoster(inner_->tk->poster(), token());
}

std::string Scope::command(std::string_view purpose, Command fn) {
  inner_->check_open("Scope::command");
  std::string name = inner_->prefix + std::string(purpose);
  // Within one scope a purpose may be used more than once (one command per table heading, say).
  if (Tcl_FindCommand(inner_->state->interp, detail::to_tcl_form(name).c_str(), nullptr, TCL_GLOBAL_ONLY))
    name += "_" + std::to_string(inner_->commands.size());
  inner_->tk->command(name, std::move(fn));
  inner_->commands.push_back(name);
  return name;
}

std::string Scope::action(std::string_view purpose, std::function<void()> fn) {
  if (!fn) throw std::invalid_argument("Scope::action: empty function");
  return command(purpose, [fn = std::move(fn)](Args) {
    fn();
    return Obj();
  });
}

TimerId Scope::after(int milliseconds, std::function<void()> fn) {
  inner_->check_open("Scope::after");
  if (!fn) throw std::invalid_argument("Scope::after: empty function");
  auto id = std::make_shared<TimerId>(0);
  // The timer cannot outlive the scope (close() cancels it), so the raw pointer stays valid.
  *id = inner_->tk->after(milliseconds, [inner = inner_.get(), id, fn = std::move(fn)] {
    inner->timers.erase(*id);
    fn();
  });
  inner_->timers.insert(*id);
  return *id;
}

void Scope::cancel(TimerId id) {
  if (inner_->timers.erase(id) == 0) return;
  inner_->tk->cancel(id);
}

void Scope::close() {
  inner_->close();
}

}  // namespace kr::tk
