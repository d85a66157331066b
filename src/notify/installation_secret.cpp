#include "notify/installation_secret.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <optional>
#include <system_error>

#include "core/json.hpp"
#include "core/user_file.hpp"
#include "core/utf16.hpp"
#include "platform/random.hpp"

namespace kr::notify {

namespace {

constexpr const char* SECRET_KEY = "installation_secret";

std::string to_hex(std::string_view bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    hex.push_back(DIGITS[b >> 4]);
    hex.push_back(DIGITS[b & 0x0f]);
  }
  return hex;
}

#ifdef _WIN32
// On Windows the file lives in the user's local application-data folder, whose access list (inherited by
// every file made in it) already lets no other user in: there is no mode to narrow.
bool prepare_owner_only(const std::filesystem::path&, bool& created) {
  created = false;
  return true;
}
void narrow_to_owner(const std::filesystem::path&) {}
#else
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
constexpr mode_t GROUP_AND_OTHERS = S_IRWXG | S_IRWXO;

// A file that others may read or write loses those bits, and only those (0644 -> 0600, 0444 -> 0400).
bool narrow_to_owner(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  if ((st.st_mode & GROUP_AND_OTHERS) == 0) return true;
  return ::chmod(file.c_str(), st.st_mode & 07777 & ~GROUP_AND_OTHERS) == 0;
}

// Before any secret is written: a missing file is made empty with mode 0600 (`created`), an existing one
// is narrowed, so the temporary file of the atomic write (which takes over the mode of the file it
// replaces) never holds the secret under a wider mode.
bool prepare_owner_only(const std::filesystem::path& file, bool& created) {
  created = false;
  // Never waits and never follows a link: whatever has the name already fails here at once.
  const int fd = ::open(
      file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, kOwnerOnly);
  if (fd < 0) return errno == EEXIST && narrow_to_owner(file);
  created = true;
  const bool narrowed = ::fchmod(fd, kOwnerOnly) == 0;
  ::close(fd);
  return narrowed;
}
#endif

// True when the secret is in its file.
bool store(const std::filesystem::path& file, const InstallationSecret& secret) {
  bool created = false;
  if (!prepare_owner_only(file, created)) return false;
  core::Json stored = core::Json::object();
  stored[SECRET_KEY] = secret.hex();
  try {
    core::write_json_file(file, stored);
  } catch (const std::exception&) {
    // An empty file of ours would look damaged at the next start.
    std::error_code ignored;
    if (created) std::filesystem::remove(file, ignored);
    return false;
  }
  return true;
}

std::optional<InstallationSecret> parse_stored(const std::string& bytes) {
  std::optional<core::Json> stored;
  try {
    stored = core::parse_json(bytes);
  } catch (const std::exception&) {
  }
  if (!stored || !stored->is_object()) return std::nullopt;
  const auto it = stored->find(SECRET_KEY);
  if (it == stored->end() || !it->is_string()) return std::nullopt;
  return InstallationSecret::from_hex(it->get<std::string>());
}

std::string file_name(const std::filesystem::path& path) {
  return core::path_utf8(path.filename());
}

// The Telegram settings' words for a link that is gone: short enough for the dialog's hint (three lines).
std::string lost_link_text(const std::string& what, bool stored) {
  return what + " Привязка потеряна: нажмите «ПРИВЯЗАТЬ TELEGRAM», чтобы привязать заново" +
         (stored ? "." : " (до закрытия программы).");
}
}  // namespace

InstallationSecret InstallationSecret::generate() {
  return InstallationSecret(to_hex(platform::os_random_bytes(INSTALLATION_SECRET_BYTES)));
}

std::optional<InstallationSecret> InstallationSecret::from_hex(std::string_view hex) {
  if (hex.size() != INSTALLATION_SECRET_BYTES * 2) return std::nullopt;
  for (char c : hex)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  return InstallationSecret(std::string(hex));
}

LoadedSecret load_installation_secret(const std::filesystem::path& file) {
  core::FileRead read = core::read_file(file, core::SETTINGS_FILE_BOUND);
  if (read.status == core::FileRead::Status::read) {
    if (std::optional<InstallationSecret> stored = parse_stored(read.bytes)) {
      narrow_to_owner(file);
      return {*stored, std::nullopt};
    }
  } else if (read.status == core::FileRead::Status::failed) {
    // A file over the bound is no secret either: damaged, when it can be read whole to be kept.
    core::FileRead whole = core::read_file(file, core::DATA_FILE_BOUND);
    if (whole.status == core::FileRead::Status::read) read = std::move(whole);
  }
  LoadedSecret loaded{InstallationSecret::generate(), std::nullopt};
  const std::string name = "Файл привязки " + file_name(file);
  switch (read.status) {
    case core::FileRead::Status::missing:
      store(file, loaded.secret);
      break;
    case core::FileRead::Status::failed:
      // Never replaced unseen: the file stays for the user to look at.
      loaded.lost_link = lost_link_text(name + " не читается и оставлен как есть.", false);
      break;
    case core::FileRead::Status::read:
      try {
        const std::filesystem::path copy = core::keep_numbered_copy(file, read.bytes);
        loaded.lost_link =
            lost_link_text(name + " был повреждён, его копия сохранена как " + file_name(copy) + ".",
                           store(file, loaded.secret));
      } catch (const std::exception&) {
        loaded.lost_link =
            lost_link_text(name + " повреждён, а копию сохранить не удалось: он оставлен как есть.", false);
      }
      break;
  }
  return loaded;
}

}  // namespace kr::notify
