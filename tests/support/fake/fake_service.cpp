#include "support/fake/fake_service.hpp"

#include <httplib.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <stdexcept>
#include <thread>

namespace kr::test {
namespace {

using core::Json;

// ASCII only and independent of the locale.
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The sizes are compared first because std::equal with three iterators would read past the end of
// a shorter b.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// Pseudo-headers that the server library adds to every request.
bool is_pseudo_header(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// The false turns off exceptions, so malformed text gives no value, while the valid text "null"
// gives a JSON null.
std::optional<Json> parse_lenient(const std::string& text) {
  Json v = Json::parse(text, nullptr, false);
  if (v.is_discarded()) return std::nullopt;
  return v;
}

// A lot without a numeric buyoutPrice counts as infinitely dear: last in ascending order, first in
// descending.
double sort_price(const Json& lot) {
  if (lot.is_object()) {
    auto it = lot.find("buyoutPrice");
    if (it != lot.end() && it->is_number()) return it->get<double>();
  }
  return std::numeric_limits<double>::infinity();
}

// Takes JSON numbers only, so the string "20" gives the fallback, as do negative values. Fractions
// are cut off, and limiting to `most` before the cast keeps a huge number within range: 500 with
// most 200 gives 200.
std::size_t whole_param(const Json& params, const char* name, std::size_t fallback, std::size_t most) {
  auto it = params.find(name);
  if (it == params.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  if (!(v >= 0)) return fallback;
  return static_cast<std::size_t>(std::min(v, static_cast<double>(most)));
}

}  // namespace

// ---- RecordedRequest, FakeResponse, Fault ------------------------------------------------------------

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  // The first match wins when a header is repeated.
  for (const auto& [n, v] : headers)
    if (same_name(n, name)) return v;
  return std::nullopt;
}

std::optional<Json> RecordedRequest::json() const {
  return parse_lenient(body);
}

// The key that faults are looked up by. Proxy requests all share one path, so they use the
// endpoint in their body, for example "/eu/auction/abc/lots"; without a readable endpoint the path
// serves.
std::string RecordedRequest::key() const {
  if (path == "/stalzone/proxy")
    if (auto j = json(); j && j->is_object() && j->contains("endpoint") && (*j)["endpoint"].is_string())
      return (*j)["endpoint"].get<std::string>();
  return path;
}

FakeResponse FakeResponse::json(const Json& value, int status) {
  FakeResponse r;
  r.status = status;
  // By default dump() throws on invalid UTF-8; here such bytes become the replacement character.
  r.body = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return r;
}

// Without `detail` the body is an empty object. The Retry-After text is sent unchecked, so tests
// can pass odd values.
Fault Fault::too_many_requests(std::optional<std::string> retry_after, std::optional<Json> detail) {
  Fault f;
  Json body = Json::object();
  if (detail) body["detail"] = *detail;
  f.response = FakeResponse::json(body, 429);
  if (retry_after) f.response->headers.emplace_back("Retry-After", *retry_after);
  return f;
}

Fault Fault::status(int status, std::optional<Json> detail) {
  Fault f;
  Json body = Json::object();
  if (detail)
    body["detail"] = *detail;
  else
    body["error"] = std::to_string(status);
  f.response = FakeResponse::json(body, status);
  return f;
}

Fault Fault::html(int status) {
  return raw(status,
             "<!DOCTYPE html>\n<html><head><title>" + std::to_string(status) +
                 "</title></head><body><h1>Error " + std::to_string(status) +
                 "</h1><p>nginx</p></body></html>\n",
             "text/html; charset=utf-8");
}

Fault Fault::raw(int status, std::string body, std::string content_type, FieldList headers) {
  Fault f;
  f.response = FakeResponse{status, std::move(headers), std::move(body), std::move(content_type)};
  return f;
}

Fault Fault::non_json_ok() {
  return raw(200, "<html><body>maintenance</body></html>", "text/html");
}

Fault Fault::invalid_utf8_ok() {
  // Goes through raw() because FakeResponse::json would replace the broken byte.
  return raw(200, "{\"lots\": [], \"note\": \"\xff\"}");
}

// Sets no response, so the request still gets its normal answer, only later.
Fault Fault::slow_headers(double seconds) {
  Fault f;
  f.delay_before_headers = seconds;
  return f;
}

// Without a response the normal answer is the one that stalls. Bodies under two bytes cannot be
// split and are sent whole.
Fault Fault::slow_body(double seconds, std::optional<FakeResponse> response) {
  Fault f;
  f.response = std::move(response);
  f.body = Body::stall_midway;
  f.stall_seconds = seconds;
  return f;
}

Fault Fault::close_mid_answer(std::optional<FakeResponse> response) {
  Fault f;
  f.response = std::move(response);
  f.body = Body::cut_midway;
  return f;
}

Fault Fault::huge_body(std::size_t bytes, int status) {
  Fault f;
  f.response = FakeResponse{status, {}, {}, "application/json"};
  f.body = Body::streamed;
  // Two bytes are the least that hold "[" and "]".
  f.streamed_bytes = std::max<std::size_t>(bytes, 2);
  return f;
}

Fault Fault::held(int gate, std::optional<FakeResponse> response) {
  Fault f;
  f.response = std::move(response);
  f.gate = gate;
  return f;
}

// ---- the service ---------------------------------------------------------------------------------------

struct FakeService::Impl {
  FakeServiceOptions options;
  TestCa ca;
  TlsIdentity identity;
  std::int64_t newest_sale = 0;
  std::unique_ptr<httplib::SSLServer> server;
  std::thread thread;
  int port = 0;

  mutable std::mutex lock;  // everything below
  mutable std::condition_variable changed;
  bool stopping = false;
  std::vector<RecordedRequest> records;
  std::deque<Fault> common_faults;
  std::map<std::string, std::deque<Fault>> keyed_faults;
  std::map<std::string, Fault> standing_faults;
  struct Route {
    std::string method;
    std::regex pattern;
    Handler handler;
  };
  std::vector<Route> routes;
  mutable std::map<std::string, MarketData> generated;
  std::map<std::string, Json> lot_overrides, sale_overrides;
  std::map<std::string, std::pair<FakeService::Shape, std::string>> shapes;
  double latency = 0;
  int gates = 0;  // gates made so far; ids 1..gates
  std::set<int> open_gates;
  std::map<int, std::size_t> held;  // answers waiting at each gate

  core::Clock& clock() const { return options.clock ? *options.clock : core::system_clock(); }

  // Real-time pause that ends early when the service stops.
  void pause(double seconds) {
    // The wait releases the lock, so other requests go on meanwhile. New records also wake it, and
    // the condition sends it back to waiting.
    std::unique_lock l(lock);
    changed.wait_for(l, std::chrono::duration<double>(seconds), [this] { return stopping; });
  }

  // Waits until `gate` opens or the service stops.
  void wait_at(int gate) {
    std::unique_lock l(lock);
    ++held[gate];
    changed.notify_all();
    changed.wait(l, [&] { return stopping || open_gates.contains(gate); });
    --held[gate];
  }

  // Faults for this key come first, then the common queue, then the standing fault. A queued fault
  // is removed as it is handed out, so one push affects one request; a standing fault is copied
  // and stays.
  std::optional<Fault> take_fault(const std::string& key) {
    std::lock_guard l(lock);
    if (auto it = keyed_faults.find(key); it != keyed_faults.end() && !it->second.empty()) {
      Fault f = std::move(it->second.front());
      it->second.pop_front();
      return f;
    }
    if (!common_faults.empty()) {
      Fault f = std::move(common_faults.front());
      common_faults.pop_front();
      return f;
    }
    if (auto it = standing_faults.find(key); it != standing_faults.end()) return it->second;
    return std::nullopt;
  }

  // "[0,0,...,0]" (a blank before "]" when `bytes` is even) of `bytes` bytes in chunks of 64 KiB (chunked
  // transfer, no Content-Length); it ends early when the client goes away or the service stops.
  void stream_list(httplib::Response& res, std::size_t bytes, const std::string& content_type) {
    // The provider runs after this method has returned, so the count lives on the heap and is
    // shared with it.
    auto sent = std::make_shared<std::size_t>(0);
    res.set_chunked_content_provider(content_type, [this, bytes, sent](size_t, httplib::DataSink& sink) {
      {
        std::lock_guard l(lock);
        if (stopping) return false;
      }
      std::string chunk;
      while (chunk.size() < 65536 && *sent + chunk.size() < bytes) {
        const std::size_t at = *sent + chunk.size();
        // Chosen by position: 5 bytes give "[0,0]", 6 give "[0,0 ]" and 2 give "[]". The blank
        // keeps a comma from standing right before the bracket.
        chunk += at == 0 ? '[' : at + 1 == bytes ? ']' : at % 2 ? '0' : at + 2 == bytes ? ' ' : ',';
      }
      *sent += chunk.size();
      if (!sink.write(chunk.data(), chunk.size())) return false;
      if (*sent == bytes) sink.done();
      return true;
    });
  }

  // A generated body, made piece by piece while it is sent; ends early when the service stops or the
  // client goes away.
  void send_generated(httplib::Response& res, const FakeResponse& answer) {
    // Copied because `answer` is gone by the time the provider runs.
    auto generate = answer.generate;
    auto running = [this] {
      std::lock_guard l(lock);
      return !stopping;
    };
    // A known length is announced as Content-Length, and the library stops asking once it is
    // reached, so the return value of generate is not needed. An empty piece before that point
    // breaks the answer off.
    if (answer.generated_length) {
      res.set_content_provider(*answer.generated_length, answer.content_type,
                               [generate, running](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (!running()) return false;
                                 std::string chunk;
                                 generate(offset, chunk);
                                 return !chunk.empty() && sink.write(chunk.data(), chunk.size());
                               });
      return;
    }
    auto sent = std::make_shared<std::size_t>(0);
    res.set_chunked_content_provider(answer.content_type,
                                     [generate, running, sent](size_t, httplib::DataSink& sink) {
                                       if (!running()) return false;
                                       std::string chunk;
                                       // The last piece may come together with false, so it is
                                       // written before done(). An empty piece with true just
                                       // leads to another call.
                                       const bool more = generate(*sent, chunk);
                                       *sent += chunk.size();
                                       if (!chunk.empty() && !sink.write(chunk.data(), chunk.size()))
                                         return false;
                                       if (!more) sink.done();
                                       return true;
                                     });
  }

  std::optional<Handler> find_route(const RecordedRequest& r) {
    std::lock_guard l(lock);
    // Newest first, so a route added by a test overrides an earlier one for the same path, the
    // built-in proxy included. The handler is returned as a copy and runs without the lock, which
    // it may need itself.
    for (auto it = routes.rbegin(); it != routes.rend(); ++it)
      if (it->method == r.method && std::regex_match(r.path, it->pattern)) return it->handler;
    return std::nullopt;
  }

  void serve(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.method = req.method;
    rec.path = req.path;
    for (const auto& [n, v] : req.headers)
      if (!is_pseudo_header(n)) rec.headers.emplace_back(n, v);
    rec.body = req.body;
    rec.remote_port = req.remote_port;
    rec.time = clock().now();
    {
      std::lock_guard l(lock);
      records.push_back(rec);
      if (options.max_records && records.size() > options.max_records)
        records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(records.size() / 2));
    }
    changed.notify_all();

    const std::optional<Fault> fault = take_fault(rec.key());
    FakeResponse answer;
    if (fault && fault->response) {
      answer = *fault->response;
    } else if (auto handler = find_route(rec)) {
      answer = (*handler)(rec);
    } else {
      answer = FakeResponse::json(Json{{"detail", "Not Found"}}, 404);
    }
    if (fault && fault->gate) wait_at(*fault->gate);
    if (fault && fault->delay_before_headers > 0) pause(fault->delay_before_headers);

    res.status = answer.status;
    for (const auto& [n, v] : answer.headers) res.set_header(n, v);
    if (answer.generate) {
      send_generated(res, answer);
      return;
    }
    const Fault::Body mode = fault ? fault->body : Fault::Body::whole;
    if (mode == Fault::Body::streamed) {
      stream_list(res, fault->streamed_bytes, answer.content_type);
      return;
    }
    if (mode == Fault::Body::whole || answer.body.size() < 2) {
      res.set_content(answer.body, answer.content_type);
      return;
    }
    auto body = std::make_shared<std::string>(std::move(answer.body));
    const std::size_t half = body->size() / 2;
    const double stall = fault->stall_seconds;
    res.set_content_provider(body->size(), answer.content_type,
                             [this, body, half, mode, stall](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset == 0) return sink.write(body->data(), half);
                               if (mode == Fault::Body::cut_midway) return false;  // closes the connection
                               pause(stall);
                               return sink.write(body->data() + offset, body->size() - offset);
                             });
  }
};

FakeService::FakeService(FakeServiceOptions options) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.options = std::move(options);
  // A CA passed in the options lets several servers be trusted through one certificate.
  m.ca = m.options.ca ? *m.options.ca : TestCa::make();
  m.identity = m.ca.issue_server(m.options.server_dns_names, m.options.server_ip_addresses,
                                 m.options.server_common_name);
  // Fixed once, so generated markets do not shift while the service runs.
  m.newest_sale =
      m.options.newest_sale ? *m.options.newest_sale : static_cast<std::int64_t>(std::time(nullptr));

  m.server =
      std::make_unique<httplib::SSLServer>([&m](SSL_CTX& ctx) { return use_identity(ctx, m.identity); });
  if (!m.server->is_valid()) throw std::runtime_error("fake service: TLS setup failed");
  // A paused or stalled request occupies its worker, so there are plenty of them. The library owns
  // the returned queue.
  m.server->new_task_queue = [] { return new httplib::ThreadPool(32); };
  m.server->set_tcp_nodelay(true);
  m.server->set_keep_alive_max_count(1000000);
  m.server->set_keep_alive_timeout(5);
  m.server->set_read_timeout(60);
  m.server->set_write_timeout(60);
  auto serve = [&m](const httplib::Request& req, httplib::Response& res) { m.serve(req, res); };
  // One catch-all per method; the choice between paths is left to Impl::find_route().
  m.server->Get(".*", serve);
  m.server->Post(".*", serve);
  m.server->Put(".*", serve);
  m.server->Delete(".*", serve);
  m.server->Patch(".*", serve);
  // The latency is read under the lock but waited for without it. A fault with its own response
  // skips this handler and so the latency too.
  add_route("POST", "/stalzone/proxy", [this](const RecordedRequest& r) {
    double latency = 0;
    {
      std::lock_guard l(impl_->lock);
      latency = impl_->latency;
    }
    if (latency > 0) impl_->pause(latency);
    return proxy_answer(r);
  });

  if (m.options.port == 0) {
    m.port = m.server->bind_to_any_port(m.options.host);
  } else {
    // -1 matches the failure value of bind_to_any_port, so one check below covers both.
    m.port = m.server->bind_to_port(m.options.host, m.options.port) ? m.options.port : -1;
  }
  if (m.port <= 0) throw std::runtime_error("fake service: cannot listen on " + m.options.host);
  // The port is bound before the thread starts, so base_url() is known and a failure can be thrown
  // here. The loop after it returns control only once the server is running.
  m.thread = std::thread([&m] { m.server->listen_after_bind(); });
  while (!m.server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeService::~FakeService() {
  {
    std::lock_guard l(impl_->lock);
    // Set and signalled before stop(), so paused handlers and streaming bodies give up early;
    // otherwise the join would have to wait out their delays.
    impl_->stopping = true;
  }
  impl_->changed.notify_all();
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

int FakeService::port() const {
  return impl_->port;
}
std::string FakeService::base_url() const {
  return "https://" + impl_->options.host + ":" + std::to_string(impl_->port);
}
const std::string& FakeService::ca_pem() const {
  return impl_->ca.cert_pem();
}
const TestCa& FakeService::ca() const {
  return impl_->ca;
}

// Replaces the generated lots with any JSON, even something other than a list, which
// proxy_answer() then passes on as it is.
void FakeService::set_lots(const std::string& item_id, Json lots) {
  std::lock_guard l(impl_->lock);
  impl_->lot_overrides[item_id] = std::move(lots);
}

void FakeService::set_sales(const std::string& item_id, Json sales) {
  std::lock_guard l(impl_->lock);
  impl_->sale_overrides[item_id] = std::move(sales);
}

MarketData FakeService::market(const std::string& item_id) const {
  const Impl& m = *impl_;
  std::lock_guard l(m.lock);
  MarketData data;
  // Without an item list every id is known. An unknown id has empty lists unless an override was
  // set.
  const bool known = !m.options.items || m.options.items->contains(item_id);
  if (known) {
    auto it = m.generated.find(item_id);
    if (it == m.generated.end()) {
      const ItemKind kind = m.options.artefacts.contains(item_id) ? ItemKind::artefact : ItemKind::ordinary;
      // Generated once per item and kept, so repeated requests see the same market.
      it = m.generated.emplace(item_id, generate_market(item_id, kind, m.newest_sale)).first;
    }
    data = it->second;
  }
  // Applied to the copy, so the generated data stays intact, and lots and sales can be overridden
  // separately.
  if (auto it = m.lot_overrides.find(item_id); it != m.lot_overrides.end()) data.lots = it->second;
  if (auto it = m.sale_overrides.find(item_id); it != m.sale_overrides.end()) data.sales = it->second;
  return data;
}

// `key` matters only for Shape::other_key, where it names the list in the answer.
void FakeService::set_answer_shape(const std::string& item_id, Shape shape, std::string key) {
  std::lock_guard l(impl_->lock);
  impl_->shapes[item_id] = {shape, std::move(key)};
}

void FakeService::set_latency(double seconds) {
  std::lock_guard l(impl_->lock);
  impl_->latency = seconds;
}

void FakeService::push_fault(Fault fault) {
  std::lock_guard l(impl_->lock);
  impl_->common_faults.push_back(std::move(fault));
}

// `key` must equal what RecordedRequest::key() returns: the endpoint for proxy requests, the path
// for others.
void FakeService::push_fault(const std::string& key, Fault fault) {
  std::lock_guard l(impl_->lock);
  impl_->keyed_faults[key].push_back(std::move(fault));
}

// No value removes the standing fault of this key.
void FakeService::set_standing_fault(const std::string& key, std::optional<Fault> fault) {
  std::lock_guard l(impl_->lock);
  if (fault)
    impl_->standing_faults[key] = std::move(*fault);
  else
    impl_->standing_faults.erase(key);
}

// Requests that have already taken a fault still finish with it.
void FakeService::clear_faults() {
  std::lock_guard l(impl_->lock);
  impl_->common_faults.clear();
  impl_->keyed_faults.clear();
  impl_->standing_faults.clear();
}

int FakeService::new_gate() {
  std::lock_guard l(impl_->lock);
  return ++impl_->gates;
}

void FakeService::open_gate(int gate) {
  {
    std::lock_guard l(impl_->lock);
    impl_->open_gates.insert(gate);
  }
  impl_->changed.notify_all();
}

std::size_t FakeService::held_at(int gate) const {
  std::lock_guard l(impl_->lock);
  auto it = impl_->held.find(gate);
  return it == impl_->held.end() ? 0 : it->second;
}

bool FakeService::wait_for_held(int gate, std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock l(impl_->lock);
  return impl_->changed.wait_for(l, timeout, [&] {
    auto it = impl_->held.find(gate);
    return it != impl_->held.end() && it->second >= count;
  });
}

void FakeService::hold_at(int gate) {
  impl_->wait_at(gate);
}

// The pattern must match the whole path and is a regular expression, so a plain "." stands for any
// character. A malformed pattern throws before anything is added.
void FakeService::add_route(const std::string& method, const std::string& path_pattern, Handler handler) {
  std::lock_guard l(impl_->lock);
  impl_->routes.push_back({method, std::regex(path_pattern, std::regex::ECMAScript), std::move(handler)});
}

std::vector<RecordedRequest> FakeService::requests() const {
  std::lock_guard l(impl_->lock);
  return impl_->records;
}

std::size_t FakeService::request_count() const {
  std::lock_guard l(impl_->lock);
  return impl_->records.size();
}

// wait_for_requests() counts from zero again afterwards.
void FakeService::clear_requests() {
  std::lock_guard l(impl_->lock);
  impl_->records.clear();
}

// False on timeout. It looks at the records held now, so a count above a nonzero max_records is
// never reached.
bool FakeService::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock l(impl_->lock);
  return impl_->changed.wait_for(l, timeout, [&] { return impl_->records.size() >= count; });
}

// Checks the body, endpoint and params first, then loads the list, sorts, cuts out a page and
// wraps it. market() takes the lock itself, so this method must not hold it when calling.
FakeResponse FakeService::proxy_answer(const RecordedRequest& request) const {
  const auto body = request.json();
  if (!body || !body->is_object()) return FakeResponse::json({{"detail", "Тело запроса не JSON"}}, 400);
  auto endpoint = body->find("endpoint");
  if (endpoint == body->end() || !endpoint->is_string())
    return FakeResponse::json({{"detail", "Не указан endpoint"}}, 400);
  // Built once and then only read, so worker threads can share it. Group 2 is the item and group 3
  // the list; the leading letters do not affect the data. An endpoint with a query string does not
  // match and gets 404.
  static const std::regex path(R"(^/([A-Za-z]{2,4})/auction/([^/?#]+)/(lots|history)$)");
  std::smatch m;
  // Kept in a variable because the match results point into this string.
  const std::string text = endpoint->get<std::string>();
  if (!std::regex_match(text, m, path)) return FakeResponse::json({{"detail", "Unknown endpoint"}}, 404);
  Json params = Json::object();
  if (auto p = body->find("params"); p != body->end()) {
    if (!p->is_object()) return FakeResponse::json({{"detail", "params must be an object"}}, 400);
    params = *p;
  }

  const bool lots = m[3] == "lots";
  MarketData data = market(m[2]);
  Json list = lots ? std::move(data.lots) : std::move(data.sales);
  if (!list.is_array()) return FakeResponse::json({{"total", 0}, {lots ? "lots" : "prices", list}});

  if (lots && params.value("sort", "") == "buyout_price") {
    const bool desc = params.value("order", "") == "desc";
    // The sort is stable, so equal prices keep their stored order and successive pages neither
    // repeat nor miss a lot.
    std::stable_sort(list.begin(), list.end(), [desc](const Json& a, const Json& b) {
      return desc ? sort_price(a) > sort_price(b) : sort_price(a) < sort_price(b);
    });
  }
  // Compared as text: the parameter has to be the string "true", not a JSON boolean.
  const bool additional = params.value("additional", "") == "true";
  // Capped at the list size, so an offset past the end gives an empty page. With 45 lots, offset
  // 40 and limit 20 return the last five.
  const std::size_t offset = whole_param(params, "offset", 0, list.size());
  const std::size_t limit = whole_param(params, "limit", 20, 200);
  Json page = Json::array();
  for (std::size_t i = offset; i < list.size() && i < offset + limit; ++i) {
    Json record = list[i];
    // Unless asked for, the quality data is left out of each record.
    if (!additional && record.is_object()) record.erase("additional");
    page.push_back(std::move(record));
  }
  std::pair<Shape, std::string> shape{Shape::usual, ""};
  {
    std::lock_guard l(impl_->lock);
    if (auto it = impl_->shapes.find(m[2]); it != impl_->shapes.end()) shape = it->second;
  }
  if (shape.first == Shape::bare_list) return FakeResponse::json(page);
  Json answer = Json::object();
  // Counts the whole list, not the page, so a client can tell when it has everything.
  answer["total"] = list.size();
  if (shape.first == Shape::no_list)
    answer["detail"] = "no list";
  else
    answer[shape.first == Shape::other_key ? shape.second : lots ? "lots" : "prices"] = std::move(page);
  return FakeResponse::json(answer);
}

}  // namespace kr::test
