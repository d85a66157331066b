#include "notify/deal_sender.hpp"

#include <thread>

#include "notify/deal_message.hpp"

namespace kr::notify {

void send_global_deals_to_telegram(const RelayConnection& relay,
                                   std::shared_ptr<const std::atomic<bool>> linked,
                                   std::vector<core::Json> deals) {
  if (deals.empty() || !linked->load()) return;
  try {
    std::thread([relay, linked, deals = std::move(deals)] {
      try {
        const std::string text = telegram_deals_message(deals);
        send_telegram_message(relay, linked->load(), text);
      } catch (const std::exception&) {
        // A deal value that is no number where one is needed: this batch is not sent.
      }
    }).detach();
  } catch (const std::exception&) {
    // No thread could start: the batch is lost like any batch that cannot be sent.
  }
}

}  // namespace kr::notify
