// The Tk dialogs: message boxes and the text prompt, driven by timers while they wait modally.
#include <gtest/gtest.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string_view>

#include "core/utf16.hpp"
#endif

#include <functional>
#include <map>
#include <string>

#include "support/gui/gui_test.hpp"
#include "tk/tk_dialogs.hpp"

namespace kr::tk {
namespace {

using test::GuiTest;

// Fixture for the modal dialogs. A dialog call does not return until it is answered, so each test
// first arms a timer through when_shown and then opens the dialog; the timer's callback runs
// inside the wait, reads the widgets and presses a button. Armed after the call, the callback
// would come too late and the test would hang.
class TkDialogsTest : public GuiTest {
 protected:
  // Runs `act` once `window` is shown; the dialogs wait in a nested event loop, where timers still fire.
  void when_shown(const std::string& window, std::function<void()> act) {
    // Timers are one-shot, so polling means arming a new one every 10 ms until the window is up.
    // The path and `act` are captured by value because this call has returned by the time the
    // timer fires.
    gui.after(10, [this, window, act = std::move(act)] {
      // The exists test has to come first: `winfo viewable` on a path that is not there raises a
      // Tcl error instead of answering 0.
      if (gui.call({"winfo", "exists", window}).as_bool() &&
          gui.call({"winfo", "viewable", window}).as_bool())
        act();
      else
        when_shown(window, act);
    });
  }
  // Runs `act` once `window` has the keyboard focus, asking for it again until then.
  void when_focused(const std::string& window, std::function<void()> act) {
    // Same polling as when_shown, but each miss also repeats the focus request, since one request
    // may be lost or arrive late.
    gui.after(10, [this, window, act = std::move(act)] {
      if (gui.call({"focus"}).str() == window) {
        act();
      } else {
        gui.call({"focus", "-force", window});
        when_focused(window, act);
      }
    });
  }
  // An empty part gives the prompt's own window, .kr_prompt1. Tests open several prompts in turn
  // under this one name, so it must be free again after each answer.
  std::string prompt_part(std::string_view part) { return ".kr_prompt1" + std::string(part); }

  TkDialogs dialogs{gui};
  // Holds what Tcl treats specially: brackets, semicolon, dollar, braces, quotes and a final
  // backslash. Evaluated as a script it could run `touch pwned`, hence the checks for that file;
  // the emoji and Cyrillic show that the text keeps its characters.
  const std::string hostile = "x]; exec touch pwned; [ {$x} \"🔥\" ☢️ Ошибка\\";
};

#ifndef _WIN32  // Tk draws the message boxes (on Windows they are the system's, below)
TEST_F(TkDialogsTest, MessageBoxesShowTextsLiterallyAndAnswer) {
  struct Row {
    const char* name;
    std::function<std::string()> show;
    const char* button;
    const char* answer;
  };
  const Row rows[] = {
      {"error box, OK",
       [&] {
         dialogs.show_error(hostile, hostile);
         return std::string("done");
       },
       "ok", "done"},
      {"info box, OK",
       [&] {
         dialogs.show_info("Готово", hostile);
         return std::string("done");
       },
       "ok", "done"},
      {"question, yes", [&] { return std::string(dialogs.ask_yes_no("Вопрос", hostile) ? "yes" : "no"); },
       "yes", "yes"},
      {"question, no", [&] { return std::string(dialogs.ask_yes_no("Вопрос", hostile) ? "yes" : "no"); },
       "no", "no"},
  };
  // Tk's own path for a message box whose parent is the root window.
  const std::string box = ".__tk__messagebox";
  // The buttons read in Russian whatever the process locale is (the tests run under C).
  const std::map<std::string, std::string> button_texts = {{"ok", "ОК"}, {"yes", "Да"}, {"no", "Нет"}};
  for (const Row& row : rows) {
    std::string shown_text, shown_title, button_text;
    // Locals may be captured by reference because row.show() below keeps this scope alive until
    // the box is answered.
    when_shown(box, [&, button = std::string(row.button)] {
      shown_text = test::cget(box + ".msg", "-text");
      shown_title = gui.call({"wm", "title", box}).str();
      button_text = test::cget(box + "." + button, "-text");
      // Invoking the button ends the dialog and destroys the box, so the texts are read before it.
      gui.call({box + "." + button, "invoke"});
    });
    EXPECT_EQ(row.show(), row.answer) << row.name;
    EXPECT_EQ(shown_text, hostile) << row.name;
    // The rows carry no expected title, so this asks just for a non-empty one;
    // ErrorBoxHasTheErrorIconAndTitle compares the exact text.
    EXPECT_FALSE(shown_title.empty()) << row.name;
    EXPECT_EQ(button_text, button_texts.at(row.button)) << row.name;
  }
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(TkDialogsTest, ErrorBoxHasTheErrorIconAndTitle) {
  const std::string box = ".__tk__messagebox";
  std::string image, title;
  when_shown(box, [&] {
    image = test::cget(box + ".bitmap", "-image");
    title = gui.call({"wm", "title", box}).str();
    gui.call({box + ".ok", "invoke"});
  });
  dialogs.show_error("Ошибка 🔥", "текст");
  EXPECT_EQ(image, "::tk::icons::error");
  EXPECT_EQ(title, "Ошибка 🔥");
}

#endif

TEST_F(TkDialogsTest, PromptReturnsTheEnteredText) {
  std::string label, initial, title;
  when_shown(prompt_part(""), [&] {
    label = test::cget(prompt_part(TkDialogs::PROMPT_LABEL), "-text");
    initial = gui.call({prompt_part(TkDialogs::PROMPT_ENTRY), "get"}).str();
    title = gui.call({"wm", "title", prompt_part("")}).str();
    // The entry opens holding the initial text. Without this delete, the insert at 0 would put the
    // new text in front of it and the answer would end in "1 200 🔥".
    gui.call({prompt_part(TkDialogs::PROMPT_ENTRY), "delete", 0, "end"});
    gui.call({prompt_part(TkDialogs::PROMPT_ENTRY), "insert", 0, hostile});
    gui.call({prompt_part(TkDialogs::PROMPT_OK), "invoke"});
  });
  const auto answer = dialogs.ask_string("Продажа", "Цена продажи за 1 шт.:", "1 200 🔥");
  // Stops the test here on an empty optional, which the next line must not dereference.
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, hostile);
  EXPECT_EQ(label, "Цена продажи за 1 шт.:");
  EXPECT_EQ(initial, "1 200 🔥");
  EXPECT_EQ(title, "Продажа");
  EXPECT_EQ(test::cget(".", "-cursor"), "");  // (nothing left grabbed or changed on the root)
  EXPECT_EQ(gui.call({"winfo", "exists", prompt_part("")}).as_int(), 0);
  EXPECT_EQ(gui.call({"info", "commands", "kr_prompt_*"}).str(), "") << "the prompt's commands outlived it";
  // A grab left behind would keep input from the other windows of the application.
  EXPECT_EQ(gui.call({"grab", "current"}).str(), "");
}

TEST_F(TkDialogsTest, PromptReturnsEnterTextAndNothingWhenCancelled) {
  struct Row {
    const char* name;
    std::function<void()> act;
    // nullopt stands for a cancelled prompt and differs from an empty string, so a cancel that
    // returned "" would fail its row.
    std::optional<std::string> answer;
  };
  const std::string entry = prompt_part(TkDialogs::PROMPT_ENTRY);
  const Row rows[] = {
      {"Return in the entry is OK",
       [&] {
         gui.call({"event", "generate", entry, "<Return>"});
       },
       "начало"},
      {"the cancel button",
       [&] {
         gui.call({prompt_part(TkDialogs::PROMPT_CANCEL), "invoke"});
       },
       std::nullopt},
      {"Escape",
       [&] {
         gui.call({"event", "generate", entry, "<Escape>"});
       },
       std::nullopt},
      {"closing the window",
       [&] {
         gui.call({"wm", "protocol", prompt_part(""), "WM_DELETE_WINDOW"});
       },
       std::nullopt},
      {"destroyed by someone else",
       [&] {
         gui.call({"destroy", prompt_part("")});
       },
       std::nullopt},
  };
  for (const Row& row : rows) {
    when_shown(prompt_part(""), [&] {
      // Keys go to the focus window only, and on Windows the focus arrives with the window system's events,
      // after the call (on a busy machine well after the next update): the row acts once the entry has it.
      gui.call({"focus", "-force", entry});
      // The outer callback has returned when this one runs, but `row` and `entry` belong to the
      // test body, which ask_string is still holding up.
      when_focused(entry, [&] {
        // wm protocol with no command returns the command; run it as the window manager would
        if (std::string(row.name) == "closing the window")
          gui.call({gui.call({"wm", "protocol", prompt_part(""), "WM_DELETE_WINDOW"})});
        else
          row.act();
      });
    });
    EXPECT_EQ(dialogs.ask_string("Свой предмет", "Название предмета:", "начало"), row.answer) << row.name;
    EXPECT_EQ(gui.call({"winfo", "exists", prompt_part("")}).as_int(), 0) << row.name;
    EXPECT_EQ(gui.call({"info", "commands", "kr_prompt_*"}).str(), "") << row.name;
  }
}

#ifndef _WIN32
// First a parent path that does not exist, where the box must appear under the root, then a real
// toplevel, where it must appear under that.
TEST_F(TkDialogsTest, AMissingParentFallsBackToTheRoot) {
  TkDialogs orphan(gui, ".journal_that_is_gone");
  const std::string box = ".__tk__messagebox";
  bool shown = false;
  when_shown(box, [&] {
    shown = true;
    gui.call({box + ".ok", "invoke"});
  });
  orphan.show_info("Готово", "ok");
  EXPECT_TRUE(shown);

  gui.call({"toplevel", ".journal"});
  orphan.set_parent(".journal");
  // The box's path now starts with its parent. Had it opened under the root, this callback would
  // keep waiting and show_info would not return.
  when_shown(".journal.__tk__messagebox", [&] { gui.call({".journal.__tk__messagebox.ok", "invoke"}); });
  orphan.show_info("Готово", "owned by the journal");
  EXPECT_EQ(orphan.parent(), ".journal");
}

#else
// On Windows tk_messageBox is the system's MessageBoxW: found among this thread's windows, read and
// answered through Win32 while it waits (Tk's timers still fire in its modal loop). Its button texts are
// the system's own.
class WindowsMessageBoxTest : public TkDialogsTest {
 protected:
  // Runs `act` with the message box once it is shown.
  void when_box_shown(std::function<void(HWND)> act) {
    gui.after(10, [this, act = std::move(act)] {
      if (HWND box = shown_box())
        act(box);
      else
        when_box_shown(act);
    });
  }
  // Returns the first visible dialog window of this thread, or null when there is none yet. The
  // callback is a plain function pointer and cannot capture, so the result travels through LPARAM.
  static HWND shown_box() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
          // Room for 15 characters and the terminator. A longer class name is cut short and still
          // cannot equal "#32770", the system's class for dialog boxes.
          wchar_t name[16];
          if (!IsWindowVisible(window) || !GetClassNameW(window, name, 16) ||
              std::wstring_view(name) != L"#32770")
            return TRUE;
          *reinterpret_cast<HWND*>(out) = window;
          // FALSE ends the enumeration at the first match.
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }
  static std::string text_of(HWND window) {
    // One extra place for the terminator that GetWindowTextW writes; the resize then cuts to the
    // count it copied. "Готово" takes a buffer of 7 and ends at 6.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return core::narrow(text);
  }
  // The texts of the box's static controls (the message among them).
  static std::vector<std::string> static_texts(HWND box) {
    std::vector<std::string> texts;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM out) -> BOOL {
          wchar_t name[16];
          // Window class names are case-insensitive, so the comparison is too.
          if (GetClassNameW(child, name, 16) && _wcsicmp(name, L"Static") == 0)
            reinterpret_cast<std::vector<std::string>*>(out)->push_back(text_of(child));
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
  }
  // The window that owns `box`, as Tk's `wm frame` names it ("0x1a2b").
  static std::string owner_of(HWND box) {
    char name[32];
    std::snprintf(
        name, sizeof name, "0x%llx",
        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(GetWindow(box, GW_OWNER))));
    return name;
  }
  // Brings Tk's zero-padded form to the one owner_of prints, so the two compare as strings:
  // 0x0000000000012345 becomes 0x12345.
  static std::string hex(const std::string& tk_frame) {  // Tk writes 0x0000000000012345
    char name[32];
    std::snprintf(name, sizeof name, "0x%llx", std::strtoull(tk_frame.c_str(), nullptr, 16));
    return name;
  }
};

TEST_F(WindowsMessageBoxTest, MessageBoxesShowTextsLiterallyAndAnswer) {
  struct Row {
    const char* name;
    std::function<std::string()> show;
    int button;
    const char* answer;
    const char* title;
  };
  const Row rows[] = {
      {"error box, OK",
       [&] {
         dialogs.show_error("Ошибка 🔥", hostile);
         return std::string("done");
       },
       IDOK, "done", "Ошибка 🔥"},
      {"info box, OK",
       [&] {
         dialogs.show_info("Готово", hostile);
         return std::string("done");
       },
       IDOK, "done", "Готово"},
      {"question, yes", [&] { return std::string(dialogs.ask_yes_no("Вопрос", hostile) ? "yes" : "no"); },
       IDYES, "yes", "Вопрос"},
      {"question, no", [&] { return std::string(dialogs.ask_yes_no("Вопрос", hostile) ? "yes" : "no"); },
       IDNO, "no", "Вопрос"},
  };
  for (const Row& row : rows) {
    std::string title;
    std::vector<std::string> texts;
    bool has_button = false;
    when_box_shown([&, button = row.button](HWND box) {
      title = text_of(box);
      texts = static_texts(box);
      // Looks the button up by its control id, because its caption depends on the system's
      // language.
      has_button = GetDlgItem(box, button) != nullptr;
      // Imitates a click: the id in the low word, the notification in the high one. Posting rather
      // than sending lets this callback return before the box closes.
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    });
    EXPECT_EQ(row.show(), row.answer) << row.name;
    EXPECT_EQ(title, row.title) << row.name;
    // The message must match one static control's text in full, so a cut or altered text fails.
    EXPECT_NE(std::find(texts.begin(), texts.end(), hostile), texts.end()) << row.name;
    EXPECT_TRUE(has_button) << row.name;
  }
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(WindowsMessageBoxTest, AMissingParentFallsBackToTheRoot) {
  TkDialogs orphan(gui, ".journal_that_is_gone");
  std::string owner;
  when_box_shown([&](HWND box) {
    // The owner can be read just while the box is open; the comparison with Tk's frame id follows
    // once it has closed.
    owner = owner_of(box);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  orphan.show_info("Готово", "ok");
  EXPECT_EQ(owner, hex(gui.call({"wm", "frame", "."}).str()));

  gui.call({"toplevel", ".journal"});
  // Lets Tk process the pending events that put the new toplevel on screen before a box is opened
  // with it as parent.
  gui.call({"update"});
  orphan.set_parent(".journal");
  when_box_shown([&](HWND box) {
    owner = owner_of(box);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  orphan.show_info("Готово", "owned by the journal");
  EXPECT_EQ(orphan.parent(), ".journal");
  EXPECT_EQ(owner, hex(gui.call({"wm", "frame", ".journal"}).str()));
}
#endif

}  // namespace
}  // namespace kr::tk
