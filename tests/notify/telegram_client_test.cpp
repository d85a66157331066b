#include "notify/telegram_client.hpp"

#include <gtest/gtest.h>

#include "core/failure.hpp"
#include "support/fake/fake_service.hpp"

namespace kr::notify {
namespace {

using core::Json;

TEST(TelegramStatus, ReadsTheThreeFieldsOfAnAnswer) {
  struct Case {
    const char* name;
    const char* answer;
    bool bound;
    std::string username;
    std::string bound_at;
  };
  const Case cases[] = {
      {"linked with a user name", R"({"telegram_bound": true, "telegram_username": "trader",
         "telegram_bound_at": "2024-05-01T12:00:00Z", "other": 1})",
       true, "trader", "2024-05-01T12:00:00Z"},
      {"linked without a user name", R"({"telegram_bound": true})", true, "", ""},
      {"a null user name is empty", R"({"telegram_bound": true, "telegram_username": null})", true, "", ""},
      {"bound absent", R"({"telegram_username": "kept"})", false, "kept", ""},
      {"bound false", R"({"telegram_bound": false})", false, "", ""},
      {"bound 0", R"({"telegram_bound": 0})", false, "", ""},
      {"bound empty text", R"({"telegram_bound": ""})", false, "", ""},
      {"any non-empty text is linked", R"({"telegram_bound": "no"})", true, "", ""},
  };
  for (const auto& c : cases) {
    const TelegramStatus s = read_telegram_status(Json::parse(c.answer));
    EXPECT_EQ(s.bound, c.bound) << c.name;
    EXPECT_EQ(s.username, c.username) << c.name;
    EXPECT_EQ(s.bound_at, c.bound_at) << c.name;
  }
  EXPECT_THROW(read_telegram_status(Json::array()), core::Failure);
}

TEST(TelegramStatus, LabelTexts) {
  EXPECT_EQ(telegram_state_label(true, "trader").text, "● Telegram: подключён (@trader)");
  EXPECT_EQ(telegram_state_label(true, "trader").colour, "#32d9e6");
  EXPECT_EQ(telegram_state_label(true, "").text, "● Telegram: подключён");
  EXPECT_EQ(telegram_state_label(true, "@x").text, "● Telegram: подключён (@@x)");
  EXPECT_EQ(telegram_state_label(false, "trader").text, "● Telegram: не подключён");
  EXPECT_EQ(telegram_state_label(false, "").colour, "#91a4b5");
}

class TelegramApi : public testing::Test {
 protected:
  // The service answers `response` on every path of the relay.
  void answer(test::FakeResponse response) {
    service_.add_route("POST", "/telegram/.*", [response](const test::RecordedRequest&) { return response; });
  }
  std::string failure_of(const std::string& path = TELEGRAM_STATUS_PATH) {
    try {
      telegram_api(client_, service_.base_url(), path);
    } catch (const core::Failure& e) {
      return e.message();
    }
    return "no failure";
  }

  test::FakeService service_;
  net::HttpsClient client_{service_.ca_pem(), telegram_https_options()};
};

TEST_F(TelegramApi, PostsAJsonObjectWithTheServicesHeaders) {
  answer(test::FakeResponse::json(Json::parse(R"({"telegram_bound": true})")));
  EXPECT_EQ(telegram_api(client_, service_.base_url(), TELEGRAM_STATUS_PATH)["telegram_bound"], true);
  Json extra = Json::object();
  extra["text"] = "Сделка «Эльбрус»";
  telegram_api(client_, service_.base_url(), "/telegram/send", extra);
  const auto requests = service_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/telegram/status");
  EXPECT_EQ(requests[0].body, "{}");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].header("Accept"), "application/json");
  EXPECT_EQ(requests[0].header("User-Agent"), "Kovra-Auction-Radar/0.18.3");
  EXPECT_EQ(requests[1].body, "{\"text\":\"Сделка «Эльбрус»\"}");
}

TEST_F(TelegramApi, FailureTexts) {
  struct Case {
    const char* name;
    test::FakeResponse response;
    std::string text;
  };
  const Case cases[] = {
      {"403 with a detail text", test::FakeResponse::json(Json::parse(R"({"detail": "Нет доступа"})"), 403),
       "Нет доступа"},
      {"500 with an HTML page", {500, {}, "<html>oops</html>", "text/html"}, "HTTP 500"},
      {"422 with an empty detail list", test::FakeResponse::json(Json::parse(R"({"detail": []})"), 422),
       "HTTP 422"},
      {"502 with a JSON list", test::FakeResponse::json(Json::parse(R"([1])"), 502), "HTTP 502"},
      {"a redirect is not followed",
       {302, {{"Location", "https://elsewhere/"}}, "", "text/plain"},
       "HTTP 302"},
  };
  for (const auto& c : cases) {
    test::FakeService service;
    service.add_route("POST", "/telegram/.*", [r = c.response](const test::RecordedRequest&) { return r; });
    net::HttpsClient client(service.ca_pem(), telegram_https_options());
    try {
      telegram_api(client, service.base_url(), TELEGRAM_STATUS_PATH);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const core::Failure& e) {
      EXPECT_EQ(e.message(), c.text) << c.name;
    }
  }
}

TEST_F(TelegramApi, AnUnreachableServiceHasItsOwnText) {
  std::string closed;
  {
    test::FakeService gone;
    closed = gone.base_url();
  }
  try {
    telegram_api(client_, closed, TELEGRAM_STATUS_PATH);
    ADD_FAILURE() << "no failure";
  } catch (const core::Failure& e) {
    EXPECT_EQ(e.message(), "Сервер Kovra Radar недоступен.");
  }
}

TEST_F(TelegramApi, AnAnswerThatIsNotJsonFailsWithTheParsersText) {
  answer({200, {}, "<html>maintenance</html>", "text/html"});
  EXPECT_NE(failure_of(), "no failure");
}

}  // namespace
}  // namespace kr::notify
