// The identity of this installation towards the notification relay: 32 random bytes from the operating
// system, kept as 64 hex digits in their own file in the data folder (readable by the user alone). The
// relay binds a Telegram link to it, so only this installation can read, use or remove its link. It is
// sent as "Authorization: Bearer <hex>" and never shown, logged or put into a failure text.
//
//   telegram_identity.json: {"installation_secret": "3f9c…"}   (64 hex digits, mode 0600)
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kr::notify {

inline constexpr const char* INSTALLATION_SECRET_FILE = "telegram_identity.json";
inline constexpr std::size_t INSTALLATION_SECRET_BYTES = 32;

class InstallationSecret {
 public:
  InstallationSecret() = default;  // none: requests go without an Authorization header
  // 32 new bytes from the operating system's random source. Throws core::Failure when it cannot be read.
  static InstallationSecret generate();
  // The stored form; no value unless `hex` is exactly 64 lower-case hex digits.
  static std::optional<InstallationSecret> from_hex(std::string_view hex);

  bool empty() const noexcept { return hex_.empty(); }
  // The value of the Authorization header: "Bearer <hex>".
  std::string authorization() const { return "Bearer " + hex_; }
  // The stored form; for the secret's own file only.
  const std::string& hex() const noexcept { return hex_; }

  friend bool operator==(const InstallationSecret&, const InstallationSecret&) = default;

 private:
  explicit InstallationSecret(std::string hex) : hex_(std::move(hex)) {}
  std::string hex_;
};

// The secret stored in `file`. A missing or damaged file gets a new secret, written through a temporary
// file with mode 0600 (the user links again); a file that others may read is narrowed to 0600. When the new
// secret cannot be stored it still serves this run. Throws core::Failure only when no random bytes can be
// had.
InstallationSecret load_installation_secret(const std::filesystem::path& file);

}  // namespace kr::notify
