#include "auction/client/endpoints.hpp"

#include <gtest/gtest.h>

#include "core/failure.hpp"

namespace kr::auction {
namespace {

TEST(Endpoints, BuildsTheTwoAuctionPaths) {
  EXPECT_EQ(lots_endpoint("RU", "gdj6"), "/RU/auction/gdj6/lots");
  EXPECT_EQ(history_endpoint("EU", "y3nmw"), "/EU/auction/y3nmw/history");
  EXPECT_EQ(lots_endpoint("RU", "ид-1_a.b~"),
            "/RU/auction/ид-1_a.b~/lots");  // letters, dots inside: one segment
}

TEST(Endpoints, RefusesSegmentsThatWouldChangeThePath) {
  struct Row {
    const char* name;
    std::string segment;
  };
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
