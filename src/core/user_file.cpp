#include "core/user_file.hpp"

#include <cerrno>
#include <compare>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <random>
#include <system_error>
#include <utility>

#include "core/failure.hpp"
#include "core/user_file_os.hpp"
#include "core/utf16.hpp"

namespace kr::core {

namespace file_os {

std::string quoted(const fs::path& path) {
  return "'" + path_utf8(path) + "'";
}

Failure not_regular(std::string_view kind, const fs::path& path) {
  return Failure("OSError", "Not a regular file (" + std::string(kind) + "): " + quoted(path));
}

}  // namespace file_os

namespace {

namespace fs = std::filesystem;
using file_os::NativeFile;
using file_os::OpenedFile;
using file_os::quoted;

constexpr int MAX_COPIES = 1000;
constexpr std::size_t SUFFIX_DIGITS = 16;
constexpr std::string_view TEMPORARY_TAG = ".tmp-";

// A regular file of at most `bound` bytes opened for reading; no value when nothing is at the path.
std::optional<OpenedFile> open_bounded(const fs::path& path, std::size_t bound) {
  std::optional<OpenedFile> file = file_os::open_for_reading(path);
  if (file && file->size > bound) throw os_error(EFBIG, quoted(path));
  return file;
}

std::string read_opened(OpenedFile& opened, const fs::path& path, std::size_t bound) {
  std::string bytes;
  // open_bounded has already refused a size above `bound`, so the reservation is limited too.
  bytes.reserve(static_cast<std::size_t>(opened.size));
  char chunk[65536];
  for (;;) {
    const std::size_t n = opened.file.read_some(chunk, sizeof chunk, path);
    if (n == 0) return bytes;
    // A file that grows past its bound while it is read is refused like one that was too large at once.
    if (n > bound - bytes.size()) throw os_error(EFBIG, quoted(path));
    bytes.append(chunk, n);
  }
}

// Up to `length` bytes into `out`; fewer when the file ends first.
std::size_t read_up_to(NativeFile& file, char* out, std::size_t length, const fs::path& path) {
  std::size_t got = 0;
  while (got < length) {
    const std::size_t n = file.read_some(out + got, length - got, path);
    if (n == 0) break;
    got += n;
  }
  return got;
}

// What a reader that never throws for the file it finds reports for a failure.
template <typename Read>
void fail_quietly(Read& out, const fs::path& path, const std::function<void()>& read) {
  // Partly read bytes are dropped on failure, so a caller cannot mistake them for the file. When
  // `read` returns early without setting a status, `out` keeps its default, missing.
  try {
    read();
  } catch (const Failure& f) {
    out.status = FileRead::Status::failed;
    out.bytes.clear();
    out.failure = f.message();
  } catch (const std::bad_alloc&) {
    out.status = FileRead::Status::failed;
    out.bytes.clear();
    out.failure = os_error(ENOMEM, quoted(path)).message();
  }
}

std::string random_suffix() {
  // One generator for each thread, so concurrent saves need no lock here.
  thread_local std::mt19937_64 gen{std::random_device{}()};
  char buf[24];
  // Zero padding keeps the length fixed: 0x1f gives "000000000000001f". The buffer holds the 16
  // digits and the terminating zero.
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(gen()));
  return buf;
}

fs::path folder_of(const fs::path& path) {
  // A bare name such as "a.json" has no parent path, and an empty path would not name the current
  // folder.
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

std::string temporary_prefix(const fs::path& file) {
  return "." + path_utf8(file.filename()) + std::string(TEMPORARY_TAG);
}

// A temporary file beside `file`, held while this process writes it (so that remove_stale_temporaries
// leaves it alone) and removed when it goes out of scope unless it was renamed away. Failures name `shown`.
class Temporary {
 public:
  Temporary(const fs::path& file, file_os::NewFile rights, const fs::path& shown) : shown_(shown) {
    const fs::path dir = folder_of(file);
    // create_new returns a closed file only when the name is taken, so each further round draws a
    // new suffix; other failures throw at once.
    for (int attempt = 0; attempt < 100 && !file_.is_open(); ++attempt) {
      path_ = dir / path_from_utf8(temporary_prefix(file) + random_suffix());
      file_ = file_os::create_new(path_, rights, shown_);
    }
    if (!file_.is_open()) throw os_error(EEXIST, quoted(shown_));
  }
  ~Temporary() {
    // The handle is closed before the name is removed. After renamed() the name is no longer this
    // object's, so it is left alone.
    file_.reset();
    if (!renamed_) file_os::remove_file(path_);
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  NativeFile& file() { return file_; }
  const fs::path& path() const { return path_; }

  // The bytes, on the disk.
  void write(std::string_view bytes) {
    file_.write_all(bytes, shown_);
    // Flushed before any rename, since otherwise a crash could leave the final name on content
    // that never reached the disk.
    file_.flush(shown_);
  }
  // After the temporary file has become another name: nothing left to remove, and the hold ends.
  void renamed() {
    renamed_ = true;
    file_.reset();
  }

 private:
  fs::path shown_;
  fs::path path_;
  NativeFile file_;
  bool renamed_ = false;
};

bool is_hex_suffix(std::string_view text) {
  if (text.size() != SUFFIX_DIGITS) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The stale temporary files of `file` in its folder: named as Temporary names them, a regular file, and
// held by no running save.
std::size_t remove_stale_of(const fs::path& file) {
  const std::string prefix = temporary_prefix(file);
  std::error_code ec;
  fs::directory_iterator it(folder_of(file), ec);
  if (ec) return 0;
  std::size_t removed = 0;
  // When increment fails, the iterator becomes the end iterator, so an error ends the loop with
  // the count so far.
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    const std::string name = path_utf8(it->path().filename());
    // For "a.json" the prefix is ".a.json.tmp-". The suffix must be exactly 16 digits, so
    // ".a.json.tmp-old" is passed over.
    if (!name.starts_with(prefix) || !is_hex_suffix(std::string_view(name).substr(prefix.size()))) continue;
    if (file_os::remove_if_unused(it->path())) ++removed;
  }
  return removed;
}

// The copies that keep_numbered_copy made in this run: a content is kept once per file and suffix, even
// when its copy has gone since (the user moved it away) or another object of the same file asks again.
class KeptCopies {
 public:
  struct Key {
    std::string path;  // the file's absolute path, its text
    std::string suffix;
    std::size_t size;
    std::size_t digest;
    auto operator<=>(const Key&) const = default;
  };
  static Key key(const fs::path& path, std::string_view suffix, std::string_view bytes) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    return {path_utf8(absolute.lexically_normal()), std::string(suffix), bytes.size(),
            std::hash<std::string_view>{}(bytes)};
  }
  std::optional<fs::path> find(const Key& key) {
    const std::lock_guard lock(mutex_);
    const auto it = copies_.find(key);
    if (it == copies_.end()) return std::nullopt;
    return it->second;
  }
  void add(Key key, fs::path copy) {
    const std::lock_guard lock(mutex_);
    copies_.emplace(std::move(key), std::move(copy));
  }

 private:
  std::mutex mutex_;
  std::map<Key, fs::path> copies_;
};

KeptCopies& kept_copies() {
  static KeptCopies copies;
  return copies;
}

// A copy beside the file (named as keep_numbered_copy names them) that holds exactly `bytes`, if any.
std::optional<fs::path> identical_copy(const fs::path& dir, const std::string& base, std::string_view bytes) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return std::nullopt;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    const std::string name = path_utf8(it->path().filename());
    if (name != base) {
      if (!name.starts_with(base + ".")) continue;
      const std::string_view number = std::string_view(name).substr(base.size() + 1);
      if (number.empty() || number.size() > 4 || number.front() == '0' ||
          number.find_first_not_of("0123456789") != std::string_view::npos)
        continue;
    }
    // A copy of another size is refused by the bound before anything of it is read.
    const FileRead copy = read_file(it->path(), bytes.size());
    if (copy.status == FileRead::Status::read && copy.bytes == bytes) return it->path();
  }
  return std::nullopt;
}

}  // namespace

FileRead read_file(const fs::path& path, std::size_t bound) {
  FileRead out;
  fail_quietly(out, path, [&] {
    std::optional<OpenedFile> file = open_bounded(path, bound);
    if (!file) return;
    out.bytes = read_opened(*file, path, bound);
    out.status = FileRead::Status::read;
  });
  return out;
}

std::string read_file_bytes(const fs::path& path, std::size_t bound) {
  std::optional<OpenedFile> file = open_bounded(path, bound);
  if (!file) throw os_error(ENOENT, quoted(path));
  return read_opened(*file, path, bound);
}

std::size_t read_file_into(const fs::path& path, std::size_t bound,
                           const std::function<char*(std::size_t size)>& place) {
  std::optional<OpenedFile> file = open_bounded(path, bound);
  if (!file) throw os_error(ENOENT, quoted(path));
  const auto size = static_cast<std::size_t>(file->size);
  // `place` is called only after the bound check, also with 0 for an empty file. The result is
  // below `size` when the file shrank after it was opened.
  return read_up_to(file->file, place(size), size, path);
}

FileTail read_file_tail(const fs::path& path, std::size_t count) {
  FileTail out;
  fail_quietly(out, path, [&] {
    std::optional<OpenedFile> file = file_os::open_for_reading(path);
    if (!file) return;
    // With 100 bytes and a count of 30 the reading starts at 70; with 20 bytes it starts at 0 and
    // `whole` is true.
    const std::uint64_t start = file->size > count ? file->size - count : 0;
    if (start > 0) file->file.seek(start, path);
    // What is appended while the tail is read is left for the next reading.
    out.bytes.resize(static_cast<std::size_t>(file->size - start));
    // The second resize drops the unread end when the file was cut in the meantime.
    out.bytes.resize(read_up_to(file->file, out.bytes.data(), out.bytes.size(), path));
    out.whole = start == 0;
    out.status = FileRead::Status::read;
  });
  return out;
}

// The order matters. The target is resolved and checked before anything is created, and the old
// rights are applied before the content is written. renamed() comes only after replace succeeded,
// so a throw at an earlier step lets the destructor remove the temporary file. The folder is
// synced last, when the rename is there to be made durable.
void write_file_atomic(const fs::path& path, std::string_view bytes) {
  const fs::path target = file_os::write_target(path);
  const std::optional<file_os::Kept> kept = file_os::check_replaceable(target, path);
  Temporary temp(target, file_os::NewFile::like_others, path);
  if (kept) file_os::take_over(temp.file(), *kept, path);
  temp.write(bytes);
  file_os::replace(temp.file(), temp.path(), target, path);
  temp.renamed();
  file_os::sync_folder(folder_of(target));
}

void write_file_in_place(const fs::path& path, std::string_view bytes) {
  OpenedFile opened = file_os::open_for_writing(file_os::write_target(path), file_os::Writes::in_place, path);
  // Without this, content shorter than the old one would leave the old end behind it.
  opened.file.truncate(0, path);
  opened.file.write_all(bytes, path);
  // Closed explicitly because the destructor's reset() could not report a failure that shows only
  // on closing.
  opened.file.close(path);
}

void append_line(const fs::path& path, std::string_view line) {
  OpenedFile opened = file_os::open_for_writing(file_os::write_target(path), file_os::Writes::appended, path);
  std::string bytes;
  // An empty or new file has no last line to end. If the file holds "abc" and `line` is "x", the
  // bytes written are "\nx\n".
  if (opened.size > 0) {
    char last = '\n';
    opened.file.seek(opened.size - 1, path);
    // The file had this byte when it was opened, so reading none means it was cut since.
    if (opened.file.read_some(&last, 1, path) != 1) throw os_error(EIO, quoted(path));
    if (last != '\n') bytes += '\n';
  }
  bytes.append(line);
  bytes += '\n';
  try {
    opened.file.write_all(bytes, path);
  } catch (const Failure&) {
    // A failure to cut the file back is swallowed, so that the caller gets the write's own failure
    // from the rethrow below.
    try {
      opened.file.truncate(opened.size, path);  // no cut line left for the next append to follow
    } catch (const Failure&) {
    }
    throw;
  }
  opened.file.close(path);
}

fs::path keep_numbered_copy(const fs::path& path, std::string_view bytes, std::string_view suffix) {
  KeptCopies::Key key = KeptCopies::key(path, suffix, bytes);
  if (std::optional<fs::path> earlier = kept_copies().find(key)) return *earlier;
  const fs::path dir = folder_of(path);
  const std::string base = path_utf8(path.filename()) + std::string(suffix);
  if (std::optional<fs::path> same = identical_copy(dir, base, bytes)) {
    kept_copies().add(std::move(key), *same);
    return *same;
  }
  Temporary temp(path, file_os::NewFile::owner_only, path);
  temp.write(bytes);
  const auto numbered = [&](int number) {
    return dir / path_from_utf8(number == 1 ? base : base + "." + std::to_string(number));
  };
  for (int number = 1; number <= MAX_COPIES; ++number) {
    const fs::path copy = numbered(number);
    switch (file_os::rename_unless_taken(temp.path(), copy)) {
      case file_os::Moved::renamed:
        temp.renamed();
        [[fallthrough]];
      case file_os::Moved::linked:  // the temporary name goes with `temp`
        file_os::sync_folder(dir);
        kept_copies().add(std::move(key), copy);
        return copy;
      case file_os::Moved::taken:
        break;
    }
  }
  throw os_error(EEXIST, quoted(numbered(MAX_COPIES)));
}

std::size_t remove_stale_temporaries(const fs::path& path) {
  // Both folders are searched when `path` is a link. If write_target throws, as for a link to
  // nothing, the count from the first folder still stands.
  std::size_t removed = remove_stale_of(path);
  try {
    const fs::path target = file_os::write_target(path);
    if (target != path) removed += remove_stale_of(target);
  } catch (const Failure&) {
  }
  return removed;
}

struct FreshFile::Open {
  NativeFile file;
};

FreshFile::FreshFile(fs::path path) : path_(std::move(path)), open_(std::make_unique<Open>()) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    open_->file = file_os::create_new(path_, file_os::NewFile::like_others, path_);
    if (open_->file.is_open()) return;
    // The name is taken: only a file that an unfinished write left goes; anything else stays as it is.
    file_os::remove_leftover(path_);
  }
  throw os_error(EEXIST, quoted(path_));
}

FreshFile::~FreshFile() {
  open_->file.reset();
  // The file itself: should another entry have taken the name meanwhile, it is left as it is.
  if (!placed_) file_os::remove_if_unused(path_);
}

void FreshFile::append(std::string_view bytes) {
  open_->file.write_all(bytes, path_);
}

void FreshFile::put_in_place(const fs::path& to) {
  open_->file.flush(path_);
  file_os::replace(open_->file, path_, to, to);
  placed_ = true;
  open_->file.reset();
  file_os::sync_folder(folder_of(to));
}

UserFile::UserFile(fs::path path, std::size_t bound) : path_(std::move(path)), bound_(bound) {}

FileRead UserFile::read() {
  FileRead r = read_file(path_, bound_);
  // A missing file does not hold writes, so a first save can create it. A later successful read
  // does not clear held_.
  if (r.status == FileRead::Status::failed) held_ = r.failure;
  return r;
}

std::optional<std::string> UserFile::keep_damaged_copy(std::string_view bytes) {
  try {
    keep_numbered_copy(path_, bytes);
    return std::nullopt;
  } catch (const std::exception& e) {
    // Held before returning, so a caller that ignores the result still cannot overwrite the
    // damaged original through write().
    held_ = message_of(e);
    return held_;
  }
}

void UserFile::write(std::string_view bytes) {
  if (held_) throw Failure("OSError", "Файл оставлен как есть до перезапуска программы: " + *held_);
  write_file_atomic(path_, bytes);
}

}  // namespace kr::core
