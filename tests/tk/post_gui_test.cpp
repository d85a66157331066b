// Posting to the GUI thread: complete and in order from many threads, FIFO across nested event loops,
// failures as background errors, and refusal after shut-down.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/gui/gui_test.hpp"
#include "tk/tk.hpp"

namespace kr::tk {
namespace {

using test::GuiTest;
using PostTest = GuiTest;

TEST_F(PostTest, SixThreadsTimesAThousandArriveCompleteAndInOrderPerThread) {
  constexpr int THREADS = 6, PER_THREAD = 1000;
  std::thread::id gui_thread = std::this_thread::get_id();
  std::array<std::vector<int>, THREADS> received;
  std::atomic<int> refused{0}, workers_done{0};
  bool all_on_gui_thread = true;
  const Poster poster = gui.poster();
  for (int t = 0; t < THREADS; ++t) {
    start_worker([&, t] {
      for (int i = 0; i < PER_THREAD; ++i) {
        // half through Tk::post, half through a Poster handle
        const auto fn = [&, t, i] {
          all_on_gui_thread = all_on_gui_thread && std::this_thread::get_id() == gui_thread;
          received[t].push_back(i);
        };
        if (!(i % 2 ? gui.post(fn) : poster.post(fn))) ++refused;
      }
      ++workers_done;
    });
  }
  const auto total = [&] {
    std::size_t n = 0;
    for (const auto& r : received) n += r.size();
    return n;
  };
  ASSERT_TRUE(
      test::pump_until([&] { return workers_done == THREADS && total() == THREADS * PER_THREAD; }, 20000))
      << total() << " of " << THREADS * PER_THREAD << " arrived";
  EXPECT_EQ(refused, 0);
  EXPECT_TRUE(all_on_gui_thread);
  std::vector<int> expected(PER_THREAD);
  for (int i = 0; i < PER_THREAD; ++i) expected[i] = i;
  for (int t = 0; t < THREADS; ++t) EXPECT_EQ(received[t], expected) << "thread " << t;
}

TEST_F(PostTest, PostsFromTheGuiThreadRunLaterNotInline) {
  std::vector<int> order;
  gui.post([&] { order.push_back(2); });
  order.push_back(1);
  EXPECT_TRUE(test::pump_until([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// A posted callback that runs a nested event loop (as a message box does) sees the callbacks posted before
// and after it in their order.
TEST_F(PostTest, OrderHoldsAcrossANestedEventLoop) {
  std::vector<std::string> order;
  gui.post([&] {
    order.push_back("A starts");
    gui.post([&] { order.push_back("C"); });
    gui.call({"update"});
    order.push_back("A ends");
  });
  gui.post([&] { order.push_back("B"); });
  EXPECT_TRUE(test::pump_until([&] { return order.size() == 4; }));
  EXPECT_EQ(order, (std::vector<std::string>{"A starts", "B", "C", "A ends"}));
}

TEST_F(PostTest, AFailingCallbackIsABackgroundErrorAndTheNextOnesRun) {
  int after = 0;
  gui.post([] { throw std::runtime_error("posted callback failed"); });
  gui.post([&] { ++after; });
  EXPECT_TRUE(test::pump_until([&] { return after == 1; }));
  EXPECT_EQ(test::take_background_errors(), std::vector<std::string>{"posted callback failed"});
  EXPECT_FALSE(gui.post(nullptr));
}

// On a Tk of its own, since shutting down is for good.
TEST(PostShutdown, RefusesLaterPostsAndDropsWaitingOnes) {
  Tk own;
  const Poster poster = own.poster();
  auto capture = std::make_shared<int>(0);
  std::weak_ptr<int> watch = capture;
  bool ran = false;
  EXPECT_TRUE(own.post([capture, &ran] { ran = true; }));
  capture.reset();
  own.shut_down_posts();
  EXPECT_TRUE(watch.expired()) << "the waiting callback was not dropped";
  std::atomic<int> accepted{0};
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) accepted += poster.post([] { ADD_FAILURE() << "ran after shut-down"; });
  });
  worker.join();
  EXPECT_EQ(accepted, 0);
  EXPECT_FALSE(own.post([] { ADD_FAILURE() << "ran after shut-down"; }));
  own.pump_until([] { return false; }, 50);
  EXPECT_FALSE(ran);
}

// A callback may shut posting down: the rest of its batch is dropped.
TEST(PostShutdown, ShutDownInsideACallbackDropsTheRestOfTheBatch) {
  Tk own;
  std::vector<int> ran;
  own.post([&] {
    ran.push_back(1);
    own.shut_down_posts();
  });
  own.post([&] { ran.push_back(2); });
  own.pump_until([&] { return !ran.empty(); }, 2000);
  own.pump_until([] { return false; }, 50);
  EXPECT_EQ(ran, std::vector<int>{1});
}

}  // namespace
}  // namespace kr::tk
