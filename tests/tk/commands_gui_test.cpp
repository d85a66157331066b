// Tcl commands implemented in C++: arguments, results, exceptions, and commands that belong to a window.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/gui/gui_test.hpp"
#include "tk/tk.hpp"

namespace kr::tk {
namespace {

using test::GuiTest;

// Registers C++ callables as Tcl commands in a live interpreter and checks both directions: words
// going in, results and exceptions coming out. The tests register through gui.command or
// gui.unique_command, invoke with gui.call, and get rid of a command either by name or by
// destroying the window given as its owner. The later tests are about lifetime: a weak_ptr to
// something the callable captured tells when Tcl's side has let go of it. Errors have two ways
// out: back to the caller when there is one, or to the background error list when the event loop
// ran the command.
class CommandsTest : public GuiTest {
 protected:
  // "info commands" takes a glob pattern, so this is an exact lookup only for names without
  // characters such as * or [.
  bool exists(const std::string& command) { return !gui.call({"info", "commands", command}).str().empty(); }
};

// The call is built as one Obj per word, so Tcl has nothing to parse. Were the words joined into a
// script, the first one would run exec and leave a file named pwned in the working directory.
TEST_F(CommandsTest, ArgumentsArriveLiterallyAndResultsComeBack) {
  std::vector<std::string> received;
  gui.command("kr_t_echo", [&](Args args) {
    for (const Obj& a : args) received.push_back(a.str());
    // The count leaves out the command name: call has seven elements, args has six.
    return Obj(static_cast<int>(args.size()));
  });
  const std::vector<std::string> words = {"x]; exec touch pwned; [", "{", "$x", "🔥", "Ж", ""};
  std::vector<Obj> call = {Obj("kr_t_echo")};
  for (const std::string& w : words) call.emplace_back(w);
  EXPECT_EQ(gui.call(call).as_int(), 6);
  EXPECT_EQ(received, words);
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  gui.delete_command("kr_t_echo");
  EXPECT_FALSE(exists("kr_t_echo"));
  gui.delete_command("kr_t_echo");  // unknown: nothing happens
}

TEST_F(CommandsTest, ExceptionsBecomeTclErrorsWithTheirMessage) {
  gui.command("kr_t_throw", [](Args) -> Obj { throw std::runtime_error("Не удалось: 🔥"); });
  gui.command("kr_t_throw_other", [](Args) -> Obj { throw 42; });
  // The lambda catches nothing, so the TclError of the inner call leaves through the C++ command
  // and has to become a Tcl error a second time.
  gui.command("kr_t_nested", [this](Args) { return gui.call({"error", "inner failure"}); });

  // seen from Tcl: catch gives TCL_ERROR (1) and the message
  EXPECT_EQ(gui.call({"catch", Obj::list({"kr_t_throw"}), "kr_t_msg"}).as_int(), 1);
  EXPECT_EQ(gui.get_var("kr_t_msg").str(), "Не удалось: 🔥");
  EXPECT_EQ(gui.call({"catch", Obj::list({"kr_t_throw_other"}), "kr_t_msg"}).as_int(), 1);
  EXPECT_EQ(gui.get_var("kr_t_msg").str(), "unknown C++ exception");
  // seen from C++: a TclError again
  try {
    gui.call({"kr_t_nested"});
    FAIL() << "no TclError";
  } catch (const TclError& e) {
    EXPECT_STREQ(e.what(), "inner failure");
    // the trace runs from the inner failure out through the C++ command
    const std::string& info = e.error_info();
    // rfind from position 0 can match only at the very start, so a result of 0 means the trace
    // begins with the message.
    EXPECT_EQ(info.rfind("inner failure\n", 0), 0u) << info;
    // The braces show that the message was passed as one word: Tcl quotes it because of its space.
    EXPECT_NE(info.find("\"error {inner failure}\""), std::string::npos) << info;
    EXPECT_LT(info.find("error {inner failure}"), info.find("kr_t_nested")) << info;
  }
  // still alive and working
  EXPECT_EQ(gui.call({"expr", "1 + 1"}).as_int(), 2);
  for (const char* name : {"kr_t_throw", "kr_t_throw_other", "kr_t_nested"}) gui.delete_command(name);
  gui.call({"unset", "kr_t_msg"});
}

TEST_F(CommandsTest, AFailingCommandInABindingIsABackgroundError) {
  // Owned by the main window, which outlives the test, hence the explicit delete_command at the
  // end.
  gui.command(
      "kr_t_fail", [](Args) -> Obj { throw std::runtime_error("binding failed"); }, ".");
  gui.call({"frame", ".f", "-width", 20, "-height", 20});
  gui.call({"pack", ".f"});
  ASSERT_TRUE(test::pump_until([&] { return gui.call({"winfo", "viewable", ".f"}).as_bool(); }));
  gui.call({"bind", ".f", "<<Go>>", "kr_t_fail"});
  gui.call({"event", "generate", ".f", "<<Go>>"});
  std::vector<std::string> errors;
  // Tcl reports background errors from the event loop, not inside "event generate", so the loop
  // must be pumped before there is anything to take.
  EXPECT_TRUE(test::pump_until([&] {
    errors = test::take_background_errors();
    return !errors.empty();
  }));
  EXPECT_EQ(errors, std::vector<std::string>{"binding failed"});
  gui.delete_command("kr_t_fail");
}

// Two commands hang on the child and one on the toplevel, so a single destroy has to clean up for
// both windows.
TEST_F(CommandsTest, AWindowsCommandsGoWithTheWindowAndFreeTheirCallable) {
  gui.call({"toplevel", ".owner"});
  gui.call({"frame", ".owner.child"});
  auto held = std::make_shared<int>(1);
  std::weak_ptr<int> watch = held;
  const std::string on_top = gui.command(
      "kr_t_owned_top", [held](Args) { return Obj(*held); }, ".owner");
  const std::string on_child = gui.unique_command(
      "kr_t_owned_child", [held](Args) { return Obj(*held); }, ".owner.child");
  // Asks for the same base name again while the first command exists; unique_command must answer
  // with a different name.
  const std::string other = gui.unique_command(
      "kr_t_owned_child", [](Args) { return Obj(); }, ".owner.child");
  EXPECT_NE(on_child, other);
  // From here only the copies captured by the first two callables keep the int alive, so watch
  // expires just when both have been freed.
  held.reset();
  EXPECT_EQ(gui.call({on_top}).as_int(), 1);
  EXPECT_FALSE(watch.expired());

  gui.call({"destroy", ".owner"});  // the child goes first, then the toplevel
  EXPECT_FALSE(exists(on_top));
  EXPECT_FALSE(exists(on_child));
  EXPECT_FALSE(exists(other));
  EXPECT_TRUE(watch.expired()) << "the delete proc did not free the callable";
}

// Covers two ways a command can stop belonging to its window before the window goes: deleted by
// name, or replaced by a command without an owner.
TEST_F(CommandsTest, ACommandDeletedBeforeItsWindowLeavesNothingBehind) {
  gui.call({"frame", ".f"});
  gui.command(
      "kr_t_early", [](Args) { return Obj(); }, ".f");
  gui.delete_command("kr_t_early");
  gui.command(
      "kr_t_replaced", [](Args) { return Obj(1); }, ".f");
  gui.command("kr_t_replaced", [](Args) { return Obj(2); });  // replaces the owned one: not owned any more
  // If .f still counted kr_t_replaced as its own, this would delete the newcomer of the same name,
  // the one that returns 2.
  gui.call({"destroy", ".f"});
  EXPECT_TRUE(exists("kr_t_replaced"));
  EXPECT_EQ(gui.call({"kr_t_replaced"}).as_int(), 2);
  gui.delete_command("kr_t_replaced");
}

TEST_F(CommandsTest, ACommandMayDestroyItsOwnWindowWhileRunning) {
  gui.call({"toplevel", ".dialog"});
  auto state = std::make_shared<std::string>("still here");
  std::weak_ptr<std::string> watch = state;
  std::string seen_after_destroy;
  gui.call({"button", ".dialog.ok"});
  const std::string ok = gui.command(
      "kr_t_close",
      [this, state, &seen_after_destroy](Args) {
        gui.call({"destroy", ".dialog"});  // deletes this very command
        seen_after_destroy = *state;       // its captures are still alive until it returns
        return Obj("closed");
      },
      ".dialog");
  // The callable now holds the last reference. Reading the string after the destroy therefore
  // shows that the callable outlives its own deletion, and the expired watch at the end shows that
  // it is freed afterwards.
  state.reset();
  gui.call({".dialog.ok", "configure", "-command", ok});
  // "invoke" hands back the result of the button's command, which must get through although the
  // button is gone by then.
  EXPECT_EQ(gui.call({".dialog.ok", "invoke"}).str(), "closed");
  EXPECT_EQ(seen_after_destroy, "still here");
  EXPECT_FALSE(exists(ok));
  EXPECT_TRUE(watch.expired());
}

TEST_F(CommandsTest, AnUnknownOwnerWindowIsAnError) {
  try {
    gui.command(
        "kr_t_orphan", [](Args) { return Obj(); }, ".no_such_window");
    FAIL() << "no TclError";
  } catch (const TclError& e) {
    EXPECT_STREQ(e.what(), "bad window path name \".no_such_window\"");
  }
  // A refused owner must not leave the command registered without one.
  EXPECT_FALSE(exists("kr_t_orphan"));
  // An empty callable is a mistake on the C++ side, so it is reported as std::invalid_argument and
  // not as a TclError.
  EXPECT_THROW(gui.command("kr_t_empty", Command{}), std::invalid_argument);
}

}  // namespace
}  // namespace kr::tk
