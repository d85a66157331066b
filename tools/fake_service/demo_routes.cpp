#include "demo_routes.hpp"

#include "domain/constants.hpp"
#include "support/fake/update_host.hpp"

namespace kr::demo {

core::Json telegram_status_answer() {
  core::Json answer = core::Json::object();
  answer["telegram_bound"] = false;
  answer["telegram_username"] = nullptr;
  answer["telegram_bound_at"] = nullptr;
  return answer;
}

std::string demo_update_version() {
  const std::string version = domain::APP_VERSION;
  const auto first = version.find('.');
  const auto second = version.find('.', first + 1);
  const int minor = std::stoi(version.substr(first + 1, second - first - 1));
  return version.substr(0, first) + "." + std::to_string(minor + 1) + ".0";
}

void add_demo_routes(test::FakeService& service) {
  service.add_route("POST", "/telegram/status", [](const test::RecordedRequest&) {
    return test::FakeResponse::json(telegram_status_answer());
  });
  // The routes keep the host's state; the object itself is not needed afterwards.
  test::FakeUpdateHost host(service, demo_update_version(), DEMO_INSTALLER_BYTES,
                            "Демо-сервис: эта версия существует только для показа обновления.");
  host.set_pace(DEMO_INSTALLER_BYTES_PER_SECOND);
}

}  // namespace kr::demo
