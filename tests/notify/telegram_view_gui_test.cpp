// The Telegram link state on the main window: the start-up status check against the fake service, the
// status-strip label and the callbacks of a check.
#include <gtest/gtest.h>

#include "app/window_fixture.hpp"
#include "support/fake/fake_service.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr::test {
namespace {

using core::Json;

// Serves one fixed status answer to a main window, with no relay and no dialog.
class TelegramState : public WindowTest {
 protected:
  // To be called before open(), so that the route is there when the start-up check arrives. The
  // text is captured by value and parsed anew for each request.
  void answer_status(const std::string& json) {
    service_.add_route("POST", "/telegram/status",
                       [json](const RecordedRequest&) { return FakeResponse::json(Json::parse(json)); });
  }
  // Returns without waiting for the start-up check, so a test can still see the label's first
  // text.
  KovraAuctionRadar& open() { return open_window(service_.base_url(), service_.ca_pem()); }
  FakeService service_;
};

TEST_F(TelegramState, TheStartUpCheckShowsALinkedAccount) {
  answer_status(
      R"({"telegram_bound": true, "telegram_username": "trader", "telegram_bound_at": "2024-05-01"})");
  KovraAuctionRadar& w = open();
  EXPECT_EQ(cget(std::string(ui::paths::ui_telegram_state), "-text"), "● Telegram: выключен");
  // The check starts some time after the window opens, hence the generous limit.
  ASSERT_TRUE(pump_until([&] { return w.telegram_is_ready(); }, 5000));
  EXPECT_EQ(cget(std::string(ui::paths::ui_telegram_state), "-text"), "● Telegram: подключён (@trader)");
  EXPECT_EQ(cget(std::string(ui::paths::ui_telegram_state), "-fg"), "#32d9e6");
  EXPECT_EQ(w.telegram.telegram_username, "trader");
  EXPECT_EQ(w.telegram.telegram_bound_at, "2024-05-01");
  EXPECT_TRUE(w.telegram_is_ready());
  EXPECT_TRUE(other_dialogs().empty());
}

TEST_F(TelegramState, AnUnlinkedAnswerReplacesTheInitialText) {
  answer_status(R"({"telegram_bound": false})");
  KovraAuctionRadar& w = open();
  // Waits for the label to change, because telegram_is_ready() is false both before and after this
  // answer.
  ASSERT_TRUE(pump_until(
      [&] { return cget(std::string(ui::paths::ui_telegram_state), "-text") != "● Telegram: выключен"; },
      5000));
  EXPECT_EQ(cget(std::string(ui::paths::ui_telegram_state), "-text"), "● Telegram: не подключён");
  EXPECT_EQ(cget(std::string(ui::paths::ui_telegram_state), "-fg"), "#91a4b5");
  EXPECT_FALSE(w.telegram_is_ready());
}

TEST_F(TelegramState, ACallbackRunsAfterTheStateIsSet) {
  answer_status(R"({"telegram_bound": true})");
  KovraAuctionRadar& w = open();
  // Filled in by the callback, which holds references to these locals; the test has to pump until
  // it has run.
  std::optional<std::string> label_in_callback;
  std::optional<Json> result;
  w.refresh_telegram_status_async([&](std::optional<Json> answer, std::optional<std::string> error) {
    EXPECT_FALSE(error.has_value());
    result = answer;
    // Read inside the callback: a label updated only afterwards would still show the old text
    // here.
    label_in_callback = cget(std::string(ui::paths::ui_telegram_state), "-text");
  });
  ASSERT_TRUE(pump_until([&] { return label_in_callback.has_value(); }));
  // The answer has no username, so the label leaves out the brackets.
  EXPECT_EQ(*label_in_callback, "● Telegram: подключён");
  EXPECT_EQ((*result)["telegram_bound"], true);
}

TEST_F(TelegramState, AFailedCheckChangesNothingAndTellsTheCallback) {
  // Every check gets this error, both the one the test asks for and the one at start-up.
  service_.add_route("POST", "/telegram/status", [](const RecordedRequest&) {
    return FakeResponse::json(Json::parse(R"({"detail": "Сервис отдыхает"})"), 503);
  });
  KovraAuctionRadar& w = open();
  std::optional<std::string> failure;
  w.refresh_telegram_status_async([&](std::optional<Json> answer, std::optional<std::string> error) {
    EXPECT_FALSE(answer.has_value());
    failure = error;
  });
  ASSERT_TRUE(pump_until([&] { return failure.has_value(); }));
  // The callback gets the detail text of the answer, not the status code.
  EXPECT_EQ(*failure, "Сервис отдыхает");
  pump_for(800);  // the start-up check fails the same way, silently
  // A failure is not taken for an unlinked account: the label keeps its first text rather than
  // changing to the unlinked one.
  EXPECT_EQ(cget(std::string(ui::paths::ui_telegram_state), "-text"), "● Telegram: выключен");
  EXPECT_TRUE(other_dialogs().empty());
}

}  // namespace
}  // namespace kr::test
