/*
 * Publishes the item catalogue from the items cache if that loads, otherwise from a scan of the
 * items folder, and reports each stage through the hooks. Control runs from load_item_database
 * through load_or_build to build_database_cache; failures end in database_error, which leaves the
 * published state alone. A catalogue is published before its loaded status is shown, so whoever
 * reacts to that status can already use it.
 */
#include "catalogue/database_loader.hpp"

#include <system_error>

#include "catalogue/items_cache.hpp"
#include "core/failure.hpp"
#include "core/utf16.hpp"
#include "platform/memory.hpp"

namespace kr::catalogue {
namespace {

void show(const LoaderHooks& hooks, StatusText status) {
  if (hooks.status) hooks.status(std::move(status));
}

}  // namespace

StatusText loaded_status(std::size_t count) {
  return {"База предметов: " + std::to_string(count) + " загружено", STATUS_COLOUR_READY};
}

StatusText indexing_status() {
  return {"База предметов: создание индекса...", STATUS_COLOUR_BUSY};
}

StatusText progress_status(std::size_t checked, std::size_t found) {
  return {"База: проверено " + std::to_string(checked) + ", найдено " + std::to_string(found) + "...",
          STATUS_COLOUR_BUSY};
}

StatusText error_status() {
  return {"Ошибка базы предметов", STATUS_COLOUR_ERROR};
}

LoaderHooks posting_hooks(std::function<void(std::function<void()>)> post,
                          std::function<void(const StatusText&)> show_status, core::Dialogs& dialogs,
                          std::function<void()> on_search) {
  LoaderHooks hooks;
  // Both closures hold copies of the callables and the text, because the posted one may run after
  // the loader's call has returned. Only the dialogs object is held by reference.
  hooks.status = [post, show_status](StatusText status) {
    post([show_status, status = std::move(status)] {
      if (show_status) show_status(status);
    });
  };
  hooks.error_dialog = [post, &dialogs](std::string title, std::string message) {
    post([&dialogs, title = std::move(title), message = std::move(message)] {
      dialogs.show_error(title, message);
    });
  };
  hooks.search_again = [post, on_search] {
    post([on_search] {
      if (on_search) on_search();
    });
  };
  return hooks;
}

void database_error(const LoaderHooks& hooks, const std::string& text) {
  show(hooks, error_status());
  if (hooks.error_dialog) hooks.error_dialog(DATABASE_ERROR_TITLE, text);
}

bool build_database_cache(const CatalogueFiles& files, CatalogueState& state, const LoaderHooks& hooks,
                          const BuildOptions& options) {
  const std::filesystem::path items_folder = files.items_folder();
  std::error_code ec;
  if (!std::filesystem::is_directory(items_folder, ec)) {
    database_error(hooks, "Не найдена папка базы:\n\n" + core::path_utf8(items_folder));
    return false;
  }
  // The scan calls this on the current thread, not on its parsing helpers, so the hooks need no
  // locking. With 600 files that all give a record, it reports at 250 and 500; the final count can
  // be lower than the last one reported, since duplicate ids are dropped later.
  ItemsScan scan = scan_items_folder(items_folder, options, [&hooks](std::size_t checked, std::size_t found) {
    show(hooks, progress_status(checked, found));
  });
  // Also true when the folder held no item files. Returning here keeps the earlier catalogue and
  // cache file.
  if (scan.records.empty()) {
    database_error(
        hooks, "JSON-файлы найдены, но названия не распознаны.\nПроверено: " + std::to_string(scan.checked));
    return false;
  }
  state.publish(Catalogue(std::move(scan.records), std::move(scan.lower_names)));
  const Catalogue& catalogue = state.catalogue();
  try {
    // Caught here because the catalogue is already published: an exception reaching load_or_build
    // would show the error status over usable data.
    write_items_cache(files.items_cache_file, catalogue.item_database());
  } catch (...) {
    // A program folder that cannot be written: the next start builds again.
  }
  show(hooks, loaded_status(catalogue.size()));
  if (hooks.search_again) hooks.search_again();
  return true;
}

namespace {

void load_or_build(const CatalogueFiles& files, CatalogueState& state, const LoaderHooks& hooks,
                   const BuildOptions& options) {
  try {
    if (std::optional<std::vector<ItemRecord>> cached = load_database_cache(files.items_cache_file)) {
      state.publish(Catalogue(std::move(*cached)));
      show(hooks, loaded_status(state.catalogue().size()));
      return;
    }
    show(hooks, indexing_status());
    // The result can be ignored: a false return has already been reported through database_error.
    build_database_cache(files, state, hooks, options);
  } catch (const std::exception& e) {
    database_error(hooks, core::describe_failure(e));
  } catch (...) {
    database_error(hooks, "RuntimeError: unknown failure");
  }
}

}  // namespace

void load_item_database(const CatalogueFiles& files, CatalogueState& state, const LoaderHooks& hooks,
                        const BuildOptions& options) {
  // A separate call, so that the scan and cache locals are destroyed before the release below.
  load_or_build(files, state, hooks, options);
  // The file texts, parse buffers and the parsing threads' arenas are free now, but the allocator keeps
  // their pages: tens of megabytes after a first-start build.
  platform::release_free_memory();
}

}  // namespace kr::catalogue
