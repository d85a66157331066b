#include "net/https_client.hpp"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <exception>
#include <mutex>
#include <vector>

#include "net/ca_bundle.hpp"
#include "net/transfer_failure.hpp"

namespace kr::net {
namespace {

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

using SteadyTime = std::chrono::steady_clock::time_point;

// What one transfer collects through libcurl's callbacks.
struct Transfer {
  const HttpRequest* request = nullptr;
  bool connected = false;
  std::chrono::milliseconds read_timeout{0};
  SteadyTime last_activity = std::chrono::steady_clock::now();
  curl_off_t last_down = 0, last_up = 0;
  bool read_timed_out = false;
  detail::TransferProgress progress;
  bool in_final_headers = false;
  bool head_reported = false;  // request->on_head has run (trailers of a chunked body do not run it again)
  std::string body;
  std::size_t max_body_bytes = 0;
  bool body_too_large = false;
  // Whatever a callback threw (the body sink, a failed allocation): it must not unwind through libcurl, so
  // the callback ends the transfer and send() rethrows it once curl_easy_perform has returned.
  std::exception_ptr callback_failure;
};

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

void read_header_line(Transfer& t, std::string_view line) {
  // A status line starts a new answer (after any 1xx interim answer); once the final head is complete, the
  // lines are trailer fields of a chunked body, whatever they look like.
  if (!t.progress.headers_complete && line.starts_with("HTTP/")) {
    t.progress.headers.clear();
    t.progress.headers_complete = false;
    const auto space = line.find(' ');
    long status = 0;
    for (size_t i = space == std::string_view::npos ? line.size() : space + 1; i < line.size(); ++i) {
      if (line[i] < '0' || line[i] > '9') break;
      status = status * 10 + (line[i] - '0');
    }
    t.progress.status = status;
    t.in_final_headers = status >= 200;
    return;
  }
  const auto trimmed = trim_blanks(line);
  if (trimmed.empty()) {
    if (!t.in_final_headers) return;
    t.progress.headers_complete = true;
    if (t.request->on_head && !t.head_reported) {
      t.head_reported = true;
      t.request->on_head(t.progress.status, t.progress.headers);  // may throw: on_header ends the transfer
    }
    return;
  }
  const auto colon = trimmed.find(':');
  if (colon != std::string_view::npos && line.front() != ' ' && line.front() != '\t')
    t.progress.headers.add(std::string(trim_blanks(trimmed.substr(0, colon))),
                           std::string(trim_blanks(trimmed.substr(colon + 1))));
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  t.last_activity = std::chrono::steady_clock::now();
  try {
    read_header_line(t, std::string_view(data, n));
  } catch (...) {
    t.callback_failure = std::current_exception();
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  return n;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  t.last_activity = std::chrono::steady_clock::now();
  t.progress.body_received += static_cast<long long>(n);
  try {
    if (t.request->body_sink) {
      t.request->body_sink(std::string_view(data, n));
    } else if (n > t.max_body_bytes - t.body.size()) {
      t.body_too_large = true;
      return 0;  // ends the transfer with CURLE_WRITE_ERROR
    } else {
      t.body.append(data, n);
    }
  } catch (...) {
    t.callback_failure = std::current_exception();
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  return n;
}

// Called by libcurl once connected (new or kept-alive connection), just before the request goes out.
int on_connected(void* user, char*, char*, int, int) {
  auto& t = *static_cast<Transfer*>(user);
  t.connected = true;
  t.last_activity = std::chrono::steady_clock::now();
  return CURL_PREREQFUNC_OK;
}

// Called by libcurl at least about once a second: the read time-out is the longest silence once connected.
int on_progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto& t = *static_cast<Transfer*>(user);
  const SteadyTime now = std::chrono::steady_clock::now();
  if (!t.connected || down != t.last_down || up != t.last_up) {  // connecting (own time-out) or busy
    t.last_down = down;
    t.last_up = up;
    t.last_activity = now;
    return 0;
  }
  if (now - t.last_activity >= t.read_timeout) {
    t.read_timed_out = true;
    return 1;  // ends the transfer with CURLE_ABORTED_BY_CALLBACK
  }
  return 0;
}

// The server's own certificate must name its host among its subject alternative names (a host name or an
// address); one that names it only in its common name is refused, as browsers refuse it. libcurl goes on
// checking the chain and the host itself: this only narrows what the leaf may be.
int verify_leaf_names(int chain_ok, X509_STORE_CTX* store) {
  if (!chain_ok || X509_STORE_CTX_get_error_depth(store) != 0) return chain_ok;
  auto* names = static_cast<GENERAL_NAMES*>(
      X509_get_ext_d2i(X509_STORE_CTX_get_current_cert(store), NID_subject_alt_name, nullptr, nullptr));
  bool named = false;
  for (int i = 0; names && i < sk_GENERAL_NAME_num(names); ++i) {
    const int type = sk_GENERAL_NAME_value(names, i)->type;
    named = named || type == GEN_DNS || type == GEN_IPADD;
  }
  GENERAL_NAMES_free(names);
  if (named) return 1;
  X509_STORE_CTX_set_error(store, X509_V_ERR_HOSTNAME_MISMATCH);
  return 0;
}

// Called by libcurl for every new TLS context, after it has set its own verification up.
CURLcode on_ssl_context(CURL*, void* ssl_ctx, void*) {
  auto* ctx = static_cast<SSL_CTX*>(ssl_ctx);
  SSL_CTX_set_verify(ctx, SSL_CTX_get_verify_mode(ctx) | SSL_VERIFY_PEER, &verify_leaf_names);
  return CURLE_OK;
}

}  // namespace

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw core::Failure("SSLError", "the HTTP library cannot be initialised");
  });
}

struct HttpsClient::Impl {
  std::string ca_pem;
  HttpsOptions options;
  std::mutex idle_lock;
  std::vector<Easy> idle;  // one handle per request in flight, kept for its open connections

  Easy acquire() {
    {
      std::lock_guard lock(idle_lock);
      if (!idle.empty()) {
        Easy h = std::move(idle.back());
        idle.pop_back();
        return h;
      }
    }
    Easy h(curl_easy_init());
    if (!h) throw std::bad_alloc();
    return h;
  }

  void release(Easy h) {
    std::lock_guard lock(idle_lock);
    idle.push_back(std::move(h));
  }

  void configure(CURL* h, const HttpRequest& req, Transfer& t, curl_slist* headers,
                 char* error_buffer) const {
    curl_easy_reset(h);  // keeps the handle's open connections and TLS sessions
    curl_easy_setopt(h, CURLOPT_URL, req.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Connect directly: the program reads no proxy settings from the environment.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);

    // Trust exactly the given bundle: the blob, and no default file or folder of the system.
    curl_blob ca{const_cast<char*>(ca_pem.data()), ca_pem.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &ca);
    curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &on_ssl_context);

    const auto connect_timeout = req.connect_timeout.value_or(options.connect_timeout);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_timeout.count()));
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &on_connected);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &t);
    t.read_timeout = req.read_timeout.value_or(options.read_timeout);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);

    if (req.method == "GET") {
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (req.method == "HEAD") {
      curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
      if (req.method == "POST")
        curl_easy_setopt(h, CURLOPT_POST, 1L);
      else
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, req.method.c_str());
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, req.body.data());
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);

    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  }
};

HttpsClient::HttpsClient(std::string ca_pem, HttpsOptions options) : impl_(std::make_unique<Impl>()) {
  count_pem_certificates(ca_pem);
  global_init();
  impl_->ca_pem = std::move(ca_pem);
  impl_->options = options;
}

HttpsClient::~HttpsClient() = default;

const HttpsOptions& HttpsClient::options() const noexcept {
  return impl_->options;
}

HttpResponse HttpsClient::send(const HttpRequest& request) const {
  Slist headers;
  auto add_line = [&headers](const std::string& line) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (!grown) throw std::bad_alloc();
    (void)headers.release();  // `grown` is the same list, one entry longer
    headers.reset(grown);
  };
  bool has_expect = false;
  for (const auto& [name, value] : request.headers.fields()) {
    has_expect = has_expect || same_header_name(name, "Expect");
    add_line(value.empty() ? name + ";" : name + ": " + value);
  }
  if (!has_expect) add_line("Expect:");  // no "100-continue" round trip before the body

  Transfer t;
  t.request = &request;
  t.max_body_bytes = impl_->options.max_body_bytes;
  char error_buffer[CURL_ERROR_SIZE] = {};
  Easy h = impl_->acquire();
  impl_->configure(h.get(), request, t, headers.get(), error_buffer);
  CURLcode code = curl_easy_perform(h.get());
  if (code == CURLE_ABORTED_BY_CALLBACK && t.read_timed_out) code = CURLE_OPERATION_TIMEDOUT;

  curl_off_t body_bytes_sent = 0, content_length = -1;
  long request_size = 0;
  curl_easy_getinfo(h.get(), CURLINFO_REQUEST_SIZE, &request_size);
  curl_easy_getinfo(h.get(), CURLINFO_SIZE_UPLOAD_T, &body_bytes_sent);
  curl_easy_getinfo(h.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &content_length);
  curl_easy_setopt(h.get(), CURLOPT_ERRORBUFFER, nullptr);
  impl_->release(std::move(h));

  if (t.callback_failure) std::rethrow_exception(t.callback_failure);
  if (t.body_too_large)  // the status line and headers came before any of the body
    throw BrokenAnswer("ConnectionError",
                       "The answer is larger than " + std::to_string(t.max_body_bytes) + " bytes",
                       "answer too large", t.progress.status, t.progress.headers);
  if (code != CURLE_OK) {
    const bool has_body = request.method != "GET" && request.method != "HEAD";
    t.progress.request_sent =
        request_size > 0 && (!has_body || body_bytes_sent >= static_cast<curl_off_t>(request.body.size()));
    t.progress.body_expected = content_length;
    detail::throw_transfer_failure(code, error_buffer, t.progress);
  }
  HttpResponse response;
  response.status = t.progress.status;
  response.headers = std::move(t.progress.headers);
  response.body = std::move(t.body);
  return response;
}

}  // namespace kr::net
