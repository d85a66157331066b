// The scan history listing: newest first, five deals a scan, the texts for missing values, the empty and
// damaged-file cases, the 200-line limit, and reading only the end of a large file.
#include "scan/window/scan_history.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kr::scan::window {
namespace {

// Feeds hand-built snapshot lines to the listing code and compares the whole text that comes back.
// scan_line() makes one record of the file and header() the heading expected for it; both use the
// same fixed time, region and deal count, so the checked count alone ties a record to its heading.
// Most cases pass the file's content as a string. The last test writes a real file and requires
// that reading it gives the same listing as the full content does.
std::string scan_line(int checked, const std::string& top = "[]",
                      const std::string& time = "2024-05-01T12:00:00+00:00") {
  return R"({"time": ")" + time + R"(", "region": "RU", "checked": )" + std::to_string(checked) +
         R"(, "deals": 2, "top": )" + top + "}";
}

// Ends after the heading line. A listed scan is closed by an empty line, so expectations add one
// more "\n" after the heading or after its deals.
std::string header(int checked) {
  return "2024-05-01 12:00 UTC | RU | проверено " + std::to_string(checked) + " | сделок 2\n";
}

// Records are appended to the file, so the last line is the newest and comes first in the listing.
// The record with nothing but a count shows empty time and region and 0 deals.
TEST(ScanHistoryText, ListsNewestFirstWithTheTextsOfMissingValues) {
  const std::string top = R"([
    {"name": "Бинокль", "id": "b1", "quality": "", "buy": 800.0, "profit": 396.4, "sales_per_day": 0.43},
    {"name": "Грави", "quality": "Редкий", "buy": 1234567, "profit": null},
    {"name": "Без цены"},
    {"name": "4", "buy": 1}, {"name": "5", "buy": 1}, {"name": "шестой", "buy": 1}])";
  // One record must be one line, so the line breaks of the raw string become spaces, which JSON
  // allows between values.
  std::string one_line_top = top;
  for (char& c : one_line_top)
    if (c == '\n') c = ' ';
  const std::string file =
      scan_line(1) + "\n" + scan_line(2, one_line_top) + "\n" + R"({"checked": 3})" + "\n";
  // 396.4 is shown as 396. A null profit and a missing one both give a dash, and an empty quality
  // leaves the space before the colon. The sixth deal is cut off.
  EXPECT_EQ(scan_history_text(file), " UTC |  | проверено 3 | сделок 0\n\n" + header(2) +
                                         "  Бинокль : 800 ₽ → оценка 396 ₽\n"
                                         "  Грави Редкий: 1 234 567 ₽ → оценка —\n"
                                         "  Без цены : — → оценка —\n"
                                         "  4 : 1 ₽ → оценка —\n"
                                         "  5 : 1 ₽ → оценка —\n\n" +
                                         header(1) + "\n");
}

// Lines are read from the newest back, and the first one that cannot be parsed ends the listing.
// What was listed before it stays; if nothing was, the message is shown. "[1, 2]" parses as JSON,
// so it is listed with empty values, while "{oops" does not parse and stops the reading.
TEST(ScanHistoryText, EmptyAndDamagedFiles) {
  const std::string a = scan_line(1), b = scan_line(2);
  struct Case {
    const char* what;
    std::string file;
    std::string listed;
  } cases[] = {
      {"an empty file lists nothing, without the message", "", ""},
      {"a cut newest line gives only the message", a + "\n" + b.substr(0, 20), SCAN_HISTORY_EMPTY},
      {"a damaged line in the middle ends the listing", a + "\n{oops\n" + b + "\n", header(2) + "\n"},
      {"an empty line ends it too", a + "\n\n" + b + "\n", header(2) + "\n"},
      {"bytes that are not UTF-8 give the message", b + "\n\xff\n", SCAN_HISTORY_EMPTY},
      {"CR LF and CR end lines as LF does", a + "\r\n" + b + "\r", header(2) + "\n" + header(1) + "\n"},
      {"a line that is no record is listed with empty values", "[1, 2]\n",
       " UTC |  | проверено 0 | сделок 0\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(scan_history_text(c.file), c.listed) << c.what;
}

TEST(ScanHistoryText, OnlyTheNewestTwoHundredScansAndACutFirstLineOfATail) {
  std::string file;
  for (int i = 1; i <= 250; ++i) file += scan_line(i) + "\n";
  // Builds the headings 250 down to 51, which is exactly 200 scans.
  std::string expected;
  for (int i = 250; i > 50; --i) expected += header(i) + "\n";
  EXPECT_EQ(scan_history_text(file), expected);
  // The end of a file that starts inside a line, even inside a character: that line is left out.
  const std::string tail = "\x96\xd0\xb6" + scan_line(7) + "\n" + scan_line(8) + "\n";
  // The false argument says that the text may begin inside a line. Everything up to the first line
  // end is dropped, including the complete record of scan 7 that follows the stray bytes.
  EXPECT_EQ(scan_history_text(tail, false), header(8) + "\n");
}

class ScanHistoryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("kr_scan_history_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  // GoogleTest calls this even after a fatal assertion in the test body, so the large file does
  // not stay behind.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(ScanHistoryFile, ReadsTheEndOfALargeFileWithTheSameListing) {
  const std::filesystem::path file = dir_ / "market_snapshots.jsonl";
  EXPECT_EQ(read_scan_history(file), SCAN_HISTORY_EMPTY);  // no file yet
  // Long lines, as a scan's hundred deals make them: 1,000 of ~18 kB, more than the last read of the end.
  std::string top = "[";
  for (int i = 0; i < 100; ++i)
    top += std::string(i ? ", " : "") + R"({"name": "Предмет с длинным названием номер )" +
           std::to_string(i) +
           R"(", "id": "x", "quality": "Легендарный", "buy": 1000.5, "profit": 99.5, "sales_per_day": 1.25})";
  top += "]";
  std::string whole;
  {
    // Binary mode keeps the file byte for byte equal to the string, and the inner block closes the
    // stream, so all lines are written out before the file is read.
    std::ofstream out(file, std::ios::binary);
    for (int i = 1; i <= 1000; ++i) {
      const std::string line = scan_line(i, top) + "\n";
      out << line;
      whole += line;
    }
  }
  // Guards the test's own premise: if the records became shorter and the file fell to 16 MiB or
  // less, the test would no longer cover a file larger than that.
  ASSERT_GT(whole.size(), std::size_t{16} << 20);
  const std::string listed = read_scan_history(file);
  EXPECT_EQ(listed, scan_history_text(whole));
  EXPECT_EQ(listed.substr(0, header(1000).size()), header(1000));
  // Scan 801 is the 200th counted from 1000, so it is the oldest one listed and 800 is the first
  // left out.
  EXPECT_NE(listed.find(header(801)), std::string::npos);
  EXPECT_EQ(listed.find(header(800)), std::string::npos);
}

}  // namespace
}  // namespace kr::scan::window
