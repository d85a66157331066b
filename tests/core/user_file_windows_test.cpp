// The file layer on Windows: UTF-16 names at the Win32 boundary (a Cyrillic user's data folder), the
// replacement while another handle reads the old file, devices and pipes refused without waiting, and the
// attributes a replacement keeps.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/failure.hpp"
#include "core/user_file.hpp"
#include "core/user_file_fixture.hpp"
#include "core/utf16.hpp"

namespace kr::core {
namespace {

namespace fs = std::filesystem;

// A handle as the program's own readers open a file: everything shared, deletion too.
class Reader {
 public:
  // Without FILE_SHARE_DELETE the system would refuse to delete or rename over the file while this
  // handle is open, and the replacement test below rests on that being allowed. A failed open does
  // not throw; it leaves INVALID_HANDLE_VALUE for is_open() to report.
  explicit Reader(const fs::path& path)
      : handle_(CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                            nullptr)) {}
  ~Reader() {
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null, so that is the value
    // to compare with before closing.
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Reads on from where the previous call stopped, because the handle keeps its position. At most
  // `count` bytes come back, fewer near the end of the file and none at it. A failed read returns
  // a text that no expected content equals, so the caller's comparison fails.
  std::string read(DWORD count) {
    std::string bytes(count, '\0');
    DWORD got = 0;
    if (!ReadFile(handle_, bytes.data(), count, &got, nullptr)) return "read failed";
    bytes.resize(got);
    return bytes;
  }

 private:
  HANDLE handle_;
};

// Directory iteration has no set order, so the names are sorted before a test compares the whole
// list.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(path_utf8(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(UserFiles, ACyrillicDataFolderWorksThroughEveryOperation) {
  const std::string folder_text = "Юля Ёлкина/AppData/Local/KovraRadar";
  const fs::path dir = folder(folder_text);
  const fs::path file = dir / path_from_utf8("журнал.json");
  // The system sees the name the UTF-8 text says, not a narrow code page's guess at it.
  ASSERT_NE(GetFileAttributesW((root_.path() / L"Юля Ёлкина").c_str()), INVALID_FILE_ATTRIBUTES);

  write_file_atomic(file, "[\"старое\"]");
  EXPECT_EQ(read_file(file, 64).bytes, "[\"старое\"]");
  // The first copy gets the bare .damaged ending without a number. The expected text joins folder
  // and name with a backslash, the native separator.
  EXPECT_EQ(path_utf8(keep_numbered_copy(file, "[{")), path_utf8(dir) + "\\журнал.json.damaged");
  append_line(dir / path_from_utf8("снимки.jsonl"), "{\"a\": 1}");
  EXPECT_EQ(read_file(dir / path_from_utf8("снимки.jsonl"), 64).bytes, "{\"a\": 1}\n");
  // A planted leftover in the form of a temporary of журнал.json: a dot, the file's name, .tmp-
  // and 16 hex digits. The removal must count this one file, and the listing after it shows that
  // the journal, its damaged copy and the other file stay.
  testing_files::write_file(dir / path_from_utf8(".журнал.json.tmp-0123456789abcdef"), "cut off");
  EXPECT_EQ(remove_stale_temporaries(file), 1u);
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"журнал.json", "журнал.json.damaged", "снимки.jsonl"}));

  // Failures name the file in UTF-8, whole.
  const fs::path missing = dir / path_from_utf8("нет.json");
  try {
    read_file_bytes(missing, 64);
    ADD_FAILURE() << "a missing file was read";
  } catch (const Failure& f) {
    EXPECT_EQ(f.message(), "[Errno 2] No such file or directory: " + quoted(missing));
    // Up to the first slash the folder text is "Юля Ёлкина". Finding it unbroken in the message
    // shows that no letter was lost on the way to the failure text.
    EXPECT_NE(f.message().find(folder_text.substr(0, folder_text.find('/'))), std::string::npos);
  }
}

TEST_F(UserFiles, AFileIsReplacedWhileAnotherHandleReadsTheOldOne) {
  const fs::path file = folder("open") / "watchlist.json";
  write_file_atomic(file, "old content");
  Reader reader(file);
  ASSERT_TRUE(reader.is_open());
  // Four bytes of "old content" leave the handle at offset 4, so the later read of 64 returns the
  // remaining seven bytes, "content", and not a part of the new text.
  EXPECT_EQ(reader.read(4), "old ");

  write_file_atomic(file, "new content, longer");
  EXPECT_EQ(read_file(file, 64).bytes, "new content, longer");
  EXPECT_EQ(reader.read(64), "content") << "the reader goes on in the file it opened";
  EXPECT_TRUE(temporaries(file.parent_path()).empty());
}

TEST_F(UserFiles, ADeviceNameOrAPipeIsRefusedWithoutWaiting) {
  const fs::path dir = folder("devices");
  const fs::path device = dir / "NUL";  // a reserved name: the null device in any folder
  EXPECT_EQ(read_file(device, 16).failure, "Not a regular file (a device): " + quoted(device));
  // The unary plus turns each lambda into a plain function pointer. Lambdas have distinct types,
  // and the braced list needs one common type for all three writers.
  for (const auto& write : {+[](const fs::path& p) { write_file_atomic(p, "[]"); },
                            +[](const fs::path& p) { write_file_in_place(p, "[]"); },
                            +[](const fs::path& p) { append_line(p, "{}"); }}) {
    try {
      write(device);
      ADD_FAILURE() << "written to a device";
    } catch (const Failure& f) {
      EXPECT_EQ(f.message(), "Not a regular file (a device): " + quoted(device));
    }
  }
  // A refused write must not leave a temporary behind in the device's folder.
  EXPECT_TRUE(temporaries(dir).empty());

  // A pipe whose server waits for a client that would never write.
  const std::wstring name = L"\\\\.\\pipe\\kr_user_file_test_" + std::to_wstring(GetCurrentProcessId());
  // The process id in the name keeps test programs running at once apart. The pipe is blocking and
  // this test writes nothing to it, so a reader that went on to read would wait for ever.
  const HANDLE server =
      CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const auto start = std::chrono::steady_clock::now();
  const FileRead r = read_file(fs::path(name), 16);
  // The limit catches a reader that gives up only after a long timeout. A steady clock is used
  // because changes to the system time cannot bend it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(r.status, FileRead::Status::failed);
  EXPECT_EQ(r.failure, "Not a regular file (a named pipe): " + quoted(fs::path(name)));
  CloseHandle(server);
}

TEST_F(UserFiles, AReplacementKeepsTheHiddenAttributeAndRefusesAReadOnlyFile) {
  const fs::path dir = folder("attributes");
  const fs::path hidden = dir / "calculator.json";
  write_file_atomic(hidden, "old");
  // The attribute is set after the first write, so the second one has an attribute to carry over.
  // Swapping in a fresh file alone would lose it.
  ASSERT_TRUE(SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));
  write_file_atomic(hidden, "new");
  EXPECT_EQ(content(hidden), "new");
  // The bit is tested by itself, since the file may carry other attributes, such as archive, at
  // the same time.
  EXPECT_TRUE(GetFileAttributesW(hidden.c_str()) & FILE_ATTRIBUTE_HIDDEN);

  const fs::path read_only = dir / "watchlist.json";
  write_file_atomic(read_only, "mine");
  ASSERT_TRUE(SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_READONLY));
  try {
    write_file_atomic(read_only, "theirs");
    ADD_FAILURE() << "a read-only file was replaced";
  } catch (const Failure& f) {
    EXPECT_EQ(f.message(), "[Errno 13] Permission denied: " + quoted(read_only));
  }
  // The refusal must come before the old content is touched, and without a temporary left over.
  EXPECT_EQ(content(read_only), "mine");
  EXPECT_TRUE(temporaries(dir).empty());
  SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_NORMAL);  // so that the folder can go
}

}  // namespace
}  // namespace kr::core
