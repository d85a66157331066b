// The sending end of the deal queue: one thread per batch that builds the message and sends it through the
// relay. Nothing is shown, logged or retried; a batch that cannot be built or sent is lost.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "core/json.hpp"
#include "notify/telegram_client.hpp"

namespace kr::notify {

// Drops the batch when it is empty or no account is linked now; else starts a daemon thread that builds
// telegram_deals_message and calls send_telegram_message with it. Returns at once.
void send_global_deals_to_telegram(const RelayConnection& relay,
                                   std::shared_ptr<const std::atomic<bool>> linked,
                                   std::vector<core::Json> deals);

}  // namespace kr::notify
