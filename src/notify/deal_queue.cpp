#include "notify/deal_queue.hpp"

#include <thread>

namespace kr::notify {

OneShotTimer thread_timer() {
  return [](std::chrono::milliseconds delay, std::function<void()> fire) {
    std::thread([delay, fire = std::move(fire)] {
      std::this_thread::sleep_for(delay);
      fire();
    }).detach();
  };
}

std::shared_ptr<DealQueue> DealQueue::make(Ready ready, OneShotTimer timer, SendBatch send) {
  return std::shared_ptr<DealQueue>(new DealQueue(std::move(ready), std::move(timer), std::move(send)));
}

DealQueue::DealQueue(Ready ready, OneShotTimer timer, SendBatch send)
    : ready_(std::move(ready)), timer_(std::move(timer)), send_(std::move(send)) {}

void DealQueue::queue_global_deal_telegram(core::Json deal) {
  if (!ready_()) return;
  bool arm = false;
  {
    std::lock_guard hold(lock_);
    queue_.push_back(std::move(deal));
    if (!timer_pending_) timer_pending_ = arm = true;
  }
  // Armed outside the mutex: a timer that fires at once may flush without waiting for this thread. The
  // pending mark was set under it, so no second timer starts meanwhile.
  if (!arm) return;
  try {
    timer_(TELEGRAM_BATCH_WINDOW, [queue = weak_from_this()] {
      if (auto self = queue.lock()) self->_flush_global_deal_telegram_queue();
    });
  } catch (const std::exception&) {
    // No timer thread could start: the deals wait for the next deal to arm one.
    std::lock_guard hold(lock_);
    timer_pending_ = false;
  }
}

void DealQueue::_flush_global_deal_telegram_queue() {
  std::vector<core::Json> batch;
  {
    std::lock_guard hold(lock_);
    batch.swap(queue_);
    timer_pending_ = false;
  }
  if (!batch.empty()) send_(std::move(batch));
}

std::size_t DealQueue::queued() const {
  std::lock_guard hold(lock_);
  return queue_.size();
}

bool DealQueue::timer_pending() const {
  std::lock_guard hold(lock_);
  return timer_pending_;
}

}  // namespace kr::notify
