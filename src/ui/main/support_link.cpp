// The support button: hands the support contact link to the desktop's default web browser (xdg-open) and
// returns at once. Nothing is reported back; a browser that cannot start gives no message.
#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "app/kovra_auction_radar.hpp"

extern char** environ;

namespace kr {

void KovraAuctionRadar::open_support_contact() {
  const std::string url = setup.support_contact_url;
  if (url.empty()) return;
  tk::start_worker([url] {
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) == 0) waitpid(pid, nullptr, 0);
  });
}

}  // namespace kr
