// The Windows side of the file layer: CreateFileW with UTF-16 paths and no inheritable handle, only disk
// files read (GetFileType), a temporary file held open so that no clean-up takes it, and a replacement in
// one step (a rename by handle with POSIX semantics, else MoveFileExW with replace existing and write
// through; ReplaceFileW while a reader holds the old file). Compiled only for Windows.
//
// Readers share reading, writing and deletion, so a save can replace a file while another handle still
// reads it (that handle keeps the old content). Rights on Windows come from the folder: a file made in the
// user's own application-data folder inherits that folder's access list, which lets only the user (and
// the system's administrators) in, so NewFile::owner_only needs nothing more here.
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "core/user_file_os.hpp"
#include "core/utf16.hpp"

namespace kr::core::file_os {
namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a replacement keeps of the replaced file's attributes; read-only is refused before, the rest are
// the system's own.
constexpr DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

constexpr int REPLACE_ATTEMPTS = 10;
// FileRenameInfoEx and its flags (Windows 10 1709), which older headers lack.
constexpr auto RENAME_INFO_EX_CLASS = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD RENAME_REPLACE_IF_EXISTS = 0x1;
constexpr DWORD RENAME_POSIX_SEMANTICS = 0x2;
constexpr DWORD REPLACE_PAUSE_MS = 50;

HANDLE handle_of(const NativeFile& file) {
  return reinterpret_cast<HANDLE>(file.handle());
}

// CreateFileW with no security attributes: the handle is never inherited by a child process.
NativeFile open_handle(const fs::path& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  const HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
  return NativeFile::adopt(reinterpret_cast<std::intptr_t>(h));
}

bool is_held(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
}

// Renames the open file over `to` with FILE_RENAME_FLAG_POSIX_SEMANTICS: the name changes at once even
// while the old file is open (its readers keep the old content). False where the system has no such
// rename (before Windows 10 1709, other file systems, wine).
bool rename_replacing(NativeFile& file, const fs::path& to) {
  const std::wstring& name = to.native();
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags = RENAME_REPLACE_IF_EXISTS | RENAME_POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, name.data(), info->FileNameLength);
  if (!SetFileInformationByHandle(handle_of(file), RENAME_INFO_EX_CLASS, info,
                                  static_cast<DWORD>(buffer.size())))
    return false;
  FlushFileBuffers(handle_of(file));  // the new name too, as MOVEFILE_WRITE_THROUGH does
  return true;
}

bool is_missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

Failure last_error(const fs::path& shown) {
  return windows_error(GetLastError(), quoted(shown));
}

Failure dangling_link(const fs::path& path) {
  return os_error(ENOENT, quoted(path) + " (a link to nothing)");
}

// Refuses an open handle that is no regular file on a disk: a folder as EISDIR, the rest by its kind.
BY_HANDLE_FILE_INFORMATION check_regular(const NativeFile& file, const fs::path& shown) {
  switch (GetFileType(handle_of(file))) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_PIPE:
      throw not_regular("a named pipe", shown);
    case FILE_TYPE_CHAR:
      throw not_regular("a device", shown);
    default:
      throw not_regular("not a file", shown);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle_of(file), &info)) throw last_error(shown);
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) throw os_error(EISDIR, quoted(shown));
  return info;
}

std::uint64_t size_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
}

// The attributes of what is at `path` itself (a link is not followed); no value when nothing is there.
std::optional<DWORD> attributes_of(const fs::path& path, const fs::path& shown) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return attributes;
  const DWORD error = GetLastError();
  if (is_missing(error)) return std::nullopt;
  throw windows_error(error, quoted(shown));
}

// A folder in the file's place, seen before anything is opened (CreateFileW refuses a folder only as
// "access denied").
void refuse_folder(DWORD attributes, const fs::path& shown) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw os_error(EISDIR, quoted(shown));
}

}  // namespace

std::size_t NativeFile::read_some(char* out, std::size_t size, const fs::path& shown) {
  const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
  DWORD got = 0;
  if (!ReadFile(handle_of(*this), out, asked, &got, nullptr)) throw last_error(shown);
  return got;
}

void NativeFile::seek(std::uint64_t offset, const fs::path& shown) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(handle_of(*this), to, nullptr, FILE_BEGIN)) throw last_error(shown);
}

void NativeFile::write_all(std::string_view bytes, const fs::path& shown) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::size_t{1} << 30));
    DWORD written = 0;
    if (!WriteFile(handle_of(*this), bytes.data(), chunk, &written, nullptr)) throw last_error(shown);
    bytes.remove_prefix(written);
  }
}

void NativeFile::flush(const fs::path& shown) {
  if (!FlushFileBuffers(handle_of(*this))) throw last_error(shown);
}

void NativeFile::truncate(std::uint64_t size, const fs::path& shown) {
  LARGE_INTEGER place{};
  place.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(handle_of(*this), place, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_of(*this)))
    throw last_error(shown);
}

void NativeFile::close(const fs::path& shown) {
  const HANDLE h = handle_of(*this);
  handle_ = NO_HANDLE;
  if (!CloseHandle(h)) throw last_error(shown);
}

void NativeFile::reset() noexcept {
  if (handle_ != NO_HANDLE) CloseHandle(handle_of(*this));
  handle_ = NO_HANDLE;
}

std::optional<OpenedFile> open_for_reading(const fs::path& path) {
  // A name the system cannot look at without opening it (a named pipe) is judged by what is opened.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES && is_missing(GetLastError())) return std::nullopt;
  if (attributes != INVALID_FILE_ATTRIBUTES) refuse_folder(attributes, path);
  // A link is followed, as everywhere; what is at its end must be a disk file. Opening a device or a pipe
  // never waits, and it is refused before anything is read.
  NativeFile file = open_handle(path, GENERIC_READ, SHARE_ALL, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
  if (!file.is_open()) {
    const DWORD error = GetLastError();
    const bool link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (is_missing(error) && link) throw dangling_link(path);
    if (is_missing(error)) return std::nullopt;  // gone in between
    throw windows_error(error, quoted(path));
  }
  const std::uint64_t size = size_of(check_regular(file, path));
  return OpenedFile{std::move(file), size};
}

fs::path write_target(const fs::path& path) {
  const std::optional<DWORD> attributes = attributes_of(path, path);
  if (!attributes || !(*attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
  // A link: the file at its end, by the name the system resolves it to.
  NativeFile end = open_handle(path, 0, SHARE_ALL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (!end.is_open()) {
    if (is_missing(GetLastError())) throw dangling_link(path);
    throw last_error(path);
  }
  std::vector<wchar_t> name(MAX_PATH);
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(handle_of(end), name.data(), static_cast<DWORD>(name.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) throw last_error(path);
    if (n < name.size()) return fs::path(std::wstring(name.data(), n));
    name.resize(n + 1);
  }
}

std::optional<Kept> check_replaceable(const fs::path& target, const fs::path& shown) {
  const std::optional<DWORD> attributes = attributes_of(target, shown);
  if (!attributes) return std::nullopt;
  refuse_folder(*attributes, shown);
  // A read-only file is not to be replaced (the system would refuse to write it); for what the user may
  // not write, the file itself is asked first.
  if (*attributes & FILE_ATTRIBUTE_READONLY) throw os_error(EACCES, quoted(shown));
  NativeFile probe = open_handle(target, GENERIC_WRITE, SHARE_ALL, OPEN_EXISTING, 0);
  if (!probe.is_open()) {
    const DWORD error = GetLastError();
    if (is_missing(error)) return std::nullopt;
    throw windows_error(error, quoted(shown));
  }
  const BY_HANDLE_FILE_INFORMATION info = check_regular(probe, shown);
  return Kept{static_cast<std::uint32_t>(info.dwFileAttributes & KEPT_ATTRIBUTES), 0, 0};
}

NativeFile create_new(const fs::path& path, NewFile, const fs::path& shown) {
  // While it is open, remove_if_unused (which shares nothing) cannot take it; shared with everything
  // else: its own rename, ReplaceFileW and the readers of the name it gets. DELETE: renamed by its handle.
  // CREATE_NEW fails for any name that exists; FILE_FLAG_OPEN_REPARSE_POINT: a link there (even to
  // nothing) is the name itself, never followed to create its target.
  NativeFile file = open_handle(path, GENERIC_WRITE | DELETE, SHARE_ALL, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (!file.is_open()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return file;
    // A folder of that name may be told as "access denied": taken, too.
    const DWORD there = GetFileAttributesW(path.c_str());
    if (error == ERROR_ACCESS_DENIED && there != INVALID_FILE_ATTRIBUTES &&
        (there & FILE_ATTRIBUTE_DIRECTORY))
      return file;
    throw windows_error(error, quoted(shown));
  }
  check_regular(file, shown);
  return file;
}

void take_over(NativeFile& file, const Kept& kept, const fs::path& shown) {
  if (kept.rights == 0) return;
  FILE_BASIC_INFO basic{};  // zero times: left as they are
  basic.FileAttributes = kept.rights;
  if (!SetFileInformationByHandle(handle_of(file), FileBasicInfo, &basic, sizeof basic))
    throw last_error(shown);
}

void replace(NativeFile& file, const fs::path& from, const fs::path& to, const fs::path& shown) {
  // One step whoever reads the old file (Windows 10 on NTFS): a rename by the handle with POSIX semantics.
  if (rename_replacing(file, to)) return;
  // Elsewhere the classic rename, one step too, which fails while the old file is open; for that case
  // ReplaceFileW, which takes the place of a file whose readers let go of it (FILE_SHARE_DELETE). A virus
  // scanner or the search indexer may hold the old file for a moment: asked again a few times before the
  // save fails.
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
    DWORD error = GetLastError();
    if (is_held(error)) {
      file.reset();  // ReplaceFileW wants the new file open nowhere else (under wine at least)
      if (ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return;
      error = GetLastError();
    }
    // ERROR_UNABLE_TO_MOVE_REPLACEMENT: the old file went, the new one kept its name; the next rename
    // puts it in place.
    const bool again = is_held(error) || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
    if (!again || attempt == REPLACE_ATTEMPTS) throw windows_error(error, quoted(shown));
    Sleep(REPLACE_PAUSE_MS);
  }
}

Moved rename_unless_taken(const fs::path& from, const fs::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return Moved::renamed;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return Moved::taken;
  throw windows_error(error, quoted(to));
}

void remove_file(const fs::path& path) noexcept {
  DeleteFileW(path.c_str());
}

void sync_folder(const fs::path&) noexcept {
  // MOVEFILE_WRITE_THROUGH has made the rename durable.
}

bool remove_if_unused(const fs::path& path) noexcept {
  // Shared with nobody: opening fails while a save holds the file. A link is opened itself, and kept.
  NativeFile file =
      open_handle(path, DELETE | FILE_READ_ATTRIBUTES, 0, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  if (!file.is_open() || GetFileType(handle_of(file)) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle_of(file), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return false;
  FILE_DISPOSITION_INFO gone{};
  gone.DeleteFile = TRUE;
  return SetFileInformationByHandle(handle_of(file), FileDispositionInfo, &gone, sizeof gone) != 0;
}

bool remove_leftover(const fs::path& path) {
  const std::optional<DWORD> attributes = attributes_of(path, path);
  if (!attributes) return true;  // gone meanwhile
  if (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) throw not_regular("a link", path);
  refuse_folder(*attributes, path);
  // What the attributes do not tell (a device) shows in what is opened, without reading or waiting.
  NativeFile file =
      open_handle(path, FILE_READ_ATTRIBUTES, SHARE_ALL, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  if (file.is_open()) check_regular(file, path);
  file.reset();
  return remove_if_unused(path);
}

OpenedFile open_for_writing(const fs::path& target, Writes writes, const fs::path& shown) {
  if (const std::optional<DWORD> attributes = attributes_of(target, shown)) refuse_folder(*attributes, shown);
  const DWORD access = writes == Writes::appended ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
  NativeFile file = open_handle(target, access, SHARE_ALL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
  if (!file.is_open()) throw last_error(shown);
  const std::uint64_t size = size_of(check_regular(file, shown));
  // Writes go where the caller reads last: its end, after the last byte is looked at.
  if (writes == Writes::appended) file.seek(size, shown);
  return OpenedFile{std::move(file), size};
}

}  // namespace kr::core::file_os
#endif
