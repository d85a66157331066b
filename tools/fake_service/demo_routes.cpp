#include "demo_routes.hpp"

#include <iostream>

#include "domain/constants.hpp"

namespace kr::demo {
namespace {

// The host of a Host header: "127.0.0.1:8443" -> "127.0.0.1" (the demo listens on IPv4 only).
std::string host_without_port(std::string_view host_header) {
  return std::string(host_header.substr(0, host_header.find(':')));
}

}  // namespace

core::Json update_manifest_answer(std::string_view host_header) {
  const std::string version = domain::APP_VERSION;
  std::string host = host_without_port(host_header);
  if (host.empty()) host = "127.0.0.1";
  core::Json manifest = core::Json::object();
  manifest["version"] = version;
  manifest["url"] = "https://" + host + "/updates/windows/KovraAuctionRadar_Setup_v" + version + ".exe";
  // Digest and size of the 34 bytes "Kovra Auction Radar demo installer", a stand-in.
  manifest["sha256"] = "31411bae1080ba3164ce2da7c719462be86c7ccc39fde28749375ae911ff1cd4";
  manifest["size"] = 34;
  manifest["notes"] = "Демо-сервис: новых версий нет.";
  return manifest;
}

std::unique_ptr<test::FakeRelay> add_demo_routes(test::FakeService& service) {
  // Linked on the third check after the code: about four seconds of the dialog's polling.
  auto relay = std::make_unique<test::FakeRelay>(service, test::FakeRelayOptions{.bind_after_polls = 3});
  relay->on_message([](const std::string& text) { std::cerr << "telegram message:\n" << text << "\n---\n"; });
  service.add_route("GET", "/updates/windows/latest", [](const test::RecordedRequest& request) {
    return test::FakeResponse::json(update_manifest_answer(request.header("Host").value_or("")));
  });
  return relay;
}

}  // namespace kr::demo
