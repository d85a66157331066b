// The plain values of one HTTPS exchange (request, answer, header list) and the two failures of the client:
// the server could not be reached, or the exchange broke after the request had gone out. No network here.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/failure.hpp"

namespace kr::net {

// Header fields in the order they came, looked up by name without regard to ASCII letter case.
class Headers {
 public:
  Headers() = default;
  Headers(std::initializer_list<std::pair<std::string, std::string>> fields) : fields_(fields) {}

  void add(std::string name, std::string value) { fields_.emplace_back(std::move(name), std::move(value)); }
  // The first field of that name: get("retry-after") finds "Retry-After: 3".
  std::optional<std::string> get(std::string_view name) const;
  std::vector<std::string> get_all(std::string_view name) const;
  bool contains(std::string_view name) const { return get(name).has_value(); }
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
  bool empty() const { return fields_.empty(); }
  void clear() { fields_.clear(); }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

// Receives the answer body piece by piece in place of HttpResponse::body (large downloads). An exception
// it throws ends the transfer and reaches the caller of send() unchanged.
using BodySink = std::function<void(std::string_view chunk)>;

struct HttpRequest {
  std::string method = "GET";  // GET, POST, PUT, DELETE, HEAD ...
  std::string url{};           // https only
  Headers headers{};           // sent as given; the client adds Host and Content-Length
  std::string body{};          // sent for every method but GET and HEAD
  BodySink body_sink{};        // optional
  // Optional: called once with the final answer's status and headers as soon as they have arrived, before
  // any of its body. An exception it throws ends the transfer and reaches the caller of send() unchanged
  // (for example to leave the body of an error status unread).
  std::function<void(long status, const Headers& headers)> on_head{};
  // Optional: this request's own connect and read time-outs in place of the client's.
  std::optional<std::chrono::milliseconds> connect_timeout{};
  std::optional<std::chrono::milliseconds> read_timeout{};
};

struct HttpResponse {
  long status = 0;
  Headers headers;
  std::string body;  // empty when the request had a body_sink
};

// The server could not be reached and nothing of the request was delivered: name lookup, refused or timed-out
// connection, TLS handshake or certificate check, failure while sending, an address the client cannot use.
// Kind "URLError"; reason is a short cause such as "certificate verify failed" or "connection refused".
class Unreachable : public core::Failure {
 public:
  Unreachable(std::string message, std::string reason)
      : Failure("URLError", std::move(message), std::move(reason)) {}
};

// The request was sent, then the exchange broke: kind "TimeoutError" (no data for the read time-out) or
// "ConnectionError" (connection closed or failed while waiting for or reading the answer). When the status
// line and headers had already arrived, status() and headers() carry them; status() is 0 otherwise.
class BrokenAnswer : public core::Failure {
 public:
  BrokenAnswer(std::string kind, std::string message, std::string reason, long status = 0,
               Headers headers = {})
      : Failure(std::move(kind), std::move(message), std::move(reason)),
        status_(status),
        headers_(std::move(headers)) {}
  long status() const noexcept { return status_; }
  const Headers& headers() const noexcept { return headers_; }

 private:
  long status_;
  Headers headers_;
};

// An answer arrived whole but with an HTTP error status; kind "HTTPError", message "HTTP <status>". Raised by
// callers that treat an error status as a failure (the client itself returns every answer).
class HttpStatusError : public core::Failure {
 public:
  explicit HttpStatusError(long status, std::string message = {})
      : Failure("HTTPError", message.empty() ? "HTTP " + std::to_string(status) : std::move(message)),
        status_(status) {}
  long status() const noexcept { return status_; }

 private:
  long status_;
};

// ASCII case-insensitive equality of header names.
bool same_header_name(std::string_view a, std::string_view b);

}  // namespace kr::net
