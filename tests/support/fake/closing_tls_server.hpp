// A TLS server on 127.0.0.1 that never answers properly: after the handshake it closes each connection,
// either at once (a client still sending its request fails while sending), once the whole request has
// arrived (the request went out, then the connection closed without an answer) or after writing fixed raw
// answer bytes. For the cases the fake service's HTTP library cannot produce.
//
//   test::ClosingTlsServer server(ca, test::ClosingTlsServer::Close::after_request);
//   client.send({.method = "POST", .url = server.base_url() + "/x", .body = "{}"});   // no answer
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "support/fake/test_ca.hpp"

namespace kr::test {

class ClosingTlsServer {
 public:
  enum class Close { after_handshake, after_request, after_answer };

  // `answer`: the bytes written back to each request with Close::after_answer.
  ClosingTlsServer(const TestCa& ca, Close when, std::string answer = {});
  ~ClosingTlsServer();  // stops accepting and joins its thread
  ClosingTlsServer(const ClosingTlsServer&) = delete;
  ClosingTlsServer& operator=(const ClosingTlsServer&) = delete;

  std::string base_url() const;                            // "https://127.0.0.1:<port>"
  int connections() const { return connections_.load(); }  // handshakes completed so far

 private:
  void serve();

  struct Tls;
  std::unique_ptr<Tls> tls_;
  Close when_;
  std::string answer_;
  std::intptr_t listen_fd_ = -1;  // a descriptor, on Windows a SOCKET
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

}  // namespace kr::test
