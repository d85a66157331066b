// The scan's pool of evaluation threads: every candidate is queued at once, started in order by a fixed
// number of threads, and the outcomes are taken in the order they complete. Cancelling drops what has not
// started; the destructor cancels and waits for the evaluations in progress. The threads make no Tcl call.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "scan/engine/global_deal.hpp"

namespace kr::scan::engine {

class ScanPool {
 public:
  using Evaluate = std::function<ItemScanOutcome(std::size_t index)>;
  // `keep_going` is asked before each start; once false, nothing more starts (as after cancel()).
  ScanPool(std::size_t threads, std::size_t count, Evaluate evaluate, std::function<bool()> keep_going);
  ~ScanPool();  // cancel() and wait for the evaluations in progress
  ScanPool(const ScanPool&) = delete;
  ScanPool& operator=(const ScanPool&) = delete;

  struct Completed {
    std::size_t index = 0;  // the candidate's place in the queue
    ItemScanOutcome outcome;
  };
  // The next completed evaluation, blocking; no value once no further one can come. An evaluation that
  // threw is rethrown here.
  std::optional<Completed> next();
  void cancel();
  // Cancels and waits until every thread has ended.
  void shutdown();

 private:
  void work();

  Evaluate evaluate_;
  std::function<bool()> keep_going_;
  const std::size_t count_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::size_t next_index_ = 0;  // under lock_
  bool cancelled_ = false;
  std::size_t running_threads_ = 0;
  struct Done {
    std::size_t index;
    std::optional<ItemScanOutcome> outcome;
    std::exception_ptr failure;
  };
  std::deque<Done> done_;
  std::vector<std::thread> threads_;
};

}  // namespace kr::scan::engine
