// The demo service's answers beyond the auction proxy, so that the demo window shows real states: the
// notification relay starts unlinked and links an installation a few status checks after it has created
// a code (printing every message sent), and the update host names the current version as the latest.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "support/fake/fake_relay.hpp"
#include "support/fake/fake_service.hpp"

namespace kr::demo {

// GET /updates/windows/latest: a manifest that the program's update check accepts, for version APP_VERSION.
// `host_header` is the request's Host ("127.0.0.1:8443"); the installer's address names the same host
// without the port, as the check demands. The installer itself is not served: with the current version
// the program never asks for it.
core::Json update_manifest_answer(std::string_view host_header);

// Adds the update route to `service` and returns the relay serving the five Telegram paths (kept alive by
// the caller); every message sent is written to standard error.
std::unique_ptr<test::FakeRelay> add_demo_routes(test::FakeService& service);

}  // namespace kr::demo
