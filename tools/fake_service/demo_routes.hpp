// The demo service's answers beyond the auction proxy, so that the demo window shows real states: the
// notification relay starts unlinked and links an installation a few status checks after it has created
// a code (printing every message sent), and the update host offers a newer version with an installer the
// program downloads and verifies (its start then fails on Linux, as an ".exe" is no program there).
#pragma once

#include <memory>
#include <string>

#include "core/json.hpp"
#include "support/fake/fake_relay.hpp"
#include "support/fake/fake_service.hpp"

namespace kr::demo {

// The version the demo's update host offers: the program's own with the minor number one higher
// ("0.23.3" -> "0.24.0").
std::string demo_update_version();

// Bytes of the demo installer, and how fast it is sent (so the download can be watched for a few seconds).
inline constexpr std::size_t DEMO_INSTALLER_BYTES = 12u << 20;
inline constexpr std::size_t DEMO_INSTALLER_BYTES_PER_SECOND = 4u << 20;

// Adds the update host (manifest and installer) to `service` and returns the relay serving the five
// Telegram paths (kept alive by the caller); every message sent is written to standard error.
std::unique_ptr<test::FakeRelay> add_demo_routes(test::FakeService& service);

}  // namespace kr::demo
