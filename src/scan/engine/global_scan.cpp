/*
 * Carries a scan from the start button to its summary. start_global_scan reads the settings,
 * raises the generation and hands a Job to a new coordinator thread, which runs
 * _global_scan_worker. The worker filters each outcome and posts deals, progress and totals back;
 * _finish_global_scan then clears the flags, writes the snapshot, updates the seen-deal set and
 * may arm the next automatic scan. Two signals end a scan early: the stop flag, which still leads
 * to a summary, and a newer generation, after which the coordinator leaves without writing its
 * files or reporting.
 */
#include "scan/engine/global_scan.hpp"

#include "core/failure.hpp"
#include "core/utf16.hpp"
#include "scan/engine/scan_pool.hpp"
#include "scan/engine/snapshot.hpp"

namespace kr::scan::engine {

// Everything one coordinator works with: copies, shared handles, and the GUI-thread callbacks it posts.
struct GlobalScan::Job {
  std::vector<Candidate> items;
  int threshold = DEFAULT_THRESHOLD;
  std::int64_t min_profit = DEFAULT_MIN_PROFIT;
  std::uint64_t scan_generation = 0;
  std::size_t pool_size = SCAN_POOL_SIZE;
  std::shared_ptr<ScanShared> shared;
  EvaluationContext evaluation;
  auction::AuctionFacts* facts = nullptr;
  std::shared_ptr<const catalogue::CatalogueState> catalogue;
  std::shared_ptr<GuiThread> gui;
  std::function<void(const GlobalDeal&)> queue_deal;
  // Run on the GUI thread, through `gui`, only while the scan is current.
  std::function<void(GlobalDeal)> add_result;
  std::function<void(std::size_t, std::size_t, std::size_t, std::string)> progress;
  std::function<void(ScanTotals)> finish;
  std::function<void(std::string)> failed;

  // Read from the coordinator and through the pool's continue test, so it touches only the atomic
  // in `shared` and this Job's own number, which is set before the thread starts.
  bool current() const { return shared->global_scan_generation.load() == scan_generation; }
};

GlobalScan::GlobalScan(GlobalScanSetup setup) : setup_(std::move(setup)) {}

// The order matters. Clearing `alive_` turns callbacks still waiting on the GUI thread into
// no-ops, the stop flag and the new generation make coordinators leave their loops, and the join
// comes last, while the setup and state they depend on still exist.
GlobalScan::~GlobalScan() {
  *alive_ = false;
  state.shared->global_scan_stop = true;
  ++state.shared->global_scan_generation;
  cancel_auto_timer();
  reap_coordinators(true);
}

// With `all` false only threads that have raised `ended` are joined, so the GUI thread does not
// wait for a scan in progress; with `all` true it blocks until each one is done.
void GlobalScan::reap_coordinators(bool all) {
  for (auto it = coordinators_.begin(); it != coordinators_.end();) {
    if (all || it->ended->load()) {
      // Join before erase: destroying a joinable std::thread, or moving another over it as erase
      // does, terminates the program.
      if (it->thread.joinable()) it->thread.join();
      it = coordinators_.erase(it);
    } else {
      ++it;
    }
  }
}

void GlobalScan::set_status(const std::string& text, const std::string& colour) {
  if (window_) window_->set_status(text, colour);
}

void GlobalScan::scanner_window_closed() {
  state.shared->global_auto_enabled = false;
  cancel_auto_timer();
  // The generation stays as it is, so the coordinator is still current and will post its totals as
  // a stopped scan; _finish_global_scan then resets the flags and returns early because there is
  // no window.
  state.shared->global_scan_stop = true;
  state.global_scan_running = false;
  window_ = nullptr;
}

bool GlobalScan::global_item_enabled(const catalogue::ItemRecord& item) {
  return filter_switches().enabled(global_category_group(item));
}

std::size_t GlobalScan::count_global_filtered_items() {
  const FilterSwitches& switches = filter_switches();
  if (!setup_.catalogue) return 0;
  return engine::count_global_filtered_items(setup_.catalogue->catalogue().item_database(), switches);
}

// ---- start and stop -------------------------------------------------------------------------------------

void GlobalScan::start_global_scan() {
  reap_coordinators(false);
  ScanShared& shared = *state.shared;
  if (state.global_scan_running) {
    set_status(TEXT_ALREADY_RUNNING, COLOUR_WARNING);
    return;
  }
  if (!setup_.catalogue || !setup_.catalogue->database_ready() ||
      setup_.catalogue->catalogue().item_database().empty()) {
    if (setup_.dialogs) setup_.dialogs->show_info(DIALOG_TITLE, DIALOG_DATABASE_NOT_READY);
    return;
  }

  const ScanSettingsTexts texts = window_ ? window_->scan_settings() : ScanSettingsTexts{};
  const int threshold = read_threshold(texts.threshold);
  const FieldValue<std::int64_t> min_profit = read_min_profit(texts.min_profit);
  // A reset text is written back to the field, so the window shows the value the scan really uses.
  if (min_profit.reset_text && window_) window_->set_min_profit_text(*min_profit.reset_text);
  const FieldValue<double> min_daily = read_min_daily_sales(texts.min_daily);
  if (min_daily.reset_text && window_) window_->set_min_daily_text(*min_daily.reset_text);
  shared.global_min_daily_sales = min_daily.value;
  shared.global_only_reliable = texts.reliable_only;
  state.settings_read = true;

  state.global_scan_results.clear();
  // Clearing the stop flag could revive a coordinator still draining from a closed window; the
  // generation raised two lines below is what keeps it out, since it tests both.
  shared.global_scan_stop = false;
  state.global_scan_running = true;
  const std::uint64_t generation = ++shared.global_scan_generation;
  if (window_) window_->clear_results_table();

  const FilterSwitches& switches = filter_switches();
  if (!switches.any_enabled()) {
    // The running flag was raised above, so each early return from here on has to lower it, or
    // every later start would be refused as already running.
    state.global_scan_running = false;
    set_status(TEXT_NO_CATEGORY, COLOUR_REFUSED);
    if (setup_.dialogs) setup_.dialogs->show_info(DIALOG_TITLE, DIALOG_NO_CATEGORY);
    return;
  }
  CandidateSelection selection = select_candidates(setup_.catalogue->catalogue().item_database(), switches);
  if (selection.candidates.empty()) {
    state.global_scan_running = false;
    set_status(TEXT_NO_CATEGORY, COLOUR_REFUSED);
    return;
  }
  // Taken before the candidates are moved into the job, after which the selection's list can no
  // longer be counted on.
  const std::size_t total = selection.candidates.size();
  set_status(scan_started_text(total, selection.excluded, threshold, min_profit.value), COLOUR_STARTED);
  if (window_) window_->_set_global_progress_visual(0, total, 0);

  auto job = std::make_shared<Job>();
  job->items = std::move(selection.candidates);
  job->threshold = threshold;
  job->min_profit = min_profit.value;
  job->scan_generation = generation;
  job->pool_size = setup_.pool_size;
  job->shared = state.shared;
  job->evaluation = setup_.evaluation;
  // A set_tradeability supplied in the setup wins; the one built from `facts` only fills a gap. It
  // goes into the job's copy, so `setup_` stays unchanged.
  if (setup_.facts && !job->evaluation.set_tradeability)
    job->evaluation.set_tradeability = [facts = setup_.facts](std::string_view id, std::string_view st,
                                                              std::string_view reason) {
      facts->set_tradeability(id, st, reason);
    };
  job->facts = setup_.facts;
  job->catalogue = setup_.catalogue;
  job->gui = setup_.gui;
  job->queue_deal = setup_.queue_deal;
  // The callbacks hold the engine, and run only on the GUI thread while it lives and the scan is current.
  auto current = [alive = alive_, shared = state.shared, generation] {
    // `alive` is tested through its own shared pointer before anything else, so a late callback
    // never reaches through `this` into a destroyed engine.
    return *alive && shared->global_scan_generation.load() == generation;
  };
  job->add_result = [this, current](GlobalDeal deal) {
    // The window needs its own test: closing it clears `window_` without raising the generation,
    // so the scan can still count as current here.
    if (current() && window_) window_->_add_global_result(deal);
  };
  job->progress = [this, current](std::size_t done, std::size_t all, std::size_t found, std::string name) {
    if (current()) _update_global_progress(done, all, found, name);
  };
  job->finish = [this, current](ScanTotals totals) {
    if (current()) _finish_global_scan(totals);
  };
  job->failed = [this, current](std::string reason) {
    if (!current()) return;
    state.global_scan_running = false;
    state.shared->global_scan_stop = false;
    set_status(scan_failed_text(reason), COLOUR_REFUSED);
  };

  auto ended = std::make_shared<std::atomic<bool>>(false);
  // The thread owns the job through its shared pointer. `ended` is raised as the very last step,
  // so a join after seeing it true has next to nothing to wait for.
  coordinators_.push_back({std::thread([job, ended] {
                             _global_scan_worker(job);
                             *ended = true;
                           }),
                           ended});
}

void GlobalScan::stop_global_scan() {
  if (!state.global_scan_running) {
    set_status(TEXT_NOT_RUNNING, COLOUR_NEUTRAL);
    return;
  }
  // The running flag stays up until the coordinator's totals arrive, so a new scan cannot be
  // started while this one is still stopping.
  state.shared->global_scan_stop = true;
  set_status(TEXT_STOPPING, COLOUR_WARNING);
}

// ---- the coordinator thread -------------------------------------------------------------------------------

void GlobalScan::_global_scan_worker(std::shared_ptr<Job> job) {
  ScanShared& shared = *job->shared;
  ScanTotals totals;
  totals.total = job->items.size();
  std::vector<auction::ScanErrorRecord> error_records;
  try {
    {
      // The pool lives in an inner block so that its evaluations, which may call set_tradeability,
      // are over before the fact files are saved below. Its callbacks hold `job` by reference,
      // which is sound because the pool dies first.
      ScanPool pool(
          job->pool_size, job->items.size(),
          [&job](std::size_t i) {
            return _scan_one_global_item(job->evaluation, job->items[i], job->threshold, job->min_profit);
          },
          [&job] { return !job->shared->global_scan_stop.load() && job->current(); });
      while (auto done = pool.next()) {
        // An outcome that arrives after a stop is dropped uncounted, so `processed` covers only
        // outcomes whose deals were looked at.
        if (shared.global_scan_stop.load() || !job->current()) break;
        ++totals.processed;
        const ItemScanOutcome& outcome = done->outcome;
        if (outcome.market) ++totals.confirmed_market;
        if (outcome.error) {
          ++totals.errors;
          auction::ScanErrorRecord record = *outcome.error;
          // The position in completion order, from 1, not the item's place in the candidate list:
          // an error in the third outcome consumed gets index 3.
          record.index = static_cast<std::int64_t>(totals.processed);
          error_records.push_back(std::move(record));
        }
        for (const GlobalDeal& deal : outcome.results) {
          // Both filters are read afresh for each deal. With a minimum of 2.0, a deal with 1.5
          // sales per day is dropped, and so is one with no known rate; a minimum of 0 lets both
          // through.
          const double min_daily = shared.global_min_daily_sales.load();
          if (min_daily > 0 && (!deal.stats.sales_per_day || *deal.stats.sales_per_day < min_daily)) continue;
          if (shared.global_only_reliable.load() && deal.stats.confidence == CONFIDENCE_LOW) continue;
          ++totals.found;
          // The lambda takes a copy of the deal, since the outcome is gone by the time the GUI
          // thread runs it.
          job->gui->post([add = job->add_result, deal] { add(deal); });
          if (shared.global_auto_enabled.load()) {
            bool fresh = false;
            {
              std::lock_guard l(shared.seen_lock);
              // `second` is true only for a fingerprint not yet in the set, so a repeated deal is
              // still shown in the table but not queued again. The lock is released before
              // queue_deal runs.
              fresh = shared.global_seen_deals.insert(_global_deal_fingerprint(deal)).second;
            }
            if (fresh && job->queue_deal) job->queue_deal(deal);
          }
        }
        const std::string name = outcome.name.empty() ? job->items[done->index].name : outcome.name;
        job->gui->post([progress = job->progress, p = totals.processed, t = totals.total, f = totals.found,
                        name] { progress(p, t, f, name); });
      }
    }  // the pool cancels what has not started and waits for the evaluations in progress
    // A superseded scan ends here, so it cannot overwrite the files with its partial facts and
    // errors. A stopped scan that is still current does save them.
    if (!job->current()) return;
    if (job->facts) {
      const std::string& region = job->evaluation.region;
      if (job->facts->tradeability_dirty()) job->facts->save_tradeability_cache();
      if (job->catalogue)
        job->facts->save_market_items_file(job->catalogue->catalogue().item_database(), region);
      job->facts->save_global_error_log(error_records, region);
    }
    totals.stopped = shared.global_scan_stop.load();
    totals.logged_errors = error_records.size();
    job->gui->post([finish = job->finish, totals] { finish(totals); });
  } catch (const std::exception& e) {
    // The message is copied out now, as the exception no longer exists when the callback runs.
    // Catching here also matters because an exception leaving a thread's function ends the
    // process.
    job->gui->post([failed = job->failed, reason = core::message_of(e)] { failed(reason); });
  } catch (...) {
    job->gui->post([failed = job->failed] { failed("unknown failure"); });
  }
}

// ---- progress and completion ----------------------------------------------------------------------------

void GlobalScan::_update_global_progress(std::size_t current, std::size_t total, std::size_t found,
                                         const std::string& name) {
  if (!window_ || !window_->is_open()) return;
  window_->_set_global_progress_visual(current, total, found);
  set_status(progress_text(name), COLOUR_NEUTRAL);
}

void GlobalScan::save_scan_snapshot(std::size_t processed, std::size_t found) {
  try {
    const std::string line = snapshot_line(state.global_scan_results, processed, found,
                                           setup_.evaluation.region, setup_.wall_clock());
    append_snapshot_line(setup_.snapshots_file, line);
  } catch (const std::exception&) {
    // the snapshot is a record for the history window only: a failure leaves no line and no message
  }
}

void GlobalScan::_finish_global_scan(const ScanTotals& totals) {
  state.global_scan_running = false;
  state.shared->global_scan_stop = false;
  // Comes before the window test, so a completed scan is recorded even when there is no open
  // window to show it.
  if (!totals.stopped && totals.processed > 0) save_scan_snapshot(totals.processed, totals.found);
  if (!window_ || !window_->is_open()) return;

  std::unordered_set<DealFingerprint> current_fps;
  for (const GlobalDeal& deal : state.global_scan_results) current_fps.insert(_global_deal_fingerprint(deal));
  const bool automatic = state.shared->global_auto_enabled.load();
  {
    std::lock_guard l(state.shared->seen_lock);
    // An automatic scan adds to the memory, a manual one replaces it with its own results. Either
    // way, deals already in the table are not queued by the next automatic scan, including those
    // found before automatic mode was switched on mid-scan.
    if (automatic)
      state.shared->global_seen_deals.insert(current_fps.begin(), current_fps.end());
    else
      state.shared->global_seen_deals = std::move(current_fps);
  }
  // The interval counts from the end of a scan: with 10 minutes set and scans lasting 4, starts
  // are about 14 minutes apart.
  if (automatic && !totals.stopped) _schedule_next_global_auto_scan();
  set_status(scan_finished_text(totals, core::path_utf8(setup_.errors_file)), scan_finished_colour(totals));
  window_->_set_global_progress_visual(totals.processed, totals.total, totals.found);
}

// ---- automatic scans ------------------------------------------------------------------------------------

void GlobalScan::cancel_auto_timer() {
  if (!state.global_auto_after_id) return;
  if (setup_.gui) setup_.gui->cancel(*state.global_auto_after_id);
  state.global_auto_after_id.reset();
}

void GlobalScan::toggle_global_auto_scan() {
  const bool wanted = window_ && window_->auto_checked();
  if (wanted && !filter_switches().any_enabled()) {
    state.shared->global_auto_enabled = false;
    window_->set_auto_checked(false);
    cancel_auto_timer();
    if (!state.global_scan_running) set_status(TEXT_AUTO_NEEDS_CATEGORY, COLOUR_WARNING);
    return;
  }
  // Takes effect at once: a coordinator already running starts queueing unseen deals from the next
  // one it handles.
  state.shared->global_auto_enabled = wanted;
  cancel_auto_timer();
  if (!wanted) {
    if (!state.global_scan_running) set_status(TEXT_AUTO_OFF, COLOUR_NEUTRAL);
    return;
  }
  const FieldValue<int> minutes = read_auto_minutes(window_->auto_minutes_text());
  state.global_auto_interval_minutes = minutes.value;
  if (minutes.reset_text) window_->set_auto_minutes_text(*minutes.reset_text);
  // A scan started here arms the timer when it finishes. If one is already running, the timer is
  // armed now, and that scan's normal end replaces it with a fresh interval.
  if (!state.global_scan_running)
    start_global_scan();
  else
    _schedule_next_global_auto_scan();
}

void GlobalScan::_schedule_next_global_auto_scan() {
  if (!state.shared->global_auto_enabled.load() || !setup_.gui) return;
  // Cancelling first keeps at most one timer pending, however many paths lead here.
  cancel_auto_timer();
  state.global_auto_after_id =
      setup_.gui->after(state.global_auto_interval_minutes * 60 * 1000, [this, alive = alive_] {
        if (*alive) _run_global_auto_scan();
      });
}

void GlobalScan::_run_global_auto_scan() {
  // This timer has just fired, so its id is forgotten before rescheduling could try to cancel it.
  state.global_auto_after_id.reset();
  if (!state.shared->global_auto_enabled.load()) return;
  // A scan that outlasts the interval is not interrupted or doubled; the attempt moves on by one
  // more interval.
  if (state.global_scan_running)
    _schedule_next_global_auto_scan();
  else
    start_global_scan();
}

}  // namespace kr::scan::engine
