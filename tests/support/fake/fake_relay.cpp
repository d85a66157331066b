#include "support/fake/fake_relay.hpp"

#include <map>
#include <mutex>

#include "support/fake/auction_data.hpp"

namespace kr::test {

namespace {

using core::Json;

// A default Link is an unlinked installation; answer() reports the name and time only while bound
// is true.
struct Link {
  bool bound = false;
  std::string username;
  std::string bound_at;
  std::optional<int> polls_left;  // set once a code exists and the relay binds by itself
};

FakeResponse refuse(int status, const char* detail) {
  Json body = Json::object();
  body["detail"] = detail;
  return FakeResponse::json(body, status);
}

// The 64 hex digits of "Authorization: Bearer <hex>", or no value.
std::optional<std::string> secret_of(const RecordedRequest& request) {
  const std::optional<std::string> header = request.header("Authorization");
  constexpr std::string_view SCHEME = "Bearer ";
  if (!header || header->rfind(SCHEME, 0) != 0) return std::nullopt;
  std::string hex = header->substr(SCHEME.size());
  if (hex.size() != 64) return std::nullopt;
  for (char c : hex)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  return hex;
}

}  // namespace

struct FakeRelay::Impl {
  FakeRelayOptions options;
  mutable std::mutex lock;
  std::map<std::string, Link> links;  // by secret
  // Two layers: no outer value means the usual prefix and code, an outer value without an inner
  // one leaves the key out, and an inner value is sent as it is.
  std::optional<std::optional<Json>> bot_url;
  bool send_ok = true, send_sent = true;
  std::vector<std::string> sent;
  std::vector<std::string> codes;
  int tests = 0;
  std::function<void(const std::string&)> hook;

  // The caller holds the lock. The time comes from the number of codes so far instead of a clock,
  // so it repeats between runs: after three codes it ends in 12:00:03. Clearing polls_left ends
  // the countdown.
  void make_bound(Link& link, const std::string& username) {
    link.bound = true;
    link.username = username;
    link.bound_at = iso_utc(1714564800 + static_cast<std::int64_t>(codes.size()));
    link.polls_left.reset();
  }

  FakeResponse answer(const std::string& path, const RecordedRequest& request) {
    const std::optional<std::string> secret = secret_of(request);
    if (!secret) return refuse(401, "Нет ключа установки.");
    std::function<void(const std::string&)> notify;
    std::string text;
    FakeResponse response;
    {
      std::lock_guard hold(lock);
      // Creates an unlinked entry for a secret seen for the first time.
      Link& link = links[*secret];
      if (path == "status") {
        // With bind_after_polls at 2 the first status leaves 1 and reports unbound; the second
        // reaches 0, binds, and already reports it.
        if (link.polls_left && --*link.polls_left <= 0) make_bound(link, options.username);
        Json body = Json::object();
        body["telegram_bound"] = link.bound;
        body["telegram_username"] = link.bound ? Json(link.username) : Json();
        body["telegram_bound_at"] = link.bound ? Json(link.bound_at) : Json();
        return FakeResponse::json(body);
      }
      if (path == "link/create") {
        // The first codes are KR-107919 and KR-115838. The remainder keeps the number at six
        // digits.
        const std::string code = "KR-" + std::to_string(100000 + 7919 * (codes.size() + 1) % 900000);
        codes.push_back(code);
        // A further code restarts the countdown.
        if (options.bind_after_polls > 0) link.polls_left = options.bind_after_polls;
        Json body = Json::object();
        body["code"] = code;
        if (!bot_url)
          body["bot_url"] = options.bot_url_prefix + code;
        else if (*bot_url)
          body["bot_url"] = **bot_url;
        return FakeResponse::json(body);
      }
      if (path == "unbind") {
        // Drops a pending countdown as well, and succeeds even if nothing was linked.
        link = Link{};
        Json body = Json::object();
        body["ok"] = true;
        return FakeResponse::json(body);
      }
      // Only test and send get this far, and both need a link.
      if (!link.bound) return refuse(409, "Telegram не привязан.");
      if (path == "test") {
        ++tests;
        Json body = Json::object();
        body["ok"] = body["sent"] = true;
        return FakeResponse::json(body);
      }
      // send
      const std::optional<Json> request_body = request.json();
      if (!request_body || !request_body->is_object() || !request_body->contains("text") ||
          !(*request_body)["text"].is_string())
        return refuse(422, "Нужен текст сообщения.");
      text = (*request_body)["text"].get<std::string>();
      // Recorded whatever send_ok and send_sent say, so tests also see texts answered as failed.
      sent.push_back(text);
      notify = hook;
      Json body = Json::object();
      body["ok"] = send_ok;
      body["sent"] = send_sent;
      response = FakeResponse::json(body);
    }
    // Runs on a copy after the lock is released: a hook that calls back into the relay would
    // otherwise deadlock on the mutex.
    if (notify) notify(text);
    return response;
  }
};

FakeRelay::FakeRelay(FakeService& service, FakeRelayOptions options) : impl_(std::make_shared<Impl>()) {
  impl_->options = std::move(options);
  // Each route holds its own share of Impl, so a request that comes after the relay is destroyed
  // still finds valid state.
  for (const char* path : {"status", "link/create", "test", "unbind", "send"}) {
    service.add_route("POST", std::string("/telegram/") + path,
                      [impl = impl_, path = std::string(path)](const RecordedRequest& request) {
                        return impl->answer(path, request);
                      });
  }
}

FakeRelay::~FakeRelay() = default;

// `hex` must be the 64 lower-case digits the client sends, or no request will reach this link.
void FakeRelay::bind(const std::string& hex, const std::string& username) {
  std::lock_guard hold(impl_->lock);
  impl_->make_bound(impl_->links[hex], username);
}

// Uses find() so that asking does not add an entry.
bool FakeRelay::is_bound(const std::string& hex) const {
  std::lock_guard hold(impl_->lock);
  const auto it = impl_->links.find(hex);
  return it != impl_->links.end() && it->second.bound;
}

void FakeRelay::set_bot_url(std::optional<Json> bot_url) {
  std::lock_guard hold(impl_->lock);
  impl_->bot_url = std::move(bot_url);
}

void FakeRelay::set_send_answer(bool ok, bool sent) {
  std::lock_guard hold(impl_->lock);
  impl_->send_ok = ok;
  impl_->send_sent = sent;
}

std::vector<std::string> FakeRelay::sent_texts() const {
  std::lock_guard hold(impl_->lock);
  return impl_->sent;
}

int FakeRelay::tests_sent() const {
  std::lock_guard hold(impl_->lock);
  return impl_->tests;
}

std::vector<std::string> FakeRelay::codes() const {
  std::lock_guard hold(impl_->lock);
  return impl_->codes;
}

// An empty function turns the hook off.
void FakeRelay::on_message(std::function<void(const std::string&)> hook) {
  std::lock_guard hold(impl_->lock);
  impl_->hook = std::move(hook);
}

}  // namespace kr::test
