/*
 * Sorts catalogue items into filter groups and applies the user's switches to them. An item's name
 * and category path are reduced to a group key, the key is turned into a position in
 * GLOBAL_FILTER_LABELS, and the switch at that position decides. Selecting candidates and counting
 * them run through the same path, so the number shown matches what a scan would take. An unknown
 * key counts as switched off.
 */
#include "scan/engine/category_groups.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace kr::scan::engine {
namespace {

struct RootRule {
  std::string_view root;
  std::string_view group;
};
// Roots are compared whole, so the order of rows does not matter and "weapon" does not catch
// "weapon_modules". Two spellings lead to the one key "artefact".
constexpr std::array<RootRule, 13> ROOT_TABLE{{
    {"weapon", "weapon"},
    {"armor", "armor"},
    {"attachment", "attachment"},
    {"weapon_modules", "weapon_modules"},
    {"device", "device"},
    {"backpacks", "backpacks"},
    {"containers", "containers"},
    {"artefact", "artefact"},
    {"artifact", "artefact"},
    {"medicine", "medicine"},
    {"bullet", "bullet"},
    {"grenade", "grenade"},
    {"supply", "supply"},
}};
// The words must be in lower case, since they are searched for in a lowered name.
constexpr std::array<std::string_view, 2> CAMOUFLAGE_WORDS = {"камуфляж", "camouflage"};
constexpr std::array<std::string_view, 4> APPEARANCE_WORDS = {"облик", "скин", "skin", "appearance"};
constexpr std::array<std::string_view, 5> APPEARANCE_ROOTS = {"skins", "appearance", "outfits", "skin",
                                                              "outfit"};

// Matches anywhere in the text, also inside a longer word.
template <std::size_t N>
bool contains_any(std::string_view text, const std::array<std::string_view, N>& words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view w) { return text.find(w) != text.npos; });
}

// The position found here is also the index into on_, so labels and switches must keep the same
// order.
std::optional<std::size_t> index_of(std::string_view key) {
  for (std::size_t i = 0; i < domain::GLOBAL_FILTER_LABELS.size(); ++i)
    if (domain::GLOBAL_FILTER_LABELS[i].key == key) return i;
  return std::nullopt;
}

}  // namespace

std::string_view global_category_group(std::string_view name, std::string_view category) {
  std::string path = core::to_lower(category);
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::size_t first = path.find_first_not_of('/');
  // Cuts slashes at both ends: "/armor/heavy/" has its first other character at 1 and its last at
  // 11, giving the 11 characters "armor/heavy". A path of slashes alone becomes empty.
  path =
      first == std::string::npos ? std::string() : path.substr(first, path.find_last_not_of('/') + 1 - first);
  const std::string root = path.substr(0, path.find('/'));
  const std::string lower_name = core::to_lower(name);

  // Camouflage is tested first, so a name holding words from both lists lands there and not in
  // "appearance".
  if (contains_any(lower_name, CAMOUFLAGE_WORDS)) return "camouflage";
  if (contains_any(lower_name, APPEARANCE_WORDS) ||
      std::find(APPEARANCE_ROOTS.begin(), APPEARANCE_ROOTS.end(), root) != APPEARANCE_ROOTS.end())
    return "appearance";
  for (const RootRule& rule : ROOT_TABLE)
    if (rule.root == root) return rule.group;
  return "other";
}

FilterSwitches::FilterSwitches() {
  defaults();
}

bool FilterSwitches::enabled(std::string_view key) const {
  const auto i = index_of(key);
  return i && on_[*i];
}

void FilterSwitches::set(std::string_view key, bool on) {
  if (const auto i = index_of(key)) on_[*i] = on;
}

bool FilterSwitches::any_enabled() const {
  return std::find(on_.begin(), on_.end(), true) != on_.end();
}

void FilterSwitches::select_all() {
  on_.fill(true);
}

void FilterSwitches::clear_all() {
  on_.fill(false);
}

void FilterSwitches::defaults() {
  for (std::size_t i = 0; i < on_.size(); ++i)
    on_[i] = domain::is_default_enabled(domain::GLOBAL_FILTER_LABELS[i].key);
}

CandidateSelection select_candidates(const std::vector<catalogue::ItemRecord>& item_database,
                                     const FilterSwitches& switches) {
  CandidateSelection out;
  for (const catalogue::ItemRecord& record : item_database) {
    // Only the copy is stripped; the group is worked out from the record as stored.
    Candidate c{core::strip(record.id), core::strip(record.name), record.category};
    if (c.id.empty() || c.name.empty()) continue;
    if (!switches.enabled(global_category_group(record))) {
      // Counted after the blank check, so candidates and excluded together give the number of
      // records with an id and a name.
      ++out.excluded;
      continue;
    }
    out.candidates.push_back(std::move(c));
  }
  return out;
}

std::size_t count_global_filtered_items(const std::vector<catalogue::ItemRecord>& item_database,
                                        const FilterSwitches& switches) {
  std::size_t count = 0;
  // Repeats the tests of select_candidates without copying records. A change to one must be made
  // in the other, or the announced count will differ from the scan.
  for (const catalogue::ItemRecord& record : item_database)
    if (!core::is_blank(record.id) && !core::is_blank(record.name) &&
        switches.enabled(global_category_group(record)))
      ++count;
  return count;
}

std::string global_filter_count_text(std::size_t count) {
  return "Будет проверено: " + std::to_string(count) + " предметов";
}

}  // namespace kr::scan::engine
