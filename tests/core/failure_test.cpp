/*
 * Checks how exceptions are turned into a kind and a message, for the program's own Failure and
 * for standard exceptions that carry no kind.
 */
#include "core/failure.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace kr::core {
namespace {

TEST(Failure, DescribedAsKindColonMessage) {
  const Failure f("UnicodeDecodeError", "bad byte", "invalid start byte");
  EXPECT_EQ(describe_failure(f), "UnicodeDecodeError: bad byte");
  EXPECT_EQ(f.reason(), "invalid start byte");
  EXPECT_STREQ(f.what(), "bad byte");
  EXPECT_EQ(describe_failure(runtime_error("Proxy HTTP 502")), "RuntimeError: Proxy HTTP 502");
}

TEST(Failure, StandardExceptionsGetFixedKinds) {
  EXPECT_EQ(describe_failure(std::logic_error("x")), "Exception: x");
  EXPECT_EQ(kind_name(std::bad_alloc()), "MemoryError");
  // Only the kind is compared, since the text of a filesystem_error is put together by the
  // standard library and differs between implementations.
  EXPECT_EQ(kind_name(std::filesystem::filesystem_error("y", std::make_error_code(std::errc::io_error))),
            "OSError");
  EXPECT_EQ(message_of(std::runtime_error("plain")), "plain");
}

}  // namespace
}  // namespace kr::core
