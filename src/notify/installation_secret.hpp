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

// What the start found of the installation's identity.
struct LoadedSecret {
  InstallationSecret secret;
  // Why a link made with an earlier secret is gone and how to make a new one, in words for the Telegram
  // settings: the file was damaged (and kept as a copy) or could not be read. No value when the stored
  // secret was read, or when there was no file yet.
  std::optional<std::string> lost_link;
};

// The secret stored in `file`. A missing file gets a new secret, written through a temporary file with
// mode 0600. A damaged one (or one over its bound that can still be read whole) is kept first as a numbered
// copy beside it ("telegram_identity.json.damaged", ".damaged.2", ...), then gets a new secret: the user
// links again. A file that cannot be read, or whose copy cannot be kept, is left as it is and a new secret
// serves this run only; so does a new secret that cannot be stored. The mode of a kept file only loses its
// group and other bits (0644 -> 0600, 0444 -> 0400). Throws core::Failure only when no random bytes can be
// had.
LoadedSecret load_installation_secret(const std::filesystem::path& file);

}  // namespace kr::notify
