#include "support/fake/closing_tls_server.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN  // no wincrypt.h, whose X509_NAME clashes with OpenSSL's
#include <winsock2.h>
#else
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif
#include <openssl/ssl.h>

#include <stdexcept>
#include <utility>

namespace kr::test {

// SSL_CTX_free accepts null, so this also cleans up when creating the context failed.
struct ClosingTlsServer::Tls {
  SSL_CTX* ctx = nullptr;
  ~Tls() { SSL_CTX_free(ctx); }
};

namespace {

#ifdef _WIN32
using Socket = SOCKET;
using Length = int;
constexpr Socket NO_SOCKET = INVALID_SOCKET;
void close_socket(Socket s) {
  ::closesocket(s);
}
int wait_readable(Socket s, int ms) {
  WSAPOLLFD p{s, POLLRDNORM, 0};
  return ::WSAPoll(&p, 1, ms);
}
#else
using Socket = int;
using Length = socklen_t;
constexpr Socket NO_SOCKET = -1;
void close_socket(Socket s) {
  ::close(s);
}
int wait_readable(Socket s, int ms) {
  pollfd p{s, POLLIN, 0};
  return ::poll(&p, 1, ms);
}
#endif

// Reads the request head and, when it names a Content-Length, that many body bytes.
void read_request(SSL* ssl) {
  std::string data;
  char buf[16384];
  // npos means that the end of the head has not been seen yet.
  std::size_t wanted = std::string::npos;
  while (wanted == std::string::npos || data.size() < wanted) {
    const int n = SSL_read(ssl, buf, sizeof buf);
    // The client closed or the connection failed; the caller goes on to close it either way.
    if (n <= 0) return;
    data.append(buf, static_cast<std::size_t>(n));
    const std::size_t head_end = data.find("\r\n\r\n");
    if (wanted == std::string::npos && head_end != std::string::npos) {
      std::size_t length = 0;
      const std::size_t at = data.find("Content-Length: ");
      // The name is matched in this exact spelling and only inside the head; 16 is its length with
      // colon and blank. A head ending at 100 with length 2 makes wanted 106.
      if (at != std::string::npos && at < head_end) length = std::stoul(data.substr(at + 16));
      wanted = head_end + 4 + length;
    }
  }
}

}  // namespace

ClosingTlsServer::ClosingTlsServer(const TestCa& ca, Close when, std::string answer)
    : tls_(std::make_unique<Tls>()), when_(when), answer_(std::move(answer)) {
  tls_->ctx = SSL_CTX_new(TLS_server_method());
  if (!tls_->ctx || !use_identity(*tls_->ctx, ca.issue_server()))
    throw std::runtime_error("closing TLS server: TLS setup failed");
#ifdef _WIN32
  WSADATA wsa{};
  ::WSAStartup(MAKEWORD(2, 2), &wsa);  // counted: one more user of the socket library
#endif
  const Socket listener = ::socket(AF_INET, SOCK_STREAM, 0);
  listen_fd_ = static_cast<std::intptr_t>(listener);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Length len = sizeof addr;
  if (listener == NO_SOCKET || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("closing TLS server: cannot listen");
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { serve(); });
}

ClosingTlsServer::~ClosingTlsServer() {
  // The order matters: closing the listener before the join would leave serve() polling a
  // descriptor that is closed or already reused.
  stopping_ = true;
  thread_.join();
  close_socket(static_cast<Socket>(listen_fd_));
#ifdef _WIN32
  ::WSACleanup();
#endif
}

std::string ClosingTlsServer::base_url() const {
  return "https://127.0.0.1:" + std::to_string(port_);
}

void ClosingTlsServer::serve() {
  while (!stopping_) {
    const auto listener = static_cast<Socket>(listen_fd_);
    if (wait_readable(listener, 50) <= 0) continue;
    const Socket fd = ::accept(listener, nullptr, nullptr);
    if (fd == NO_SOCKET) continue;
    SSL* ssl = SSL_new(tls_->ctx);
    SSL_set_fd(ssl, static_cast<int>(fd));
    if (SSL_accept(ssl) == 1) {
      ++connections_;
      if (when_ != Close::after_handshake) {
        read_request(ssl);
        if (when_ == Close::after_answer) SSL_write(ssl, answer_.data(), static_cast<int>(answer_.size()));
        SSL_shutdown(ssl);  // a clean close: the client reads the end of the stream, not a broken one
      }
    }
    SSL_free(ssl);
    close_socket(fd);  // unread request bytes make the kernel reset the connection
  }
}

}  // namespace kr::test
