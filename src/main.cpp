// The start block of Kovra Auction Radar: folders, installation settings, CA bundle and the legacy copy
// (app/startup), then Tk, the main window and its event loop. Any start-up failure ends the program with
// exit status 1, before a window is shown; a refused install.ini or certificate-authority bundle is told, on
// standard error and in a dialog when there is a display. When the window is closed the process ends at once:
// worker threads are daemon threads and nothing is saved at closing.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/kovra_auction_radar.hpp"
#include "app/startup.hpp"
#include "net/https_client.hpp"
#include "platform/memory.hpp"
#include "tk/tk.hpp"
#include "tk/tk_dialogs.hpp"

namespace {

[[noreturn]] void end_process(int status) {
  std::fflush(nullptr);
  std::_Exit(status);  // no destructor may race a worker that still runs
}

// Standard error first, then a dialog when Tk can start (no display: standard error only).
void tell_start_failure(const std::string& message) {
  std::fprintf(stderr, "Kovra Auction Radar: %s\n", message.c_str());
  try {
    kr::tk::Tk tk;
    tk.call({"wm", "withdraw", "."});
    kr::tk::TkDialogs(tk).show_error("Kovra Auction Radar", message);
  } catch (...) {
  }
}

}  // namespace

int main() {
  kr::platform::limit_allocator_arenas();  // before any thread
  const kr::app::StartupResult start = kr::app::prepare_start();
  if (!start.setup) {
    if (const auto message = kr::app::start_failure_message(start)) tell_start_failure(*message);
    return 1;
  }
  kr::net::global_init();  // before any thread

  // Owned for the life of the process and never destroyed (see end_process).
  kr::tk::Tk* tk = nullptr;
  try {
    tk = new kr::tk::Tk();
  } catch (...) {
    return 1;  // no display
  }
  auto* dialogs = new kr::tk::TkDialogs(*tk);
  try {
    new kr::KovraAuctionRadar(*tk, *start.setup, *dialogs);
  } catch (...) {
    end_process(1);  // whatever escapes the constructor
  }
  tk->main_loop();
  end_process(0);
}
