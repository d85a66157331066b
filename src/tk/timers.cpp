// One-shot GUI timers on Tcl's timer handlers; a failing callback goes to the background error handler.
#include <tcl.h>

#include <algorithm>
#include <stdexcept>

#include "tk/state.hpp"
#include "tk/tk.hpp"

namespace kr::tk {
namespace {

void on_timer(ClientData data) {
  auto* timer = static_cast<detail::TkState::Timer*>(data);
  detail::TkState* state = timer->state;
  const auto it = state->timers.find(timer->id);
  if (it == state->timers.end()) return;
  const std::unique_ptr<detail::TkState::Timer> fired = std::move(it->second);
  state->timers.erase(it);  // from here on, cancel() of this id does nothing
  state->run_guarded(fired->fn);
}

}  // namespace

TimerId Tk::after(int milliseconds, std::function<void()> fn) {
  state_->check_thread("Tk::after");
  if (!fn) throw std::invalid_argument("Tk::after: empty function");
  State& s = *state_;
  const TimerId id = ++s.last_timer;
  auto timer =
      std::make_unique<detail::TkState::Timer>(detail::TkState::Timer{&s, id, nullptr, std::move(fn)});
  timer->token = Tcl_CreateTimerHandler(std::max(milliseconds, 0), on_timer, timer.get());
  s.timers.emplace(id, std::move(timer));
  return id;
}

void Tk::cancel(TimerId id) {
  const auto it = state_->timers.find(id);
  if (it == state_->timers.end()) return;
  Tcl_DeleteTimerHandler(it->second->token);
  state_->timers.erase(it);
}

}  // namespace kr::tk
