// A window object's scope (its commands, timers and posts) and background work that reports back to it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "support/gui/gui_test.hpp"
#include "tk/background.hpp"
#include "tk/scope.hpp"

namespace kr::tk {
namespace {

using test::GuiTest;
using test::pump_for;
using test::pump_until;

// Runs Scope and Background against a live Tk interpreter and counts which callables ran. Commands
// run at once through gui.call, while timers, posts and job results arrive only when the event
// loop is pumped. So a test sets things up through a scope, closes, cancels or replaces something,
// pumps, and then reads its counters. Where a callable must not run, the pump goes on past the
// moment it would have arrived, so that a zero means dropped and not merely late.
class ScopeTest : public GuiTest {
 protected:
  bool exists(const std::string& command) { return !gui.call({"info", "commands", command}).str().empty(); }
  std::string toplevel(const std::string& path) {
    gui.call({"toplevel", path});
    return path;
  }
};

TEST_F(ScopeTest, TwoWindowsOfOneKindKeepTheirOwnCommands) {
  int first = 0, second = 0;
  Scope a(gui, "alert", toplevel(".a")), b(gui, "alert", toplevel(".b"));
  const std::string ca = a.action("close", [&] { ++first; });
  const std::string cb = b.action("close", [&] { ++second; });
  EXPECT_NE(ca, cb);
  // rfind from position 0 can match only at the start, so this checks the prefix alone.
  EXPECT_EQ(ca.rfind("kr_alert", 0), 0u) << ca;
  gui.call({ca});
  gui.call({cb});
  gui.call({cb});
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  // One purpose twice in one scope: two commands, neither replaced.
  const std::string again = a.action("close", [&] { first += 10; });
  EXPECT_NE(again, ca);
  gui.call({ca});
  // The first call left 1, so 2 means `ca` still runs its own callable; had the later action
  // replaced it, this would be 11.
  EXPECT_EQ(first, 2);
}

// The object goes first (the main window's case: "." lives on) or its toplevel does (an alert closed by
// the user): either way nothing of it can run afterwards.
TEST_F(ScopeTest, EverythingGoesWithTheObjectOrItsToplevel) {
  for (const bool toplevel_first : {false, true}) {
    SCOPED_TRACE(toplevel_first ? "toplevel destroyed" : "object destroyed");
    // The callables share ownership of the counter, and the steps of 1, 100 and 1000 show in a
    // failure which of them ran.
    auto runs = std::make_shared<int>(0);
    const std::string top = toplevel(".w");
    auto scope = std::make_unique<Scope>(gui, "w", top);
    const std::string cmd = scope->action("run", [runs] { ++*runs; });
    gui.call({"button", top + ".b", "-command", cmd});
    scope->after(30, [runs] { *runs += 100; });
    // Poster and token are taken now because one branch below leaves `scope` null; both must stay
    // usable after it.
    const ScopePoster post = scope->poster();
    const ScopeToken token = scope->token();
    if (toplevel_first)
      gui.call({"destroy", top});
    else
      scope.reset();
    EXPECT_FALSE(exists(cmd));
    EXPECT_FALSE(token.open());
    EXPECT_TRUE(post([runs] { *runs += 1000; }));  // taken, then dropped on arrival
    // 80 ms outlasts the 30 ms timer and gives the post its turn.
    pump_for(80);
    EXPECT_EQ(*runs, 0);
    if (toplevel_first) {
      EXPECT_FALSE(scope->open());
      EXPECT_THROW(scope->action("late", [] {}), std::logic_error);
      scope.reset();  // after its window: nothing left to undo
    } else {
      // The widget outlived the object: invoking it finds no command and runs nothing.
      EXPECT_THROW(gui.call({top + ".b", "invoke"}), TclError);
      EXPECT_EQ(*runs, 0);
      // The next round makes `.w` again, and Tk refuses a path that is still in use.
      gui.call({"destroy", top});
    }
  }
}

TEST_F(ScopeTest, ACommandMayDestroyItsOwnWindow) {
  const std::string top = toplevel(".self");
  Scope scope(gui, "self", top);
  bool ran_after = false;
  // The destroy deletes this very command while it runs, yet the captures are read afterwards, so
  // the callable has to be kept alive until it returns.
  const std::string close = scope.action("close", [&] {
    gui.call({"destroy", top});
    ran_after = !scope.open();  // closed under our feet, and the callable still runs to its end
  });
  gui.call({close});
  EXPECT_TRUE(ran_after);
  EXPECT_FALSE(exists(close));
}

TEST_F(ScopeTest, TimersFireOnceAndCancelQuietly) {
  Scope scope(gui, "t");
  int fired = 0;
  scope.after(0, [&] { ++fired; });
  const TimerId cancelled = scope.after(0, [&] { fired += 10; });
  scope.cancel(cancelled);
  scope.cancel(cancelled);
  scope.cancel(987654);
  ASSERT_TRUE(pump_until([&] { return fired > 0; }, 2000));
  // Both timers were due at once; a repeat would make the sum 2, and the cancelled one would make
  // it 11.
  pump_for(20);
  EXPECT_EQ(fired, 1);
}

class BackgroundTest : public ScopeTest {};

TEST_F(BackgroundTest, ResultsComeBackOnTheGuiThread) {
  Scope scope(gui, "bg");
  Background jobs(scope);
  const auto gui_thread = std::this_thread::get_id();
  std::optional<int> got;
  bool on_gui = false;
  jobs.start([](const StopToken&) { return 6 * 7; },
             [&](int v) {
               got = v;
               on_gui = std::this_thread::get_id() == gui_thread;
             });
  // Still busy even if the worker has already returned, as no event loop has run since the start
  // to deliver the result.
  EXPECT_TRUE(jobs.busy());
  ASSERT_TRUE(pump_until([&] { return got.has_value(); }));
  EXPECT_EQ(*got, 42);
  EXPECT_TRUE(on_gui);
  EXPECT_FALSE(jobs.busy());
  bool void_done = false;
  jobs.start([](const StopToken&) {}, [&] { void_done = true; });
  EXPECT_TRUE(pump_until([&] { return void_done; }));
}

// A stale job (stopped, replaced, or its owner gone) sees its token stop and its result never arrives.
TEST_F(BackgroundTest, StaleJobsStopAndTheirResultsAreDropped) {
  enum class Way { stop, replace, owner_gone };
  for (const Way way : {Way::stop, Way::replace, Way::owner_gone}) {
    SCOPED_TRACE(static_cast<int>(way));
    auto scope = std::make_unique<Scope>(gui, "bg");
    auto jobs = std::make_unique<Background>(*scope);
    // Atomic because the worker writes it and the GUI thread reads it; shared because the job may
    // outlast `jobs`.
    auto saw_stop = std::make_shared<std::atomic<bool>>(false);
    auto results = std::make_shared<int>(0);
    jobs->start(
        [saw_stop](const StopToken& stop) {
          // The deadline ends the loop if the token never stops; the 3 s wait below then fails
          // first.
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
          while (!stop.stop_requested() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          *saw_stop = stop.stop_requested();
          return 1;
        },
        [results](int) { *results += 1; });
    bool newer = false;
    switch (way) {
      case Way::stop:
        jobs->stop();
        EXPECT_FALSE(jobs->busy());
        break;
      case Way::replace:
        jobs->start([](const StopToken&) { return 2; }, [&newer](int v) { newer = v == 2; },
                    Background::Replace::yes);
        break;
      case Way::owner_gone:
        // `jobs` was built on `*scope`, so it goes first.
        jobs.reset();
        scope.reset();
        break;
    }
    ASSERT_TRUE(pump_until([&] { return saw_stop->load(); }, 3000));
    // Only the replacing case has a result to wait for; for the others this is true at once.
    pump_until([&] { return way != Way::replace || newer; }, 3000);
    // saw_stop is set before the job returns its 1, so a wrongly kept result could still be on its
    // way.
    pump_for(30);
    EXPECT_EQ(*results, 0);
    EXPECT_EQ(newer, way == Way::replace);
  }
}

TEST_F(BackgroundTest, WorkThatThrowsReportsABackgroundError) {
  Scope scope(gui, "bg");
  Background jobs(scope);
  bool done = false;
  // The explicit `-> int` is needed: a body that only throws would deduce void, and the callback
  // takes an int.
  jobs.start([](const StopToken&) -> int { throw std::runtime_error("сбой в работе"); },
             [&](int) { done = true; });
  ASSERT_TRUE(pump_until([&] { return !jobs.busy(); }));
  EXPECT_FALSE(done);
  const auto errors = test::take_background_errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("сбой в работе"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace kr::tk
