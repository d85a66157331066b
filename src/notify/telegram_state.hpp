// The Telegram link state on the main window, as the last status check reported it, and the
// installation's identity towards the relay.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "notify/installation_secret.hpp"

namespace kr::notify {

struct TelegramState {
  // An account is linked. Shared, because the deal queue's timer and sender threads read it and may
  // outlive the window; written on the GUI thread only.
  std::shared_ptr<std::atomic<bool>> telegram_enabled = std::make_shared<std::atomic<bool>>(false);
  std::string telegram_username;
  std::string telegram_bound_at;
  InstallationSecret installation_secret;  // loaded at start-up; never shown or logged
  // Why the link of an earlier secret is gone (LoadedSecret::lost_link), until a link is seen again.
  std::optional<std::string> lost_link;
  int dialogs_opened = 0;  // numbers the settings dialogs' toplevels
};

}  // namespace kr::notify
