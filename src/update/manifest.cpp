/*
 * Turns the parsed JSON answer of the update host into an UpdateManifest, throwing at the first
 * value that fails its check. validate_update_manifest builds the file name from the checked
 * version and then requires the installer address to end in that name, so version, file and
 * address cannot disagree. is_newer_version then compares the result with the installed version,
 * and update_offer_text words the question.
 */
#include "update/manifest.hpp"

#include <limits>

#include "core/failure.hpp"
#include "core/text.hpp"
#include "domain/constants.hpp"
#include "net/url.hpp"

namespace kr::update {

using core::Json;

namespace {

constexpr std::size_t NOTES_LIMIT = 800;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The text of a manifest value: text as it is, null and booleans as Python writes them, numbers, arrays
// and objects as the JSON library's compact text (floats in its digits, not Python's as in core::text_form).
std::string manifest_text(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "None";
  if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
  return value.dump();
}

}  // namespace

// Reads the text left to right, with `i` carried across the groups. A group stops after three
// digits, so in "1.2345.0" the "5" stands where a dot is due and is refused. The cap also keeps
// each number at 999 or below, so `number` cannot overflow.
VersionTriple version_parts(const Json& value) {
  const auto refuse = [] { return core::runtime_error("Неверный номер версии в ответе сервера."); };
  if (!value.is_string()) throw refuse();
  const std::string& text = value.get_ref<const std::string&>();
  VersionTriple parts{};
  std::size_t i = 0;
  for (int group = 0; group < 3; ++group) {
    if (group > 0) {
      if (i >= text.size() || text[i] != '.') throw refuse();
      ++i;
    }
    const std::size_t start = i;
    int number = 0;
    while (i < text.size() && is_digit(text[i]) && i - start < 3) number = number * 10 + (text[i++] - '0');
    if (i == start) throw refuse();
    parts[group] = number;
  }
  // Catches what follows the third group, such as a fourth digit or a suffix like "-beta".
  if (i != text.size()) throw refuse();
  return parts;
}

Json UpdateManifest::to_json() const {
  Json out = Json::object();
  out["version"] = version;
  out["url"] = url;
  out["sha256"] = sha256;
  out["size"] = size;
  out["notes"] = notes;
  out["filename"] = filename;
  return out;
}

std::string update_host_of(std::string_view service_base_url) {
  return net::authority_without_user(net::split_url(service_base_url).authority);
}

UpdateManifest validate_update_manifest(const Json& data, std::string_view update_host) {
  if (!data.is_object()) throw core::runtime_error("Неверный формат описания обновления.");
  UpdateManifest manifest;
  // A missing key becomes null, which version_parts refuses like any other value that is not text.
  const Json version = data.contains("version") ? data["version"] : Json();
  // Called only for its throw: afterwards the version is known to be text of digits and dots, fit
  // for the file name and the path below.
  version_parts(version);
  manifest.version = version.get<std::string>();
  manifest.filename = "KovraAuctionRadar_Setup_v" + manifest.version + ".exe";

  const auto bad_url = [] { return core::runtime_error("Недопустимый адрес установщика обновления."); };
  const auto url = data.find("url");
  if (url == data.end() || !url->is_string()) throw bad_url();
  const std::string& address = url->get_ref<const std::string&>();
  const net::UrlParts parts = net::split_url(address);
  if (!net::is_strict_ascii_url(address) || parts.scheme != "https" || parts.authority != update_host ||
      parts.path != "/updates/windows/" + manifest.filename || !parts.query.empty() ||
      !parts.fragment.empty()) {
    throw bad_url();
  }
  manifest.url = url->get<std::string>();

  const auto digest = data.find("sha256");
  manifest.sha256 = core::to_lower(digest == data.end() ? std::string() : manifest_text(*digest));
  bool hex = manifest.sha256.size() == 64;
  for (char c : manifest.sha256) hex = hex && (is_digit(c) || (c >= 'a' && c <= 'f'));
  if (!hex) throw core::runtime_error("Неверная контрольная сумма обновления.");

  const auto size = data.find("size");
  const bool integer = size != data.end() && (size->is_number_integer() || size->is_number_unsigned());
  // The unsigned value is compared first, since one above the signed 64-bit range could turn
  // negative when read as int64_t.
  if (!integer || (size->is_number_unsigned() && size->get<std::uint64_t>() > domain::UPDATE_MAX_BYTES) ||
      size->get<std::int64_t>() <= 0 || size->get<std::int64_t>() > domain::UPDATE_MAX_BYTES) {
    throw core::runtime_error("Недопустимый размер обновления.");
  }
  manifest.size = size->get<std::int64_t>();

  const auto notes = data.find("notes");
  if (notes != data.end()) {
    // Cut as code points, not bytes, so that the limit never splits a UTF-8 sequence. Null notes
    // become the text "None"; a missing key leaves them empty.
    std::u32string points = core::to_u32(manifest_text(*notes));
    if (points.size() > NOTES_LIMIT) points.resize(NOTES_LIMIT);
    manifest.notes = core::to_utf8(points);
  }
  return manifest;
}

// Compares numbers group by group, not text: "0.10.0" is newer than "0.9.5". Throws if either
// version is malformed.
bool is_newer_version(const UpdateManifest& manifest, std::string_view installed) {
  return version_parts(Json(manifest.version)) > version_parts(Json(std::string(installed)));
}

std::string update_offer_text(const UpdateManifest& manifest, std::string_view installed) {
  std::string text = "Доступна новая версия Kovra Auction Radar: " + manifest.version;
  text += "\nСейчас установлена: " + std::string(installed);
  if (!manifest.notes.empty()) text += "\n\n" + manifest.notes;
  text += "\n\nСкачать и установить сейчас?";
  return text;
}

}  // namespace kr::update
