// Where the pictures that GUI tests take for people to look at go: <build>/artifacts, made when first asked.
#pragma once

#include <filesystem>

namespace kr::test {

inline std::filesystem::path artifacts_dir() {
  // The test programs live in <build>/tests.
  auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "artifacts";
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace kr::test
