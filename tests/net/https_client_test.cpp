#include "net/https_client.hpp"

#include <gtest/gtest.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN  // no wincrypt.h, whose X509_NAME clashes with OpenSSL's
#include <winsock2.h>
// After winsock2.h.
#include <iphlpapi.h>
#include <windows.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "support/fake/closing_tls_server.hpp"
#include "support/fake/fake_service.hpp"

// Allocation failure on demand: while a thread has set a limit, every C++ allocation above it on that
// thread throws std::bad_alloc, as on a machine that has run out of memory. Both halves are replaced, so
// every allocation and its release pair up (the sanitizer build checks that). The releases are kept out of
// line: inlined, GCC sees std::free meet a pointer from operator new and warns of a mismatch that is not one.
namespace {
thread_local std::size_t allocation_limit = 0;  // 0: no limit
}  // namespace

void* operator new(std::size_t size) {
  if (allocation_limit != 0 && size > allocation_limit) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace kr::net {
namespace {

using test::FakeResponse;
using test::FakeService;
using test::Fault;

// A TCP port on 127.0.0.1 that accepts connections into its backlog but never answers (nobody calls
// accept), so a TLS handshake there hangs until the connect time-out.
class SilentListener {
 public:
  SilentListener() {
#ifdef _WIN32
    WSADATA wsa{};
    ::WSAStartup(MAKEWORD(2, 2), &wsa);  // counted, as the HTTP library's own
    using Length = int;
#else
    using Length = socklen_t;
#endif
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);
    Length len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~SilentListener() {
#ifdef _WIN32
    ::closesocket(fd_);
    ::WSACleanup();
#else
    ::close(fd_);
#endif
  }
  int port() const {
    return port_;
  }

 private:
#ifdef _WIN32
  SOCKET fd_ = INVALID_SOCKET;
#else
  int fd_ = -1;
#endif
  int port_ = 0;
};

// Sets the allocation limit of this thread for its lifetime.
class AllocationLimit {
 public:
  explicit AllocationLimit(std::size_t bytes) { allocation_limit = bytes; }
  ~AllocationLimit() { allocation_limit = 0; }
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;
};

// Sockets this process holds open (client and server ends alike): on Windows its entries of the system's
// TCP table.
int open_sockets() {
  int count = 0;
#ifdef _WIN32
  std::vector<char> table(1 << 16);
  for (;;) {
    DWORD size = static_cast<DWORD>(table.size());
    const DWORD got = GetExtendedTcpTable(table.data(), &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_ALL, 0);
    if (got == ERROR_INSUFFICIENT_BUFFER) {
      table.resize(size);
      continue;
    }
    EXPECT_EQ(got, static_cast<DWORD>(NO_ERROR));
    break;
  }
  const auto* rows = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(table.data());
  for (DWORD i = 0; i < rows->dwNumEntries; ++i)
    if (rows->table[i].dwOwningPid == GetCurrentProcessId()) ++count;
#else
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(fd.path(), ec).string().starts_with("socket:")) ++count;
  }
#endif
  return count;
}

// Polls `condition` for up to five seconds.
bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A port on 127.0.0.1 where nothing listens.
int closed_port() {
  SilentListener l;
  return l.port();
}

class HttpsClientTest : public ::testing::Test {
 protected:
  FakeService svc;  // declared first: outlives the clients and their open connections
  HttpsOptions quick{std::chrono::seconds(1), std::chrono::seconds(1)};

  HttpRequest get(const std::string& path) { return {.method = "GET", .url = svc.base_url() + path}; }
};

TEST_F(HttpsClientTest, PostSendsMethodHeadersAndBodyAndReturnsTheAnswer) {
  svc.add_route("POST", "/echo", [](const test::RecordedRequest& r) {
    return FakeResponse{
        201, {{"Retry-After", "7"}, {"X-Seen", r.body}}, "answer \xd0\xbe\xd0\xba", "text/plain"};
  });
  HttpsClient client(svc.ca_pem());
  const HttpResponse res =
      client.send({.method = "POST",
                   .url = svc.base_url() + "/echo",
                   .headers = {{"Content-Type", "application/json"}, {"User-Agent", "t/1"}},
                   .body = R"({"a": 1})"});
  EXPECT_EQ(res.status, 201);
  EXPECT_EQ(res.body, "answer \xd0\xbe\xd0\xba");
  EXPECT_EQ(res.headers.get("retry-after"), "7");
  EXPECT_EQ(res.headers.get("RETRY-AFTER"), "7");
  EXPECT_EQ(res.headers.get("x-seen"), R"({"a": 1})");
  EXPECT_EQ(res.headers.get("Content-Type"), "text/plain");
  EXPECT_FALSE(res.headers.get("Location").has_value());

  const auto seen = svc.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/echo");
  EXPECT_EQ(seen[0].body, R"({"a": 1})");
  EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
  EXPECT_EQ(seen[0].header("User-Agent"), "t/1");
  EXPECT_EQ(seen[0].header("Content-Length"), "8");
  EXPECT_FALSE(seen[0].header("Expect").has_value());  // no 100-continue round trip
}

TEST_F(HttpsClientTest, ErrorStatusesAndRedirectsComeBackAsAnswers) {
  svc.add_route("GET", "/moved", [](const test::RecordedRequest&) {
    return FakeResponse{302, {{"Location", "/elsewhere"}}, "", "text/plain"};
  });
  svc.push_fault("/broken", Fault::status(503, "упал"));
  HttpsClient client(svc.ca_pem());

  const HttpResponse moved = client.send(get("/moved"));
  EXPECT_EQ(moved.status, 302);  // not followed
  EXPECT_EQ(moved.headers.get("location"), "/elsewhere");

  const HttpResponse broken = client.send(get("/broken"));
  EXPECT_EQ(broken.status, 503);
  EXPECT_EQ(broken.body, R"({"detail":"упал"})");

  ASSERT_EQ(svc.request_count(), 2u);  // the redirect's target was never asked for
  EXPECT_EQ(svc.requests()[1].path, "/broken");
}

TEST_F(HttpsClientTest, KeepsTheConnectionOpenBetweenRequests) {
  HttpsClient client(svc.ca_pem());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(client.send(get("/nothing")).status, 404);
  const auto seen = svc.requests();
  ASSERT_EQ(seen.size(), 4u);
  for (const auto& r : seen) EXPECT_EQ(r.remote_port, seen[0].remote_port);
}

TEST_F(HttpsClientTest, SixThreadsShareOneClient) {
  svc.add_route("GET", "/n/(\\d+)", [](const test::RecordedRequest& r) {
    return FakeResponse{200, {}, r.path.substr(3), "text/plain"};
  });
  HttpsClient client(svc.ca_pem());
  std::atomic<int> wrong = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        const std::string n = std::to_string(t * 100 + i);
        const HttpResponse res = client.send(get("/n/" + n));
        if (res.status != 200 || res.body != n) ++wrong;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  std::set<int> connections;
  for (const auto& r : svc.requests()) connections.insert(r.remote_port);
  EXPECT_EQ(svc.request_count(), 150u);
  EXPECT_LE(connections.size(), 6u);  // each handle keeps its connection
}

TEST_F(HttpsClientTest, BodySinkReceivesTheBodyAndItsFailureReachesTheCaller) {
  svc.add_route("GET", "/big", [](const test::RecordedRequest&) {
    return FakeResponse{200, {}, std::string(300000, 'x'), "application/octet-stream"};
  });
  HttpsClient client(svc.ca_pem());
  std::size_t received = 0;
  HttpRequest req = get("/big");
  req.body_sink = [&](std::string_view chunk) { received += chunk.size(); };
  const HttpResponse res = client.send(req);
  EXPECT_EQ(received, 300000u);
  EXPECT_TRUE(res.body.empty());

  req.body_sink = [](std::string_view) { throw core::Failure("ValueError", "too big"); };
  try {
    client.send(req);
    FAIL() << "no failure";
  } catch (const core::Failure& f) {
    EXPECT_EQ(f.kind(), "ValueError");
    EXPECT_EQ(f.message(), "too big");
  }
}

TEST_F(HttpsClientTest, OnHeadSeesTheStatusBeforeTheBodyAndCanLeaveTheBodyUnread) {
  svc.add_route("GET", "/missing", [](const test::RecordedRequest&) {
    return FakeResponse{404, {{"X-Why", "gone"}}, std::string(300000, 'x'), "text/html"};
  });
  HttpsClient client(svc.ca_pem());
  HttpRequest req = get("/missing");
  std::vector<long> heads;
  std::size_t body_before_head = 0, received = 0;
  req.on_head = [&](long status, const Headers& headers) {
    heads.push_back(status);
    body_before_head = received;
    EXPECT_EQ(headers.get("x-why"), "gone");
  };
  req.body_sink = [&](std::string_view chunk) { received += chunk.size(); };
  EXPECT_EQ(client.send(req).status, 404);
  EXPECT_EQ(heads, std::vector<long>{404});
  EXPECT_EQ(body_before_head, 0u);
  EXPECT_EQ(received, 300000u);

  received = 0;
  req.on_head = [](long status, const Headers&) { throw core::Failure("HTTPError", std::to_string(status)); };
  try {
    client.send(req);
    FAIL() << "no failure";
  } catch (const core::Failure& f) {
    EXPECT_EQ(f.kind(), "HTTPError");
    EXPECT_EQ(f.message(), "404");
  }
  EXPECT_EQ(received, 0u);
}

// Memory running out while an answer is kept must not unwind through the HTTP library: the failure reaches
// the caller after the transfer has ended cleanly, the client keeps working, and no connection is left
// behind (an interrupted transfer used to keep its socket open, and the server's writer with it).
TEST_F(HttpsClientTest, AllocationFailureWhileReadingReachesTheCallerAndLeavesNoConnection) {
  const std::string big(4 << 20, 'x');
  svc.add_route("GET", "/big", [&big](const test::RecordedRequest&) {
    return FakeResponse{200, {}, big, "application/octet-stream"};
  });
  const int sockets_before = open_sockets();
  {
    HttpsClient client(svc.ca_pem());
    {
      const AllocationLimit limit(1 << 20);
      EXPECT_THROW(client.send(get("/big")), std::bad_alloc);
    }
    EXPECT_EQ(client.send(get("/big")).body, big);
  }
  EXPECT_TRUE(eventually([&] { return open_sockets() <= sockets_before; }))
      << open_sockets() << " sockets open, " << sockets_before << " before";
}

// ---- enormous answers: the body kept in memory is limited ----------------------------------------------

TEST_F(HttpsClientTest, AnAnswerBodyBeyondTheLimitEndsAsABrokenAnswer) {
  HttpsOptions small = quick;
  small.max_body_bytes = 64 << 10;
  HttpsClient client(svc.ca_pem(), small);

  svc.push_fault(Fault::huge_body(64 << 10));
  EXPECT_EQ(client.send(get("/at-the-limit")).body.size(), 64u << 10);
  for (int status : {200, 500}) {
    SCOPED_TRACE(status);
    svc.push_fault(Fault::huge_body((64 << 10) + 1, status));
    try {
      client.send(get("/one-byte-more"));
      ADD_FAILURE() << "no failure";
    } catch (const BrokenAnswer& f) {
      EXPECT_EQ(f.kind(), "ConnectionError");
      EXPECT_EQ(f.reason(), "answer too large");
      EXPECT_EQ(f.message(), "The answer is larger than 65536 bytes");
      EXPECT_EQ(f.status(), status);
    }
  }

  // A body sink decides for itself.
  std::size_t received = 0;
  HttpRequest req = get("/to-a-sink");
  req.body_sink = [&](std::string_view chunk) { received += chunk.size(); };
  svc.push_fault(Fault::huge_body(1 << 20));
  EXPECT_EQ(client.send(req).status, 200);
  EXPECT_EQ(received, 1u << 20);
}

// The defaults are what the auction proxy's requests use: 40 s to connect and for each wait for data, and
// an answer limit far above the few tens of kilobytes of 200 lots or sales.
TEST_F(HttpsClientTest, TheDefaultLimitStopsAnEnormousAnswer) {
  HttpsClient client(svc.ca_pem());
  EXPECT_EQ(client.options().connect_timeout, std::chrono::seconds(40));
  EXPECT_EQ(client.options().read_timeout, std::chrono::seconds(40));
  EXPECT_EQ(client.options().max_body_bytes, 8u << 20);
  svc.push_fault(Fault::huge_body(256 << 20));
  EXPECT_THROW(client.send(get("/enormous")), BrokenAnswer);
  EXPECT_EQ(client.send(get("/next")).status, 404);  // the client goes on working
}

TEST(HttpsClientBundle, RefusesABundleWithoutCertificates) {
  for (const std::string& pem :
       {std::string(), std::string("not a certificate"),
        std::string("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n")}) {
    try {
      HttpsClient client(pem);
      ADD_FAILURE() << "accepted: " << pem;
    } catch (const core::Failure& f) {
      EXPECT_EQ(f.kind(), "SSLError");
    }
  }
  // A bundle of several certificates with text between them is fine.
  const std::string two = test::TestCa::make().cert_pem() + "# comment\n" + test::TestCa::make().cert_pem();
  EXPECT_NO_THROW(HttpsClient{two});
}

// ---- could not reach the server: Unreachable, and the server saw nothing ----------------------------

TEST_F(HttpsClientTest, FailuresBeforeSendingAreUnreachable) {
  const test::TestCa other_ca = test::TestCa::make("Other CA");
  test::FakeServiceOptions misnamed;  // trusted CA, certificate for another host only
  misnamed.ca = svc.ca();
  misnamed.server_dns_names = {"other.example"};
  misnamed.server_ip_addresses = {};
  test::FakeService wrong_host(misnamed);
  test::FakeServiceOptions common_name_only;  // trusted CA, the host only in the common name
  common_name_only.ca = svc.ca();
  common_name_only.server_dns_names = {};
  common_name_only.server_ip_addresses = {};
  common_name_only.server_common_name = "127.0.0.1";
  test::FakeService no_alt_names(common_name_only);

  SilentListener silent;
  const int refused = closed_port();
  struct Row {
    std::string name;
    std::string ca;
    std::string url;
    std::string reason;
  };
  const std::vector<Row> rows = {
      {"certificate of an untrusted CA", other_ca.cert_pem(), svc.base_url() + "/x",
       "certificate verify failed"},
      {"certificate for another host", svc.ca_pem(), wrong_host.base_url() + "/x",
       "certificate verify failed"},
      {"host named only in the common name, as browsers refuse it", svc.ca_pem(),
       no_alt_names.base_url() + "/x", "certificate verify failed"},
      {"refused connection", svc.ca_pem(), "https://127.0.0.1:" + std::to_string(refused) + "/x",
       "connection refused"},
      {"TLS handshake never answered", svc.ca_pem(),
       "https://127.0.0.1:" + std::to_string(silent.port()) + "/x", "connect timed out"},
      {"name that does not resolve", svc.ca_pem(), "https://no-such-host.invalid/x",
       "name resolution failed"},
      {"plain http address", svc.ca_pem(), "http://127.0.0.1:" + std::to_string(svc.port()) + "/x",
       "unusable address"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HttpsClient client(row.ca, quick);
    try {
      client.send({.method = "POST", .url = row.url, .body = "{}"});
      ADD_FAILURE() << "no failure";
    } catch (const Unreachable& f) {
      EXPECT_EQ(f.kind(), "URLError");
      EXPECT_EQ(f.reason(), row.reason);
      EXPECT_FALSE(f.message().empty());
    }
  }
  EXPECT_EQ(svc.request_count(), 0u);
  EXPECT_EQ(wrong_host.request_count(), 0u);
  EXPECT_EQ(no_alt_names.request_count(), 0u);
}

// The server closes the connection without answering: while the request is still being sent, nothing was
// delivered (Unreachable); once the whole request is out, the exchange broke (BrokenAnswer).
TEST_F(HttpsClientTest, AConnectionClosedWithoutAnAnswer) {
  HttpsClient client(svc.ca_pem(), quick);
  const test::ClosingTlsServer at_once(svc.ca(), test::ClosingTlsServer::Close::after_handshake);
  try {
    client.send({.method = "POST", .url = at_once.base_url() + "/x", .body = std::string(32 << 20, 'x')});
    ADD_FAILURE() << "no failure";
  } catch (const Unreachable& f) {
    EXPECT_EQ(f.kind(), "URLError");  // reason: a failed send, or the reset seen while sending
  }
  EXPECT_EQ(at_once.connections(), 1);

  const test::ClosingTlsServer after_request(svc.ca(), test::ClosingTlsServer::Close::after_request);
  try {
    client.send({.method = "POST", .url = after_request.base_url() + "/x", .body = "{}"});
    ADD_FAILURE() << "no failure";
  } catch (const BrokenAnswer& f) {
    EXPECT_EQ(f.kind(), "ConnectionError");
    EXPECT_EQ(f.message(), "Remote end closed connection without response");
    EXPECT_EQ(f.status(), 0);
  }
  EXPECT_EQ(after_request.connections(), 1);
}

// Trailer fields of a chunked body come after the head: one whose name starts like a status line
// ("HTTP/1.1: 500") must not replace the answer's status and headers.
TEST_F(HttpsClientTest, ATrailerLikeAStatusLineDoesNotReplaceTheAnswer) {
  HttpsClient client(svc.ca_pem(), quick);
  const test::ClosingTlsServer server(svc.ca(), test::ClosingTlsServer::Close::after_answer,
                                      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nX-Head: kept\r\n\r\n"
                                      "2\r\n[]\r\n0\r\nHTTP/1.1: 500\r\n\r\n");
  const HttpResponse answer = client.send({.method = "GET", .url = server.base_url() + "/x"});
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.headers.get("X-Head"), "kept");
  EXPECT_EQ(answer.body, "[]");
}

// ---- failed after sending: BrokenAnswer, the server saw the request ---------------------------------

TEST_F(HttpsClientTest, FailuresAfterSendingAreBrokenAnswers) {
  struct Row {
    std::string name;
    Fault fault;
    std::string kind;
    std::string reason;
    long status;  // carried when the headers had arrived
  };
  const std::vector<Row> rows = {
      {"no answer within the read time-out", Fault::slow_headers(3), "TimeoutError", "", 0},
      {"answer stalls mid-body", Fault::slow_body(3), "TimeoutError", "", 404},
      {"connection closed mid-answer", Fault::close_mid_answer(), "ConnectionError", "incomplete read", 404},
      {"error answer closed mid-body",
       Fault::close_mid_answer(FakeResponse::json({{"detail", std::string(200, 'd')}}, 500)),
       "ConnectionError", "incomplete read", 500},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    svc.clear_requests();
    svc.push_fault(row.fault);
    HttpsClient client(svc.ca_pem(), quick);
    try {
      client.send({.method = "POST", .url = svc.base_url() + "/stalzone/none", .body = "{}"});
      ADD_FAILURE() << "no failure";
    } catch (const BrokenAnswer& f) {
      EXPECT_EQ(f.kind(), row.kind);
      EXPECT_EQ(f.reason(), row.reason);
      EXPECT_EQ(f.status(), row.status);
      if (row.status) {
        EXPECT_TRUE(f.headers().contains("content-length"));
      }
    }
    EXPECT_EQ(svc.request_count(), 1u);
  }
}

TEST_F(HttpsClientTest, ASlowAnswerWithinTheReadTimeOutArrives) {
  // Pauses of 0.4 s, well within read time-outs of 5 s, so a loaded machine still gets its answers.
  svc.push_fault(Fault::slow_headers(0.4));
  svc.push_fault(Fault::slow_body(0.4));
  HttpsClient client(svc.ca_pem(), HttpsOptions{std::chrono::seconds(5), std::chrono::seconds(5)});
  EXPECT_EQ(client.send(get("/a")).status, 404);
  const HttpResponse second = client.send(get("/b"));
  EXPECT_EQ(second.status, 404);
  EXPECT_EQ(second.body, R"({"detail":"Not Found"})");
}

}  // namespace
}  // namespace kr::net
