#include "demo_routes.hpp"

#include <iostream>

#include "domain/constants.hpp"
#include "support/fake/update_host.hpp"

namespace kr::demo {

std::string demo_update_version() {
  const std::string version = domain::APP_VERSION;
  const auto first = version.find('.');
  const auto second = version.find('.', first + 1);
  const int minor = std::stoi(version.substr(first + 1, second - first - 1));
  return version.substr(0, first) + "." + std::to_string(minor + 1) + ".0";
}

std::unique_ptr<test::FakeRelay> add_demo_routes(test::FakeService& service) {
  // Linked on the third check after the code: about four seconds of the dialog's polling.
  auto relay = std::make_unique<test::FakeRelay>(service, test::FakeRelayOptions{.bind_after_polls = 3});
  relay->on_message([](const std::string& text) { std::cerr << "telegram message:\n" << text << "\n---\n"; });
  // The routes keep the host's state; the object itself is not needed afterwards.
  test::FakeUpdateHost host(service, demo_update_version(), DEMO_INSTALLER_BYTES,
                            "Демо-сервис: эта версия существует только для показа обновления.");
  host.set_pace(DEMO_INSTALLER_BYTES_PER_SECOND);
  return relay;
}

}  // namespace kr::demo
