/*
 * Gets the auction region from config.ini: load_config reads the bytes, region_from_ini picks the
 * value, and a read or parse failure ends in one dialog and the default.
 */
#include "app/config.hpp"

#include "core/failure.hpp"
#include "core/text.hpp"
#include "core/user_file.hpp"
#include "core/utf16.hpp"

namespace kr::app {

std::string region_from_ini(const core::IniFile& ini) {
  // A region set only under DEFAULT is ignored when this section is absent.
  if (!ini.has_section("STALZONE")) return DEFAULT_REGION;
  const std::string region =
      core::to_upper(core::strip(ini.get("STALZONE", "region").value_or(DEFAULT_REGION)));
  return region.empty() ? DEFAULT_REGION : region;
}

std::string load_config(const std::filesystem::path& config_file, core::Dialogs& dialogs) {
  const core::FileRead read = core::read_file(config_file, core::SETTINGS_FILE_BOUND);
  if (read.status == core::FileRead::Status::missing) return DEFAULT_REGION;
  // Starts as the read failure; a parse failure replaces it below, so both share one dialog.
  std::string fault = read.failure;
  if (read.status == core::FileRead::Status::read) {
    try {
      return region_from_ini(core::IniFile::parse(read.bytes, core::path_utf8(config_file)));
    } catch (const core::Failure& parse_fault) {
      fault = parse_fault.message();
    }
  }
  dialogs.show_error("config.ini", "Не удалось прочитать config.ini:\n\n" + fault);
  return DEFAULT_REGION;
}

}  // namespace kr::app
