// The Tk object: start-up settings, literal words, errors, variables, background errors, emoji on screen,
// and the life of a second interpreter.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/gui/gui_test.hpp"
#include "tk/tk.hpp"

namespace kr::tk {
namespace {

using test::GuiTest;

// Names that would run code, break quoting or lose characters if anything built a script from them.
const std::vector<std::string>& hostile_names() {
  static const std::vector<std::string> names = {
      "x]; exec touch pwned; [",
      "[set kr_injected 1]",
      "{unbalanced",
      "}{",
      "$kr_injected",
      "\"quoted\" 'single'",
      "back\\slash\\n\\",
      "a;b\nnew line",
      "🔥 огонь ☢️",
      "Щит «Сталь» №5",
  };
  return names;
}

class TkTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    std::filesystem::remove("pwned");
  }
  void TearDown() override {
    EXPECT_FALSE(std::filesystem::exists("pwned")) << "an injected command ran";
    EXPECT_EQ(gui.call({"info", "exists", "kr_injected"}).as_int(), 0) << "an injected command ran";
    GuiTest::TearDown();
  }
};

TEST_F(TkTest, StartsWithClamThemeUtf8AndOurBackgroundErrorHandler) {
  EXPECT_EQ(gui.call({"ttk::style", "theme", "use"}).str(), "clam");
  EXPECT_EQ(gui.call({"encoding", "system"}).str(), "utf-8");
  EXPECT_EQ(gui.call({"interp", "bgerror", ""}).str(), "kr_background_error");
}

TEST_F(TkTest, WidgetsShowHostileNamesLiterally) {
  gui.call({"ttk::treeview", ".tree", "-columns", Obj::list({"name"})});
  int n = 0;
  for (const std::string& name : hostile_names()) {
    const std::string label = ".label" + std::to_string(n), button = ".button" + std::to_string(n);
    gui.call({"label", label, "-text", name});
    gui.call({"button", button, "-text", name, "-command", Obj::list({"set", "kr_pressed", name})});
    gui.call({"pack", label, button});
    const Obj id = gui.call({".tree", "insert", "", "end", "-text", name, "-values", Obj::list({name})});
    gui.call({".tree", "heading", "name", "-text", name});

    EXPECT_EQ(test::cget(label, "-text"), name);
    EXPECT_EQ(test::cget(button, "-text"), name);
    EXPECT_EQ(gui.call({".tree", "item", id, "-text"}).str(), name);
    EXPECT_EQ(gui.call({".tree", "set", id, "name"}).str(), name);
    EXPECT_EQ(gui.call({".tree", "heading", "name", "-text"}).str(), name);
    gui.call({button, "invoke"});  // the -command is a list: it sets the variable to the name, nothing else
    EXPECT_EQ(gui.get_var("kr_pressed").str(), name);
    ++n;
  }
  test::pump_for(50);  // let them draw
}

TEST_F(TkTest, ErrorsComeBackWithMessageAndErrorInfo) {
  try {
    gui.call({"error", "Нет связи 🔥"});
    FAIL() << "no TclError";
  } catch (const TclError& e) {
    EXPECT_STREQ(e.what(), "Нет связи 🔥");
    EXPECT_NE(e.error_info().find("Нет связи 🔥"), std::string::npos) << e.error_info();
    EXPECT_NE(e.error_info().find("while executing"), std::string::npos) << e.error_info();
  }
  try {
    gui.call({"kr_no_such_command", "x"});
    FAIL() << "no TclError";
  } catch (const TclError& e) {
    EXPECT_STREQ(e.what(), "invalid command name \"kr_no_such_command\"");
  }
  EXPECT_THROW(gui.call(Args{}), TclError);
  // a failed call leaves no stale result behind
  EXPECT_EQ(gui.call({"list"}).str(), "");
}

TEST_F(TkTest, CallsWithManyWordsAndMovedFromWords) {
  std::vector<Obj> words = {Obj("list")};
  for (int i = 0; i < 40; ++i) words.emplace_back(i);
  EXPECT_EQ(gui.call(words).elements().size(), 40u);
  Obj moved("x");
  Obj taker = std::move(moved);
  EXPECT_EQ(gui.call({"list", moved, taker}).str(), "{} x");
}

TEST_F(TkTest, CallsOffTheGuiThreadAreRefused) {
  std::string what;
  std::thread worker([&] {
    try {
      gui.call({"set", "kr_injected", "1"});
    } catch (const std::logic_error& e) {
      what = e.what();
    }
  });
  worker.join();
  EXPECT_EQ(what, "Tk::call called off the GUI thread: post() to it instead");
}

TEST_F(TkTest, VariablesLinkToWidgets) {
  gui.call({"entry", ".entry", "-textvariable", "kr_test_entry"});
  gui.set_var("kr_test_entry", "🔥 Сталь");
  EXPECT_EQ(gui.call({".entry", "get"}).str(), "🔥 Сталь");
  gui.call({".entry", "insert", "end", " ☢️"});
  EXPECT_EQ(gui.get_var("kr_test_entry").str(), "🔥 Сталь ☢️");
  gui.set_var("kr_test_number", Obj(7));
  EXPECT_EQ(gui.get_var("kr_test_number").as_int(), 7);
  gui.set_var("kr_test_array(key with space)", "v");
  EXPECT_EQ(gui.call({"array", "names", "kr_test_array"}).str(), "{key with space}");
  try {
    gui.get_var("kr_test_missing");
    FAIL() << "no TclError";
  } catch (const TclError& e) {
    EXPECT_STREQ(e.what(), "can't read \"kr_test_missing\": no such variable");
  }
  gui.call({"unset", "kr_test_entry", "kr_test_number", "kr_test_array"});
}

TEST_F(TkTest, BackgroundErrorsAreReportedAndNeverOpenADialog) {
  const auto toplevels = [&] {
    int count = 0;
    for (const Obj& w : gui.call({"winfo", "children", "."}).elements())
      if (gui.call({"winfo", "toplevel", w}).str() == w.str()) ++count;
    return count;
  };
  gui.call({"after", 0, Obj::list({"error", "boom in an after script"})});
  gui.call({"button", ".b"});
  gui.call({"pack", ".b"});
  ASSERT_TRUE(test::pump_until([&] { return gui.call({"winfo", "viewable", ".b"}).as_bool(); }));
  gui.call({"bind", ".b", "<<Poke>>", Obj::list({"error", "boom in a binding"})});
  gui.call({"event", "generate", ".b", "<<Poke>>", "-when", "tail"});
  gui.call({"after", 0, Obj::list({"bgerror", "direct bgerror call"})});
  std::vector<std::string> errors;
  ASSERT_TRUE(test::pump_until([&] {
    for (std::string& e : test::take_background_errors()) errors.push_back(std::move(e));
    return errors.size() >= 3;
  }));
  std::sort(errors.begin(), errors.end());  // Tcl reports errors of scripts at idle time, bgerror at once
  EXPECT_EQ(errors, (std::vector<std::string>{"boom in a binding", "boom in an after script",
                                              "direct bgerror call"}));
  test::pump_for(100);
  EXPECT_EQ(toplevels(), 0);
  EXPECT_EQ(gui.call({"winfo", "exists", ".bgerrorDialog"}).as_int(), 0);
}

TEST_F(TkTest, ABackgroundErrorHandlerCanBeReplacedAndRestored) {
  std::vector<std::pair<std::string, std::string>> seen;
  gui.set_background_error_handler(
      [&](const std::string& m, const std::string& info) { seen.emplace_back(m, info); });
  gui.call({"after", 0, Obj::list({"error", "to the custom handler"})});
  test::pump_until([&] { return !seen.empty(); }, 2000);
  gui.report_background_error("reported directly", "details");
  // the test main's recorder goes back in place
  gui.set_background_error_handler(nullptr);  // back to the default: stderr only
  gui.report_background_error("to stderr (expected in this test)", "");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, "to the custom handler");
  EXPECT_NE(seen[0].second.find("to the custom handler"), std::string::npos);
  EXPECT_EQ(seen[1], std::make_pair(std::string("reported directly"), std::string("details")));
}

#ifndef _WIN32  // the picture is taken from the X display
// Emoji reach the screen as one glyph: the colour emoji font draws 🔥 in orange.
TEST_F(TkTest, EmojiAreDrawnOnScreen) {
  gui.call({"label", ".emoji", "-text", "🔥 ☢️ Огонь", "-font", Obj::list({"DejaVu Sans", 28}),
            "-bg", "white", "-fg", "black"});
  gui.call({"pack", ".emoji"});
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "kr_tk_emoji.png";
  test::save_screenshot(".emoji", file);
  const Obj image = gui.call({"image", "create", "photo", "-file", file.string()});
  const int width = static_cast<int>(gui.call({"image", "width", image}).as_int());
  const int height = static_cast<int>(gui.call({"image", "height", image}).as_int());
  int orange = 0;
  for (int y = 0; y < height; y += 2)
    for (int x = 0; x < width; x += 2) {
      const std::vector<Obj> rgb = gui.call({image, "get", x, y}).elements();
      if (rgb[0].as_int() > 200 && rgb[1].as_int() > 60 && rgb[1].as_int() < 190 && rgb[2].as_int() < 90)
        ++orange;
    }
  gui.call({"image", "delete", image});
  EXPECT_GT(orange, 10) << "no orange pixel: the emoji was not drawn (is fonts-noto-color-emoji installed?)";
}
#endif

// A second interpreter in the same thread: main_loop() ends when its "." goes, and a Poster that outlives
// the Tk object refuses posts safely.
TEST(SecondTk, MainLoopEndsWithItsRootWindowAndPostersOutliveIt) {
  Poster poster;
  bool ran = false;
  {
    Tk second;
    EXPECT_EQ(second.call({"ttk::style", "theme", "use"}).str(), "clam");
    poster = second.poster();
    EXPECT_TRUE(poster.post([&] {
      ran = true;
      second.call({"destroy", "."});
    }));
    second.main_loop();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(poster.post([] {}));  // accepted while the object lives, never run
  }
  EXPECT_FALSE(poster.post([] { ADD_FAILURE() << "ran after its Tk was destroyed"; }));
  EXPECT_FALSE(Poster().post([] {}));
  // the test process's own Tk is untouched
  EXPECT_EQ(test::tk().call({"winfo", "exists", "."}).as_int(), 1);
}

#ifndef _WIN32  // X11's send
// A wish process on the test's display running `script` with `args`, its standard output read without
// blocking so that the test's own event loop keeps running meanwhile.
class WishProcess {
 public:
  WishProcess(const std::string& script, const std::vector<std::string>& args) {
    script_ = std::filesystem::temp_directory_path() /
              ("kr_wish_" + std::to_string(::getpid()) + "_" + std::to_string(++count_) + ".tcl");
    std::ofstream(script_) << script;
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> words = {"wish8.6", script_.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawnp(&pid_, "wish8.6", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    fd_ = out[0];
    if (spawned != 0) throw std::runtime_error("wish8.6 cannot be started");
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~WishProcess() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ::close(fd_);
    std::filesystem::remove(script_);
  }
  WishProcess(const WishProcess&) = delete;
  WishProcess& operator=(const WishProcess&) = delete;

  // The first line it printed, once it is complete.
  std::optional<std::string> line() {
    char buffer[512];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) output_.append(buffer, n);
    const auto end = output_.find('\n');
    if (end == std::string::npos) return std::nullopt;
    return output_.substr(0, end);
  }

 private:
  static inline int count_ = 0;
  std::filesystem::path script_;
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string output_;
};

// Tk's `send` would let any program on the display run commands in ours. A second Tk process lists the
// applications on the display and sends a command to ours and, to show that sending works there at all,
// to a third one that keeps `send`.
TEST_F(TkTest, NoOtherProgramOnTheDisplayCanSendCommandsToIt) {
  const std::string own_name = gui.call({"tk", "appname"}).str();
  gui.set_var("kr_reached", "0");

  WishProcess target("puts [tk appname]\nflush stdout\nafter 30000 exit\n", {});
  std::optional<std::string> target_name;
  ASSERT_TRUE(test::pump_until([&] { return (target_name = target.line()).has_value(); }, 15000));

  WishProcess probe(
      "proc try {name} {\n"
      "  if {[catch {send -- $name {set ::kr_reached 1; expr {6 * 7}}} answer]} {return refused}\n"
      "  return $answer\n"
      "}\n"
      "lassign $argv own target\n"
      "puts [list [expr {$own in [winfo interps]}] [try $own] [try $target]]\n"
      "exit\n",
      {own_name, *target_name});
  std::optional<std::string> answer;
  ASSERT_TRUE(test::pump_until([&] { return (answer = probe.line()).has_value(); }, 15000));

  if (send_command_kept()) {
    EXPECT_EQ(*answer, "1 42 42");
    EXPECT_EQ(gui.get_var("kr_reached").str(), "1");
  } else {
    EXPECT_EQ(*answer, "0 refused 42") << "listed, reached, third process reached";
    EXPECT_EQ(gui.get_var("kr_reached").str(), "0");
    EXPECT_THROW(gui.call({"send", own_name, "expr 1"}), TclError) << "the command itself is gone";
  }
}

#else
// Tk on Windows has no `send`, and its stand-in there, the dde package, is never loaded: no other program
// reaches this interpreter.
TEST_F(TkTest, NoOtherProgramCanSendCommandsToIt) {
  EXPECT_EQ(gui.call({"info", "commands", "send"}).str(), "");
  EXPECT_EQ(gui.call({"package", "provide", "dde"}).str(), "");
  EXPECT_EQ(gui.call({"info", "commands", "dde"}).str(), "");
}
#endif

}  // namespace
}  // namespace kr::tk
