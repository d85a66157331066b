/*
 * Checks how auction request paths are built from a region and an item id, and which values are
 * refused on the way. The predicates for a region, a segment and a whole endpoint are tested
 * directly, and the two builders are run on the same bad values to show that they apply the checks
 * and throw core::Failure. Tables of named cases cover URL syntax, path climbing, control
 * characters and Unicode look-alikes. The last test fixes the wording of the refusals, which quote
 * the value.
 */
#include "auction/client/endpoints.hpp"

#include <gtest/gtest.h>

#include "core/failure.hpp"

namespace kr::auction {
namespace {

TEST(Endpoints, BuildsTheTwoAuctionPaths) {
  EXPECT_EQ(lots_endpoint("RU", "gdj6"), "/RU/auction/gdj6/lots");
  EXPECT_EQ(history_endpoint("EU", "y3nmw"), "/EU/auction/y3nmw/history");
  EXPECT_EQ(lots_endpoint("ru", "Ab-1_c.9"), "/ru/auction/Ab-1_c.9/lots");  // every allowed character
}

// Dots are allowed inside an id, at its ends and even as "...", so the check cannot simply refuse
// a dot or a pair of them: "a..b" is one ordinary segment.
TEST(Endpoints, TakesOnlyAsciiWordsAsItemIds) {
  for (const char* accepted : {"gdj6", "y3nmw", "A", "9", "_", "-", "a.b", ".a", "a.", "...", "a..b"}) {
    EXPECT_TRUE(is_safe_path_segment(accepted)) << accepted;
  }
  struct Row {
    const char* name;
    std::string segment;
  };
  // Every character class that means something to a URL, to a path, or after Unicode normalisation.
  const std::vector<Row> refused = {
      {"path parameter", "x;jsessionid=1"},
      {"user information", "user@host"},
      {"IPv6 literal brackets", "[::1]"},
      {"colon", "a:b"},
      {"query separators", "a&b=c"},
      {"plus", "a+b"},
      {"sub-delimiters", "a!$'()*,b"},
      {"tilde", "a~"},
      {"quote and angle brackets", "a\"<b>"},
      {"backtick, caret, braces and bar", "a`^{|}"},
      {"right-to-left mark", "ab\u200f"},
      {"left-to-right embedding", "\u202aab"},
      {"zero-width space", "a\u200bb"},
      {"one dot leaders that normalise to ..", "\u2024\u2024"},
      {"two dot leader", "\u2025"},
      {"fullwidth solidus", "a\uff0fb"},
      {"fullwidth letters", "\uff41\uff42"},
      {"division slash", "a\u2215b"},
      {"combining mark", "e\u0301"},
      {"Cyrillic letters", "ид"},
      {"soft hyphen", "a\u00adb"},
  };
  // Each value goes through the predicate and both builders, so a builder that left out the check
  // would be noticed even if the predicate were right.
  for (const Row& row : refused) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(is_safe_path_segment(row.segment));
    EXPECT_THROW(lots_endpoint("RU", row.segment), core::Failure);
    EXPECT_THROW(history_endpoint("RU", row.segment), core::Failure);
  }
}

// The region is stricter than the item id: letters alone, in either case, without digits, dots,
// hyphens or underscores. The Cyrillic "РУ" and the fullwidth letters look like Latin ones but are
// other characters, and are refused.
TEST(Endpoints, TakesOnlyAsciiLettersAsTheRegion) {
  for (const char* accepted : {"RU", "EU", "na", "X"}) EXPECT_TRUE(is_safe_region(accepted)) << accepted;
  for (const char* refused :
       {"", "E U", "RU1", "R-U", "R_U", "R.U", "РУ", "R\u200fU", "\uff32\uff35", "RU/x"}) {
    EXPECT_FALSE(is_safe_region(refused)) << refused;
    EXPECT_THROW(lots_endpoint(refused, "gdj6"), core::Failure) << refused;
  }
}

TEST(Endpoints, RefusesSegmentsThatWouldChangeThePath) {
  struct Row {
    const char* name;
    std::string segment;
  };
  // The NUL row gives its length of 3 explicitly. Built from the bare literal, the string would
  // end at the NUL and become "a", which is an accepted segment.
  const std::vector<Row> refused = {
      {"empty", ""},
      {"dot", "."},
      {"dot dot", ".."},
      {"slash", "a/b"},
      {"backslash", "a\\b"},
      {"query", "a?limit=1"},
      {"fragment", "a#b"},
      {"percent escape", "%2e%2e"},
      {"blank", "a b"},
      {"tab", "a\tb"},
      {"newline", "a\nb"},
      {"NUL", std::string("a\0b", 3)},
      {"DEL", "a\x7f"},
      {"no-break space", "a\xc2\xa0"},
      {"line separator", "a\xe2\x80\xa8"},
      {"invalid UTF-8", "a\xff"},
  };
  for (const Row& row : refused) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(is_safe_path_segment(row.segment));
    // The value "a/b" is refused as one segment, but inside an endpoint it reads as the two valid
    // segments "a" and "b", so the endpoint check cannot tell and is not asked.
    if (row.segment.find('/') == std::string::npos) {  // a slash only makes more segments
      EXPECT_FALSE(is_safe_endpoint("/RU/auction/" + row.segment + "/lots"));
    }
  }
  EXPECT_TRUE(is_safe_path_segment("..."));  // only "." and ".." are special
  EXPECT_TRUE(is_safe_endpoint("/RU/auction/gdj6/lots"));
  EXPECT_FALSE(is_safe_endpoint("RU/auction/gdj6/lots"));    // must start with "/"
  EXPECT_FALSE(is_safe_endpoint("/RU/auction/gdj6/lots/"));  // empty last segment
  EXPECT_FALSE(is_safe_endpoint("/"));
}

TEST(Endpoints, RefusalNamesTheValue) {
  struct Row {
    const char* name;
    std::string region, item_id, message;
  };
  // The message tells which of the two values was wrong and quotes it, with control characters
  // escaped: a real newline in the id appears as a backslash and an n, so the message stays on one
  // line.
  const std::vector<Row> rows = {
      {"item id climbing up", "RU", "../../admin", "Недопустимый идентификатор предмета: \"../../admin\""},
      {"item id with a query", "RU", "x?a=1", "Недопустимый идентификатор предмета: \"x?a=1\""},
      {"control character escaped in the message", "RU", "a\nb",
       "Недопустимый идентификатор предмета: \"a\\nb\""},
      {"empty item id", "RU", "", "Недопустимый идентификатор предмета: \"\""},
      {"region with a slash", "RU/x", "gdj6", "Недопустимый регион: \"RU/x\""},
      {"empty region", "", "gdj6", "Недопустимый регион: \"\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both builders have the same signature, so a pair of function pointers runs each row through
    // both and requires identical messages.
    for (auto build : {&lots_endpoint, &history_endpoint}) {
      try {
        build(row.region, row.item_id);
        ADD_FAILURE() << "accepted";
      } catch (const core::Failure& f) {
        EXPECT_EQ(f.kind(), "RuntimeError");
        EXPECT_EQ(f.message(), row.message);
      }
    }
  }
}

}  // namespace
}  // namespace kr::auction
