// The POSIX process start against stand-in programs: shell scripts and files with modes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/failure.hpp"
#include "platform/process.hpp"

namespace kr::platform {
namespace {

// Gives each test a folder named after the process id, so test programs running side by side don't
// meet.
class StartProcess : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("kr_process_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    // The blank in the name shows that the working folder is passed whole.
    std::filesystem::create_directories(dir_ / "work dir");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The stream is a temporary and closes at the end of its statement; a program still open for
  // writing could not be started. The mode is set by chmod, which the umask does not reduce.
  std::filesystem::path write(const std::string& name, const std::string& bytes, mode_t mode) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
    return path;
  }
  // Returns the failure's message, or "started" when nothing was thrown, so an unexpected start
  // shows up as a plain text mismatch.
  std::string failure_of(const ProcessStart& start) {
    try {
      start_process(start);
    } catch (const core::Failure& e) {
      EXPECT_EQ(e.kind(), "OSError");
      return e.message();
    }
    return "started";
  }
  std::filesystem::path dir_;
};

// A stand-in program reports its arguments, its working folder and whether a descriptor of ours (without
// close-on-exec) reached it; the start returns before it ends.
TEST_F(StartProcess, PassesTheArgumentsAsAListInTheWorkingFolderWithNoDescriptorOfOurs) {
  const auto record = dir_ / "record";
  // The script loops until this file exists, which keeps it running while the test checks that the
  // start did not wait for it.
  const auto release = dir_ / "release";
  const int leaked = ::open("/dev/null", O_RDONLY);  // inheritable on purpose
  ASSERT_GE(leaked, 3);
  const auto program = write("installer",
                             "#!/bin/sh\n"
                             "while [ ! -e '" +
                                 release.string() +
                                 "' ]; do sleep 0.01; done\n"
                                 "if [ -e /proc/$$/fd/" +
                                 std::to_string(leaked) +
                                 " ]; then s=open; else s=closed; fi\n"
                                 "printf '%s\\n' \"$#\" \"$1\" \"$2\" \"$(pwd)\" \"$s\" > '" +
                                 record.string() + "'\n",
                             0755);
  // Passed through a shell, the second argument would be split and touch would create x in the
  // working folder, which the last check looks for.
  const long pid = start_process({program, {"/S", "a b;touch x"}, dir_ / "work dir"});
  ::close(leaked);
  // Not waited for: the program is still waiting for its release.
  EXPECT_FALSE(std::filesystem::exists(record));
  std::ofstream(release) << "go";
  int status = 0;
  // The returned number is the child's process id, so the test can reap it here and then read a
  // finished record.
  ASSERT_EQ(::waitpid(static_cast<pid_t>(pid), &status, 0), pid);
  std::ifstream in(record);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "2\n/S\na b;touch x\n" + (dir_ / "work dir").string() + "\nclosed\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "work dir" / "x"));
}

TEST_F(StartProcess, AFileThatIsNoProgramOfThisSystemFailsWithTheSystemsReason) {
  // The length is given because the bytes contain zeros, at which a plain literal would end.
  const std::string exe_bytes = std::string("MZ\x90\0\3\0\0\0", 8) + std::string(120, 'x');
  const auto downloaded = write("Setup.exe", exe_bytes, 0644);
  EXPECT_EQ(failure_of({downloaded, {"/S"}, dir_}),
            "[Errno 13] Permission denied: '" + downloaded.string() + "'");
  // The same bytes with the execute bit: the permission check now passes and the format is what
  // fails, so errno 13 becomes 8.
  const auto marked = write("Marked.exe", exe_bytes, 0755);
  EXPECT_EQ(failure_of({marked, {"/S"}, dir_}), "[Errno 8] Exec format error: '" + marked.string() + "'");
  EXPECT_EQ(failure_of({dir_ / "missing.exe", {}, dir_}),
            "[Errno 2] No such file or directory: '" + (dir_ / "missing.exe").string() + "'");
}

}  // namespace
}  // namespace kr::platform
