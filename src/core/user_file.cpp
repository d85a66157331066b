#include "core/user_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <new>
#include <random>
#include <system_error>
#include <utility>

#include "core/failure.hpp"

namespace kr::core {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkHops = 40;
constexpr int kMaxCopies = 1000;
constexpr std::size_t kSuffixDigits = 16;
constexpr std::string_view kTemporaryTag = ".tmp-";

std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// Closes a file descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

std::string kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

// Refuses anything but a regular file: a folder as EISDIR, the rest by its kind.
void check_regular(const struct stat& st, const fs::path& path) {
  if (S_ISREG(st.st_mode)) return;
  if (S_ISDIR(st.st_mode)) throw os_error(EISDIR, quoted(path));
  throw Failure("OSError", "Not a regular file (" + kind_of(st.st_mode) + "): " + quoted(path));
}

Failure dangling_link(const fs::path& path, const fs::path& target) {
  return os_error(ENOENT, quoted(path) + " -> " + quoted(target));
}

// The path `link` points to, taken from the link's folder when relative.
fs::path link_destination(const fs::path& link, const fs::path& shown) {
  std::error_code ec;
  const fs::path next = fs::read_symlink(link, ec);
  if (ec) throw os_error(ec.value(), quoted(shown));
  return next.is_absolute() ? next : link.parent_path() / next;
}

// The file a write to `path` replaces: `path` itself, or the end of its chain of symbolic links, which must
// exist (a link to nothing is refused, so nothing is ever created where a link merely points).
fs::path write_target(const fs::path& path) {
  fs::path current = path;
  for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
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

// A regular file opened for reading without waiting, and its size then; no value when nothing is there.
struct OpenedFile {
  Fd fd;
  std::size_t size = 0;
};

std::optional<OpenedFile> open_for_reading(const fs::path& path, std::size_t bound) {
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
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    const int err = errno;
    if (err == ENOENT) return std::nullopt;
    throw os_error(err, quoted(path));
  }
  // Checked again on what was opened: something else may have taken the name in between.
  if (::fstat(fd.get(), &st) != 0) throw os_error(errno, quoted(path));
  check_regular(st, path);
  if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > bound) throw os_error(EFBIG, quoted(path));
  return OpenedFile{std::move(fd), static_cast<std::size_t>(st.st_size)};
}

std::string read_opened(const OpenedFile& file, const fs::path& path, std::size_t bound) {
  std::string bytes;
  bytes.reserve(file.size);
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(file.fd.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw os_error(errno, quoted(path));
    }
    if (n == 0) return bytes;
    // A file that grows past its bound while it is read is refused like one that was too large at once.
    if (static_cast<std::size_t>(n) > bound - bytes.size()) throw os_error(EFBIG, quoted(path));
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string random_suffix() {
  thread_local std::mt19937_64 gen{std::random_device{}()};
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(gen()));
  return buf;
}

fs::path folder_of(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

std::string temporary_prefix(const fs::path& file) {
  return "." + file.filename().string() + std::string(kTemporaryTag);
}

// A temporary file beside `file`, locked while this process writes it (so that remove_stale_temporaries
// leaves it alone) and removed when it goes out of scope unless it was renamed away. Failures name `shown`.
class Temporary {
 public:
  Temporary(const fs::path& file, mode_t mode, const fs::path& shown) : shown_(shown) {
    const fs::path dir = folder_of(file);
    for (int attempt = 0; attempt < 100 && fd_.get() < 0; ++attempt) {
      path_ = dir / (temporary_prefix(file) + random_suffix());
      fd_ = Fd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
      if (fd_.get() < 0 && errno != EEXIST) throw os_error(errno, quoted(shown_));
    }
    if (fd_.get() < 0) throw os_error(EEXIST, quoted(shown_));
    // Where the file system has no locks the temporary file is simply never taken for a stale one.
    ::flock(fd_.get(), LOCK_EX | LOCK_NB);
  }
  ~Temporary() {
    if (!renamed_) ::unlink(path_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  int fd() const { return fd_.get(); }
  const fs::path& path() const { return path_; }

  // The bytes, on the disk.
  void write(std::string_view bytes) {
    if (!write_all(fd_.get(), bytes) || ::fsync(fd_.get()) != 0) throw os_error(errno, quoted(shown_));
  }
  // After the temporary file has become another name: nothing left to remove, and the lock ends.
  void renamed() {
    renamed_ = true;
    fd_.reset();
  }

 private:
  fs::path shown_;
  fs::path path_;
  Fd fd_;
  bool renamed_ = false;
};

// Makes a rename durable; a failure here no longer affects any file's content.
void sync_folder(const fs::path& dir) {
  Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.get() >= 0) ::fsync(d.get());
}

bool is_hex_suffix(std::string_view text) {
  if (text.size() != kSuffixDigits) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The stale temporary files of `file` in its folder: named as Temporary names them, a regular file, and
// lockable, so no running save holds it.
std::size_t remove_stale_of(const fs::path& file) {
  const fs::path dir = folder_of(file);
  const std::string prefix = temporary_prefix(file);
  DIR* listing = ::opendir(dir.c_str());
  if (!listing) return 0;
  std::size_t removed = 0;
  const int dir_fd = ::dirfd(listing);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix) || !is_hex_suffix(name.substr(prefix.size()))) continue;
    Fd fd(::openat(dir_fd, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat opened {
    }, named{};
    if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a save is writing it right now
    // Still the same file under that name (a save that just ended may have renamed it away).
    if (::fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != opened.st_ino ||
        named.st_dev != opened.st_dev)
      continue;
    if (::unlinkat(dir_fd, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(listing);
  return removed;
}

}  // namespace

FileRead read_file(const fs::path& path, std::size_t bound) {
  FileRead out;
  try {
    std::optional<OpenedFile> file = open_for_reading(path, bound);
    if (!file) return out;
    out.bytes = read_opened(*file, path, bound);
    out.status = FileRead::Status::read;
  } catch (const Failure& f) {
    out.status = FileRead::Status::failed;
    out.bytes.clear();
    out.failure = f.message();
  } catch (const std::bad_alloc&) {
    out.status = FileRead::Status::failed;
    out.bytes.clear();
    out.failure = os_error(ENOMEM, quoted(path)).message();
  }
  return out;
}

std::string read_file_bytes(const fs::path& path, std::size_t bound) {
  std::optional<OpenedFile> file = open_for_reading(path, bound);
  if (!file) throw os_error(ENOENT, quoted(path));
  return read_opened(*file, path, bound);
}

std::size_t read_file_into(const fs::path& path, std::size_t bound,
                           const std::function<char*(std::size_t size)>& place) {
  std::optional<OpenedFile> file = open_for_reading(path, bound);
  if (!file) throw os_error(ENOENT, quoted(path));
  char* out = place(file->size);
  std::size_t length = 0;
  while (length < file->size) {
    const ssize_t got = ::read(file->fd.get(), out + length, file->size - length);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw os_error(errno, quoted(path));
    }
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  return length;
}

FileTail read_file_tail(const fs::path& path, std::size_t count) {
  FileTail out;
  try {
    std::optional<OpenedFile> file = open_for_reading(path, std::numeric_limits<std::size_t>::max());
    if (!file) return out;
    const std::size_t start = file->size > count ? file->size - count : 0;
    if (start > 0 && ::lseek(file->fd.get(), static_cast<off_t>(start), SEEK_SET) < 0)
      throw os_error(errno, quoted(path));
    // What is appended while the tail is read is left for the next reading.
    const std::size_t length = file->size - start;
    out.bytes.resize(length);
    std::size_t got = 0;
    while (got < length) {
      const ssize_t n = ::read(file->fd.get(), out.bytes.data() + got, length - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw os_error(errno, quoted(path));
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    out.bytes.resize(got);
    out.whole = start == 0;
    out.status = FileRead::Status::read;
  } catch (const Failure& f) {
    out.status = FileRead::Status::failed;
    out.bytes.clear();
    out.failure = f.message();
  } catch (const std::bad_alloc&) {
    out.status = FileRead::Status::failed;
    out.bytes.clear();
    out.failure = os_error(ENOMEM, quoted(path)).message();
  }
  return out;
}

void write_file_atomic(const fs::path& path, std::string_view bytes) {
  const fs::path target = write_target(path);
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing) {
    check_regular(old, path);
    // The rename would replace even a file this process may not write: ask the file itself first.
    Fd probe(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (probe.get() < 0) throw os_error(errno, quoted(path));
  }
  Temporary temp(target, 0666, path);
  if (replacing) {
    if (::fchmod(temp.fd(), old.st_mode & 07777) != 0) throw os_error(errno, quoted(path));
    struct stat made {};
    if (::fstat(temp.fd(), &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
      // Only where the system allows it (root, or a group of the user's); the mode is set again after it,
      // as a change of owner clears the set-id bits.
      if (::fchown(temp.fd(), old.st_uid, old.st_gid) == 0) ::fchmod(temp.fd(), old.st_mode & 07777);
    }
  }
  temp.write(bytes);
  if (::rename(temp.path().c_str(), target.c_str()) != 0) throw os_error(errno, quoted(path));
  temp.renamed();
  sync_folder(folder_of(target));
}

void write_file_in_place(const fs::path& path, std::string_view bytes) {
  const fs::path target = write_target(path);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) check_regular(st, path);
  Fd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
  if (fd.get() < 0) throw os_error(errno, quoted(path));
  if (::fstat(fd.get(), &st) != 0) throw os_error(errno, quoted(path));
  check_regular(st, path);
  if (::ftruncate(fd.get(), 0) != 0 || !write_all(fd.get(), bytes)) throw os_error(errno, quoted(path));
  if (::close(fd.release()) != 0) throw os_error(errno, quoted(path));
}

fs::path keep_numbered_copy(const fs::path& path, std::string_view bytes, std::string_view suffix) {
  Temporary temp(path, 0600, path);
  temp.write(bytes);
  const fs::path dir = folder_of(path);
  const std::string base = path.filename().string() + std::string(suffix);
  for (int number = 1; number <= kMaxCopies; ++number) {
    const fs::path copy = dir / (number == 1 ? base : base + "." + std::to_string(number));
    // Never over an existing name: renameat2 refuses it, and a hard link where the file system has no
    // such rename.
    if (::renameat2(AT_FDCWD, temp.path().c_str(), AT_FDCWD, copy.c_str(), RENAME_NOREPLACE) == 0) {
      temp.renamed();
      sync_folder(dir);
      return copy;
    }
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
      if (::link(temp.path().c_str(), copy.c_str()) == 0) {
        sync_folder(dir);
        return copy;  // the temporary name goes with `temp`
      }
      err = errno;
    }
    if (err != EEXIST) throw os_error(err, quoted(copy));
  }
  throw os_error(EEXIST, quoted(dir / (base + "." + std::to_string(kMaxCopies))));
}

std::size_t remove_stale_temporaries(const fs::path& path) {
  std::size_t removed = remove_stale_of(path);
  try {
    const fs::path target = write_target(path);
    if (target != path) removed += remove_stale_of(target);
  } catch (const Failure&) {
  }
  return removed;
}

UserFile::UserFile(fs::path path, std::size_t bound) : path_(std::move(path)), bound_(bound) {}

FileRead UserFile::read() {
  FileRead r = read_file(path_, bound_);
  if (r.status == FileRead::Status::failed) held_ = r.failure;
  return r;
}

std::optional<std::string> UserFile::keep_damaged_copy(std::string_view bytes) {
  try {
    keep_numbered_copy(path_, bytes);
    return std::nullopt;
  } catch (const std::exception& e) {
    held_ = message_of(e);
    return held_;
  }
}

void UserFile::write(std::string_view bytes) {
  if (held_) throw Failure("OSError", "Файл оставлен как есть до перезапуска программы: " + *held_);
  write_file_atomic(path_, bytes);
}

}  // namespace kr::core
