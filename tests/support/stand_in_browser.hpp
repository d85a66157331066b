// A stand-in xdg-open for the tests of links the program opens: while it lives, PATH finds a script in
// `folder`/bin that writes its argument count and arguments, one a line, to record() (written whole, then
// renamed, so a reader never sees half of it). PATH is restored when it goes.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace kr::test {

class StandInBrowser {
 public:
  explicit StandInBrowser(const std::filesystem::path& folder)
      : bin_(folder / "bin"), record_(folder / "xdg-open.args") {
    std::filesystem::create_directories(bin_);
    std::ofstream(bin_ / "xdg-open", std::ios::binary)
        << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record_.string() + ".part' && mv '" +
               record_.string() + ".part' '" + record_.string() + "'\n";
    ::chmod((bin_ / "xdg-open").c_str(), 0755);
    if (const char* path = std::getenv("PATH")) old_path_ = path;
    ::setenv("PATH", (bin_.string() + ":" + old_path_.value_or("/usr/bin:/bin")).c_str(), 1);
  }
  ~StandInBrowser() {
    if (old_path_)
      ::setenv("PATH", old_path_->c_str(), 1);
    else
      ::unsetenv("PATH");
  }
  StandInBrowser(const StandInBrowser&) = delete;
  StandInBrowser& operator=(const StandInBrowser&) = delete;

  const std::filesystem::path& record() const { return record_; }

 private:
  std::filesystem::path bin_, record_;
  std::optional<std::string> old_path_;
};

}  // namespace kr::test
