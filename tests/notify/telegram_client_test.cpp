/*
 * Tests the relay client against a local HTTPS fake: how an answer is read, what a request
 * carries, which text a failure gets, and how a message is cut and sent. relay_to joins a client
 * that trusts the fake's certificate with its address and a fixed secret. The TelegramApi fixture
 * scripts raw answers through routes, while the sending and identity tests let FakeRelay act as
 * the server and keep links per secret. telegram_api reports trouble by throwing core::Failure,
 * whereas send_telegram_message turns it into false, so the two are checked differently.
 */
#include "notify/telegram_client.hpp"

#include <gtest/gtest.h>

#include "core/failure.hpp"
#include "core/text.hpp"
#include "support/fake/fake_relay.hpp"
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
  // The linked flag goes by truth value, not by type: 0 and empty text mean not linked, while the
  // text "no" means linked because it isn't empty. A missing or null user name becomes an empty
  // string, and a name is kept even when the flag is absent.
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
  // An answer that isn't an object is a failure, not a state of "not linked".
  EXPECT_THROW(read_telegram_status(Json::array()), core::Failure);
}

TEST(TelegramStatus, LabelTexts) {
  EXPECT_EQ(telegram_state_label(true, "trader").text, "● Telegram: подключён (@trader)");
  EXPECT_EQ(telegram_state_label(true, "trader").colour, "#32d9e6");
  EXPECT_EQ(telegram_state_label(true, "").text, "● Telegram: подключён");
  // The label puts its own @ before the name without looking at it, so a name that already has one
  // shows two.
  EXPECT_EQ(telegram_state_label(true, "@x").text, "● Telegram: подключён (@@x)");
  // The name is ignored while there is no link, even if one is passed.
  EXPECT_EQ(telegram_state_label(false, "trader").text, "● Telegram: не подключён");
  EXPECT_EQ(telegram_state_label(false, "").colour, "#91a4b5");
  // The link of a damaged secret is gone: the strip asks for a new one until a link is seen.
  EXPECT_EQ(telegram_state_label(false, "", true).text, "● Telegram: привяжите заново");
  EXPECT_EQ(telegram_state_label(false, "", true).colour, "#e6c75c");
  // A link that has been seen outranks the lost-link flag, so the request to link again
  // disappears.
  EXPECT_EQ(telegram_state_label(true, "trader", true).text, "● Telegram: подключён (@trader)");
}

// A relay connection to `service` with a fixed secret.
RelayConnection relay_to(const test::FakeService& service, const std::string& hex = std::string(64, 'a')) {
  // The secret is dereferenced without a check, so hex must be 64 lower-case hex digits; for other
  // text from_hex returns no value.
  return {std::make_shared<const net::HttpsClient>(service.ca_pem(), telegram_https_options()),
          service.base_url(), *InstallationSecret::from_hex(hex)};
}

class TelegramApi : public testing::Test {
 protected:
  // The service answers `response` on every path of the relay.
  void answer(test::FakeResponse response) {
    service_.add_route("POST", "/telegram/.*", [response](const test::RecordedRequest&) { return response; });
  }
  // Returns the failure's message, or the marker text "no failure" when the call succeeds, so a
  // test can compare strings without a try block of its own.
  std::string failure_of(const std::string& path = TELEGRAM_STATUS_PATH) {
    try {
      telegram_api(relay_, path);
    } catch (const core::Failure& e) {
      return e.message();
    }
    return "no failure";
  }

  // Must stay above relay_, whose initializer already asks the service for its address and
  // certificate.
  test::FakeService service_;
  RelayConnection relay_ = relay_to(service_);
};

TEST_F(TelegramApi, EveryPathHasTheSameRequestFormWithTheInstallationsSecret) {
  answer(test::FakeResponse::json(Json::parse(R"({"telegram_bound": true})")));
  const char* paths[] = {TELEGRAM_STATUS_PATH, TELEGRAM_LINK_CREATE_PATH, TELEGRAM_TEST_PATH,
                         TELEGRAM_UNBIND_PATH};
  for (const char* path : paths) EXPECT_EQ(telegram_api(relay_, path)["telegram_bound"], true);
  // Only this fifth request passes extra fields. The four before it must still send an empty
  // object as their body, not an empty body.
  Json extra = Json::object();
  extra["text"] = "Сделка «Эльбрус» 🔥";
  telegram_api(relay_, TELEGRAM_SEND_PATH, extra);
  const auto requests = service_.requests();
  ASSERT_EQ(requests.size(), 5u);
  const char* expected_paths[] = {"/telegram/status", "/telegram/link/create", "/telegram/test",
                                  "/telegram/unbind", "/telegram/send"};
  for (std::size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(expected_paths[i]);
    EXPECT_EQ(requests[i].method, "POST");
    EXPECT_EQ(requests[i].path, expected_paths[i]);
    EXPECT_EQ(requests[i].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[i].header("Accept"), "application/json");
    EXPECT_EQ(requests[i].header("User-Agent"), "Kovra-Auction-Radar/0.18.3");
    EXPECT_EQ(requests[i].header("Authorization"), "Bearer " + std::string(64, 'a'));
    if (i < 4) {
      EXPECT_EQ(requests[i].body, "{}");
    }
  }
  // Non-ASCII characters travel as raw UTF-8, not as \u escapes.
  EXPECT_EQ(requests[4].body, "{\"text\":\"Сделка «Эльбрус» 🔥\"}");
}

TEST_F(TelegramApi, WithoutASecretNoAuthorizationIsSent) {
  answer(test::FakeResponse::json(Json::object()));
  // The header must be absent altogether, not sent as "Bearer " with nothing after it.
  relay_.secret = InstallationSecret();
  telegram_api(relay_, TELEGRAM_STATUS_PATH);
  EXPECT_FALSE(service_.requests().at(0).header("Authorization").has_value());
}

TEST_F(TelegramApi, FailureTexts) {
  struct Case {
    const char* name;
    test::FakeResponse response;
    std::string text;
  };
  // A non-empty detail text from the server is shown as it is. Without one, whether the body is
  // HTML, a list or an object with an empty detail, the text falls back to the status number.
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
    // Each case gets a service of its own, so the route of an earlier case can't answer for a
    // later one.
    test::FakeService service;
    service.add_route("POST", "/telegram/.*", [r = c.response](const test::RecordedRequest&) { return r; });
    try {
      telegram_api(relay_to(service), TELEGRAM_STATUS_PATH);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const core::Failure& e) {
      EXPECT_EQ(e.message(), c.text) << c.name;
    }
  }
}

TEST_F(TelegramApi, AnUnreachableServiceHasItsOwnText) {
  // Declared outside the block so that it outlives the service. When the block ends, the address
  // is still known but nothing listens there, which makes the connection itself fail.
  RelayConnection relay;
  {
    test::FakeService gone;
    relay = relay_to(gone);
  }
  try {
    telegram_api(relay, TELEGRAM_STATUS_PATH);
    ADD_FAILURE() << "no failure";
  } catch (const core::Failure& e) {
    EXPECT_EQ(e.message(), "Сервер Kovra Radar недоступен.");
  }
}

TEST_F(TelegramApi, AnAnswerThatIsNotJsonFailsWithTheParsersText) {
  // The status is 200, so the failure comes from parsing the body. Its wording belongs to the
  // parser and isn't compared.
  answer({200, {}, "<html>maintenance</html>", "text/html"});
  EXPECT_NE(failure_of(), "no failure");
}

TEST_F(TelegramApi, ABrokenAnswerFailsWithTheTransfersTextAndNeverShowsTheSecret) {
  answer(test::FakeResponse::json(Json::parse(R"({"telegram_bound": true, "telegram_username": "trader"})")));
  // The connection closes in the middle of an answer that would otherwise be valid, which
  // separates a broken transfer from a server that was never reached.
  service_.push_fault(TELEGRAM_STATUS_PATH, test::Fault::close_mid_answer());
  const std::string text = failure_of();
  EXPECT_NE(text, "no failure");
  EXPECT_NE(text, TELEGRAM_UNREACHABLE) << "the request had reached the server";
  EXPECT_EQ(text.find(std::string(64, 'a')), std::string::npos);
}

TEST(FirstCharacters, CountsCodePointsNotBytes) {
  // Each of these characters takes four bytes in UTF-8, so two of them are eight bytes; a limit
  // counted in bytes would cut inside the first.
  EXPECT_EQ(first_characters("🔥🔥🔥", 2), "🔥🔥");
  EXPECT_EQ(first_characters("Цена", 10), "Цена");
  EXPECT_EQ(first_characters("Цена", 0), "");
  std::string long_text;
  // Mixes two-byte and four-byte characters, so the right cut isn't at a fixed multiple of bytes:
  // 3500 characters are 1750 * 4 + 1750 * 2 = 10500 bytes.
  for (int i = 0; i < 5000; ++i) long_text += i % 2 ? "ж" : "🔥";
  const std::string cut = first_characters(long_text, TELEGRAM_MAX_MESSAGE_CHARS);
  EXPECT_EQ(core::to_u32(cut).size(), 3500u);
  // rfind limited to position 0 is a prefix test: the cut text must be the unchanged start of the
  // long one.
  EXPECT_EQ(long_text.rfind(cut, 0), 0u);
}

class SendMessage : public testing::Test {
 protected:
  // Links the same secret that relay_to uses by default, so the relay accepts messages from
  // connection_.
  SendMessage() { relay_.bind(std::string(64, 'a')); }
  test::FakeService service_;
  test::FakeRelay relay_{service_};
  RelayConnection connection_ = relay_to(service_);
};

TEST_F(SendMessage, SendsTheFirst3500CharactersAndNeedsOkAndSent) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "🔥";
  EXPECT_TRUE(send_telegram_message(connection_, true, text));
  ASSERT_EQ(relay_.sent_texts().size(), 1u);
  EXPECT_EQ(relay_.sent_texts()[0], first_characters(text, 3500));

  struct Case {
    const char* name;
    bool ok, sent;
  };
  // Either flag alone isn't enough: an answer counts as success only when ok and sent are both
  // true.
  for (const Case c : {Case{"ok without sent", true, false}, Case{"sent without ok", false, true}}) {
    relay_.set_send_answer(c.ok, c.sent);
    EXPECT_FALSE(send_telegram_message(connection_, true, "x")) << c.name;
  }
}

TEST_F(SendMessage, NotLinkedSendsNothingAndFailuresGiveFalse) {
  EXPECT_FALSE(send_telegram_message(connection_, false, "x"));
  // The local flag decides before the network is touched, so not even a refused request is made.
  EXPECT_EQ(service_.request_count(), 0u);
  service_.push_fault(TELEGRAM_SEND_PATH, test::Fault::status(500));
  EXPECT_FALSE(send_telegram_message(connection_, true, "x"));
  // Valid JSON with status 200, but a list has no named fields to read, so the call must give
  // false and not let an exception out.
  service_.push_fault(TELEGRAM_SEND_PATH, test::Fault::raw(200, "[true, true]"));
  EXPECT_FALSE(send_telegram_message(connection_, true, "x")) << "an answer that is not an object";
}

TEST(RelayIdentity, AnotherInstallationCannotReadUseOrRemoveTheLink) {
  test::FakeService service;
  test::FakeRelay relay(service);
  // Both connections go to the same service and differ only in the secret, so the secret alone
  // decides whose link is seen.
  const std::string first(64, 'a'), second(64, 'b');
  relay.bind(first, "trader");
  const RelayConnection mine = relay_to(service, first), other = relay_to(service, second);

  EXPECT_EQ(read_telegram_status(telegram_api(mine, TELEGRAM_STATUS_PATH)).username, "trader");
  const TelegramStatus seen = read_telegram_status(telegram_api(other, TELEGRAM_STATUS_PATH));
  EXPECT_FALSE(seen.bound);
  EXPECT_EQ(seen.username, "");
  // Passes true for linked, so the client doesn't stop the message itself and the refusal has to
  // come from the relay.
  EXPECT_FALSE(send_telegram_message(other, true, "чужое"));
  telegram_api(other, TELEGRAM_UNBIND_PATH);
  EXPECT_TRUE(relay.is_bound(first)) << "the other installation's unbind removed only its own (no) link";
  EXPECT_TRUE(relay.sent_texts().empty());

  // A copy of the linked connection, so the missing secret is the only difference.
  RelayConnection anonymous = mine;
  anonymous.secret = InstallationSecret();
  try {
    telegram_api(anonymous, TELEGRAM_STATUS_PATH);
    ADD_FAILURE() << "a request without a secret was answered";
  } catch (const core::Failure& e) {
    // The client sends the request even without a secret, so this text is the relay's refusal
    // passed on.
    EXPECT_EQ(e.message(), "Нет ключа установки.");
  }
}

}  // namespace
}  // namespace kr::notify
