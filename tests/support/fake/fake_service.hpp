// A local stand-in for the maker's server: HTTPS on 127.0.0.1 with a run-time test CA, serving the auction
// proxy (POST /stalzone/proxy) from generated item data, with scriptable faults and a record of every
// request. Further paths (notification relay, update host) are added by tests with add_route().
//
//   test::FakeService svc;                         // listens on a free port, background thread
//   net::HttpsClient http(svc.ca_pem());           // trust its CA, nothing else
//   svc.push_fault("/RU/auction/gdj6/lots", test::Fault::too_many_requests("2.5"));
//   ... requests to svc.base_url() + "/stalzone/proxy" ...
//   svc.requests()[0].json()["params"]
//   const int gate = svc.new_gate();               // answers in an order the test sets, at any speed:
//   svc.push_fault("/RU/auction/a/history", test::Fault::held(gate));
//   ... the other answers are used ...; svc.open_gate(gate);
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/clock.hpp"
#include "core/json.hpp"
#include "support/fake/auction_data.hpp"
#include "support/fake/test_ca.hpp"

namespace kr::test {

using FieldList = std::vector<std::pair<std::string, std::string>>;

// One request as the server received it.
struct RecordedRequest {
  double time = 0;  // on the service's clock (FakeServiceOptions::clock) when the request had been read
  std::string method;
  std::string path;
  FieldList headers;  // as received (ordered by name)
  std::string body;
  int remote_port = -1;  // the client's port: one per connection, so repeats show a kept-alive connection

  // The first header of that name, any letter case.
  std::optional<std::string> header(std::string_view name) const;
  // The body parsed as JSON, or no value.
  std::optional<core::Json> json() const;
  // For the proxy: the body's `endpoint` text; else the path. What faults are queued under.
  std::string key() const;
};

struct FakeResponse {
  int status = 200;
  FieldList headers;
  std::string body;
  std::string content_type = "application/json";
  // In place of `body`, for bodies too large to hold: appends the bytes from `offset` on to `chunk` (any
  // amount) and returns false once there are none. With `generated_length` they are sent with that
  // Content-Length; without, chunked for as long as it returns true (endless if it never returns false).
  std::function<bool(std::size_t offset, std::string& chunk)> generate{};
  std::optional<std::size_t> generated_length{};

  static FakeResponse json(const core::Json& value, int status = 200);
};

// A scripted deviation for one request. The factories cover the usual cases; fields combine freely.
struct Fault {
  std::optional<FakeResponse> response;  // replaces the normal answer; none: the normal answer
  double delay_before_headers = 0;       // seconds of silence before the status line
  enum class Body { whole, stall_midway, cut_midway, streamed } body = Body::whole;
  double stall_seconds = 0;        // for stall_midway: pause after half the body
  std::size_t streamed_bytes = 0;  // for streamed: length of the JSON list sent in place of the body
  std::optional<int> gate{};       // the answer waits at this gate of the service until the test opens it

  // 429, with "Retry-After" when given (sent exactly as written), JSON body {"detail": detail} or {}.
  static Fault too_many_requests(std::optional<std::string> retry_after = {},
                                 std::optional<core::Json> detail = {});
  // Any status with a JSON body: {"detail": detail} when given, else {"error": "<status>"} (no detail).
  static Fault status(int status, std::optional<core::Json> detail = {});
  // Any status with an HTML error page (text/html).
  static Fault html(int status);
  // Any status and body bytes, e.g. status 200 with "<html>" or with invalid UTF-8.
  static Fault raw(int status, std::string body, std::string content_type = "application/json",
                   FieldList headers = {});
  static Fault non_json_ok();      // 200 with a body that is not JSON
  static Fault invalid_utf8_ok();  // 200 with a JSON-looking body holding a byte that is not UTF-8
  // The normal answer, after `seconds` of silence.
  static Fault slow_headers(double seconds);
  // The normal answer (or `response`), pausing `seconds` after half the body.
  static Fault slow_body(double seconds, std::optional<FakeResponse> response = {});
  // The normal answer (or `response`) with its full Content-Length, but the connection closes after half.
  static Fault close_mid_answer(std::optional<FakeResponse> response = {});
  // `status` with a JSON list of zeros `bytes` long, sent in chunks without a Content-Length: an enormous
  // answer, sent as long as the client reads it.
  static Fault huge_body(std::size_t bytes, int status = 200);
  // The normal answer (or `response`), held at `gate` (FakeService::new_gate) until the test opens it.
  static Fault held(int gate, std::optional<FakeResponse> response = {});
};

struct FakeServiceOptions {
  std::string host = "127.0.0.1";
  int port = 0;                  // 0: any free port
  core::Clock* clock = nullptr;  // stamps recorded requests; the real steady clock by default
  std::optional<std::int64_t>
      newest_sale{};  // epoch seconds of the newest generated sale; default: start time
  // Items with generated data; any other id answers empty lists. No value: every id has data.
  std::optional<std::unordered_set<std::string>> items{};
  std::unordered_set<std::string> artefacts{};  // ids whose data carries quality and upgrade level
  std::optional<TestCa> ca{};                   // made fresh when not given
  std::size_t max_records = 0;  // keep at most this many recorded requests (oldest dropped); 0: all
  // Subject alternative names of the server certificate (none at all when both are empty) and its common
  // name (empty: the first of them).
  std::vector<std::string> server_dns_names = {"localhost"};
  std::vector<std::string> server_ip_addresses = {"127.0.0.1"};
  std::string server_common_name{};
};

class FakeService {
 public:
  using Handler = std::function<FakeResponse(const RecordedRequest&)>;

  explicit FakeService(FakeServiceOptions options = {});
  ~FakeService();  // stops the server, ends paused answers at once
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  int port() const;
  std::string base_url() const;       // "https://127.0.0.1:<port>"
  const std::string& ca_pem() const;  // trust this to reach the service
  const TestCa& ca() const;

  // ---- item data ----
  // Replace an item's lots or sales (lists of records) for every later request; `total` follows the list.
  void set_lots(const std::string& item_id, core::Json lots);
  void set_sales(const std::string& item_id, core::Json sales);
  // How the proxy wraps an item's list: under its usual key ("lots" / "prices"), as the bare list, under
  // `key` instead, or not at all (an object with no list).
  enum class Shape { usual, bare_list, other_key, no_list };
  void set_answer_shape(const std::string& item_id, Shape shape, std::string key = "data");
  // Real-time pause before every proxy answer, for every later request (0 to 1.5 s in the benchmarks).
  void set_latency(double seconds);
  // The data the service answers from for an item (generated on first use).
  MarketData market(const std::string& item_id) const;

  // ---- faults: each applies to one request; a request takes its key's queue first, else the common one ----
  void push_fault(Fault fault);
  void push_fault(const std::string& key, Fault fault);  // key: proxy endpoint, or a path
  // A fault for every request of `key` that no queued fault takes, until removed (no value) or cleared.
  void set_standing_fault(const std::string& key, std::optional<Fault> fault);
  void clear_faults();

  // ---- gates: answers held until the test opens them, so the order of answers is set by the test ----
  // A new closed gate for Fault::gate.
  int new_gate();
  // Lets every answer held at `gate`, and every later one, go on.
  void open_gate(int gate);
  // Answers waiting at `gate` now.
  std::size_t held_at(int gate) const;
  // Waits (real time) until at least `count` answers are waiting at `gate`; false on time-out.
  bool wait_for_held(int gate, std::size_t count, std::chrono::milliseconds timeout) const;
  // Holds the calling answer at `gate` (counted by held_at) until the test opens it or the service stops:
  // for a route of the test's own that stops part-way, such as a body held after some of its bytes.
  void hold_at(int gate);

  // ---- routes: later routes win over earlier ones and over the built-in proxy ----
  // `path_pattern` is an ECMAScript regex matched against the whole path.
  void add_route(const std::string& method, const std::string& path_pattern, Handler handler);

  // ---- recorded requests ----
  std::vector<RecordedRequest> requests() const;
  std::size_t request_count() const;
  void clear_requests();
  // Waits (real time) until at least `count` requests were recorded; false on time-out.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;

  // The built-in proxy's answer to one request body (without faults); public for add_route handlers.
  FakeResponse proxy_answer(const RecordedRequest& request) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kr::test
