/*
 * Checks the dialog double that tests use in place of real windows: answers are scripted
 * beforehand, handed out in order, and each call is recorded.
 */
#include "core/dialogs.hpp"

#include <gtest/gtest.h>

namespace kr::core {
namespace {

TEST(RecordingDialogs, RecordsAndAnswersFromScript) {
  RecordingDialogs d;
  d.script_yes_no(true);
  d.script_prompt("EU");
  d.show_error("config.ini", "fault");
  EXPECT_TRUE(d.ask_yes_no("Обновление", "Установить?"));
  EXPECT_FALSE(d.ask_yes_no("Обновление", "Ещё раз?"));  // script used up: "no"
  EXPECT_EQ(d.ask_string("Лимит", "Цена:"), "EU");
  EXPECT_EQ(d.ask_string("Лимит", "Цена:"), std::nullopt);  // cancel
  // Calls made after the script ran out are recorded too, hence five entries; index 3 is the first
  // prompt, after one error and two questions.
  const auto shown = d.shown();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0].kind, RecordingDialogs::Kind::error);
  EXPECT_EQ(shown[0].title, "config.ini");
  EXPECT_EQ(shown[0].message, "fault");
  EXPECT_EQ(shown[3].kind, RecordingDialogs::Kind::prompt);
  EXPECT_EQ(shown[3].message, "Цена:");
  d.clear();
  EXPECT_TRUE(d.shown().empty());
}

}  // namespace
}  // namespace kr::core
