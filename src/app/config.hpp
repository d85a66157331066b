// The user's settings file config.ini: only the auction region, section "STALZONE", key "region".
#pragma once

#include <filesystem>
#include <string>

#include "core/dialogs.hpp"
#include "core/ini.hpp"

namespace kr::app {

inline constexpr const char* DEFAULT_REGION = "RU";

// The region of a read file: "region" of section "STALZONE" (or of DEFAULT), trimmed and upper-cased
// ("e u" -> "E U"); "RU" without the section or when the value is empty.
std::string region_from_ini(const core::IniFile& ini);

// Reads the region from `config_file`. A missing file gives "RU" silently; a file that cannot be read
// (core::read_file: unreadable, a folder, a named pipe or a device, larger than core::SETTINGS_FILE_BOUND)
// or is not readable INI shows one error dialog (title "config.ini", text "Не удалось прочитать
// config.ini:", two line breaks and the fault) and gives "RU".
std::string load_config(const std::filesystem::path& config_file, core::Dialogs& dialogs);

}  // namespace kr::app
