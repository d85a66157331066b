// The category filter dialog of the scanner window: one check box per category group over the engine's
// switches, the bulk buttons and the live count of the items a scan would check. Several may be open; all
// show the same switches, and only the newest one's count follows the changes. GUI thread only.
#pragma once

#include <functional>
#include <string>

#include "scan/engine/global_scan.hpp"
#include "tk/scope.hpp"
#include "tk/tk.hpp"

namespace kr::scan::window {

inline constexpr const char* FILTERS_TITLE = "Фильтры глобального радара";
// Children of a dialog's toplevel, appended to its path.
inline constexpr const char* FILTER_COUNT_SUFFIX = ".count";
inline constexpr const char* FILTER_DONE_SUFFIX = ".done";
inline constexpr const char* FILTER_ALL_SUFFIX = ".bulk.all";
inline constexpr const char* FILTER_NONE_SUFFIX = ".bulk.none";
inline constexpr const char* FILTER_DEFAULTS_SUFFIX = ".bulk.defaults";
inline constexpr const char* FILTER_BOXES_SUFFIX = ".boxes";  // check box of key K: .boxes.K

std::string filter_count_text(std::size_t count);  // "Будет проверено: 12 предметов"

class FilterDialog {
 public:
  // `changed` runs after every change of a switch made here (the owner refreshes every dialog's boxes and
  // the newest dialog's count).
  FilterDialog(tk::Tk& gui, std::string top, engine::GlobalScan& engine, std::function<void()> changed);
  ~FilterDialog();
  FilterDialog(const FilterDialog&) = delete;
  FilterDialog& operator=(const FilterDialog&) = delete;

  bool is_open() const { return scope_.open(); }
  const std::string& path() const { return top_; }
  // Shows the switches in the check boxes.
  void show_switches();
  void update_count();

 private:
  std::string make_toplevel();
  void build();

  tk::Tk& gui_;
  std::string top_;
  engine::GlobalScan& engine_;
  std::function<void()> changed_;
  std::string var_stem_;
  tk::Scope scope_;
};

}  // namespace kr::scan::window
