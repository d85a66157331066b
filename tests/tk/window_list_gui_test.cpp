// A list of windows of one kind: a window leaves it after its toplevel's <Destroy>, lives on through a
// nested event loop of its own that the close ran in, never sees a late result, and goes with the owner.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/gui/gui_test.hpp"
#include "tk/background.hpp"
#include "tk/scope.hpp"
#include "tk/window_list.hpp"

namespace kr::tk {
namespace {

using test::GuiTest;
using test::pump_for;
using test::pump_until;

// A gate a worker waits at until the test opens it.
class Gate {
 public:
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// What the windows of a test did, outside the windows themselves.
struct Record {
  int alive = 0;               // objects not yet destroyed
  int results = 0;             // worker results that reached a window
  int alive_after_box = -1;    // `alive` as the window's code saw it when its box returned
  std::string seen_after_box;  // a member read by that code
};

// A window built as the program's windows are: a toplevel, a scope over it, a worker over the scope.
class NoteWindow : public std::enable_shared_from_this<NoteWindow> {
 public:
  NoteWindow(Tk& gui, std::string top, Record& record)
      : gui_(gui), top_(std::move(top)), record_(record), scope_(gui_, "note", make_toplevel()) {
    ++record_.alive;
  }
  ~NoteWindow() {
    jobs_.stop();
    scope_.close();
    if (gui_.call({"winfo", "exists", top_}).as_bool()) gui_.call({"destroy", top_});
    --record_.alive;
  }
  NoteWindow(const NoteWindow&) = delete;
  NoteWindow& operator=(const NoteWindow&) = delete;

  const std::string& top() const noexcept { return top_; }

  // A modal box as the windows open one: `during` runs inside the box (the user closes the window under
  // it), and the box's nested event loop handles events until `done` holds.
  void ask(const std::function<void()>& during, const std::function<bool()>& done) {
    const auto keep = shared_from_this();  // alive through the box's nested event loop
    during();
    pump_until(done, 3000);
    record_.alive_after_box = record_.alive;
    record_.seen_after_box = top_;
  }
  // A job whose work waits at `gate` and then sets `finished`.
  void load(std::shared_ptr<Gate> gate, std::shared_ptr<std::atomic<bool>> finished) {
    jobs_.start(
        [gate, finished](const StopToken&) {
          gate->wait();
          finished->store(true);
          return 1;
        },
        [this](int n) { record_.results += n; });
  }
  ScopePoster poster() const { return scope_.poster(); }

 private:
  std::string make_toplevel() {
    gui_.call({"toplevel", top_});
    gui_.call({"frame", top_ + ".inner"});
    return top_;
  }

  Tk& gui_;
  const std::string top_;
  Record& record_;
  Scope scope_;  // after every member its callbacks use
  Background jobs_{scope_};
};

class WindowListTest : public GuiTest {
 protected:
  NoteWindow& open(WindowList<NoteWindow>& list, const std::string& top) {
    return list.add(gui, top, std::make_shared<NoteWindow>(gui, top, record));
  }
  std::vector<std::string> tops(const WindowList<NoteWindow>& list) {
    std::vector<std::string> out;
    for (const auto& window : list) out.push_back(window->top());
    return out;
  }
  Record record;
};

// Closed by the user, by its own code or with the toplevel's parent: the window stays in the list while
// the <Destroy> event runs and leaves it after; the others keep their order, and a child widget's end
// drops nothing.
TEST_F(WindowListTest, AClosedWindowLeavesTheListAfterItsDestroyEvent) {
  enum class How { destroy_toplevel, destroy_parent };
  for (const How how : {How::destroy_toplevel, How::destroy_parent}) {
    SCOPED_TRACE(how == How::destroy_toplevel ? "toplevel destroyed" : "its parent destroyed");
    WindowList<NoteWindow> list;
    gui.call({"frame", ".holder"});
    open(list, ".n1");
    open(list, how == How::destroy_toplevel ? ".n2" : ".holder.n2");
    open(list, ".n3");
    const std::string closed = list[1]->top();
    std::vector<std::size_t> during;
    gui.command("kr_test_note_destroyed", [&](Args) {
      during.push_back(list.size());
      return Obj();
    });
    gui.call({"bind", closed, "<Destroy>", "kr_test_note_destroyed"});

    gui.call({"destroy", closed + ".inner"});
    pump_for(20);
    EXPECT_EQ(list.size(), 3u) << "a child's end is not the window's";

    gui.call({"destroy", how == How::destroy_toplevel ? closed : ".holder"});
    ASSERT_FALSE(during.empty());
    for (const std::size_t listed : during) EXPECT_EQ(listed, 3u) << "still listed while the event runs";
    EXPECT_EQ(record.alive, 3);
    ASSERT_TRUE(pump_until([&] { return list.size() == 2; }));
    EXPECT_EQ(tops(list), (std::vector<std::string>{".n1", ".n3"}));
    EXPECT_EQ(record.alive, 2);
    list.clear();
    EXPECT_EQ(record.alive, 0);
    EXPECT_EQ(gui.call({"winfo", "exists", ".n1"}).as_int(), 0);
    gui.call({"rename", "kr_test_note_destroyed", ""});
    gui.call({"destroy", ".holder"});
  }
}

// The user closes the window while a modal box of its own runs its nested event loop: the list lets go
// inside that loop, and the object stays whole until its code has returned.
TEST_F(WindowListTest, AWindowClosedDuringItsModalBoxLivesUntilTheBoxReturns) {
  WindowList<NoteWindow> list;
  NoteWindow& note = open(list, ".boxed");
  open(list, ".other");
  note.ask([&] { gui.call({"destroy", ".boxed"}); }, [&] { return list.size() == 1; });
  EXPECT_EQ(record.alive_after_box, 2) << "the box's caller still had its window";
  EXPECT_EQ(record.seen_after_box, ".boxed");
  EXPECT_EQ(record.alive, 1) << "gone once the box's caller returned";
  EXPECT_EQ(tops(list), std::vector<std::string>{".other"});
}

// A worker's result, or any post of the window's scope, that comes after the window was closed and
// dropped reaches nothing.
TEST_F(WindowListTest, ALatePostToAClosedWindowIsDropped) {
  WindowList<NoteWindow> list;
  NoteWindow& note = open(list, ".late");
  auto gate = std::make_shared<Gate>();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  note.load(gate, finished);
  const ScopePoster post = note.poster();
  gui.call({"destroy", ".late"});
  ASSERT_TRUE(pump_until([&] { return list.empty(); }));
  EXPECT_EQ(record.alive, 0);

  gate->open();
  ASSERT_TRUE(pump_until([&] { return finished->load(); }));
  bool late_ran = false;
  EXPECT_TRUE(post([&] { late_ran = true; }));
  bool behind = false;  // posted after the worker's result and the late post: the queue keeps order
  gui.poster().post([&] { behind = true; });
  ASSERT_TRUE(pump_until([&] { return behind; }));
  EXPECT_EQ(record.results, 0);
  EXPECT_FALSE(late_ran);
}

// The owner goes while windows are open, one of them closed with its drop still on its way and one
// held by code that runs a box: the open ones go with it, the held one when its holder lets go, and
// nothing comes back to the list afterwards.
TEST_F(WindowListTest, TheOwnerGoingFirstTakesItsWindowsAlong) {
  auto list = std::make_unique<WindowList<NoteWindow>>();
  open(*list, ".o1");
  open(*list, ".o2");
  open(*list, ".o3");
  std::shared_ptr<NoteWindow> held = (*list)[2];
  gui.call({"destroy", ".o1"});  // its drop waits for the next turn
  list.reset();
  EXPECT_EQ(record.alive, 1);
  EXPECT_EQ(gui.call({"winfo", "exists", ".o2"}).as_int(), 0);
  EXPECT_EQ(gui.call({"winfo", "exists", ".o3"}).as_int(), 1);
  gui.call({"destroy", ".o3"});  // closed after its list has gone
  pump_for(30);
  EXPECT_EQ(record.alive, 1);
  held.reset();
  EXPECT_EQ(record.alive, 0);
}

}  // namespace
}  // namespace kr::tk
