/*
 * Turns install.ini into the addresses and paths the program starts with. load_install_settings
 * reads the file and passes its text to parse_install_settings, which overrides the struct's
 * defaults key by key. The two address builders then append fixed paths to the resulting base
 * address.
 */
#include "app/install_settings.hpp"

#include "core/failure.hpp"
#include "core/ini.hpp"
#include "core/user_file.hpp"
#include "core/utf16.hpp"
#include "domain/constants.hpp"

namespace kr::app {
namespace {

constexpr std::string_view SECTION = "install";
constexpr std::string_view HTTPS = "https://";

}  // namespace

// Plain concatenation: the base must come without a trailing slash, as parse_install_settings
// leaves it.
std::string api_base(std::string_view service_base_url) {
  return std::string(service_base_url) + domain::API_PROXY_PATH;
}

std::string update_manifest_url(std::string_view service_base_url) {
  return std::string(service_base_url) + domain::UPDATE_MANIFEST_PATH;
}

InstallSettings parse_install_settings(std::string_view text, const std::filesystem::path& app_dir,
                                       const std::string& source) {
  const core::IniFile ini = core::IniFile::parse(text, source);
  InstallSettings settings;
  std::filesystem::path bundle = DEFAULT_CA_BUNDLE;
  if (ini.has_section(SECTION)) {
    if (auto url = ini.get(SECTION, "service_base_url"); url && !url->empty()) {
      // The paths are appended to it, so a trailing slash would double.
      while (url->size() > HTTPS.size() && url->back() == '/') url->pop_back();
      if (url->compare(0, HTTPS.size(), HTTPS) != 0 || url->size() == HTTPS.size())
        throw core::Failure("ValueError", "service_base_url must be an https:// address: " + *url);
      settings.service_base_url = *url;
    }
    if (auto contact = ini.get(SECTION, "support_contact_url")) settings.support_contact_url = *contact;
    if (auto ca = ini.get(SECTION, "ca_bundle"); ca && !ca->empty()) bundle = core::path_from_utf8(*ca);
  }
  // A relative bundle path is resolved against the program folder, not the working directory.
  settings.ca_bundle_file = bundle.is_absolute() ? bundle : app_dir / bundle;
  return settings;
}

InstallSettings load_install_settings(const std::filesystem::path& app_dir) {
  const std::filesystem::path file = app_dir / INSTALL_SETTINGS_FILE_NAME;
  const core::FileRead read = core::read_file(file, core::SETTINGS_FILE_BOUND);
  // Only a failed read throws; a missing file goes on to the parser and ends in the defaults.
  if (read.status == core::FileRead::Status::failed) throw core::Failure("OSError", read.failure);
  return parse_install_settings(read.bytes, app_dir, core::path_utf8(file));
}

}  // namespace kr::app
