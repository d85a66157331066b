#include "support/fake/closing_tls_server.hpp"

#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace kr::test {

struct ClosingTlsServer::Tls {
  SSL_CTX* ctx = nullptr;
  ~Tls() { SSL_CTX_free(ctx); }
};

namespace {

// Reads the request head and, when it names a Content-Length, that many body bytes.
void read_request(SSL* ssl) {
  std::string data;
  char buf[16384];
  std::size_t wanted = std::string::npos;
  while (wanted == std::string::npos || data.size() < wanted) {
    const int n = SSL_read(ssl, buf, sizeof buf);
    if (n <= 0) return;
    data.append(buf, static_cast<std::size_t>(n));
    const std::size_t head_end = data.find("\r\n\r\n");
    if (wanted == std::string::npos && head_end != std::string::npos) {
      std::size_t length = 0;
      const std::size_t at = data.find("Content-Length: ");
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
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 8) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("closing TLS server: cannot listen");
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { serve(); });
}

ClosingTlsServer::~ClosingTlsServer() {
  stopping_ = true;
  thread_.join();
  ::close(listen_fd_);
}

std::string ClosingTlsServer::base_url() const {
  return "https://127.0.0.1:" + std::to_string(port_);
}

void ClosingTlsServer::serve() {
  while (!stopping_) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) continue;
    SSL* ssl = SSL_new(tls_->ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
      ++connections_;
      if (when_ != Close::after_handshake) {
        read_request(ssl);
        if (when_ == Close::after_answer) SSL_write(ssl, answer_.data(), static_cast<int>(answer_.size()));
        SSL_shutdown(ssl);  // a clean close: the client reads the end of the stream, not a broken one
      }
    }
    SSL_free(ssl);
    ::close(fd);  // unread request bytes make the kernel reset the connection
  }
}

}  // namespace kr::test
