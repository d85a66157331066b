// Tests of finding a watched item by id: only text ids equal, byte for byte, and the first match wins.
#include "market/watch_index.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kr::market {
namespace {

TEST(WatchIndexOf, ComparesStoredTextIdsExactly) {
  // Expected results are positions in this list, so adding or moving an entry shifts the indexes 4
  // and 5 below. The entries without a text id stand before both b2 records on purpose: the search
  // has to pass over them without failing, yet still count them.
  const std::vector<core::Json> list = {
      core::Json::parse(R"({"id": "a1", "name": "first"})"),
      core::Json::parse(R"({"id": 7, "name": "number id"})"),
      core::Json::parse(R"("not a record")"),
      core::Json::parse(R"({"name": "no id"})"),
      core::Json::parse(R"({"id": " b2", "name": "spaced"})"),
      core::Json::parse(R"({"id": "b2", "name": "second"})"),
      core::Json::parse(R"({"id": "b2", "name": "duplicate"})"),
  };
  struct Case {
    const char* name;
    const char* id;
    std::optional<std::size_t> index;
  } cases[] = {
      {"first entry", "a1", 0},
      {"first of two equal ids", "b2", 5},
      {"case counts", "A1", std::nullopt},
      {"a number id never equals its digits", "7", std::nullopt},
      {"blanks are not trimmed", " b2", 4},
      {"empty id matches nothing", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(watch_index_of(list, c.id), c.index);
  }
  // The braces make an empty list, which must give no match rather than a failure.
  EXPECT_EQ(watch_index_of({}, "a1"), std::nullopt);
}

}  // namespace
}  // namespace kr::market
