// The things a careless or hostile user leaves where the program expects one of its files, for the tables
// of cases that every file reader is tried against, and a snapshot of what is at a path, to show that a
// reader left it as it was. On Windows the kinds that need POSIX cannot be planted (a file its owner may not
// read, a named pipe or a device inside a folder, symbolic links, which wine does not make): plant() says
// so and a table goes on with its next row; the Windows forms of those cases have tests of their own.
#pragma once

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/unprivileged.hpp"

namespace kr::testing_files {

enum class Special {
  unreadable,     // a regular file this process may not read (as root: run the reader unprivileged)
  read_only,      // a regular file with mode 0444
  fifo,           // a named pipe nobody writes to
  device,         // a symbolic link to /dev/zero, which never ends
  directory,      // a folder of that name
  symlink,        // a symbolic link to a regular file elsewhere
  dangling_link,  // a symbolic link to nothing
  truncated,      // the first half of the good content
  huge,           // a sparse regular file one byte over the reader's bound
};

inline const char* special_name(Special kind) {
  switch (kind) {
    case Special::unreadable:
      return "unreadable";
    case Special::read_only:
      return "read-only";
    case Special::fifo:
      return "named pipe";
    case Special::device:
      return "device";
    case Special::directory:
      return "directory";
    case Special::symlink:
      return "symbolic link";
    case Special::dangling_link:
      return "dangling link";
    case Special::truncated:
      return "truncated";
    case Special::huge:
      return "huge";
  }
  return "?";
}

// The kinds with what a reader of the user's files makes of each: the one table that the tables of the
// readers' cases are made from. `failure` is what the reader tells, 'P' standing for the file's path; none
// for the kinds it takes: a read-only file and a link to a good file whole, the truncated file as its first
// half.
struct SpecialFile {
  Special kind;
  const char* failure;  // nullptr: the reader takes the file

  bool read() const { return failure == nullptr; }
  bool read_whole() const { return read() && kind != Special::truncated; }
};

inline constexpr SpecialFile SPECIAL_FILES[] = {
    {Special::unreadable, "[Errno 13] Permission denied: 'P'"},
    {Special::read_only, nullptr},
    {Special::fifo, "Not a regular file (a named pipe): 'P'"},
    {Special::device, "Not a regular file (a device): 'P'"},
    {Special::directory, "[Errno 21] Is a directory: 'P'"},
    {Special::symlink, nullptr},
    {Special::dangling_link, "[Errno 2] No such file or directory: 'P' -> 'P.target'"},
    {Special::truncated, nullptr},
    {Special::huge, "[Errno 27] File too large: 'P'"},
};

// The kinds that are no regular file, with what a fresh file (made anew, never written through what has
// its name, as a download's temporary file) tells of the one in its place, 'P' standing for its path.
inline constexpr SpecialFile SPECIAL_FILES_REFUSED_FOR_A_FRESH_FILE[] = {
    {Special::symlink, "Not a regular file (a symbolic link): 'P'"},
    {Special::dangling_link, "Not a regular file (a symbolic link): 'P'"},
    {Special::device, "Not a regular file (a symbolic link): 'P'"},
    {Special::fifo, "Not a regular file (a named pipe): 'P'"},
    {Special::directory, "[Errno 21] Is a directory: 'P'"},
};

// The row of SPECIAL_FILES for `kind`.
inline const SpecialFile& special_file(Special kind) {
  for (const SpecialFile& s : SPECIAL_FILES)
    if (s.kind == kind) return s;
  throw std::logic_error("no such kind");
}

// What a test expects of `file` in its own words: `whole` for a file read whole, `half` for the truncated
// one, else `failed` followed by the reader's failure.
inline std::string outcome(const SpecialFile& file, std::string_view failed, std::string_view whole,
                           std::string_view half) {
  if (!file.read()) return std::string(failed) + file.failure;
  return std::string(file.read_whole() ? whole : half);
}

inline void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Whether this system can plant `kind` (see the top of the file).
inline bool plantable(Special kind) {
#ifdef _WIN32
  switch (kind) {
    case Special::read_only:
    case Special::directory:
    case Special::truncated:
    case Special::huge:
      return true;
    default:
      return false;
  }
#else
  (void)kind;
  return true;
#endif
}

// Puts `kind` at `path`, whose folder exists, and returns true; false, planting nothing, for a kind this
// system cannot plant. `content` is the good content of the file (kept by the kinds that have content);
// `bound` is the reader's size bound. Targets of links go beside it with a ".target" name.
[[nodiscard]] inline bool plant(const std::filesystem::path& path, Special kind, const std::string& content,
                                std::size_t bound) {
  namespace fs = std::filesystem;
  if (!plantable(kind)) return false;
  fs::path target = path;
  target += ".target";
  switch (kind) {
    case Special::unreadable:
      write_bytes(path, content);
      fs::permissions(path, fs::perms::owner_write);  // owner may write, nobody may read
      break;
    case Special::read_only:
      write_bytes(path, content);
      fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      break;
    case Special::fifo:
#ifndef _WIN32
      if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error(std::strerror(errno));
#endif
      break;
    case Special::device:
      fs::create_symlink("/dev/zero", path);
      break;
    case Special::directory:
      fs::create_directory(path);
      break;
    case Special::symlink:
      write_bytes(target, content);
      fs::create_symlink(target.filename(), path);
      break;
    case Special::dangling_link:
      fs::create_symlink(target.filename(), path);
      break;
    case Special::truncated:
      write_bytes(path, content.substr(0, content.size() / 2));
      break;
    case Special::huge: {
      write_bytes(path, "");
      fs::resize_file(path, bound + 1);
      break;
    }
  }
  return true;
}

// What is at `path` now, as text: its kind, and for a regular file its mode and content (a huge file by
// its size), for a link where it points and what is there.
inline std::string snapshot(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status link = fs::symlink_status(path, ec);
  if (ec || !fs::exists(link)) return "nothing";
  if (fs::is_symlink(link)) {
    const fs::path to = fs::read_symlink(path, ec);
    const fs::path resolved = to.is_absolute() ? to : path.parent_path() / to;
    return "link to " + to.generic_string() + ": " +
           (to.generic_string().starts_with("/dev/") ? "device" : snapshot(resolved));
  }
  if (fs::is_directory(link)) return "folder";
  if (fs::is_fifo(link)) return "named pipe";
  if (!fs::is_regular_file(link)) return "other";
  const auto mode = static_cast<unsigned>(link.permissions() & fs::perms::mask);
  const auto size = fs::file_size(path, ec);
  std::string text = "file " + std::to_string(mode) + " ";
  if (size > (1u << 20)) return text + "of " + std::to_string(size) + " bytes";
  // As root the content is read whatever the mode; otherwise an unreadable file shows its mode only.
  std::ifstream in(path, std::ios::binary);
  return text + std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace kr::testing_files
