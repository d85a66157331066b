// Fixture of the updater's network tests: the fake service with its update host (installer of three and a
// half pieces), the endpoint the program would use against it, and a temporary updates folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/failure.hpp"
#include "support/fake/fake_service.hpp"
#include "support/fake/update_host.hpp"
#include "update/manifest_fetch.hpp"
#include "update/update_download.hpp"

namespace kr::update {

class UpdateHostTest : public testing::Test {
 protected:
  static constexpr std::size_t INSTALLER_BYTES = 3 * 1048576 + 524288 + 7;

  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("kr_updates_" + std::to_string(::getpid()) + "_" + std::to_string(++counter_)) / "updates";
    std::filesystem::remove_all(folder_.parent_path());
  }
  void TearDown() override { std::filesystem::remove_all(folder_.parent_path()); }

  std::string manifest_url() const { return service_.base_url() + "/updates/windows/latest"; }
  UpdateManifest valid_manifest() const { return validate_update_manifest(host_.manifest(), endpoint_.host); }

  // The text of what `fn` throws, or "no failure".
  template <class Fn>
  static std::string failure_text(Fn fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      return update_check_failure_text(e);
    }
    return "no failure";
  }

  std::vector<std::string> folder_listing() const {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder_)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::FakeService service_;
  test::FakeUpdateHost host_{service_, "0.24.0", INSTALLER_BYTES, "Быстрее сканирует."};
  UpdateEndpoint endpoint_{
      std::make_shared<const net::HttpsClient>(service_.ca_pem(), manifest_https_options()),
      "127.0.0.1:" + std::to_string(service_.port()), "0.23.3"};
  std::filesystem::path folder_;

 private:
  static inline int counter_ = 0;
};

}  // namespace kr::update
