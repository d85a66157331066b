// Fills the catalogue once per run, on the loader thread: from the items cache when it holds a usable
// record, otherwise by building from the game-data folder and writing the cache. Touches no widget: the
// status texts, the error dialog and the repeated search reach the GUI through LoaderHooks, whose calls
// come on the loader thread, in order; posting_hooks() turns them into posts to the GUI thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "catalogue/catalogue_build.hpp"
#include "catalogue/item_record.hpp"
#include "core/dialogs.hpp"
#include "ui/kit/palette.hpp"

namespace kr::catalogue {

// Where the catalogue lives: DATABASE_FOLDER and ITEMS_CACHE_FILE of the program folder.
struct CatalogueFiles {
  std::filesystem::path database_folder;   // .../stalzone-database-main
  std::filesystem::path items_cache_file;  // .../items_cache.json

  // The items folder: database_folder / "ru" / "items".
  std::filesystem::path items_folder() const { return database_folder / "ru" / "items"; }
};

// A text and colour for the header label `database_status`.
struct StatusText {
  std::string text;
  std::string colour;
  bool operator==(const StatusText&) const = default;
};

inline constexpr const char* STATUS_COLOUR_READY = ui::palette::CYAN;
inline constexpr const char* STATUS_COLOUR_BUSY = ui::palette::AMBER;
inline constexpr const char* STATUS_COLOUR_ERROR = ui::palette::RED;
inline constexpr const char* DATABASE_STATUS_INITIAL = "База предметов: загрузка...";  // make_ui's text
inline constexpr const char* DATABASE_ERROR_TITLE = "База предметов";

StatusText loaded_status(std::size_t count);  // "База предметов: N загружено"
StatusText indexing_status();  // "База предметов: создание индекса..."
StatusText progress_status(std::size_t checked, std::size_t found);  // "База: проверено C, найдено F..."
StatusText error_status();  // "Ошибка базы предметов"

// What the loader hands to the GUI; every hook is called on the loader thread, and an empty hook is not
// called.
struct LoaderHooks {
  std::function<void(StatusText)> status;                                    // the label's text and colour
  std::function<void(std::string title, std::string message)> error_dialog;  // the error message box
  std::function<void()> search_again;                                        // on_search()
};

// Hooks that post each call to the GUI thread through `post`, in order: the status to `show_status`, the
// error to dialogs.show_error, the repeated search to `on_search`. `post` must be callable from any thread;
// `dialogs` must outlive the last posted call.
LoaderHooks posting_hooks(std::function<void(std::function<void()>)> post,
                          std::function<void(const StatusText&)> show_status, core::Dialogs& dialogs,
                          std::function<void()> on_search);

// The loader thread's whole body. Never throws: an unexpected failure is reported like a database error
// with its description. Ends by handing the memory it freed back to the system.
void load_item_database(const CatalogueFiles& files, CatalogueState& state, const LoaderHooks& hooks,
                        const BuildOptions& options = {});

// Builds from the items folder; on success publishes the catalogue, writes the items cache (a failure to
// write is ignored), posts the loaded status and the repeated search, and returns true. On failure calls
// database_error and returns false.
bool build_database_cache(const CatalogueFiles& files, CatalogueState& state, const LoaderHooks& hooks,
                          const BuildOptions& options = {});

// The error status, then the error dialog "База предметов" with `text`. Changes no catalogue state.
void database_error(const LoaderHooks& hooks, const std::string& text);

}  // namespace kr::catalogue
