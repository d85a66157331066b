// The POSIX side of the file layer: descriptors opened with O_CLOEXEC, stat before open, flock for the
// temporary files, rename(2) and renameat2(RENAME_NOREPLACE).
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/user_file_os.hpp"

namespace kr::core::file_os {
namespace {

constexpr int MAX_LINK_HOPS = 40;

int fd_of(const NativeFile& file) {
  return static_cast<int>(file.handle());
}

const char* kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

// Refuses anything but a regular file: a folder as EISDIR, the rest by its kind.
void check_regular(const struct stat& st, const fs::path& path) {
  if (S_ISREG(st.st_mode)) return;
  if (S_ISDIR(st.st_mode)) throw os_error(EISDIR, quoted(path));
  throw not_regular(kind_of(st.st_mode), path);
}

Failure dangling_link(const fs::path& path, const fs::path& target) {
  return os_error(ENOENT, quoted(path) + " -> " + quoted(target));
}

// The path `link` points to, taken from the link's folder when relative.
fs::path link_destination(const fs::path& link, const fs::path& shown) {
  std::error_code ec;
  const fs::path next = fs::read_symlink(link, ec);
  if (ec) throw os_error(ec, quoted(shown));
  return next.is_absolute() ? next : link.parent_path() / next;
}

NativeFile open_fd(const fs::path& path, int flags, mode_t mode = 0) {
  return NativeFile::adopt(::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode));
}

}  // namespace

std::size_t NativeFile::read_some(char* out, std::size_t size, const fs::path& shown) {
  for (;;) {
    const ssize_t n = ::read(fd_of(*this), out, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw os_error(errno, quoted(shown));
  }
}

void NativeFile::seek(std::uint64_t offset, const fs::path& shown) {
  if (::lseek(fd_of(*this), static_cast<off_t>(offset), SEEK_SET) < 0) throw os_error(errno, quoted(shown));
}

void NativeFile::write_all(std::string_view bytes, const fs::path& shown) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_of(*this), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw os_error(errno, quoted(shown));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void NativeFile::flush(const fs::path& shown) {
  if (::fsync(fd_of(*this)) != 0) throw os_error(errno, quoted(shown));
}

void NativeFile::truncate(std::uint64_t size, const fs::path& shown) {
  if (::ftruncate(fd_of(*this), static_cast<off_t>(size)) != 0) throw os_error(errno, quoted(shown));
}

void NativeFile::close(const fs::path& shown) {
  const int fd = fd_of(*this);
  handle_ = NO_HANDLE;
  if (::close(fd) != 0) throw os_error(errno, quoted(shown));
}

void NativeFile::reset() noexcept {
  if (handle_ != NO_HANDLE) ::close(fd_of(*this));
  handle_ = NO_HANDLE;
}

std::optional<OpenedFile> open_for_reading(const fs::path& path) {
  // Looked at before it is opened, so that no device is ever opened at all.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int err = errno;
    if (err != ENOENT) throw os_error(err, quoted(path));
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      throw dangling_link(path, link_destination(path, path));
    return std::nullopt;
  }
  check_regular(st, path);
  NativeFile file = open_fd(path, O_RDONLY | O_NONBLOCK);
  if (!file.is_open()) {
    const int err = errno;
    if (err == ENOENT) return std::nullopt;
    throw os_error(err, quoted(path));
  }
  // Checked again on what was opened: something else may have taken the name in between.
  if (::fstat(fd_of(file), &st) != 0) throw os_error(errno, quoted(path));
  check_regular(st, path);
  if (st.st_size < 0) throw os_error(EFBIG, quoted(path));
  return OpenedFile{std::move(file), static_cast<std::uint64_t>(st.st_size)};
}

fs::path write_target(const fs::path& path) {
  fs::path current = path;
  for (int hops = 0; hops <= MAX_LINK_HOPS; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      const int err = errno;
      if (err == ENOENT && hops > 0) throw dangling_link(path, current);
      if (err == ENOENT) return current;
      throw os_error(err, quoted(path));
    }
    if (!S_ISLNK(st.st_mode)) return current;
    current = link_destination(current, path);
  }
  throw os_error(ELOOP, quoted(path));
}

std::optional<Kept> check_replaceable(const fs::path& target, const fs::path& shown) {
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0) return std::nullopt;
  check_regular(old, shown);
  // The rename would replace even a file this process may not write: ask the file itself first.
  if (!open_fd(target, O_WRONLY | O_NONBLOCK).is_open()) throw os_error(errno, quoted(shown));
  return Kept{static_cast<std::uint32_t>(old.st_mode & 07777), old.st_uid, old.st_gid};
}

NativeFile create_new(const fs::path& path, NewFile rights, const fs::path& shown) {
  // O_EXCL: a name that exists fails at once, whatever it is; a link there is not followed.
  NativeFile file = open_fd(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK,
                            rights == NewFile::owner_only ? 0600 : 0666);
  if (!file.is_open()) {
    if (errno == EEXIST) return file;
    throw os_error(errno, quoted(shown));
  }
  struct stat made {};
  if (::fstat(fd_of(file), &made) != 0) throw os_error(errno, quoted(shown));
  check_regular(made, shown);
  // Where the file system has no locks the temporary file is simply never taken for a stale one.
  ::flock(fd_of(file), LOCK_EX | LOCK_NB);
  return file;
}

void take_over(NativeFile& file, const Kept& kept, const fs::path& shown) {
  const int fd = fd_of(file);
  if (::fchmod(fd, kept.rights) != 0) throw os_error(errno, quoted(shown));
  struct stat made {};
  if (::fstat(fd, &made) == 0 && (made.st_uid != kept.owner || made.st_gid != kept.group)) {
    // Only where the system allows it (root, or a group of the user's); the mode is set again after it,
    // as a change of owner clears the set-id bits.
    if (::fchown(fd, kept.owner, kept.group) == 0) ::fchmod(fd, kept.rights);
  }
}

void replace(NativeFile&, const fs::path& from, const fs::path& to, const fs::path& shown) {
  // rename(2) replaces in one step, whoever holds the old file open.
  if (::rename(from.c_str(), to.c_str()) != 0) throw os_error(errno, quoted(shown));
}

Moved rename_unless_taken(const fs::path& from, const fs::path& to) {
  // renameat2 refuses an existing name; where the file system has no such rename, a hard link does.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Moved::renamed;
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    if (::link(from.c_str(), to.c_str()) == 0) return Moved::linked;
    err = errno;
  }
  if (err == EEXIST) return Moved::taken;
  throw os_error(err, quoted(to));
}

void remove_file(const fs::path& path) noexcept {
  ::unlink(path.c_str());
}

void sync_folder(const fs::path& folder) noexcept {
  NativeFile dir = open_fd(folder, O_RDONLY | O_DIRECTORY);
  if (dir.is_open()) ::fsync(fd_of(dir));
}

bool remove_if_unused(const fs::path& path) noexcept {
  NativeFile file = open_fd(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
  struct stat opened {
  }, named{};
  if (!file.is_open() || ::fstat(fd_of(file), &opened) != 0 || !S_ISREG(opened.st_mode)) return false;
  if (::flock(fd_of(file), LOCK_EX | LOCK_NB) != 0) return false;  // a save is writing it right now
  // Still the same file under that name (a save that just ended may have renamed it away).
  if (::lstat(path.c_str(), &named) != 0 || named.st_ino != opened.st_ino || named.st_dev != opened.st_dev)
    return false;
  return ::unlink(path.c_str()) == 0;
}

bool remove_leftover(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;  // gone meanwhile
    throw os_error(errno, quoted(path));
  }
  if (S_ISLNK(st.st_mode)) throw not_regular("a symbolic link", path);
  check_regular(st, path);
  return remove_if_unused(path);
}

OpenedFile open_for_writing(const fs::path& target, Writes writes, const fs::path& shown) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) check_regular(st, shown);
  const int access = writes == Writes::appended ? O_RDWR | O_APPEND : O_WRONLY;
  NativeFile file = open_fd(target, access | O_CREAT | O_NONBLOCK, 0666);
  if (!file.is_open()) throw os_error(errno, quoted(shown));
  if (::fstat(fd_of(file), &st) != 0) throw os_error(errno, quoted(shown));
  check_regular(st, shown);
  return OpenedFile{std::move(file), static_cast<std::uint64_t>(st.st_size)};
}

}  // namespace kr::core::file_os
#endif
