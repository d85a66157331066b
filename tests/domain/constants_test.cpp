/*
 * Checks that the first nine filter groups, by their position in the table, and no later ones are
 * enabled by default, and that qualities 6 and -1 have no name.
 */
#include "domain/constants.hpp"

#include <gtest/gtest.h>

namespace kr::domain {
namespace {

TEST(Constants, DefaultGroupsAreTheFirstNine) {
  for (std::size_t i = 0; i < GLOBAL_FILTER_LABELS.size(); ++i)
    EXPECT_EQ(is_default_enabled(GLOBAL_FILTER_LABELS[i].key), i < 9) << GLOBAL_FILTER_LABELS[i].key;
  EXPECT_EQ(artifact_quality_name(5), "Легендарный");
  EXPECT_EQ(artifact_quality_name(6), std::nullopt);
  EXPECT_EQ(artifact_quality_name(-1), std::nullopt);
}

}  // namespace
}  // namespace kr::domain
