// The one way the program reads and writes its files. Reading never blocks and never runs away: the file
// is opened without waiting (a named pipe or a device in its place cannot stall anything), only a regular
// file is read, and only up to the bound of its kind. Writing replaces the file through a locked temporary
// file beside it, so the old or the new content is there after a crash, never a mix; a symbolic link keeps
// pointing at the replaced file, the file keeps its permissions, and a file the program may not write, or
// that is not a regular file, is never replaced. What to tell the user is the caller's decision.
//
//   FileRead r = read_file(dir / "watchlist.json", DATA_FILE_BOUND);
//   r.status == FileRead::Status::failed -> r.failure == "[Errno 13] Permission denied: '/d/watchlist.json'"
//   write_file_atomic(dir / "watchlist.json", "[]");   // via "/d/.watchlist.json.tmp-1f2e3d4c5b6a7988"
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kr::core {

// Largest file of each kind that is read; a larger one is a read failure ("[Errno 27] File too large").
inline constexpr std::size_t SETTINGS_FILE_BOUND = std::size_t{1} << 20;  // config.ini, install.ini
inline constexpr std::size_t CA_BUNDLE_BOUND = std::size_t{4} << 20;      // the trusted root certificates
inline constexpr std::size_t DATA_FILE_BOUND = std::size_t{64} << 20;     // the data folder's JSON files
inline constexpr std::size_t ITEMS_CACHE_BOUND = std::size_t{64} << 20;   // items_cache.json
inline constexpr std::size_t ITEM_FILE_BOUND = std::size_t{16} << 20;     // one file of the game data

struct FileRead {
  enum class Status {
    missing,  // nothing at the path (a symbolic link to nothing is a failure, not missing)
    read,     // `bytes` holds the whole file
    failed,   // anything else; `failure` says why, in the os_error form
  };
  Status status = Status::missing;
  std::string bytes;
  std::string failure;
};

// Reads a whole regular file of at most `bound` bytes. Never throws for what it finds at the path.
FileRead read_file(const std::filesystem::path& path, std::size_t bound);

// The same for a caller to whom a missing file is a failure too. Throws Failure("OSError", ...).
std::string read_file_bytes(const std::filesystem::path& path, std::size_t bound);

// The whole file into the memory that `place(size)` gives for the size the file has when opened (at least
// that many bytes); a file that grows while it is read is cut at that size. Returns the bytes read.
// Throws Failure("OSError", ...) as read_file_bytes.
std::size_t read_file_into(const std::filesystem::path& path, std::size_t bound,
                           const std::function<char*(std::size_t size)>& place);

// The last `count` bytes of a regular file of any size (all of it when it is not longer), read as
// read_file reads; `whole` tells whether they are the whole file. For logs that only grow.
struct FileTail : FileRead {
  bool whole = true;
};
FileTail read_file_tail(const std::filesystem::path& path, std::size_t count);

// Puts `bytes` in place of the file at `path` (of the file a symbolic link there points to) through a
// temporary file ".<name>.tmp-<16 hex digits>" in the same folder, held locked while it is written and
// then renamed over the file. The replaced file's permissions (and owner, where allowed) are kept. Refused,
// with the file left as it is: a path that is not a regular file, a file this process may not write, a
// symbolic link to nothing. Throws Failure("OSError", ...) and leaves no temporary file on failure.
void write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// Writes `bytes` into the file at `path` itself, emptied first (a crash may leave it cut short): for files
// that the program rebuilds when they do not parse. Refuses what is not a regular file. Throws as above.
void write_file_in_place(const std::filesystem::path& path, std::string_view bytes);

// Appends `line` and a line end to the file at `path`, created when missing, for logs of one record a
// line: a last line without its line end (a cut write) is ended first, and an append that fails cuts the
// file back to its old size. Refuses what is not a regular file. Throws Failure("OSError", ...).
void append_line(const std::filesystem::path& path, std::string_view line);

// Keeps `bytes` (a file's content that is about to be replaced unread) as "<name><suffix>" beside `path`,
// or as "<name><suffix>.2", ".3" ... when that exists: an older copy is never overwritten. The copy is
// readable by its owner only. A content is kept once: when this run has kept it for the file already, or
// one of the copies beside it holds exactly these bytes, nothing is written and that copy's path is
// returned. Returns the copy's path. Throws Failure("OSError", ...). Safe to call from several threads.
std::filesystem::path keep_numbered_copy(const std::filesystem::path& path, std::string_view bytes,
                                         std::string_view suffix = ".damaged");

// Removes the temporary files that write_file_atomic left for `path` when its process died during a save:
// those of that name in the folder of the file (of a symbolic link's target) that no running save holds.
// Returns how many were removed; failures are passed over.
std::size_t remove_stale_temporaries(const std::filesystem::path& path);

// A file that this process makes anew and writes from its start, then either puts in the place of
// another file or drops, such as a download: created exclusively at `path`, where a symbolic link is never
// followed and a named pipe, a device or a folder is refused as it is, without waiting; a regular file that
// an earlier, unfinished write left under that name is removed first. Unless put in place, the file is
// removed when it goes. Throws Failure("OSError", ...).
class FreshFile {
 public:
  explicit FreshFile(std::filesystem::path path);
  ~FreshFile();
  FreshFile(const FreshFile&) = delete;
  FreshFile& operator=(const FreshFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void append(std::string_view bytes);
  // The bytes on the disk, then the file renamed to `to`, replacing a file there; failures of the
  // rename name `to`.
  void put_in_place(const std::filesystem::path& to);

 private:
  struct Open;
  std::filesystem::path path_;
  std::unique_ptr<Open> open_;
  bool placed_ = false;
};

// A file of the user's that the program reads once and then writes whole after every change, and that it
// never replaces unseen: once a read has failed (unreadable, not a regular file, too large) or a damaged
// content could not be kept as a copy, every write is refused until the program starts again. Not for
// use from several threads at once.
class UserFile {
 public:
  explicit UserFile(std::filesystem::path path, std::size_t bound = DATA_FILE_BOUND);

  const std::filesystem::path& path() const { return path_; }

  // read_file; a failed read holds the file.
  FileRead read();
  // Keeps the content just read, found damaged, with keep_numbered_copy before the file is replaced. When
  // no copy can be made the file is held and the failure returned.
  std::optional<std::string> keep_damaged_copy(std::string_view bytes);
  // write_file_atomic, or Failure("OSError", ...) naming why a held file is left as it is.
  void write(std::string_view bytes);

  // Why writes are refused, or no value.
  const std::optional<std::string>& held() const { return held_; }

 private:
  std::filesystem::path path_;
  std::size_t bound_;
  std::optional<std::string> held_;
};

}  // namespace kr::core
