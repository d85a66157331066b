// Tcl commands implemented in C++: one trampoline for all of them, the callable in the command's
// ClientData, freed by the command's delete proc; a command may belong to a window and goes with it.
#include <tcl.h>
#include <tk.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "tk/state.hpp"
#include "tk/tk.hpp"
#include "tk/utf8.hpp"

namespace kr::tk {
namespace {

struct CommandData {
  detail::TkState* state;
  std::shared_ptr<const Command> fn;
  Tcl_Command token = nullptr;
  Tk_Window owner = nullptr;  // the command is deleted when this window is destroyed
};

void set_error(Tcl_Interp* interp, const char* message) {
  Tcl_SetObjResult(interp, Obj(message).get());
}

// Keeps the trace of a Tcl error that failed a call inside the command: errorInfo then reads from the
// innermost failure out to this command.
void add_error_info(Tcl_Interp* interp, const TclError& e) {
  const std::string& info = e.error_info();
  const std::string_view message = e.what();
  if (info.empty()) return;
  const std::string trace =
      info.compare(0, message.size(), message) == 0 ? info.substr(message.size()) : "\n" + info;
  Tcl_AddErrorInfo(interp, detail::to_tcl_form(trace).c_str());
}

int trampoline(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // A copy, so the callable lives on when it deletes its own command (e.g. by destroying its window).
  const std::shared_ptr<const Command> fn = static_cast<CommandData*>(data)->fn;
  try {
    std::vector<Obj> args;
    args.reserve(objc > 1 ? static_cast<std::size_t>(objc - 1) : 0);
    for (int i = 1; i < objc; ++i) args.push_back(Obj::borrow(objv[i]));
    const Obj result = (*fn)(Args(args));
    Tcl_SetObjResult(interp, result.get() ? result.get() : Tcl_NewObj());
    return TCL_OK;
  } catch (const TclError& e) {
    set_error(interp, e.what());
    add_error_info(interp, e);
  } catch (const std::exception& e) {
    set_error(interp, e.what());
  } catch (...) {
    set_error(interp, "unknown C++ exception");
  }
  return TCL_ERROR;
}

void on_owner_event(ClientData data, XEvent* event) {
  auto* command = static_cast<CommandData*>(data);
  if (event->type != DestroyNotify || event->xdestroywindow.window != Tk_WindowId(command->owner)) return;
  Tcl_DeleteCommandFromToken(command->state->interp, command->token);  // frees `command`
}

void delete_command_data(ClientData data) {
  auto* command = static_cast<CommandData*>(data);
  if (command->owner) Tk_DeleteEventHandler(command->owner, StructureNotifyMask, on_owner_event, command);
  delete command;
}

}  // namespace

std::string Tk::command(const std::string& name, Command fn, const std::string& owner_window) {
  state_->check_thread("Tk::command");
  if (!fn) throw std::invalid_argument("Tk::command: empty function for " + name);
  Tcl_Interp* in = state_->interp;
  Tk_Window owner = nullptr;
  if (!owner_window.empty()) {
    Tk_Window main = Tk_MainWindow(in);
    if (!main) throw detail::error_from(in, TCL_ERROR);
    owner = Tk_NameToWindow(in, detail::to_tcl_form(owner_window).c_str(), main);
    if (!owner) throw detail::error_from(in, TCL_ERROR);
  }
  auto data = std::make_unique<CommandData>(
      CommandData{state_.get(), std::make_shared<const Command>(std::move(fn)), nullptr, owner});
  data->token = Tcl_CreateObjCommand(in, detail::to_tcl_form(name).c_str(), trampoline, data.get(),
                                     delete_command_data);
  if (!data->token) throw TclError("cannot create command \"" + name + "\"");
  CommandData* raw = data.release();  // now owned by the command
  if (owner) Tk_CreateEventHandler(owner, StructureNotifyMask, on_owner_event, raw);
  return name;
}

std::string Tk::unique_command(const std::string& prefix, Command fn, const std::string& owner_window) {
  return command(prefix + std::to_string(++state_->last_command), std::move(fn), owner_window);
}

void Tk::delete_command(const std::string& name) {
  Tcl_DeleteCommand(state_->interp, detail::to_tcl_form(name).c_str());
}

}  // namespace kr::tk
