// The Telegram link state on the main window, as the last status check reported it.
#pragma once

#include <atomic>
#include <string>

namespace kr::notify {

struct TelegramState {
  std::atomic<bool> telegram_enabled = false;  // an account is linked; read by workers that queue deals
  std::string telegram_username;
  std::string telegram_bound_at;
};

}  // namespace kr::notify
