// The Windows process start against a stand-in installer (kr_argument_recorder.exe, built beside this
// test program), copied under Cyrillic names with blanks as the updates folder would hold it.
#define WIN32_LEAN_AND_MEAN
#include "platform/process_windows.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/failure.hpp"
#include "core/utf16.hpp"
#include "platform/process.hpp"
#include "platform/system.hpp"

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
    return wait_for_record(start_process({installer_, arguments, working_dir}));
  }

  std::string wait_for_record(long pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    EXPECT_NE(process, nullptr) << "no process " << pid;
    if (!process) return {};
    EXPECT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0) << "the installer did not end";
    CloseHandle(process);
    return read_text(updates_ / "record.txt");
  }

  template <typename Start>
  std::string failure_of(Start start_it) {
    try {
      start_it();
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
    const std::string message = failure_of([&] { start_process(c.start); });
    const std::string end = ": '" + core::path_utf8(c.program) + "'";
    EXPECT_EQ(message.substr(0, c.code.size()), c.code) << c.name << ": " << message;
    ASSERT_TRUE(message.size() > c.code.size() + end.size() && message.ends_with(end))
        << c.name << ": " << message;
    const char last = message[message.size() - end.size() - 1];  // of the system's text
    EXPECT_TRUE(last != '.' && last != ' ' && last != '\n') << c.name << ": " << message;
  }
  EXPECT_FALSE(fs::exists(updates_ / "record.txt")) << "a failed start ran the installer";
}

// An installer that asks for administrator rights: CreateProcessW refuses it with ERROR_ELEVATION_REQUIRED
// and the start goes through the shell, which asks the user. Wine elevates nothing, so the refusal is
// injected here; the shell's start itself is the real one.
namespace elevation {

struct Calls {
  std::vector<std::string> ways;  // "create", "shell", in order
  std::vector<fs::path> programs, folders;
  std::vector<std::vector<std::string>> arguments;
  windows_start::Outcome create, shell;
};
Calls calls;

windows_start::Outcome seen(const char* way, const ProcessStart& start, windows_start::Outcome outcome) {
  calls.ways.push_back(way);
  calls.programs.push_back(start.program);
  calls.arguments.push_back(start.arguments);
  calls.folders.push_back(start.working_dir);
  return outcome;
}
windows_start::Outcome fake_create(const ProcessStart& start) {
  return seen("create", start, calls.create);
}
windows_start::Outcome fake_shell(const ProcessStart& start) {
  return seen("shell", start, calls.shell);
}
windows_start::Outcome needs_elevation(const ProcessStart&) {
  return {windows_start::ELEVATION_REQUIRED, 0};
}

}  // namespace elevation

// Only the refusal for want of rights goes on to the shell, with the very same start; any other failure
// of CreateProcessW is the failure. A declined prompt (ERROR_CANCELLED) fails with the system's reason.
TEST_F(WindowsStart, OnlyAnInstallerThatNeedsRightsGoesThroughTheShell) {
  using windows_start::Outcome;
  struct Case {
    const char* name;
    Outcome create, shell;
    std::vector<std::string> ways;
    long pid;             // when started
    const char* failure;  // else the start of the failure's text
  };
  const Case cases[] = {
      {"started at once", {0, 41}, {0, 42}, {"create"}, 41, nullptr},
      {"rights needed, prompt accepted",
       {windows_start::ELEVATION_REQUIRED, 0},
       {0, 42},
       {"create", "shell"},
       42,
       nullptr},
      {"rights needed, prompt declined",
       {windows_start::ELEVATION_REQUIRED, 0},
       {ERROR_CANCELLED, 0},
       {"create", "shell"},
       0,
       "[WinError 1223] "},
      {"rights needed, the shell fails otherwise",
       {windows_start::ELEVATION_REQUIRED, 0},
       {ERROR_FILE_NOT_FOUND, 0},
       {"create", "shell"},
       0,
       "[WinError 2] "},
      {"no program (no second try)", {ERROR_FILE_NOT_FOUND, 0}, {0, 42}, {"create"}, 0, "[WinError 2] "},
      {"access denied (no second try)", {ERROR_ACCESS_DENIED, 0}, {0, 42}, {"create"}, 0, "[WinError 5] "},
  };
  const ProcessStart start{installer_, {"/S"}, updates_};
  for (const Case& c : cases) {
    elevation::calls = {};
    elevation::calls.create = c.create;
    elevation::calls.shell = c.shell;
    if (c.failure) {
      const std::string message = failure_of(
          [&] { windows_start::start_with(start, elevation::fake_create, elevation::fake_shell); });
      EXPECT_EQ(message.substr(0, std::string(c.failure).size()), c.failure) << c.name << ": " << message;
      EXPECT_TRUE(message.ends_with(": '" + core::path_utf8(installer_) + "'")) << c.name << ": " << message;
    } else {
      EXPECT_EQ(windows_start::start_with(start, elevation::fake_create, elevation::fake_shell), c.pid)
          << c.name;
    }
    EXPECT_EQ(elevation::calls.ways, c.ways) << c.name;
    for (std::size_t i = 0; i < elevation::calls.ways.size(); ++i) {
      EXPECT_EQ(elevation::calls.programs[i], installer_) << c.name;
      EXPECT_EQ(elevation::calls.arguments[i], std::vector<std::string>{"/S"}) << c.name;
      EXPECT_EQ(elevation::calls.folders[i], updates_) << c.name;
    }
  }
}

// Through the shell the installer gets the same words (the program's own name as the shell writes it) and
// the working folder given, also with blanks, quotes and Cyrillic letters.
TEST_F(WindowsStart, ThroughTheShellTheInstallerGetsItsWordsAndWorkingFolder) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    fs::path folder;
  };
  const Case cases[] = {
      {"as the updater starts it", {"/S"}, updates_},
      {"words that need quotes", {"/S", "два слова", "x\"y", "c:\\с пробелом\\", "a\\\\b"}, work_},
  };
  for (const Case& c : cases) {
    fs::remove(updates_ / "record.txt");
    const long pid = windows_start::start_with({installer_, c.arguments, c.folder},
                                               elevation::needs_elevation, windows_start::shell_execute);
    ASSERT_NE(pid, 0) << c.name;
    const std::string record = wait_for_record(pid);
    std::string expected;
    for (const char* reader : {"crt", "shell"}) {
      const std::size_t at = record.find(std::string(reader) + " ");
      ASSERT_NE(at, std::string::npos) << c.name << ": " << record;
      // Its own name first, as the shell wrote it (the installer's path), then exactly the given words.
      const std::size_t end = record.find('\n', at);
      const std::string own =
          record.substr(at + std::string(reader).size() + 1, end - at - std::string(reader).size() - 1);
      EXPECT_TRUE(fs::equivalent(core::path_from_utf8(own), installer_)) << c.name << ": " << own;
      expected += std::string(reader) + " " + own + "\n";
      for (const std::string& word : c.arguments) expected += std::string(reader) + " " + word + "\n";
    }
    expected += "folder " + core::path_utf8(c.folder) + "\n";
    expected += "handle none\n";
    EXPECT_EQ(record, expected) << c.name;
  }
}

}  // namespace
}  // namespace kr::platform
