#include "notify/telegram_dialog_model.hpp"

#include <gtest/gtest.h>

namespace kr::notify {
namespace {

using core::Json;
using Next = TelegramDialogModel::PollNext;

const std::string NOT_LINKED_HINT =
    "Нажмите «ПРИВЯЗАТЬ TELEGRAM». Программа откроет бота с одноразовым кодом.";
const std::string LINKED_HINT = "Уведомления о выгодных лотах будут отправляться через KovraAuctionRadarBot.";
const std::string WAITING_HINT =
    "Ссылка действует 10 минут. Если Telegram не открылся автоматически, нажмите кнопку «ОТКРЫТЬ БОТА».";

}  // namespace

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of DialogDisplay, outside the unnamed one.
void PrintTo(const DialogDisplay& d, std::ostream* os) {
  *os << "{" << d.status << " " << d.status_colour << " | code " << d.code << " | " << d.hint << " | "
      << d.link_text << (d.link_enabled ? " on" : " off")
      << (d.link_action == LinkAction::open_bot ? " opens the bot" : " creates a link") << " | test "
      << d.test_enabled << " unlink " << d.unlink_enabled << "}";
}

namespace {

// The values are passed on by position, so the parameters must keep the order of DialogDisplay's
// fields; two swapped strings or flags would still compile.
DialogDisplay display(std::string status, std::string colour, std::string code, std::string hint,
                      std::string link_text, bool link_enabled, LinkAction action, bool test, bool unlink) {
  return {std::move(status),
          std::move(colour),
          std::move(code),
          std::move(hint),
          std::move(link_text),
          link_enabled,
          action,
          test,
          unlink};
}

const DialogDisplay CHECKING = display("Проверяю подключение...", "#e6c75c", "", "", "ПРИВЯЗАТЬ TELEGRAM",
                                       true, LinkAction::create_link, false, false);
const DialogDisplay NOT_LINKED = display("● Telegram не подключён", "#91a4b5", "", NOT_LINKED_HINT,
                                         "ПРИВЯЗАТЬ TELEGRAM", true, LinkAction::create_link, false, false);
DialogDisplay linked(const std::string& status) {
  return display(status, "#32d9e6", "", LINKED_HINT, "ПРИВЯЗАН", false, LinkAction::create_link, true, true);
}
DialogDisplay waiting(const std::string& code) {
  return display("Откройте Telegram и нажмите START", "#32d9e6", code, WAITING_HINT, "ОТКРЫТЬ БОТА", true,
                 LinkAction::open_bot, false, false);
}

TelegramStatus bound(std::string username = "trader") {
  return {true, std::move(username), "2024-05-01"};
}

TEST(TelegramDialogModel, OpeningAnswersGiveTheTablesDisplays) {
  EXPECT_EQ(TelegramDialogModel().display(), CHECKING);
  struct Case {
    const char* name;
    TelegramStatus status;
    DialogDisplay shown;
  };
  const Case cases[] = {
      {"linked with a name", bound("trader"), linked("● Telegram подключён — @trader")},
      {"linked without a name", bound(""), linked("● Telegram подключён")},
      {"a name with an at sign gets another", bound("@x"), linked("● Telegram подключён — @@x")},
      {"not linked", {}, NOT_LINKED},
  };
  for (const Case& c : cases) {
    TelegramDialogModel model;
    model.show_status(c.status);
    EXPECT_EQ(model.display(), c.shown) << c.name;
  }
}

TEST(TelegramDialogModel, AFailedOpeningKeepsTheButtonsAndTheLinkStillWorks) {
  TelegramDialogModel model;
  model.opening_failed("Сервер Kovra Radar недоступен.");
  DialogDisplay failed = CHECKING;
  failed.status = "Ошибка проверки Telegram";
  failed.status_colour = "#ff7b83";
  failed.hint = "Сервер Kovra Radar недоступен.";
  EXPECT_EQ(model.display(), failed);

  model.link_requested();
  failed.status = "Создаю одноразовую ссылку...";
  failed.status_colour = "#e6c75c";
  failed.link_text = "СОЗДАЮ КОД...";
  failed.link_enabled = false;
  EXPECT_EQ(model.display(), failed) << "creating code keeps the code, hint and the other buttons";
}

TEST(TelegramDialogModel, LinkOkPollsUntilLinked) {
  TelegramDialogModel model;
  model.show_status({});
  model.link_requested();
  // The link comes back for opening at once and is kept for link_to_open, which serves later
  // presses of the button.
  const auto open =
      model.link_created(Json::parse(R"({"code": "KR-1234", "bot_url": "https://t.me/bot?start=KR-1234"})"));
  EXPECT_EQ(open, "https://t.me/bot?start=KR-1234");
  EXPECT_EQ(model.display(), waiting("KR-1234"));
  EXPECT_EQ(model.link_to_open(), "https://t.me/bot?start=KR-1234");

  // The second argument is the number of checks remaining; the caller counts it down, not the
  // model.
  EXPECT_EQ(model.poll_answered(TelegramStatus{}, 60), Next::again);
  EXPECT_EQ(model.poll_answered(std::nullopt, 59), Next::again) << "a failed check only uses up one";
  EXPECT_EQ(model.display(), waiting("KR-1234"));
  EXPECT_EQ(model.poll_answered(bound(), 58), Next::linked);
  EXPECT_EQ(model.display(), linked("● Telegram подключён — @trader"));
}

TEST(TelegramDialogModel, SixtyOneChecksWithoutALinkThenGivenUp) {
  TelegramDialogModel model;
  model.link_created(Json::parse(R"({"code": "KR-1", "bot_url": "https://t.me/bot"})"));
  int checks = 0;
  // The loop has no limit of its own and relies on the model to say stop. The check that stops is
  // counted as well, since the counter goes up before the question.
  for (int remaining = TELEGRAM_POLL_REMAINING;; --remaining) {
    ++checks;
    if (model.poll_answered(TelegramStatus{}, remaining) == Next::stop) break;
  }
  EXPECT_EQ(checks, 61);
  EXPECT_EQ(model.display(), waiting("KR-1")) << "given up looks like waiting";
}

TEST(TelegramDialogModel, LinkFailuresAndOddLinkAnswers) {
  TelegramDialogModel model;
  model.show_status({});
  model.link_requested();
  model.link_failed("HTTP 502");
  DialogDisplay failed = NOT_LINKED;
  failed.status = "Не удалось создать ссылку";
  failed.status_colour = "#ff7b83";
  failed.hint = "HTTP 502";
  EXPECT_EQ(model.display(), failed);

  model.link_requested();
  EXPECT_EQ(model.link_created(Json::array({"KR-1"})), std::nullopt);
  EXPECT_EQ(model.display().status, "Не удалось создать ссылку") << "a link answer that is no object";

  EXPECT_EQ(model.link_created(Json::parse(R"({"code": "KR-2"})")), std::nullopt);
  EXPECT_EQ(model.display(), waiting("KR-2")) << "no bot link: the code is still shown";
  EXPECT_EQ(model.link_to_open(), std::nullopt);
}

TEST(TelegramDialogModel, UnlinkThenANewLinkAsksForANewCode) {
  TelegramDialogModel model;
  model.link_created(Json::parse(R"({"code": "KR-1", "bot_url": "https://t.me/bot?start=KR-1"})"));
  model.poll_answered(bound(), 60);
  model.test_started();
  EXPECT_FALSE(model.display().test_enabled);
  model.show_status({});  // the unlink's outcome
  EXPECT_EQ(model.display(), NOT_LINKED);
  EXPECT_EQ(model.display().link_action, LinkAction::create_link) << "not the earlier bot link";
  model.test_finished();
  EXPECT_TRUE(model.display().test_enabled) << "a test that ends enables its button whatever the state";
}

// A link lost with a damaged secret is said in place of the not-linked hint, a poll without the link keeps
// it, and the first link seen ends it: a later unlink shows the plain not-linked display.
TEST(TelegramDialogModel, ALostLinkIsSaidUntilALinkIsSeen) {
  const std::string why = "Файл привязки был повреждён. Привязка потеряна: нажмите «ПРИВЯЗАТЬ TELEGRAM».";
  TelegramDialogModel model;
  model.set_lost_link(why);
  EXPECT_EQ(model.display(), CHECKING);
  model.show_status({});
  DialogDisplay told = NOT_LINKED;
  told.hint = why;
  EXPECT_EQ(model.display(), told);
  model.link_created(Json::parse(R"({"code": "KR-1", "bot_url": "https://t.me/bot?start=KR-1"})"));
  EXPECT_EQ(model.poll_answered(TelegramStatus{}, 60), Next::again);
  EXPECT_EQ(model.poll_answered(bound(), 59), Next::linked);
  EXPECT_EQ(model.display(), linked("● Telegram подключён — @trader"));
  model.show_status({});  // unlinked later
  EXPECT_EQ(model.display(), NOT_LINKED);
}

TEST(BotLink, OnlyAbsoluteHttpsLinksWithoutBlanksOrControlsOpen) {
  struct Case {
    const char* link;
    bool opens;
  };
  const Case cases[] = {
      {"https://t.me/KovraAuctionRadarBot?start=KR-1", true},
      {"HTTPS://t.me/bot", true},
      {"http://t.me/bot", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"--help", false},
      {"https://", false},
      {"https:///path", false},
      {"https://t.me/a b", false},
      {"https://t.me/a\tb", false},
      {"https://t.me/a\nb", false},
      {"https://t.me/a\xC2\xA0"
       "b",
       false},  // no-break space
      {"https://t.me/a\xC2\x85"
       "b",
       false},  // C1 control
      {" https://t.me/bot", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_openable_bot_link(c.link), c.opens) << c.link;
}

}  // namespace
}  // namespace kr::notify
