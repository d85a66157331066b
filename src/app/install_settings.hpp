// Settings of the installation, read from "install.ini" beside the executable:
//   [install]
//   service_base_url = https://radar.example.net     (https only; no path)
//   support_contact_url = https://t.me/example
//   ca_bundle = ca-bundle.pem                         (relative to the program folder)
// Absent file, section or key: the defaults below.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kr::app {

inline constexpr const char* INSTALL_SETTINGS_FILE_NAME = "install.ini";
inline constexpr const char* DEFAULT_SERVICE_BASE_URL = "https://127.0.0.1:8443";
inline constexpr const char* DEFAULT_CA_BUNDLE = "ca-bundle.pem";

struct InstallSettings {
  std::string service_base_url = DEFAULT_SERVICE_BASE_URL;  // SERVICE_BASE_URL, no trailing slash
  std::string support_contact_url;                          // SUPPORT_CONTACT_URL, may be empty
  std::filesystem::path ca_bundle_file;                     // absolute
};

// API_BASE and UPDATE_MANIFEST_URL of a service base address.
std::string api_base(std::string_view service_base_url);
std::string update_manifest_url(std::string_view service_base_url);

// Settings from the text of install.ini. Throws core::Failure: the INI faults of IniFile::parse, or
// "ValueError" for a service_base_url that does not start with "https://" or has nothing after it.
InstallSettings parse_install_settings(std::string_view text, const std::filesystem::path& app_dir,
                                       const std::string& source = INSTALL_SETTINGS_FILE_NAME);
// Reads app_dir/install.ini; the defaults when it does not exist. Throws as parse_install_settings, or
// core::Failure("OSError", ...) when anything else is there that cannot be read (core::read_file: a folder,
// a named pipe, a device, a file over core::SETTINGS_FILE_BOUND).
InstallSettings load_install_settings(const std::filesystem::path& app_dir);

}  // namespace kr::app
