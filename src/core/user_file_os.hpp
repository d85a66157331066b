// What the file layer (core/user_file.cpp) asks of the operating system, and nothing more: one open file,
// the checks that make it a regular file, the renames that replace a file or keep a copy, and the removal
// of a temporary file nobody writes. POSIX in user_file_posix.cpp, Win32 in user_file_windows.cpp; the
// rules (bounds, temporary names, numbered copies, what is refused) stay in user_file.cpp. Only the file
// layer includes this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/failure.hpp"

namespace kr::core::file_os {

namespace fs = std::filesystem;

// "'<path>'" in UTF-8, as every failure of the file layer names a file.
std::string quoted(const fs::path& path);

// Failure("OSError", "Not a regular file (<kind>): '<path>'"), kind "a named pipe", "a device" ...
Failure not_regular(std::string_view kind, const fs::path& path);

// One open file of the system (a descriptor, a HANDLE), never handed to a child process and closed when
// it goes. Every failure names `shown`, the path the caller asked for.
class NativeFile {
 public:
  NativeFile() = default;
  ~NativeFile() { reset(); }
  NativeFile(NativeFile&& other) noexcept : handle_(other.handle_) { other.handle_ = NO_HANDLE; }
  NativeFile& operator=(NativeFile&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.handle_;
      other.handle_ = NO_HANDLE;
    }
    return *this;
  }
  NativeFile(const NativeFile&) = delete;
  NativeFile& operator=(const NativeFile&) = delete;

  bool is_open() const { return handle_ != NO_HANDLE; }

  // Up to `size` bytes from the current place; 0 at the end of the file.
  std::size_t read_some(char* out, std::size_t size, const fs::path& shown);
  // Moves the current place to `offset` from the start.
  void seek(std::uint64_t offset, const fs::path& shown);
  void write_all(std::string_view bytes, const fs::path& shown);
  // What was written, on the disk.
  void flush(const fs::path& shown);
  // Cuts the file to `size` bytes.
  void truncate(std::uint64_t size, const fs::path& shown);
  // Closes the file, telling a failure that only shows there.
  void close(const fs::path& shown);
  void reset() noexcept;

  // For the system's part only.
  static NativeFile adopt(std::intptr_t handle) {
    NativeFile file;
    file.handle_ = handle;
    return file;
  }
  std::intptr_t handle() const { return handle_; }

 private:
  static constexpr std::intptr_t NO_HANDLE = -1;  // a closed descriptor, INVALID_HANDLE_VALUE
  std::intptr_t handle_ = NO_HANDLE;
};

struct OpenedFile {
  NativeFile file;
  std::uint64_t size = 0;  // when it was opened
};

// A regular file opened for reading without waiting (a named pipe or a device is never read, nor opened
// where the system lets us look first); a link is followed. No value when nothing is at the path. Throws
// for a link to nothing, a folder (EISDIR) and anything else that is no regular file.
std::optional<OpenedFile> open_for_reading(const fs::path& path);

// The file a write to `path` replaces: `path` itself, or the end of its chain of links, which must exist
// (a link to nothing is refused, so nothing is created where a link merely points).
fs::path write_target(const fs::path& path);

// What a replacement takes over from the file it replaces (POSIX: mode and owner; Windows: attributes).
struct Kept {
  std::uint32_t rights = 0;  // POSIX: the mode bits; Windows: the file attributes (hidden, not indexed)
  std::uint32_t owner = 0;   // POSIX only, as the group
  std::uint32_t group = 0;
};

// The file at `target` that a write is about to replace, or no value when there is none. Throws, naming
// `shown`, when it is not a regular file or this process may not write it (a rename would replace even
// such a file).
std::optional<Kept> check_replaceable(const fs::path& target, const fs::path& shown);

enum class NewFile {
  like_others,  // the rights new files get in the folder
  owner_only,   // readable and writable by its owner only (a copy of a user's data)
};

// Creates the file `path` that must not exist yet and holds it so that remove_if_unused leaves it alone
// while it is open (a lock; on Windows a handle that shares nothing but its deletion). Whatever has the
// name already, a link (even to nothing) or a named pipe included, is neither followed nor opened, and
// nothing waits. Not open when the name is taken; throws for anything else.
NativeFile create_new(const fs::path& path, NewFile rights, const fs::path& shown);

// Removes the regular file that an earlier writer left at `path` (the entry itself: see remove_if_unused).
// Throws, leaving it as it is, for what is no regular file there: a link (never followed), a named pipe, a
// device, a folder. True when the name is free now; false when the file is held or changed meanwhile.
bool remove_leftover(const fs::path& path);

// Gives the new file what the replaced one had, where the system allows it.
void take_over(NativeFile& file, const Kept& kept, const fs::path& shown);

// Puts the file `from` (open as `file`, from create_new) in the place of `to`: `to` names the old or the
// new file, never anything else, also while another handle reads the old one (it keeps reading that).
void replace(NativeFile& file, const fs::path& from, const fs::path& to, const fs::path& shown);

enum class Moved {
  renamed,  // `from` is now `to`
  linked,   // `to` is a second name of `from`, which is left to remove
  taken,    // `to` exists: nothing was done
};
// Renames `from` to `to` unless `to` exists; never overwrites. Failures name `to`.
Moved rename_unless_taken(const fs::path& from, const fs::path& to);

// Removes the file, quietly.
void remove_file(const fs::path& path) noexcept;

// Makes the renames in `folder` durable where the system needs a step for it.
void sync_folder(const fs::path& folder) noexcept;

// Removes `path` when it is a regular file (not a link) that no one holds (see create_new). True when it
// was removed.
bool remove_if_unused(const fs::path& path) noexcept;

enum class Writes {
  in_place,  // for writing only, from the start
  appended,  // for reading and writing, each write at the end (O_APPEND on POSIX)
};
// The regular file `target` (the end of a chain of links) opened without waiting, created when missing.
// Throws for what is not a regular file.
OpenedFile open_for_writing(const fs::path& target, Writes writes, const fs::path& shown);

}  // namespace kr::core::file_os
