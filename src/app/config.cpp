#include "app/config.hpp"

#include "core/failure.hpp"
#include "core/json.hpp"
#include "core/text.hpp"

namespace kr::app {

std::string region_from_ini(const core::IniFile& ini) {
  if (!ini.has_section("STALZONE")) return DEFAULT_REGION;
  const std::string region =
      core::to_upper(core::strip(ini.get("STALZONE", "region").value_or(DEFAULT_REGION)));
  return region.empty() ? DEFAULT_REGION : region;
}

std::string load_config(const std::filesystem::path& config_file, core::Dialogs& dialogs) {
  std::string bytes;
  try {
    bytes = core::read_file_bytes(config_file);
  } catch (const core::Failure&) {
    return DEFAULT_REGION;  // absent or cannot be opened: nothing to read
  }
  try {
    return region_from_ini(core::IniFile::parse(bytes, config_file.string()));
  } catch (const core::Failure& fault) {
    dialogs.show_error("config.ini", "Не удалось прочитать config.ini:\n\n" + fault.message());
    return DEFAULT_REGION;
  }
}

}  // namespace kr::app
