// The program's one HTTPS client: trusts exactly the certificate-authority bundle it is given (not the
// system store), verifies the server's certificate and host name (named among the certificate's subject
// alternative names; the common name alone is refused, as browsers refuse it), follows no redirects, and
// gives up after a connect time-out or a read time-out (no data for that long). Safe to use from any
// number of threads.
//
//   net::HttpsClient client(ca_pem);
//   auto answer = client.send({.method = "POST", .url = base + "/stalzone/proxy", .headers = {...},
//                              .body = bytes});
//   answer.status, answer.headers.get("Retry-After"), answer.body
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "net/http.hpp"

namespace kr::net {

struct HttpsOptions {
  std::chrono::milliseconds connect_timeout{40000};  // name lookup, TCP and TLS handshake together
  std::chrono::milliseconds read_timeout{
      40000};  // longest silence once connected (checked about each second)
  // Largest answer body kept in memory (HttpResponse::body); a longer one ends the exchange with a
  // BrokenAnswer, so an endless or enormous answer cannot use up the memory. Auction answers of 200 records
  // are well below 1 MiB. Bodies given to a body_sink are not limited here.
  std::size_t max_body_bytes = 8u << 20;
};

class HttpsClient {
 public:
  // `ca_pem`: the trusted root certificates in PEM form. Throws Failure("SSLError", ...) when it holds no
  // readable certificate. The first client of the process also initialises the HTTP library.
  explicit HttpsClient(std::string ca_pem, HttpsOptions options = {});
  ~HttpsClient();
  HttpsClient(const HttpsClient&) = delete;
  HttpsClient& operator=(const HttpsClient&) = delete;

  // One exchange. Returns every answer that arrives whole, whatever its status (no status is an error here).
  // Throws Unreachable when nothing reached the server, BrokenAnswer when the exchange broke after sending
  // or the body passed max_body_bytes, and whatever the request's on_head or body_sink throws (or
  // std::bad_alloc when memory runs out while the answer is kept). Connections are kept open and reused
  // between calls.
  HttpResponse send(const HttpRequest& request) const;

  const HttpsOptions& options() const noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Initialises the HTTP library for the process; idempotent. HttpsClient's constructor calls it, so calling it
// from main() before any thread starts is only needed when a client is made later on another thread.
void global_init();

}  // namespace kr::net
