/*
 * Runs windows_command_line over a table of word lists and compares each joined line with its
 * exact expected text, so quoting is checked without starting a process.
 */
#include "platform/process.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kr::platform {
namespace {

TEST(WindowsCommandLine, QuotesOnlyWhatNeedsIt) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::string line;
  };
  // In the row with p\"q r, the backslash before the quote is doubled and one more escapes the
  // quote, so three stand before it in the line.
  const Case cases[] = {
      {"plain words stay bare", {"C:\\a\\Setup.exe", "/S"}, "C:\\a\\Setup.exe /S"},
      {"a blank in the program's folder",
       {"C:\\Users\\Иван Петров\\Setup.exe", "/S"},
       "\"C:\\Users\\Иван Петров\\Setup.exe\" /S"},
      {"an empty word", {"a", ""}, "a \"\""},
      {"a quote inside", {"a", "x\"y"}, "a \"x\\\"y\""},
      {"backslashes before a quote double", {"a", "p\\\"q r"}, "a \"p\\\\\\\"q r\""},
      {"a trailing backslash in quotes doubles", {"a", "c:\\my dir\\"}, "a \"c:\\my dir\\\\\""},
      {"backslashes elsewhere stay single", {"a", "c:\\dir\\"}, "a c:\\dir\\"},
      {"a tab quotes", {"a", "x\ty"}, "a \"x\ty\""},
  };
  for (const Case& c : cases) EXPECT_EQ(windows_command_line(c.words), c.line) << c.name;
}

}  // namespace
}  // namespace kr::platform
