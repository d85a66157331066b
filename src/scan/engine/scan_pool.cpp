/*
 * Runs evaluations on worker threads that claim indexes in rising order, and hands the results to
 * a consumer through a queue. One mutex guards the claim counter, the cancel flag, the queue and
 * the count of running threads, while the evaluation itself runs outside it. The consumer calls
 * next() until it gives no value, which happens once the queue is empty and no thread is left.
 */
#include "scan/engine/scan_pool.hpp"

namespace kr::scan::engine {

ScanPool::ScanPool(std::size_t threads, std::size_t count, Evaluate evaluate,
                   std::function<bool()> keep_going)
    : evaluate_(std::move(evaluate)), keep_going_(std::move(keep_going)), count_(count) {
  const std::size_t n = std::min(threads, count);
  running_threads_ = n;
  threads_.reserve(n);
  for (std::size_t i = 0; i < n; ++i) threads_.emplace_back([this] { work(); });
}

ScanPool::~ScanPool() {
  shutdown();
}

void ScanPool::work() {
  for (;;) {
    std::size_t index = 0;
    {
      std::lock_guard l(lock_);
      // keep_going_ is called with lock_ held, so it must not call cancel() or next() on this
      // pool: they lock the same non-recursive mutex.
      if (cancelled_ || next_index_ >= count_ || !keep_going_()) break;
      index = next_index_++;
    }
    Done done{index, std::nullopt, nullptr};
    try {
      done.outcome = evaluate_(index);
    } catch (...) {
      done.failure = std::current_exception();
    }
    {
      std::lock_guard l(lock_);
      done_.push_back(std::move(done));
    }
    changed_.notify_all();
  }
  {
    std::lock_guard l(lock_);
    --running_threads_;
  }
  changed_.notify_all();
}

std::optional<ScanPool::Completed> ScanPool::next() {
  std::unique_lock l(lock_);
  changed_.wait(l, [this] { return !done_.empty() || running_threads_ == 0; });
  if (done_.empty()) return std::nullopt;
  Done done = std::move(done_.front());
  done_.pop_front();
  l.unlock();
  if (done.failure) std::rethrow_exception(done.failure);
  return Completed{done.index, std::move(*done.outcome)};
}

void ScanPool::cancel() {
  std::lock_guard l(lock_);
  cancelled_ = true;
}

void ScanPool::shutdown() {
  cancel();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

}  // namespace kr::scan::engine
