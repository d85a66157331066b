/*
 * Turns a libcurl error code into one of two exceptions, depending on whether the request got out.
 * For some codes the code alone settles it; for the rest the progress record does, and a complete
 * answer head counts as delivery even if the request was not fully sent. Every path throws, so
 * control does not come back to the caller.
 */
#include "net/transfer_failure.hpp"

#include <utility>

namespace kr::net::detail {
namespace {

// Short cause of a failure before the request reached the server.
std::string unreachable_reason(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "name resolution failed";
    case CURLE_COULDNT_CONNECT:
      return "connection refused";
    // Comes here only when the request was not fully sent and no complete head arrived; otherwise
    // the same code becomes a "TimeoutError" below.
    case CURLE_OPERATION_TIMEDOUT:
      return "connect timed out";
    case CURLE_PEER_FAILED_VERIFICATION:
      return "certificate verify failed";
    case CURLE_SSL_CONNECT_ERROR:
      return "TLS handshake failed";
    case CURLE_SSL_CACERT_BADFILE:
      return "certificate bundle unusable";
    case CURLE_SEND_ERROR:
      return "send failed";
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "unusable address";
    default:
      return curl_easy_strerror(code);
  }
}

// libcurl can leave its error buffer empty; the generic text for the code then takes its place.
std::string or_default(const std::string& text, CURLcode code) {
  return text.empty() ? std::string(curl_easy_strerror(code)) : text;
}

}  // namespace

void throw_transfer_failure(CURLcode code, const std::string& error_text, const TransferProgress& progress) {
  // Failures that can only happen before anything was delivered, whatever the counters say.
  const bool before_sending = code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY ||
                              code == CURLE_COULDNT_CONNECT || code == CURLE_PEER_FAILED_VERIFICATION ||
                              code == CURLE_SSL_CONNECT_ERROR || code == CURLE_SSL_CACERT_BADFILE ||
                              code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL;
  if (before_sending || (!progress.request_sent && !progress.headers_complete))
    throw Unreachable(or_default(error_text, code), unreachable_reason(code));

  // A head that broke off midway is not passed on: status stays 0 and the headers empty until the
  // head is complete.
  const long status = progress.headers_complete ? progress.status : 0;
  const Headers headers = progress.headers_complete ? progress.headers : Headers{};
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      throw BrokenAnswer("TimeoutError", "The read operation timed out", "", status, headers);
    case CURLE_GOT_NOTHING:
      throw BrokenAnswer("ConnectionError", "Remote end closed connection without response",
                         "connection closed", status, headers);
    case CURLE_PARTIAL_FILE: {
      std::string message = "Connection closed mid-answer";
      // A negative body_expected means the length is unknown, so the counts are left out. With 100
      // expected and 40 received the message ends in "(40 bytes read, 60 more expected)".
      if (progress.body_expected >= 0)
        message += " (" + std::to_string(progress.body_received) + " bytes read, " +
                   std::to_string(progress.body_expected - progress.body_received) + " more expected)";
      throw BrokenAnswer("ConnectionError", message, "incomplete read", status, headers);
    }
    case CURLE_RECV_ERROR:
      throw BrokenAnswer("ConnectionError", or_default(error_text, code), "receive failed", status, headers);
    default:
      throw BrokenAnswer("ConnectionError", or_default(error_text, code), curl_easy_strerror(code), status,
                         headers);
  }
}

}  // namespace kr::net::detail
