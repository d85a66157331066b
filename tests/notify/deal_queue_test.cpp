/*
 * Drives a DealQueue through a clock moved by hand, so the batching window can be checked to the
 * millisecond without waiting. The fixture gives the queue a link check, a timer starter and a
 * batch receiver; FakeTimers keeps each started timer until advance fires it, and the receiver
 * stamps each batch with the fake time. Two further tests leave the fixture: one uses the real
 * thread timer, the other saves the timer callback and runs it after the queue has been released.
 */
#include "notify/deal_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace kr::notify {
namespace {

using core::Json;
using std::chrono::milliseconds;

// One-shot timers on a clock that moves only when the test says; fired on the test's thread.
class FakeTimers {
 public:
  OneShotTimer timer() {
    return [this](milliseconds delay, std::function<void()> fire) {
      // Queuing threads start timers while the test thread advances the clock, so the clock and
      // both lists change only under this lock.
      std::lock_guard hold(lock_);
      pending_.push_back({now_ + delay, std::move(fire)});
      started_.push_back(now_);
    };
  }
  // Moves the clock and fires every timer that is due, in order.
  void advance(milliseconds by) {
    // Due callbacks are collected under the lock but run after it is released. The batch receiver
    // calls now(), which takes the same non-recursive mutex, so firing inside the block would
    // deadlock.
    std::vector<std::function<void()>> due;
    {
      std::lock_guard hold(lock_);
      now_ += by;
      for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->at <= now_) {
          due.push_back(std::move(it->fire));
          // erase returns the next element, so the iterator is stepped by hand only when nothing
          // was removed.
          it = pending_.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto& fire : due) fire();
  }
  milliseconds now() const {
    std::lock_guard hold(lock_);
    return now_;
  }
  std::vector<milliseconds> started() const {
    std::lock_guard hold(lock_);
    return started_;
  }

 private:
  struct Pending {
    milliseconds at;
    std::function<void()> fire;
  };
  mutable std::mutex lock_;
  milliseconds now_{0};
  std::vector<Pending> pending_;
  // The clock time at which each timer was started. Entries stay after the timer fires, which lets
  // tests count windows.
  std::vector<milliseconds> started_;
};

class DealQueueTest : public testing::Test {
 protected:
  struct Batch {
    milliseconds at;
    std::vector<Json> deals;
  };
  std::shared_ptr<DealQueue> queue_ = DealQueue::make([this] { return linked_.load(); }, timers_.timer(),
                                                      [this](std::vector<Json> deals) {
                                                        std::lock_guard hold(lock_);
                                                        batches_.push_back({timers_.now(), std::move(deals)});
                                                      });
  static Json deal(const std::string& name) { return Json{{"name", name}}; }
  // Returns a copy made under the lock, so a test can index or loop over it while the queue
  // delivers more.
  std::vector<Batch> batches() {
    std::lock_guard hold(lock_);
    return batches_;
  }

  FakeTimers timers_;
  std::atomic<bool> linked_ = true;
  std::mutex lock_;
  std::vector<Batch> batches_;
};

TEST_F(DealQueueTest, DealsWithinTheWindowGoOutTogetherAndALaterOneOpensTheNext) {
  queue_->queue_global_deal_telegram(deal("a"));  // 0 s: opens the window
  timers_.advance(milliseconds(1400));
  queue_->queue_global_deal_telegram(deal("b"));  // 1.4 s: joins it, the window is not extended
  timers_.advance(milliseconds(100));             // 1.5 s: the timer fires
  ASSERT_EQ(batches().size(), 1u);
  EXPECT_EQ(batches()[0].at, milliseconds(1500));
  EXPECT_EQ(batches()[0].deals, (std::vector<Json>{deal("a"), deal("b")}));
  EXPECT_FALSE(queue_->timer_pending());

  timers_.advance(milliseconds(100));
  queue_->queue_global_deal_telegram(deal("c"));  // 1.6 s: a new window
  // 1600 + 1499 = 3099 ms, one millisecond before the second window ends, so still only the first
  // batch is out.
  timers_.advance(milliseconds(1499));
  EXPECT_EQ(batches().size(), 1u);
  timers_.advance(milliseconds(1));
  ASSERT_EQ(batches().size(), 2u);
  EXPECT_EQ(batches()[1].at, milliseconds(3100));
  EXPECT_EQ(batches()[1].deals, std::vector<Json>{deal("c")});
  EXPECT_EQ(timers_.started(), (std::vector<milliseconds>{milliseconds(0), milliseconds(1600)}))
      << "one timer per window, never restarted";
}

TEST_F(DealQueueTest, NotLinkedDropsTheDealWithoutATimer) {
  linked_ = false;
  queue_->queue_global_deal_telegram(deal("a"));
  EXPECT_EQ(queue_->queued(), 0u);
  EXPECT_FALSE(queue_->timer_pending());
  EXPECT_TRUE(timers_.started().empty());
}

TEST_F(DealQueueTest, AnEmptyFlushSendsNothing) {
  queue_->_flush_global_deal_telegram_queue();
  EXPECT_TRUE(batches().empty());
}

TEST_F(DealQueueTest, SixThreadsAtOnceEveryDealSentExactlyOnce) {
  constexpr int THREADS = 6, PER_THREAD = 500;
  // Holds the threads back until all six exist, so that they queue at the same time instead of one
  // after another.
  std::atomic<bool> go = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    // t is captured by value because the loop changes it; the names t * 500 + i then run from 0 to
    // 2999 without a repeat, which the duplicate check below relies on.
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < PER_THREAD; ++i)
        queue_->queue_global_deal_telegram(deal(std::to_string(t * PER_THREAD + i)));
    });
  }
  go = true;
  // Windows close while the threads are still queuing.
  for (int round = 0; round < 200; ++round) timers_.advance(milliseconds(1500));
  for (auto& thread : threads) thread.join();
  // With the threads joined no new deal can come, so one more full window is enough to flush
  // whatever the last timer was still holding.
  timers_.advance(milliseconds(1500));

  std::multiset<std::string> sent;
  for (const Batch& batch : batches()) {
    EXPECT_FALSE(batch.deals.empty());
    for (const Json& d : batch.deals) sent.insert(d["name"].get<std::string>());
  }
  ASSERT_EQ(sent.size(), static_cast<std::size_t>(THREADS * PER_THREAD)) << "none lost";
  EXPECT_EQ(std::set<std::string>(sent.begin(), sent.end()).size(), sent.size()) << "none sent twice";
  EXPECT_EQ(timers_.started().size(), batches().size()) << "each window made one batch";
  EXPECT_FALSE(queue_->timer_pending());
}

TEST(DealQueueThreads, TheRealTimerFiresOnItsOwnThreadAfterTheWindow) {
  std::mutex lock;
  std::condition_variable sent;
  std::optional<std::thread::id> sender;
  // Taken before the deal is queued, so the measured time can't come out shorter than the window
  // itself.
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration took{};
  auto queue = DealQueue::make([] { return true; }, thread_timer(),
                               [&](std::vector<Json>) {
                                 std::lock_guard hold(lock);
                                 took = std::chrono::steady_clock::now() - start;
                                 sender = std::this_thread::get_id();
                                 sent.notify_all();
                               });
  queue->queue_global_deal_telegram(Json{{"name", "x"}});
  std::unique_lock hold(lock);
  // The predicate is checked before waiting, so a batch sent before the test took the lock isn't
  // missed. Ten seconds is only the limit for a timer that never fires.
  ASSERT_TRUE(sent.wait_for(hold, std::chrono::seconds(10), [&] { return sender.has_value(); }));
  EXPECT_NE(*sender, std::this_thread::get_id());
  EXPECT_GE(took, TELEGRAM_BATCH_WINDOW);
}

TEST(DealQueueThreads, ATimerThatOutlivesItsQueueDoesNothing) {
  std::function<void()> fire;
  bool sent = false;
  auto queue = DealQueue::make([] { return true; },
                               [&](milliseconds, std::function<void()> f) { fire = std::move(f); },
                               [&](std::vector<Json>) { sent = true; });
  queue->queue_global_deal_telegram(Json{{"name", "x"}});
  // Gives up the test's own reference before the saved callback runs. A callback that kept the
  // queue alive would still flush the deal and set sent.
  queue.reset();
  fire();
  EXPECT_FALSE(sent);
}

}  // namespace
}  // namespace kr::notify
