// The Windows process start against a stand-in installer (kr_argument_recorder.exe, built beside this
// test program), copied under Cyrillic names with blanks as the updates folder would hold it.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/failure.hpp"
#include "core/utf16.hpp"
#include "platform/system.hpp"
#include "platform/process.hpp"

namespace kr::platform {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class WindowsStart : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kr_process_" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(root_);
    updates_ = root_ / core::path_from_utf8("Обновления программы");
    work_ = root_ / core::path_from_utf8("рабочая папка");
    fs::create_directories(updates_);
    fs::create_directories(work_);
    installer_ = updates_ / core::path_from_utf8("Установщик 2.0.exe");
    fs::copy_file(executable_dir() / "kr_argument_recorder.exe", installer_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Starts the installer, waits for it to end (the start itself does not wait) and returns its record.
  std::string run(const std::vector<std::string>& arguments, const fs::path& working_dir) {
    const long pid = start_process({installer_, arguments, working_dir});
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    EXPECT_NE(process, nullptr) << "no process " << pid;
    if (!process) return {};
    EXPECT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0) << "the installer did not end";
    CloseHandle(process);
    return read_text(updates_ / "record.txt");
  }

  std::string failure_of(const ProcessStart& start) {
    try {
      start_process(start);
    } catch (const core::Failure& e) {
      EXPECT_EQ(e.kind(), "OSError");
      return e.message();
    }
    return "started";
  }

  fs::path root_, updates_, work_, installer_;
};

// The words come back as the C run-time and CommandLineToArgvW read them, the working folder is the one
// given (neither ours nor the installer's), and a handle of ours that is inheritable does not reach it.
TEST_F(WindowsStart, TheInstallerGetsItsWordsAndWorkingFolderAndNoHandleOfOurs) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE ours = CreateFileW((root_ / "ours.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(ours, INVALID_HANDLE_VALUE);
  SetEnvironmentVariableW(L"KR_PROBE_HANDLE",
                          std::to_wstring(reinterpret_cast<std::uintptr_t>(ours)).c_str());

  const std::vector<std::string> arguments = {"/S", "два слова", "x\"y", "c:\\с пробелом\\", "", "a\\\\b"};
  const std::string record = run(arguments, work_);
  SetEnvironmentVariableW(L"KR_PROBE_HANDLE", nullptr);
  CloseHandle(ours);

  std::string expected;
  for (const char* reader : {"crt", "shell"}) {
    expected += std::string(reader) + " " + core::path_utf8(installer_) + "\n";
    for (const std::string& word : arguments) expected += std::string(reader) + " " + word + "\n";
  }
  expected += "folder " + core::path_utf8(work_) + "\n";
  expected += "handle closed\n";
  EXPECT_EQ(record, expected);
}

// As the updater starts it: "/S" alone, in the updates folder that holds it.
TEST_F(WindowsStart, TheSilentSwitchInTheUpdatesFolder) {
  const std::string record = run({"/S"}, updates_);
  const std::string program = core::path_utf8(installer_);
  EXPECT_EQ(record, "crt " + program + "\ncrt /S\nshell " + program + "\nshell /S\nfolder " +
                        core::path_utf8(updates_) + "\nhandle none\n");
}

// Each failure names the system's error number and the program; the texts are the system's own, without
// their closing full stop (as Python writes them: "[WinError 2] The system cannot find the file specified").
TEST_F(WindowsStart, FailuresCarryTheSystemsErrorAndTheProgram) {
  const fs::path not_a_program = updates_ / core::path_from_utf8("Загрузка.exe");
  std::ofstream(not_a_program, std::ios::binary) << "MZ but no program";
  const fs::path missing = updates_ / "missing.exe";
  struct Case {
    const char* name;
    ProcessStart start;
    std::string code;
    fs::path program;
  };
  const Case cases[] = {
      {"a file that is no program", {not_a_program, {"/S"}, updates_}, "[WinError 193] ", not_a_program},
      {"no such program", {missing, {"/S"}, updates_}, "[WinError 2] ", missing},
      {"no such working folder", {installer_, {"/S"}, root_ / "gone"}, "[WinError 267] ", installer_},
  };
  for (const Case& c : cases) {
    const std::string message = failure_of(c.start);
    const std::string end = ": '" + core::path_utf8(c.program) + "'";
    EXPECT_EQ(message.substr(0, c.code.size()), c.code) << c.name << ": " << message;
    ASSERT_TRUE(message.size() > c.code.size() + end.size() && message.ends_with(end))
        << c.name << ": " << message;
    const char last = message[message.size() - end.size() - 1];  // of the system's text
    EXPECT_TRUE(last != '.' && last != ' ' && last != '\n') << c.name << ": " << message;
  }
  EXPECT_FALSE(fs::exists(updates_ / "record.txt")) << "a failed start ran the installer";
}

}  // namespace
}  // namespace kr::platform
