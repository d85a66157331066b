// The queue that gathers new deals into batched Telegram messages: the first deal queued while no batch
// is open starts a one-shot 1.5 s timer; every deal queued before it fires joins that batch; the timer
// hands the whole batch to the sender and the queue starts over. Each deal is sent at most once. Pure
// (no GUI): the timer and the sender are given, so tests run it on a fake clock with a recording sender.
//
//   auto queue = DealQueue::make(ready, thread_timer(), [](std::vector<core::Json> batch) { ... });
//   queue->queue_global_deal_telegram(deal);  // any thread; only appends and, for a new batch, arms
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/json.hpp"

namespace kr::notify {

inline constexpr std::chrono::milliseconds TELEGRAM_BATCH_WINDOW{1500};

// Runs `fire` once, `delay` from now, on a thread of its own; returns at once.
using OneShotTimer = std::function<void(std::chrono::milliseconds delay, std::function<void()> fire)>;
// The real one: a detached thread that sleeps, then fires.
OneShotTimer thread_timer();

class DealQueue : public std::enable_shared_from_this<DealQueue> {
 public:
  // `ready`: whether an account is linked now (any thread). `send`: takes a batch (never empty), on the
  // timer's thread; it must return soon (send_global_deals_to_telegram starts a thread of its own).
  using Ready = std::function<bool()>;
  using SendBatch = std::function<void(std::vector<core::Json> batch)>;
  static std::shared_ptr<DealQueue> make(Ready ready, OneShotTimer timer, SendBatch send);

  // Drops the deal when no account is linked; else appends it and, when no batch is open, arms the timer.
  // Any thread; waits for nothing but the queue's own mutex.
  void queue_global_deal_telegram(core::Json deal);
  // The timer's action: takes every queued deal, closes the batch, and hands a non-empty batch on.
  void _flush_global_deal_telegram_queue();

  std::size_t queued() const;
  bool timer_pending() const;

 private:
  DealQueue(Ready ready, OneShotTimer timer, SendBatch send);
  Ready ready_;
  OneShotTimer timer_;
  SendBatch send_;
  mutable std::mutex lock_;  // _telegram_deal_queue_lock: guards the two below
  std::vector<core::Json> queue_;
  bool timer_pending_ = false;
};

}  // namespace kr::notify
