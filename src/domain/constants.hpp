// The program's fixed values: version, limits, fixed item ids, data-file names and the three class tables
// (scan category groups, the groups on by default, artefact quality names). Paths built from folders are in
// app/paths.hpp; values of the installation (service address, CA bundle) in app/install_settings.hpp; the
// version (APP_VERSION) comes from the CMake project version through domain/version.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "domain/version.hpp"

namespace kr::domain {

inline constexpr std::int64_t UPDATE_MAX_BYTES = 209715200;  // 200 MiB
inline constexpr const char* DEFAULT_ITEM_ID = "gdj6";
inline constexpr const char* DEFAULT_ITEM_NAME = "Детектор узкого диапазона «Эльбрус»";
inline constexpr const char* PROTOARTIFACT_ID = "calculator:protoartifact";
inline constexpr const char* LOOT_FILTER_ID = "calculator:loot-filter";
inline constexpr int RADAR_INTERVAL_SECONDS = 60;

// Appended to the service base address: API_BASE and UPDATE_MANIFEST_URL.
inline constexpr const char* API_PROXY_PATH = "/stalzone/proxy";
inline constexpr const char* UPDATE_MANIFEST_PATH = "/updates/windows/latest";

// The data folder's name under the local application-data folder (or the home folder).
inline constexpr const char* APP_DATA_FOLDER_NAME = "KovraRadar";
inline constexpr const char* LOCAL_APP_DATA_VARIABLE = "LOCALAPPDATA";
inline constexpr const char* UPDATES_FOLDER_NAME = "updates";

// Names of the catalogue folder and the data files.
inline constexpr const char* DATABASE_FOLDER_NAME = "stalzone-database-main";
inline constexpr const char* ITEMS_CACHE_FILE_NAME = "items_cache.json";
inline constexpr const char* TRADEABILITY_CACHE_FILE_NAME = "tradeability_cache.json";
inline constexpr const char* AUCTION_ERRORS_FILE_NAME = "auction_errors.json";
inline constexpr const char* MARKET_ITEMS_FILE_NAME = "market_items.json";
inline constexpr const char* WATCHLIST_FILE_NAME = "watchlist.json";
inline constexpr const char* CALCULATOR_FILE_NAME = "calculator.json";
inline constexpr const char* TRADE_JOURNAL_FILE_NAME = "trade_journal.json";
inline constexpr const char* MARKET_SNAPSHOTS_FILE_NAME = "market_snapshots.jsonl";
inline constexpr const char* CONFIG_FILE_NAME = "config.ini";

// The fifteen category groups of the whole-auction scan, in the order the filter dialog lists them.
struct CategoryGroup {
  std::string_view key;
  std::string_view label;
};
inline constexpr std::array<CategoryGroup, 15> GLOBAL_FILTER_LABELS{{
    {"weapon", "Оружие"},
    {"armor", "Броня"},
    {"attachment", "Обвесы"},
    {"weapon_modules", "Модули оружия"},
    {"device", "Устройства / детекторы"},
    {"backpacks", "Рюкзаки"},
    {"containers", "Контейнеры"},
    {"appearance", "Облики / скины"},
    {"other", "Разное / материалы"},
    {"artefact", "Артефакты"},
    {"medicine", "Медицина"},
    {"bullet", "Патроны"},
    {"grenade", "Гранаты"},
    {"supply", "Снабжение / расходники"},
    {"camouflage", "Камуфляжи"},
}};

// The groups switched on by default: the first nine of GLOBAL_FILTER_LABELS.
inline constexpr std::array<std::string_view, 9> GLOBAL_DEFAULT_ENABLED{
    "weapon",    "armor",      "attachment", "weapon_modules", "device",
    "backpacks", "containers", "appearance", "other",
};

// Artefact quality 0..5 to its name.
inline constexpr std::array<std::string_view, 6> ARTIFACT_QUALITY_NAMES{
    "Обычный", "Необычный", "Особый", "Редкий", "Исключительный", "Легендарный",
};

// The name of quality `qlt`, or no value outside 0..5.
constexpr std::optional<std::string_view> artifact_quality_name(long long qlt) {
  if (qlt < 0 || qlt >= static_cast<long long>(ARTIFACT_QUALITY_NAMES.size())) return std::nullopt;
  return ARTIFACT_QUALITY_NAMES[static_cast<std::size_t>(qlt)];
}

constexpr bool is_default_enabled(std::string_view key) {
  for (std::string_view k : GLOBAL_DEFAULT_ENABLED)
    if (k == key) return true;
  return false;
}

}  // namespace kr::domain
