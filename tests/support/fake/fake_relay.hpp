// The Telegram relay of the fake server: the five paths under /telegram/, each link bound to the secret of
// the installation that made it ("Authorization: Bearer <64 hex>"). A request without a well-formed
// secret is refused with 401; an installation sees, tests, uses and removes only its own link.
//
//   test::FakeRelay relay(service, {.bind_after_polls = 2});
//   ... /telegram/link/create, then the second /telegram/status of that installation reports it bound ...
//   relay.sent_texts()   // every /telegram/send text, in order
//
// Other answer shapes (odd truth values, lists, error pages, cut bodies) are scripted per request with
// FakeService::push_fault("/telegram/status", ...), which wins over these routes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "support/fake/fake_service.hpp"

namespace kr::test {

struct FakeRelayOptions {
  // After an installation has created a code, its n-th status request finds the link made (1: the first
  // one after the code); 0 never (tests bind with bind()).
  int bind_after_polls = 0;
  std::string username = "trader";  // the Telegram user name of every link the relay makes
  // The bot link of a new code: this text followed by the code.
  std::string bot_url_prefix = "https://t.me/KovraAuctionRadarBot?start=";
};

class FakeRelay {
 public:
  // Adds the relay's routes to `service` (which must outlive this object's use by requests).
  explicit FakeRelay(FakeService& service, FakeRelayOptions options = {});
  ~FakeRelay();
  FakeRelay(const FakeRelay&) = delete;
  FakeRelay& operator=(const FakeRelay&) = delete;

  // Links the installation with secret `hex` at once.
  void bind(const std::string& hex, const std::string& username = "trader");
  bool is_bound(const std::string& hex) const;
  // Answers the next link creations with this bot_url (no value: leave the key out) instead of the usual.
  void set_bot_url(std::optional<core::Json> bot_url);
  // Answers /telegram/send with {"ok": ok, "sent": sent} for linked installations.
  void set_send_answer(bool ok, bool sent);

  std::vector<std::string> sent_texts() const;  // /telegram/send texts, in order
  int tests_sent() const;                       // successful /telegram/test requests
  std::vector<std::string> codes() const;       // codes handed out, in order
  // Runs on the server's thread for every text sent (the demo prints it).
  void on_message(std::function<void(const std::string& text)> hook);

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace kr::test
