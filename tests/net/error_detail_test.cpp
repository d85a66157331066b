/*
 * Checks through one table which answer bodies yield a detail text. A usable `detail` of a JSON
 * object comes back as it is if it is text, otherwise as compact JSON; the remaining bodies,
 * broken ones included, give an empty string instead of a failure.
 */
#include "net/error_detail.hpp"

#include <gtest/gtest.h>

namespace kr::net {
namespace {

TEST(ErrorDetailText, TakesAUsableDetailOnly) {
  struct Case {
    const char* name;
    std::string body;
    std::string expected;
  };
  // In the last row the byte FF, which UTF-8 never contains, becomes U+FFFD (EF BF BD).
  const Case cases[] = {
      {"a text detail as it is", R"({"detail": " Нет лотов "})", " Нет лотов "},
      {"a list detail in its compact JSON text", R"({"detail": [{"msg": "ж"}, 1]})", R"([{"msg":"ж"},1])"},
      {"a number detail", R"({"detail": 42})", "42"},
      {"true as JSON writes it", R"({"detail": true})", "true"},
      {"an empty list is no detail", R"({"detail": []})", ""},
      {"zero is no detail", R"({"detail": 0})", ""},
      {"null is no detail", R"({"detail": null})", ""},
      {"no detail key", R"({"message": "x"})", ""},
      {"not an object", R"(["detail"])", ""},
      {"not JSON (an HTML page)", "<html>502</html>", ""},
      {"empty body", "", ""},
      {"undecodable bytes replaced, not refused", "{\"detail\": \"a\xFF\"}", "a\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_detail_text(c.body), c.expected) << c.name;
}

}  // namespace
}  // namespace kr::net
