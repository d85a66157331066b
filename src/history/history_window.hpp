// One sales-history window: item search over the catalogue, the paged download of the chosen item's
// sales on a worker, the filters, the sortable table with its statistics line, and the price graphs it
// opens. Many may be open at once; each has its own scope (commands, timers, text variables) and its own
// downloads, so one window never takes over another's commands or results. GUI thread only.
//
//   auto w = std::make_shared<HistoryWindow>(gui, dialogs, 3, catalogue_state, "RU", api_request);
//   // ".history3" is built and focused; a <Destroy> of it closes the scope, and the owner's list
//   // (tk::WindowList) drops the object.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/item_record.hpp"
#include "core/dialogs.hpp"
#include "history/graph_window.hpp"
#include "history/history_download.hpp"
#include "history/history_state.hpp"
#include "tk/background.hpp"
#include "tk/scope.hpp"
#include "tk/tk.hpp"
#include "tk/window_list.hpp"

namespace kr::history {

class HistoryWindow : public std::enable_shared_from_this<HistoryWindow> {
 public:
  // Wall-clock Unix seconds, for the period cut.
  using WallClock = std::function<double()>;

  // Builds ".history<number>" as a child of ".". `catalogue` is read on every search; `api_request` is
  // called on download threads only (it must keep what it uses alive by itself).
  HistoryWindow(tk::Tk& gui, core::Dialogs& dialogs, int number,
                std::shared_ptr<const catalogue::CatalogueState> catalogue, std::string region,
                ApiRequest api_request, WallClock now = {});
  // Closes the scope (commands, timers, late results), then destroys the toplevel when it still exists.
  ~HistoryWindow();
  HistoryWindow(const HistoryWindow&) = delete;
  HistoryWindow& operator=(const HistoryWindow&) = delete;

  const std::string& top() const noexcept { return top_; }
  // A widget of this window: top() + one of history/history_paths.hpp.
  std::string path(std::string_view suffix) const { return top_ + std::string(suffix); }
  const HistoryState& state() const noexcept { return state_; }
  // True while the latest download has not reported back.
  bool loading() const noexcept { return downloads_.busy(); }
  const tk::WindowList<GraphWindow>& graphs() const noexcept { return graphs_; }

  // The operations the controls call.
  void search_items();
  std::optional<catalogue::ItemRecord> selected_item();
  void load_history();
  void on_filter_change();
  void render();
  void refresh_tree();
  void sort_by(const std::string& column);
  void open_graph();

 private:
  std::string make_toplevel();
  void build();
  void build_search_strip();
  void build_table();
  void set_stats(const std::string& text, const char* colour);
  void finish_download(const catalogue::ItemRecord& item, HistoryDownload outcome);
  std::string var(std::string_view purpose) const;

  tk::Tk& gui_;
  core::Dialogs& dialogs_;
  const int number_;
  const std::string top_;
  std::shared_ptr<const catalogue::CatalogueState> catalogue_;
  const std::string region_;
  ApiRequest api_request_;
  WallClock now_;
  HistoryState state_;
  tk::WindowList<GraphWindow> graphs_;  // a graph closed by the user leaves the list
  int graphs_opened_ = 0;
  tk::Scope scope_;  // after every member its callbacks use
  tk::Background downloads_{scope_};
};

}  // namespace kr::history
