/*
 * Checks how Windows error codes become Failure messages: codes with a C library counterpart read
 * as that errno, and others keep their Windows number and the system's own text.
 */
#include <gtest/gtest.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "core/failure.hpp"

namespace kr::core {
namespace {

TEST(WindowsError, ReadsLikeTheCLibrarysErrorWhereThereIsOneElseLikeWinError) {
  struct Case {
    DWORD code;
    const char* message;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, "[Errno 2] No such file or directory: 'x'"},
      {ERROR_PATH_NOT_FOUND, "[Errno 2] No such file or directory: 'x'"},
      {ERROR_ACCESS_DENIED, "[Errno 13] Permission denied: 'x'"},
      {ERROR_SHARING_VIOLATION, "[Errno 13] Permission denied: 'x'"},
      {ERROR_ALREADY_EXISTS, "[Errno 17] File exists: 'x'"},
      {ERROR_FILE_EXISTS, "[Errno 17] File exists: 'x'"},
  };
  // Several Windows codes share one errno, so the number is printed on failure to tell the rows
  // apart.
  for (const Case& c : cases) EXPECT_EQ(windows_error(c.code, "'x'").message(), c.message) << c.code;

  // Without a C library error: the system's text, without its closing period and line end.
  const Failure other = windows_error(ERROR_NOT_READY, "'D:\\'");
  EXPECT_EQ(other.kind(), "OSError");
  const std::string& text = other.message();
  // The system's text depends on the language of Windows, so only its frame is checked: the
  // prefix, the quoted path at the end, and something between them.
  EXPECT_EQ(text.rfind("[WinError 21] ", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with(": 'D:\\'")) << text;
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  EXPECT_GT(text.size(), std::string("[WinError 21] : 'D:\\'").size()) << "the system's text is there";
  // This is the character just before the ": 'D:\\'" suffix, where a leftover period would stand.
  EXPECT_NE(text[text.size() - std::string(": 'D:\\'").size() - 1], '.');
}

// The same refusal arrives as Windows code 5 in the system category or as EACCES, 13, in the
// generic one, so the category has to be looked at before the number.
TEST(WindowsError, AFileSystemErrorCodeOfEitherCategoryReadsTheSame) {
  EXPECT_EQ(os_error(std::error_code(ERROR_ACCESS_DENIED, std::system_category()), "'x'").message(),
            "[Errno 13] Permission denied: 'x'");
  EXPECT_EQ(os_error(std::make_error_code(std::errc::permission_denied), "'x'").message(),
            "[Errno 13] Permission denied: 'x'");
}

}  // namespace
}  // namespace kr::core
