// Category groups by name and path, the switches, and the candidates a scan would check.
#include "scan/engine/category_groups.hpp"

#include <gtest/gtest.h>

namespace kr::scan::engine {
namespace {

// The name is checked first, so a camouflage name filed under armor/heavy still groups as
// camouflage. Otherwise the first path segment decides, after case folding, turning backslashes
// into slashes and dropping outer slashes: Weapon\Pistols gives weapon. Blanks are not trimmed and
// roots must match whole, so " armor" and weapons/rifles both end in other.
TEST(GlobalCategoryGroup, NameRulesThenRootTable) {
  struct Row {
    const char* name;
    const char* item_name;
    const char* category;
    const char* group;
  } rows[] = {
      {"a name rule beats the path", "Камуфляж «Лес»", "armor/heavy", "camouflage"},
      {"camouflage beats appearance", "Скин камуфляж", "weapon", "camouflage"},
      {"skin inside a longer word", "Buckskin jacket", "armor", "appearance"},
      {"Cyrillic capitals fold", "ОБЛИК сталкера", "", "appearance"},
      {"appearance beats the artefact root", "Облик", "artefact/x", "appearance"},
      {"capital path", "Вспышка", "ARTIFACT/Gravity", "artefact"},
      {"artefact root", "Вспышка", "artefact", "artefact"},
      {"backslashes", "ПМ", "Weapon\\Pistols", "weapon"},
      {"slashes at both ends", "Броник", "/armor/heavy/", "armor"},
      {"a leading space stays", "Броник", " armor", "other"},
      {"plural root is no entry", "АК", "weapons/rifles", "other"},
      {"outfits root", "Куртка", "outfits", "appearance"},
      {"skins root", "Куртка", "skins/x", "appearance"},
      {"empty category", "Болт", "", "other"},
      {"a dot", "Болт", ".", "other"},
      {"only slashes", "Болт", "///", "other"},
      {"weapon_modules", "Глушитель", "weapon_modules/x", "weapon_modules"},
      {"supply", "Консервы", "supply", "supply"},
  };
  for (const Row& r : rows) EXPECT_EQ(global_category_group(r.item_name, r.category), r.group) << r.name;
}

TEST(FilterSwitches, DefaultsAndBulkOperations) {
  GlobalFilters filters;
  EXPECT_FALSE(filters.global_filter_vars);
  // The first call creates the switches with their defaults; s refers to the stored object, so
  // changes made through it show in later ensure calls.
  FilterSwitches& s = filters.ensure();
  EXPECT_TRUE(s.enabled("weapon"));
  EXPECT_TRUE(s.enabled("other"));
  EXPECT_FALSE(s.enabled("artefact"));
  EXPECT_FALSE(s.enabled("camouflage"));
  // An unknown key reads as off instead of failing.
  EXPECT_FALSE(s.enabled("no such group"));
  s.set("artefact", true);
  EXPECT_TRUE(filters.ensure().enabled("artefact"));  // ensure never resets
  s.clear_all();
  EXPECT_FALSE(s.any_enabled());
  s.select_all();
  EXPECT_TRUE(s.enabled("camouflage"));
  s.defaults();
  int on = 0;
  // Each switch that is on adds 1, so the sum checks that defaults also turns off what select_all
  // had turned on.
  for (const auto& g : domain::GLOBAL_FILTER_LABELS) on += s.enabled(g.key);
  EXPECT_EQ(on, 9);
}

TEST(CandidateSelection, BlankIdsAndNamesAreNeitherCandidatesNorExcluded) {
  const std::vector<catalogue::ItemRecord> db = {
      {" a1 ", " Аптечка ", "medicine"},  // off by default: excluded
      {"w1", "АК-74", "weapon/rifles"},       {"  ", "Без id", "weapon"}, {"x1", "", "weapon"},
      {"art", "Вспышка", "artifact/electro"},
  };
  // Of the five records, w1 is the one candidate, a1 and art are excluded because their groups are
  // off, and the blank id and empty name count nowhere.
  FilterSwitches s;
  CandidateSelection c = select_candidates(db, s);
  ASSERT_EQ(c.candidates.size(), 1u);
  EXPECT_EQ(c.candidates[0], (catalogue::ItemRecord{"w1", "АК-74", "weapon/rifles"}));
  EXPECT_EQ(c.excluded, 2u);
  // The count must match the number of candidates, not the catalogue size.
  EXPECT_EQ(count_global_filtered_items(db, s), 1u);
  s.select_all();
  c = select_candidates(db, s);
  // Stops the test before the index below could read an empty list.
  ASSERT_EQ(c.candidates.size(), 3u);
  EXPECT_EQ(c.candidates[0], (catalogue::ItemRecord{"a1", "Аптечка", "medicine"}));  // stripped
  EXPECT_EQ(count_global_filtered_items(db, s), 3u);
  s.clear_all();
  EXPECT_EQ(count_global_filtered_items(db, s), 0u);
  EXPECT_EQ(count_global_filtered_items({}, s), 0u);
  // The noun form stays the same for 1, and 1500 gets no thousands separator.
  EXPECT_EQ(global_filter_count_text(1), "Будет проверено: 1 предметов");
  EXPECT_EQ(global_filter_count_text(1500), "Будет проверено: 1500 предметов");
}

}  // namespace
}  // namespace kr::scan::engine
