// The update manifest that the update host sends: version triples and the checks that turn the answer into
// an UpdateManifest or refuse it with a text for the user. No network and no GUI here.
//
//   {"version": "0.24.0", "url": "https://host/updates/windows/KovraAuctionRadar_Setup_v0.24.0.exe",
//    "sha256": "<64 hex>", "size": 12345678, "notes": "..."}
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace kr::update {

using VersionTriple = std::array<int, 3>;

// Exactly three groups of one to three ASCII digits separated by dots, as a whole text:
// "0.23.03" -> {0, 23, 3}. Throws core::Failure("RuntimeError", "Неверный номер версии в ответе сервера.").
VersionTriple version_parts(const core::Json& value);

struct UpdateManifest {
  std::string version;
  std::string url;
  std::string sha256;  // lower case
  std::int64_t size = 0;
  std::string notes;     // at most 800 characters
  std::string filename;  // "KovraAuctionRadar_Setup_v" + version + ".exe"

  core::Json to_json() const;  // the six keys in this order
};

// The update host: the authority of the service address as written there, without user information
// ("https://radar.example" -> "radar.example"). A port written in the address (a local service) belongs to
// it: "https://a@Host:8443" -> "Host:8443", so an installer address must name the same port.
std::string update_host_of(std::string_view service_base_url);

// Checks the parsed answer in order (the address also as strict ASCII: no blank, control character, "\" or
// non-ASCII byte) and throws core::Failure("RuntimeError", <text>) with the first failing
// check's text (format, version, address, digest, size).
UpdateManifest validate_update_manifest(const core::Json& data, std::string_view update_host);

// True when the manifest's version is newer than `installed`.
bool is_newer_version(const UpdateManifest& manifest, std::string_view installed);

// The question shown for a newer version.
std::string update_offer_text(const UpdateManifest& manifest, std::string_view installed);

}  // namespace kr::update
