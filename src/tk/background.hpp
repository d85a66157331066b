// One way to run work off the GUI thread for a window and bring its result back. The work runs on a
// worker thread with a stop token and copies of what it reads (never the window's `this`); its result is
// handed to `done` on the GUI thread, or dropped when the owner's scope has closed or the job is stale
// (a later start() with Replace::yes, or stop()).
//
//   tk::Background loads_{scope_};
//   loads_.start([api = api_, id = item_id](const tk::StopToken& stop) { return load(api, id, stop); },
//                [this](LoadResult r) { show(r); });
//
// A result that depends on more than the job (the item still being the current one, say) is checked by
// `done` itself. Work that throws reports to Tk's background error handler on the GUI thread: workers
// catch the failures they expect and return them as results. GUI thread only, except the tokens.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tk/scope.hpp"
#include "tk/tk.hpp"

namespace kr::tk {

// What a worker checks between steps: true once its job is stale or its owner has gone.
class StopToken {
 public:
  StopToken() = default;  // never stops
  bool stop_requested() const noexcept {
    return (job_ && job_->load(std::memory_order_acquire)) || (owner_set_ && !owner_.open());
  }

 private:
  friend class Background;
  StopToken(std::shared_ptr<const std::atomic<bool>> job, ScopeToken owner)
      : job_(std::move(job)), owner_(std::move(owner)), owner_set_(true) {}
  std::shared_ptr<const std::atomic<bool>> job_;
  ScopeToken owner_;
  bool owner_set_ = false;
};

class Background {
 public:
  // Whether a new job makes the ones still running stale (their results are dropped, their tokens stop).
  enum class Replace { no, yes };

  explicit Background(const Scope& owner) : poster_(owner.poster()) {}
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;
  ~Background() { stop(); }

  // Runs `work(const StopToken&)` on a new worker thread, then `done(result)` on the GUI thread unless the
  // job is stale by then. A `work` returning void calls `done()`.
  template <class Work, class Done>
  void start(Work work, Done done, Replace replace = Replace::no) {
    if (replace == Replace::yes) stop();
    auto job = std::make_shared<std::atomic<bool>>(false);
    jobs_->current.push_back(job);
    StopToken token(job, poster_.token());
    start_worker(
        [post = poster_, jobs = jobs_, job, token, work = std::move(work), done = std::move(done)]() mutable {
          using Result = std::invoke_result_t<Work&, const StopToken&>;
          auto finish = [jobs, job](auto&& deliver) {
            return [jobs, job, deliver = std::forward<decltype(deliver)>(deliver)]() mutable {
              std::erase(jobs->current, job);
              if (!job->load(std::memory_order_acquire)) deliver();
            };
          };
          try {
            if constexpr (std::is_void_v<Result>) {
              work(token);
              post(finish([done = std::move(done)]() mutable { done(); }));
            } else {
              Result result = work(token);
              post(finish([done = std::move(done), result = std::move(result)]() mutable {
                done(std::move(result));
              }));
            }
          } catch (const std::exception& e) {
            post(finish([message = std::string(e.what())]() { throw std::runtime_error(message); }));
          } catch (...) {
            post(finish([] { throw std::runtime_error("unknown failure in background work"); }));
          }
        });
  }

  // Makes every running job stale: their tokens stop and their results are dropped.
  void stop() {
    for (auto& job : jobs_->current) job->store(true, std::memory_order_release);
    jobs_->current.clear();
  }
  // True while a job that is not stale has not handed its result back yet.
  bool busy() const noexcept { return !jobs_->current.empty(); }

 private:
  struct Jobs {
    std::vector<std::shared_ptr<std::atomic<bool>>> current;  // GUI thread only: running, not stale
  };
  ScopePoster poster_;
  std::shared_ptr<Jobs> jobs_ = std::make_shared<Jobs>();
};

}  // namespace kr::tk
