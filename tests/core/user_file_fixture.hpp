// The fixture of the file layer's tests: a fresh folder per case, the temporary files a save leaves, and the
// texts the failures carry. Shared by the portable tests and those of one system.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/user_file.hpp"
#include "core/utf16.hpp"
#include "support/hang_guard.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"

namespace kr::core {

inline std::string quoted(const std::filesystem::path& p) {
  return "'" + path_utf8(p) + "'";
}

inline std::string status_name(FileRead::Status status) {
  switch (status) {
    case FileRead::Status::missing:
      return "missing";
    case FileRead::Status::read:
      return "read";
    case FileRead::Status::failed:
      return "failed";
  }
  return "?";
}

// `pattern` with every 'P for the quote and the path.
inline std::string with_path(std::string pattern, const std::filesystem::path& path) {
  for (std::size_t at; (at = pattern.find("'P")) != std::string::npos;)
    pattern.replace(at, 2, "'" + path_utf8(path));
  return pattern;
}

class UserFiles : public testing::Test {
 protected:
  // A fresh folder of its own for each case of a table.
  std::filesystem::path folder(const std::string& name) const {
    const std::filesystem::path dir = root_.path() / path_from_utf8(name);
    std::filesystem::create_directories(dir);
    return dir;
  }
  // The names in `dir` that look like a temporary file of a save.
  static std::vector<std::string> temporaries(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = path_utf8(entry.path().filename());
      if (name.starts_with(".") && name.find(".tmp-") != std::string::npos) out.push_back(name);
    }
    return out;
  }
  static std::string content(const std::filesystem::path& p) { return testing_files::read_file(p); }

  testing_files::TempFolder root_;
  testing_files::HangGuard guard_;
};

}  // namespace kr::core
