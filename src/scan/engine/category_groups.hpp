// The scan's fifteen category groups: which group a catalogue item belongs to (by its name, then by the
// root of its category path), the on/off switch of every group, and the candidates a scan started now
// would check. The group tables are domain/constants.hpp. Pure; global_category_group is safe on any thread.
//
//   global_category_group("Камуфляж «Лес»", "armor/heavy")  -> "camouflage"   (a name rule beats the path)
//   global_category_group("Бронежилет", "ARTIFACT/Gravity") -> "artefact"
//   global_category_group("Бронежилет", " armor")           -> "other"        (only slashes are trimmed)
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/item_record.hpp"
#include "domain/constants.hpp"

namespace kr::scan::engine {

// The group key of an item with this name and category path.
std::string_view global_category_group(std::string_view name, std::string_view category);
inline std::string_view global_category_group(const catalogue::ItemRecord& item) {
  return global_category_group(item.name, item.category);
}

// One switch per group, in GLOBAL_FILTER_LABELS order; the main window holds them for the whole run and
// never saves them.
class FilterSwitches {
 public:
  FilterSwitches();  // the defaults (GLOBAL_DEFAULT_ENABLED)

  // False for a key that is not a group.
  bool enabled(std::string_view key) const;
  void set(std::string_view key, bool on);  // an unknown key is ignored
  bool any_enabled() const;

  void select_all();
  void clear_all();
  void defaults();

 private:
  std::array<bool, domain::GLOBAL_FILTER_LABELS.size()> on_{};
};

// The switches of the main window: absent until first needed (ensure() creates them at the defaults and
// never resets them afterwards).
struct GlobalFilters {
  std::optional<FilterSwitches> global_filter_vars;

  FilterSwitches& ensure() {
    if (!global_filter_vars) global_filter_vars.emplace();
    return *global_filter_vars;
  }
};

// A catalogue record a scan checks: id and name with white space stripped, category unchanged.
using Candidate = catalogue::ItemRecord;

struct CandidateSelection {
  std::vector<Candidate> candidates;  // catalogue order
  std::size_t excluded = 0;           // records with id and name left out by the switches
};

// Records whose stripped id or name is empty are passed over and counted nowhere.
CandidateSelection select_candidates(const std::vector<catalogue::ItemRecord>& item_database,
                                     const FilterSwitches& switches);
// The number of candidates a scan started now would check (the count the filter dialog shows).
std::size_t count_global_filtered_items(const std::vector<catalogue::ItemRecord>& item_database,
                                        const FilterSwitches& switches);
// "Будет проверено: 1500 предметов": no digit grouping, one form of the noun for every number.
std::string global_filter_count_text(std::size_t count);

}  // namespace kr::scan::engine
