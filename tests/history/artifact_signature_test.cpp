/*
 * Checks how the "additional" object of a sale record becomes an artifact signature, the pair of
 * qlt and ptn. The two fields are not treated alike: without a usable qlt there is no signature,
 * while an unusable ptn counts as 0.
 */
#include <gtest/gtest.h>

#include "scan/engine/deal_stats.hpp"

namespace kr::history {
namespace {

using core::Json;
using scan::engine::artifact_signature;
using scan::engine::ArtifactSignature;

// Numbers lose their fraction, so 4.9 gives 4, but a text must itself be a whole number: " 2 "
// gives 2 and "2.0" gives nothing. A quality is not held to those that have names, so 7 stays.
// 1e30 does not fit in 64 bits and yields no signature rather than a wrapped number.
TEST(ArtifactSignature, QualityAndUpgradeRules) {
  struct Case {
    const char* name;
    const char* record;
    std::optional<ArtifactSignature> expected;
  } cases[] = {
      {"numbers", R"({"additional": {"qlt": 3, "ptn": 7}})", ArtifactSignature{3, 7}},
      {"texts of whole numbers", R"({"additional": {"qlt": " 2 ", "ptn": "+5"}})", ArtifactSignature{2, 5}},
      {"a fraction is dropped", R"({"additional": {"qlt": 4.9, "ptn": 1.5}})", ArtifactSignature{4, 1}},
      {"ptn missing is 0", R"({"additional": {"qlt": 1}})", ArtifactSignature{1, 0}},
      {"ptn null, empty or unreadable is 0", R"({"additional": {"qlt": 1, "ptn": "x"}})",
       ArtifactSignature{1, 0}},
      {"ptn empty text is 0", R"({"additional": {"qlt": 1, "ptn": ""}})", ArtifactSignature{1, 0}},
      {"a quality without a name stays", R"({"additional": {"qlt": 7}})", ArtifactSignature{7, 0}},
      {"a text with a point is no whole number", R"({"additional": {"qlt": "2.0"}})", std::nullopt},
      {"qlt null", R"({"additional": {"qlt": null}})", std::nullopt},
      {"no qlt", R"({"additional": {"ptn": 3}})", std::nullopt},
      {"additional not an object", R"({"additional": [1, 2]})", std::nullopt},
      {"no additional", R"({"price": 5})", std::nullopt},
      {"not an object", R"("sale")", std::nullopt},
      {"a quality past 64 bits", R"({"additional": {"qlt": 1e30}})", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(artifact_signature(Json::parse(c.record)), c.expected) << c.name;
}

}  // namespace
}  // namespace kr::history
