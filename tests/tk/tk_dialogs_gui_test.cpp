// The Tk dialogs: message boxes and the text prompt, driven by timers while they wait modally.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "support/gui/gui_test.hpp"
#include "tk/tk_dialogs.hpp"

namespace kr::tk {
namespace {

using test::GuiTest;

#ifdef _WIN32
constexpr bool native_message_boxes = true;  // Tk's Windows tk_messageBox is MessageBoxW, not a Tk toplevel
#else
constexpr bool native_message_boxes = false;
#endif

class TkDialogsTest : public GuiTest {
 protected:
  // Runs `act` once `window` is shown; the dialogs wait in a nested event loop, where timers still fire.
  void when_shown(const std::string& window, std::function<void()> act) {
    gui.after(10, [this, window, act = std::move(act)] {
      if (gui.call({"winfo", "exists", window}).as_bool() &&
          gui.call({"winfo", "viewable", window}).as_bool())
        act();
      else
        when_shown(window, act);
    });
  }
  std::string prompt_part(std::string_view part) {
    return "."
           "kr_prompt1" +
           std::string(part);
  }

  TkDialogs dialogs{gui};
  const std::string hostile = "x]; exec touch pwned; [ {$x} \"🔥\" ☢️ Ошибка\\";
};

TEST_F(TkDialogsTest, MessageBoxesShowTextsLiterallyAndAnswer) {
  if (native_message_boxes) GTEST_SKIP() << "tk_messageBox is the system's own box on Windows";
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
  const std::string box = ".__tk__messagebox";
  // The buttons read in Russian whatever the process locale is (the tests run under C).
  const std::map<std::string, std::string> button_texts = {{"ok", "ОК"}, {"yes", "Да"}, {"no", "Нет"}};
  for (const Row& row : rows) {
    std::string shown_text, shown_title, button_text;
    when_shown(box, [&, button = std::string(row.button)] {
      shown_text = test::cget(box + ".msg", "-text");
      shown_title = gui.call({"wm", "title", box}).str();
      button_text = test::cget(box + "." + button, "-text");
      gui.call({box + "." + button, "invoke"});
    });
    EXPECT_EQ(row.show(), row.answer) << row.name;
    EXPECT_EQ(shown_text, hostile) << row.name;
    EXPECT_FALSE(shown_title.empty()) << row.name;
    EXPECT_EQ(button_text, button_texts.at(row.button)) << row.name;
  }
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(TkDialogsTest, ErrorBoxHasTheErrorIconAndTitle) {
  if (native_message_boxes) GTEST_SKIP() << "tk_messageBox is the system's own box on Windows";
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

TEST_F(TkDialogsTest, PromptReturnsTheEnteredText) {
  std::string label, initial, title;
  when_shown(prompt_part(""), [&] {
    label = test::cget(prompt_part(TkDialogs::prompt_label), "-text");
    initial = gui.call({prompt_part(TkDialogs::prompt_entry), "get"}).str();
    title = gui.call({"wm", "title", prompt_part("")}).str();
    gui.call({prompt_part(TkDialogs::prompt_entry), "delete", 0, "end"});
    gui.call({prompt_part(TkDialogs::prompt_entry), "insert", 0, hostile});
    gui.call({prompt_part(TkDialogs::prompt_ok), "invoke"});
  });
  const auto answer = dialogs.ask_string("Продажа", "Цена продажи за 1 шт.:", "1 200 🔥");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, hostile);
  EXPECT_EQ(label, "Цена продажи за 1 шт.:");
  EXPECT_EQ(initial, "1 200 🔥");
  EXPECT_EQ(title, "Продажа");
  EXPECT_EQ(test::cget(".", "-cursor"), "");  // (nothing left grabbed or changed on the root)
  EXPECT_EQ(gui.call({"winfo", "exists", prompt_part("")}).as_int(), 0);
  EXPECT_EQ(gui.call({"info", "commands", "kr_prompt_*"}).str(), "") << "the prompt's commands outlived it";
  EXPECT_EQ(gui.call({"grab", "current"}).str(), "");
}

TEST_F(TkDialogsTest, PromptReturnsEnterTextAndNothingWhenCancelled) {
  struct Row {
    const char* name;
    std::function<void()> act;
    std::optional<std::string> answer;
  };
  const std::string entry = prompt_part(TkDialogs::prompt_entry);
  const Row rows[] = {
      {"Return in the entry is OK",
       [&] {
         gui.call({"event", "generate", entry, "<Return>"});
       },
       "начало"},
      {"the cancel button",
       [&] {
         gui.call({prompt_part(TkDialogs::prompt_cancel), "invoke"});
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
      gui.call({"focus", "-force", entry});
      gui.call({"update"});  // on Windows the focus arrives with the window system's events, after the call
      // wm protocol with no command returns the command; run it as the window manager would
      if (std::string(row.name) == "closing the window")
        gui.call({gui.call({"wm", "protocol", prompt_part(""), "WM_DELETE_WINDOW"})});
      else
        row.act();
    });
    EXPECT_EQ(dialogs.ask_string("Свой предмет", "Название предмета:", "начало"), row.answer) << row.name;
    EXPECT_EQ(gui.call({"winfo", "exists", prompt_part("")}).as_int(), 0) << row.name;
    EXPECT_EQ(gui.call({"info", "commands", "kr_prompt_*"}).str(), "") << row.name;
  }
}

TEST_F(TkDialogsTest, AMissingParentFallsBackToTheRoot) {
  if (native_message_boxes) GTEST_SKIP() << "tk_messageBox is the system's own box on Windows";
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
  when_shown(".journal.__tk__messagebox", [&] { gui.call({".journal.__tk__messagebox.ok", "invoke"}); });
  orphan.show_info("Готово", "owned by the journal");
  EXPECT_EQ(orphan.parent(), ".journal");
}

}  // namespace
}  // namespace kr::tk
