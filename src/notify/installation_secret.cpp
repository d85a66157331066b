#include "notify/installation_secret.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <optional>

#include "core/json.hpp"
#include "core/user_file.hpp"
#include "platform/random.hpp"

namespace kr::notify {

namespace {

constexpr const char* kSecretKey = "installation_secret";

std::string to_hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 0x0f]);
  }
  return hex;
}

#ifdef _WIN32
// On Windows the file lives in the user's local application-data folder, whose access list (inherited by
// every file made in it) already lets no other user in: there is no mode to narrow.
bool prepare_owner_only(const std::filesystem::path&) {
  return true;
}
void narrow_to_owner(const std::filesystem::path&) {}
#else
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// Creates the file when missing and narrows its mode to 0600 before any secret is written, so the
// temporary file of the atomic write (which takes over the mode of the file it replaces) never holds the
// secret under a wider mode.
bool prepare_owner_only(const std::filesystem::path& file) {
  // Never waits: a named pipe in the file's place fails here, and a device is refused by the write.
  const int fd =
      ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, kOwnerOnly);
  if (fd < 0) return false;
  const bool narrowed = ::fchmod(fd, kOwnerOnly) == 0;
  ::close(fd);
  return narrowed;
}

// A file that others may read or write is narrowed to 0600.
void narrow_to_owner(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    ::chmod(file.c_str(), kOwnerOnly);
}
#endif

void store(const std::filesystem::path& file, const InstallationSecret& secret) {
  if (!prepare_owner_only(file)) return;
  core::Json stored = core::Json::object();
  stored[kSecretKey] = secret.hex();
  try {
    core::write_json_file(file, stored);
  } catch (const std::exception&) {
    return;  // the secret serves this run; the next start makes another
  }
  narrow_to_owner(file);
}

std::optional<InstallationSecret> read_stored(const std::filesystem::path& file) {
  const core::FileRead bytes = core::read_file(file, core::SETTINGS_FILE_BOUND);
  if (bytes.status != core::FileRead::Status::read) return std::nullopt;
  std::optional<core::Json> stored;
  try {
    stored = core::parse_json(bytes.bytes);
  } catch (const std::exception&) {
  }
  if (!stored || !stored->is_object()) return std::nullopt;
  const auto it = stored->find(kSecretKey);
  if (it == stored->end() || !it->is_string()) return std::nullopt;
  return InstallationSecret::from_hex(it->get<std::string>());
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

InstallationSecret load_installation_secret(const std::filesystem::path& file) {
  if (std::optional<InstallationSecret> stored = read_stored(file)) {
    narrow_to_owner(file);
    return *stored;
  }
  InstallationSecret fresh = InstallationSecret::generate();
  store(file, fresh);
  return fresh;
}

}  // namespace kr::notify
