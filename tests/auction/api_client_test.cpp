// api_request against the fake proxy over real TLS, with a manual clock so back-off series run at once.
#include "auction/client/api_client.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <thread>

#include "auction/client/endpoints.hpp"
#include "core/failure.hpp"
#include "domain/version.hpp"
#include "net/https_client.hpp"
#include "support/fake/closing_tls_server.hpp"
#include "support/fake/fake_service.hpp"
#include "support/fake/manual_clock.hpp"
#include "support/fake/simulated_clock.hpp"

namespace kr::auction {
namespace {

using test::FakeResponse;
using test::Fault;

constexpr double T0 = 1000.0;  // the manual clock's start
// These limits run in real time: the HTTPS client is not given the manual clock, so the rows that
// stall the answer really do wait.
const net::HttpsOptions QUICK{std::chrono::seconds(2), std::chrono::seconds(1)};

// The options keep a pointer to the clock, so the clock must outlive the service built from them.
test::FakeServiceOptions on_clock(core::Clock& clock) {
  test::FakeServiceOptions o;
  o.clock = &clock;
  return o;
}

// The order of the members matters. The service needs the clock, the HTTPS client needs the
// service's CA, and the auction client refers to all three; members are built in this order and
// destroyed in reverse. Service and client share one clock, so recorded request times can be
// compared exactly with the expected slots.
class ApiRequestTest : public ::testing::Test {
 protected:
  test::ManualClock clock{T0};
  test::FakeService svc{on_clock(clock)};  // stamps requests with the manual clock
  net::HttpsClient http{svc.ca_pem(), QUICK};
  AuctionClient api{http, svc.base_url(), clock};
  const std::string lots = lots_endpoint("RU", "gdj6");

  // Runs a call that must fail; returns the failure.
  core::Failure failure_of(const std::string& endpoint, const std::optional<Json>& params = std::nullopt) {
    // Only core::Failure is caught, so an exception of another type still fails the test. When the
    // call succeeds, the blank failure returned at the end lets the caller's checks go on and
    // report as well.
    try {
      api.api_request(endpoint, params);
    } catch (const core::Failure& f) {
      return f;
    }
    ADD_FAILURE() << "no failure";
    return core::Failure("", "");
  }
  // These are the moments the service stamped on the requests. Since manual time moves just by
  // sleeping, they equal the moments at which the client sent them.
  std::vector<double> start_times() {
    std::vector<double> t;
    for (const auto& r : svc.requests()) t.push_back(r.time);
    return t;
  }
};

// ---- the request -------------------------------------------------------------------------------------

TEST_F(ApiRequestTest, SendsOneJsonPostWithTheFixedHeadersAndEscapedBody) {
  const Json params = {
      {"limit", 200}, {"offset", 0}, {"sort", "buyout_price"}, {"order", "asc"}, {"q", "Эльбрус 𝄞"}};
  const Json answer = api.api_request(lots, params);

  const auto seen = svc.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/stalzone/proxy");
  EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
  EXPECT_EQ(seen[0].header("Accept"), "application/json");
  EXPECT_EQ(seen[0].header("User-Agent"), std::string("Kovra-Auction-Radar/") + domain::APP_VERSION);
  EXPECT_EQ(
      seen[0].body,
      R"({"endpoint": "/RU/auction/gdj6/lots", "params": {"limit": 200, "offset": 0, "sort": "buyout_price", )"
      R"("order": "asc", "q": "\u042d\u043b\u044c\u0431\u0440\u0443\u0441 \ud834\udd1e"}})");
  EXPECT_EQ(api.api_base(), svc.base_url() + "/stalzone/proxy");

  // The proxy's answer comes back parsed, unchanged.
  const auto expected = Json::parse(svc.proxy_answer(seen[0]).body);
  // The expected answer is computed again from the recorded request, so the comparison holds
  // whatever the fake market contains.
  EXPECT_EQ(answer, expected);
  EXPECT_EQ(answer["lots"].size(), std::min<std::size_t>(200, svc.market("gdj6").lots.size()));
}

TEST_F(ApiRequestTest, MissingOrEmptyParamsAreSentAsAnEmptyRecord) {
  api.api_request(history_endpoint("RU", "a1"));
  api.api_request(history_endpoint("RU", "a1"), Json::object());
  api.api_request(history_endpoint("RU", "a1"), Json());
  api.api_request(history_endpoint("RU", "a1"), Json(false));  // any false value, as in "params or {}"
  for (const auto& r : svc.requests())
    EXPECT_EQ(r.body, R"({"endpoint": "/RU/auction/a1/history", "params": {}})");
  // The loop above would pass with no requests at all, so the count makes sure that each of the
  // four calls was sent.
  EXPECT_EQ(svc.request_count(), 4u);
}

// Any JSON value with status 200 is a success, including null, false-like and empty ones; the
// client does not insist on a record.
TEST_F(ApiRequestTest, ASuccessAnswerOfAnyJsonTypeIsReturnedAsItIs) {
  for (const std::string body : {"[1, {\"a\": 2}]", "[]", "\"text\"", "12.5", "true", "null", "{}"}) {
    SCOPED_TRACE(body);
    svc.push_fault(Fault::raw(200, body));
    EXPECT_EQ(api.api_request(lots), Json::parse(body));
  }
}

// ---- what the caller receives --------------------------------------------------------------------------

TEST_F(ApiRequestTest, FailureTable) {
  // The detail is 300 characters long, so using even the part that arrives would show up in the
  // message. The rows with this answer expect the plain status text instead.
  const FakeResponse cut_error = FakeResponse::json({{"detail", std::string(300, 'x')}}, 400);
  // An empty message means that the row leaves the text unchecked. The rows follow one rule for
  // error answers: a detail that is null, false, zero or empty gives way to "Proxy HTTP <status>",
  // a text is used as it is, and another value is written as compact JSON, so 42 gives "42". A
  // success status with an unusable body keeps the kind of its own failure.
  struct Row {
    std::string name;
    Fault fault;
    std::string kind;
    std::string message;
  };
  const std::vector<Row> rows = {
      {"500 with a detail text", Fault::status(500, "Сервер занят"), "RuntimeError", "Сервер занят"},
      {"500 with an HTML page", Fault::html(500), "RuntimeError", "Proxy HTTP 500"},
      {"502 JSON without detail", Fault::status(502), "RuntimeError", "Proxy HTTP 502"},
      {"404 JSON that is not a record", Fault::raw(404, R"([{"detail": "x"}])"), "RuntimeError",
       "Proxy HTTP 404"},
      {"503 empty body", Fault::raw(503, ""), "RuntimeError", "Proxy HTTP 503"},
      {"detail empty text", Fault::status(500, ""), "RuntimeError", "Proxy HTTP 500"},
      {"detail null", Fault::status(500, Json()), "RuntimeError", "Proxy HTTP 500"},
      {"detail false", Fault::status(500, false), "RuntimeError", "Proxy HTTP 500"},
      {"detail zero", Fault::status(500, 0), "RuntimeError", "Proxy HTTP 500"},
      {"detail 0.0", Fault::status(500, 0.0), "RuntimeError", "Proxy HTTP 500"},
      {"detail empty list", Fault::status(500, Json::array()), "RuntimeError", "Proxy HTTP 500"},
      {"detail empty record", Fault::status(500, Json::object()), "RuntimeError", "Proxy HTTP 500"},
      {"detail number", Fault::status(500, 42), "RuntimeError", "42"},
      {"detail true", Fault::status(500, true), "RuntimeError", "true"},
      {"detail record: compact JSON", Fault::status(422, Json{{"loc", "limit"}, {"msg", "нет"}}),
       "RuntimeError", R"({"loc":"limit","msg":"нет"})"},
      {"detail list", Fault::status(422, Json::array({"a", 1})), "RuntimeError", R"(["a",1])"},
      {"detail with invalid UTF-8, replaced", Fault::raw(500, "{\"detail\": \"bad \xff!\"}"), "RuntimeError",
       "bad \xef\xbf\xbd!"},
      {"redirect is not followed", Fault::raw(301, "", "text/html", {{"Location", "/elsewhere"}}),
       "RuntimeError", "Proxy HTTP 301"},
      {"error answer cut mid-body: no detail", Fault::close_mid_answer(cut_error), "RuntimeError",
       "Proxy HTTP 400"},
      {"error answer stalls past the read time-out", Fault::slow_body(3, cut_error), "RuntimeError",
       "Proxy HTTP 400"},
      {"200 not JSON", Fault::non_json_ok(), "JSONDecodeError", ""},
      {"200 invalid UTF-8", Fault::invalid_utf8_ok(), "UnicodeDecodeError",
       "'utf-8' codec can't decode byte 0xff in position 22: invalid start byte"},
      {"200 empty body", Fault::raw(200, ""), "JSONDecodeError", ""},
      {"no answer within the read time-out", Fault::slow_headers(3), "TimeoutError",
       "The read operation timed out"},
      {"success answer stalls mid-body", Fault::slow_body(3), "TimeoutError", "The read operation timed out"},
      {"connection closed mid-answer", Fault::close_mid_answer(), "ConnectionError", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clearing the log makes the count below belong to this row alone. The fault is queued for one
    // request, so a retry would get the ordinary answer, and no failure would be seen.
    svc.clear_requests();
    svc.push_fault(lots, row.fault);
    const core::Failure f = failure_of(lots);
    EXPECT_EQ(f.kind(), row.kind);
    if (!row.message.empty()) {
      EXPECT_EQ(f.message(), row.message);
    }
    EXPECT_EQ(svc.request_count(), 1u);  // never retried
  }
}

// An answer too long to keep is a broken exchange: a success passes through unconverted, an error answer is
// an error answer without its detail, and a 429 is still retried.
TEST_F(ApiRequestTest, AnAnswerBeyondTheBodyLimit) {
  // The bodies below are 5000 bytes long against a limit of 4096, so each goes over it. The retry
  // at the end uses the same limited client, so its ordinary answer has to fit as well.
  net::HttpsOptions small = QUICK;
  small.max_body_bytes = 4096;
  net::HttpsClient limited_http(svc.ca_pem(), small);
  AuctionClient limited(limited_http, svc.base_url(), clock);

  svc.push_fault(lots, Fault::huge_body(5000));
  try {
    limited.api_request(lots);
    ADD_FAILURE() << "no failure";
  } catch (const core::Failure& f) {
    EXPECT_EQ(f.kind(), "ConnectionError");
    EXPECT_EQ(f.message(), "The answer is larger than 4096 bytes");
  }
  EXPECT_EQ(svc.request_count(), 1u);

  // The same oversized body with status 500: the status is already known when the body is given
  // up, so it decides the kind of failure, and just the detail is lost.
  svc.push_fault(lots, Fault::huge_body(5000, 500));
  try {
    limited.api_request(lots);
    ADD_FAILURE() << "no failure";
  } catch (const core::Failure& f) {
    EXPECT_EQ(f.kind(), "RuntimeError");
    EXPECT_EQ(f.message(), "Proxy HTTP 500");
  }

  svc.clear_requests();
  svc.push_fault(lots, Fault::huge_body(5000, 429));
  EXPECT_TRUE(limited.api_request(lots).contains("lots"));
  EXPECT_EQ(svc.request_count(), 2u);
  // The earlier calls of this client have already slept for their slots of 0.18, so only the last
  // sleep belongs to the back-off.
  EXPECT_EQ(clock.sleeps().back(), 1.5);
}

TEST_F(ApiRequestTest, AnUnreachableProxyFailsWithTheFixedTextAfterItsSlotAndIsNotRetried) {
  // Two ways of not getting through: a certificate signed by a CA the client does not know, and a
  // port where nothing is expected to listen. Both must give the same text, without the technical
  // cause in the reason.
  const test::TestCa stranger = test::TestCa::make("Stranger");
  net::HttpsClient wrong_ca(stranger.cert_pem(), QUICK);
  AuctionClient untrusting(wrong_ca, svc.base_url(), clock);
  net::HttpsClient right_ca(svc.ca_pem(), QUICK);
  AuctionClient nobody_there(right_ca, "https://127.0.0.1:1", clock);

  for (AuctionClient* client : {&untrusting, &nobody_there}) {
    try {
      client->api_request(lots);
      ADD_FAILURE() << "no failure";
    } catch (const core::Failure& f) {
      EXPECT_EQ(f.kind(), "RuntimeError");
      EXPECT_EQ(f.message(), "Kovra Radar API недоступен. Проверь интернет или сервер.");
      EXPECT_EQ(f.reason(), "");
    }
    // Each client paces itself, so both start at T0 and move to T0 + 0.18. A failed connection
    // uses up its slot like a sent request does.
    EXPECT_DOUBLE_EQ(client->next_request_at(), T0 + 0.18);  // the slot was used
  }
  // The rejected handshake ends before an HTTP request exists, so the service has recorded
  // nothing.
  EXPECT_EQ(svc.request_count(), 0u);
  EXPECT_TRUE(clock.sleeps().empty());
}

// A proxy that closes the connection without answering: while the request is still being sent, the proxy
// could not be reached; once the request is out, the broken exchange reaches the caller as it is. Neither
// is retried.
TEST_F(ApiRequestTest, AConnectionClosedWithoutAnAnswer) {
  const test::ClosingTlsServer at_once(svc.ca(), test::ClosingTlsServer::Close::after_handshake);
  AuctionClient sending(http, at_once.base_url(), clock);
  try {
    // The filler is 32 << 20 = 33,554,432 bytes, far more than the connection can usually buffer,
    // so the client is still writing when the other side closes. A small request might be written
    // completely and end in the other failure.
    sending.api_request(lots, Json{{"filler", std::string(32 << 20, 'x')}});
    ADD_FAILURE() << "no failure";
  } catch (const core::Failure& f) {
    EXPECT_EQ(f.kind(), "RuntimeError");
    EXPECT_EQ(f.message(), "Kovra Radar API недоступен. Проверь интернет или сервер.");
  }
  // A retry would have opened a second connection, so one connection shows that the call gave up
  // at once.
  EXPECT_EQ(at_once.connections(), 1);

  const test::ClosingTlsServer after_request(svc.ca(), test::ClosingTlsServer::Close::after_request);
  // A new client has its own pacing and starts without waiting; reusing the first one would add a
  // sleep of 0.18 and break the check at the end.
  AuctionClient sent(http, after_request.base_url(), clock);
  try {
    sent.api_request(lots);
    ADD_FAILURE() << "no failure";
  } catch (const core::Failure& f) {
    EXPECT_EQ(f.kind(), "ConnectionError");
    EXPECT_EQ(f.message(), "Remote end closed connection without response");
  }
  EXPECT_EQ(after_request.connections(), 1);
  EXPECT_TRUE(clock.sleeps().empty());
}

// The endpoint is checked before the pacing and before the network. The message quotes the refused
// value, and the further cases cover characters with a meaning in URLs, look-alikes such as the
// fullwidth slash, and a blank in the region.
TEST_F(ApiRequestTest, AnUnsafeEndpointIsRefusedBeforeAnythingIsSent) {
  const core::Failure f = failure_of("/RU/auction/../../admin/lots");
  EXPECT_EQ(f.kind(), "RuntimeError");
  EXPECT_EQ(f.message(), "Недопустимый адрес запроса: \"/RU/auction/../../admin/lots\"");
  EXPECT_EQ(failure_of("/RU/auction/a?b=1/lots").message(),
            "Недопустимый адрес запроса: \"/RU/auction/a?b=1/lots\"");
  EXPECT_EQ(failure_of("").message(), "Недопустимый адрес запроса: \"\"");
  for (const char* endpoint :
       {"/RU/auction/x;jsessionid=1/lots", "/RU/auction/user@host/lots", "/RU/auction/[::1]/lots",
        "/RU/auction/a&b=c/lots", "/RU/auction/\u2024\u2024/lots", "/RU/auction/a\uff0fb/lots",
        "/R U/auction/gdj6/lots"}) {
    EXPECT_EQ(failure_of(endpoint).kind(), "RuntimeError") << endpoint;
  }
  EXPECT_EQ(svc.request_count(), 0u);
  // The next start still has its initial value of 0, so a refused call does not delay the valid
  // one that follows.
  EXPECT_DOUBLE_EQ(api.next_request_at(), 0.0);  // no slot taken
}

// ---- pacing --------------------------------------------------------------------------------------------

TEST_F(ApiRequestTest, FirstRequestWaitsForNothingAndTheNextStartsAtLeastAnIntervalLater) {
  api.api_request(lots);
  EXPECT_TRUE(clock.sleeps().empty());
  // The slot is pushed by the interval when a request starts: 1000.0 + 0.18 = 1000.18. The second
  // call then sleeps the difference.
  EXPECT_DOUBLE_EQ(api.next_request_at(), T0 + 0.18);
  api.api_request(lots);
  ASSERT_EQ(clock.sleeps().size(), 1u);
  EXPECT_NEAR(clock.sleeps()[0], 0.18, 1e-9);
  EXPECT_EQ(start_times(), (std::vector<double>{T0, T0 + 0.18}));  // the clock lands on the slot exactly
}

TEST_F(ApiRequestTest, StartsOfManyThreadsAreAnIntervalApart) {
  // The observer runs on the requesting threads, so the vector needs a lock. After the joins below
  // it is read without one.
  std::mutex lock;
  std::vector<double> starts;
  api.set_request_observer([&](double t) {
    std::lock_guard l(lock);
    starts.push_back(t);
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) api.api_request(lots_endpoint("RU", "item" + std::to_string(t)));
    });
  for (auto& t : threads) t.join();
  ASSERT_EQ(starts.size(), 30u);
  // Threads may report in another order than they got their slots, so the starts are sorted before
  // neighbours are compared.
  std::sort(starts.begin(), starts.end());
  for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 0.18 - 1e-9) << i;
  // Thirty starts have 29 gaps, so the series lasts 29 * 0.18 = 5.22 seconds. The loop above rules
  // out starts that are too close; this check also rules out skipped slots.
  EXPECT_NEAR(starts.back() - starts.front(), 29 * 0.18, 1e-6);
}

// ---- 429 back-off --------------------------------------------------------------------------------------

TEST_F(ApiRequestTest, SixTooManyRequestsInARowBackOffByTheTableThenFail) {
  // Six refusals are the first try and five retries, one for each wait in the table. The sixth has
  // no wait left and becomes the failure.
  for (int i = 0; i < 6; ++i) svc.push_fault(lots, Fault::too_many_requests());
  EXPECT_EQ(failure_of(lots).message(), "Proxy HTTP 429");
  EXPECT_EQ(clock.sleeps(), (std::vector<double>{1.5, 3.0, 6.0, 12.0, 20.0}));
  // Each start is the sum of the waits so far: 1.5, then 1.5 + 3 = 4.5, then 10.5, 22.5 and 42.5.
  // No extra 0.18 appears, because a retry starts at the pushed moment itself.
  EXPECT_EQ(start_times(), (std::vector<double>{T0, T0 + 1.5, T0 + 4.5, T0 + 10.5, T0 + 22.5, T0 + 42.5}));
  for (const auto& r : svc.requests()) EXPECT_EQ(r.body, svc.requests()[0].body);  // built once

  svc.clear_requests();
  // A new call begins with a full set of attempts again. The detail of the last 429 becomes the
  // message once they are used up.
  for (int i = 0; i < 6; ++i) svc.push_fault(lots, Fault::too_many_requests({}, "Слишком много запросов"));
  EXPECT_EQ(failure_of(lots).message(), "Слишком много запросов");
  EXPECT_EQ(svc.request_count(), 6u);
}

TEST_F(ApiRequestTest, ARetryAfterATooManyRequestsAnswerCanSucceed) {
  svc.push_fault(lots, Fault::too_many_requests());
  // The second refusal breaks off in its body, but status and header have already arrived, and
  // these are enough to decide on a retry after 2 seconds.
  svc.push_fault(lots,
                 Fault::close_mid_answer(FakeResponse{429, {{"Retry-After", "2"}}, std::string(100, ' ')}));
  const Json answer = api.api_request(lots);
  EXPECT_TRUE(answer.contains("lots"));
  EXPECT_EQ(clock.sleeps(), (std::vector<double>{1.5, 2.0}));  // a cut 429 still counts, with its header
  EXPECT_EQ(svc.request_count(), 3u);
}

TEST_F(ApiRequestTest, RetryAfterValues) {
  struct Row {
    const char* name;
    // An empty optional sends a 429 without the header. The lists stay well below six entries, so
    // each call ends in a success.
    std::vector<std::optional<std::string>> headers;  // one 429 per entry, then success
    std::vector<double> sleeps;
  };
  // A readable number is held between 0.5 and 300 seconds; anything else takes the wait that the
  // table gives for the current attempt. In the last row the header 2 covers the first attempt, so
  // "later" takes the second table entry, 3.0, and the missing header takes the third, 6.0.
  const std::vector<Row> rows = {
      {"2.5 waits 2.5", {"2.5"}, {2.5}},
      {"blanks around a number", {" 4 "}, {4.0}},
      {"exponent", {"1e1"}, {10.0}},
      {"underscore between digits", {"1_0"}, {10.0}},
      {"zero waits 0.5", {"0"}, {0.5}},
      {"negative waits 0.5", {"-3"}, {0.5}},
      {"below 0.5 waits 0.5", {"0.2"}, {0.5}},
      {"nan waits 0.5", {"nan"}, {0.5}},
      {"infinite is bounded to 300", {"inf"}, {300.0}},
      {"huge is bounded to 300", {"100000"}, {300.0}},
      {"a date falls back to the table", {"Wed, 21 Oct 2015 07:28:00 GMT"}, {1.5}},
      {"empty falls back to the table", {""}, {1.5}},
      {"blank falls back to the table", {" "}, {1.5}},
      {"other text falls back to the table", {"soon"}, {1.5}},
      {"hexadecimal is not a number", {"0x10"}, {1.5}},
      {"fallback uses the current attempt", {"2", "later", std::nullopt}, {2.0, 3.0, 6.0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A clock and client for each row keep the pacing of the row before out of the recorded
    // sleeps.
    test::ManualClock c{T0};
    AuctionClient client(http, svc.base_url(), c);
    for (const auto& h : row.headers) svc.push_fault(lots, Fault::too_many_requests(h));
    client.api_request(lots);
    EXPECT_EQ(c.sleeps(), row.sleeps);
  }
}

TEST_F(ApiRequestTest, ABackOffHoldsBackEveryOtherThread) {
  // Thread A gets a 429 and is held inside its back-off sleep; meanwhile a request of this thread must wait
  // for the pushed moment, not merely for the next slot.
  const std::string other = lots_endpoint("RU", "other");
  svc.push_fault(lots, Fault::too_many_requests());
  std::mutex m;
  std::condition_variable cv;
  bool a_sleeping = false, release_a = false;
  std::thread::id a_id;
  // The hook runs on the thread that sleeps. Holding back only A lets this thread's own sleep
  // pass; otherwise both would be stuck, since this thread is the one that releases A.
  clock.set_sleep_hook([&](double) {
    std::unique_lock l(m);
    if (std::this_thread::get_id() != a_id) return;
    a_sleeping = true;
    cv.notify_all();
    cv.wait(l, [&] { return release_a; });
  });
  std::mutex starts_lock;
  std::vector<double> starts;
  api.set_request_observer([&](double t) {
    std::lock_guard l(starts_lock);
    starts.push_back(t);
  });

  Json a_answer;
  std::thread a;
  {
    // The mutex is held until a_id is stored. A's hook has to take the same mutex, so it cannot
    // compare against an id that is not set yet.
    std::lock_guard l(m);
    a = std::thread([&] { a_answer = api.api_request(lots); });
    a_id = a.get_id();
  }
  {
    std::unique_lock l(m);
    // The time-out turns a back-off that never begins into a test failure instead of a hang.
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return a_sleeping; }));
  }
  EXPECT_DOUBLE_EQ(api.next_request_at(), T0 + 1.5);  // pushed from T0 + 0.18
  api.api_request(other);
  {
    std::lock_guard l(m);
    // The flag changes under the mutex, so A cannot miss the notification between testing it and
    // going to sleep.
    release_a = true;
  }
  cv.notify_all();
  // The join comes before starts and a_answer are read, as A writes both.
  a.join();

  ASSERT_EQ(starts.size(), 3u);  // A's 429, this thread's request, A's retry
  EXPECT_DOUBLE_EQ(starts[0], T0);
  EXPECT_DOUBLE_EQ(starts[1], T0 + 1.5);  // held back to the pushed moment
  // This thread has taken the slot at T0 + 1.5, so A's retry, although its own back-off is over,
  // moves one interval on to T0 + 1.68.
  EXPECT_DOUBLE_EQ(starts[2], T0 + 1.5 + 0.18);
  EXPECT_TRUE(a_answer.contains("lots"));
  const auto seen = svc.requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].key(), other);
}

TEST(ApiPacingTest, ATooManyRequestsAnswerMovesTheStartOfEveryThreadAlreadyWaiting) {
  // Six threads: A's first request gets a 429 while the five others are already waiting for their slot.
  // The back-off must move all of them: no start between A's first request and the pushed moment. Virtual
  // time moves only when all six sleep, so the outcome does not depend on the machine's speed.
  test::SimulatedClock clock{T0, 6, std::chrono::milliseconds(5000)};
  test::FakeService svc{on_clock(clock)};
  net::HttpsClient http{svc.ca_pem(), QUICK};
  AuctionClient api{http, svc.base_url(), clock};
  const std::string first = lots_endpoint("RU", "a");
  svc.push_fault(first, Fault::too_many_requests());  // back-off 1.5 s

  std::mutex lock;
  std::condition_variable cv;
  std::vector<double> starts;
  api.set_request_observer([&](double t) {
    bool is_first = false;
    {
      // The lock is released before the wait below. Held any longer, it would block this test's
      // thread, which needs it to see the first start and only then launches the five sleepers
      // being waited for.
      std::lock_guard l(lock);
      starts.push_back(t);
      is_first = starts.size() == 1;
    }
    cv.notify_all();
    // A's request goes out only once the other five are waiting (or after a time-out, when they cannot).
    if (is_first) clock.wait_for_sleepers(5, std::chrono::seconds(5));
  });

  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    api.api_request(first);
    // A finished thread has to leave the clock; as virtual time waits for all its threads to
    // sleep, it would otherwise stop for those still running.
    clock.leave();
  });
  {
    std::unique_lock l(lock);
    // The others are created after A's first start, so A is sure to hold the first slot and to
    // receive the 429.
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return !starts.empty(); }));
  }
  for (int t = 0; t < 5; ++t)
    threads.emplace_back([&, t] {
      api.api_request(lots_endpoint("RU", "other" + std::to_string(t)));
      clock.leave();
    });
  for (auto& t : threads) t.join();

  std::sort(starts.begin(), starts.end());
  ASSERT_EQ(starts.size(), 7u);  // A twice, each other thread once
  EXPECT_DOUBLE_EQ(starts[0], T0);
  for (std::size_t i = 1; i < starts.size(); ++i) {
    EXPECT_GE(starts[i], T0 + 1.5 - 1e-9) << "start " << i << " came before the pushed moment";
    // The gap between the first two starts is already covered by the check against the pushed
    // moment, so the interval is checked from the third start on.
    if (i > 1) {
      EXPECT_GE(starts[i] - starts[i - 1], 0.18 - 1e-9) << i;
    }
  }
  // Six starts follow the back-off: the first at T0 + 1.5 and the last five intervals later, at T0
  // + 2.4. A later end would mean wasted slots.
  EXPECT_NEAR(starts.back(), T0 + 1.5 + 5 * 0.18, 1e-6);
  EXPECT_EQ(svc.request_count(), 7u);
}

}  // namespace
}  // namespace kr::auction
