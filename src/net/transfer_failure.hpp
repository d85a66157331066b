// Inside src/net only: turns a failed libcurl transfer into the client's failure, "could not reach the
// server" (Unreachable) or "broke after sending" (BrokenAnswer), from the curl code and how far it got.
#pragma once

#include <curl/curl.h>

#include <string>

#include "net/http.hpp"

namespace kr::net::detail {

struct TransferProgress {
  bool request_sent = false;      // request line, headers and the whole body went out
  bool headers_complete = false;  // the answer's status line and headers arrived
  long status = 0;
  Headers headers;
  long long body_received = 0;
  long long body_expected = -1;  // Content-Length, or -1 when unknown
};

// Throws the failure for `code` (never CURLE_OK). `error_text` is curl's error buffer (may be empty).
[[noreturn]] void throw_transfer_failure(CURLcode code, const std::string& error_text,
                                         const TransferProgress& progress);

}  // namespace kr::net::detail
