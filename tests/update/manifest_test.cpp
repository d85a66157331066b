/*
 * Checks the rules for an update manifest on values in memory, with no network: reading version
 * numbers, validating the JSON against a host, deriving that host from a service address, and
 * deciding on and wording the offer. Most validation tests take valid_manifest(), change one key
 * and compare the text from refusal(), so a mismatch points at that key. The offer tests take a
 * validated UpdateManifest and then overwrite its fields directly.
 */
#include "update/manifest.hpp"

#include <gtest/gtest.h>

#include "core/failure.hpp"

namespace kr::update {
namespace {

using core::Json;

// Must stay equal to the host in valid_manifest()'s url, or the manifest would be refused for its
// address.
const std::string HOST = "radar.example";
// The parentheses matter: they give 64 letters, while braces would make a string of two
// characters.
const std::string DIGEST(64, 'a');

// Builds a new value on each call, so a test may change or erase keys without affecting another.
Json valid_manifest() {
  return Json::parse(R"({"version": "0.24.0",
    "url": "https://radar.example/updates/windows/KovraAuctionRadar_Setup_v0.24.0.exe",
    "sha256": ")" + DIGEST +
                     R"(", "size": 1000, "notes": "Новое"})");
}

// Turns only core::Failure into text. Any other exception, such as a type error from the JSON
// library, leaves this function and fails the test instead of passing as a refusal.
std::string refusal(const Json& data) {
  try {
    validate_update_manifest(data, HOST);
  } catch (const core::Failure& e) {
    return e.message();
  }
  return "accepted";
}

TEST(VersionParts, ReadsThreeGroupsOfUpToThreeDigits) {
  EXPECT_EQ(version_parts(Json("0.23.3")), (VersionTriple{0, 23, 3}));
  // Groups are read as numbers, so leading zeros vanish.
  EXPECT_EQ(version_parts(Json("01.002.003")), (VersionTriple{1, 2, 3}));
  // A JSON number and null are among the bad values: a wrong type must end in core::Failure too.
  for (const Json& bad : {Json("1.2"), Json("1.2.3.4"), Json("1000.0.0"), Json("v0.24.0"), Json(" 0.24.0"),
                          Json("0.24.0 "), Json(0.24), Json(), Json("0..1")}) {
    EXPECT_THROW(version_parts(bad), core::Failure) << bad.dump();
  }
  try {
    version_parts(Json("x"));
  } catch (const core::Failure& e) {
    EXPECT_EQ(e.message(), "Неверный номер версии в ответе сервера.");
    EXPECT_EQ(e.kind(), "RuntimeError");
  }
}

TEST(ValidateManifest, NormalisesAValidAnswer) {
  Json data = valid_manifest();
  // Capital hex digits are accepted and come back in lower case, equal to DIGEST.
  data["sha256"] = std::string(64, 'A');
  data["extra"] = 1;
  const UpdateManifest m = validate_update_manifest(data, HOST);
  EXPECT_EQ(m.version, "0.24.0");
  EXPECT_EQ(m.sha256, DIGEST);
  EXPECT_EQ(m.size, 1000);
  EXPECT_EQ(m.notes, "Новое");
  EXPECT_EQ(m.filename, "KovraAuctionRadar_Setup_v0.24.0.exe");
  // An unknown key does not cause a refusal; it is just not carried over.
  EXPECT_EQ(m.to_json().dump().find("extra"), std::string::npos);
}

TEST(ValidateManifest, RefusesWithTheFirstFailingChecksText) {
  const std::string address = "Недопустимый адрес установщика обновления.";
  const std::string digest = "Неверная контрольная сумма обновления.";
  const std::string size = "Недопустимый размер обновления.";
  const std::string base = "https://radar.example/updates/windows/KovraAuctionRadar_Setup_v0.24.0.exe";
  struct Case {
    const char* name;
    const char* key;
    Json value;
    std::string text;
  };
  // The host must match HOST as text: port 443 is the https default and host names ignore case,
  // yet both spellings are refused. Json::parse keeps `1.0` and `1e3` as floating-point numbers,
  // which do not count as a size.
  const Case cases[] = {
      {"version as a number", "version", Json(24), "Неверный номер версии в ответе сервера."},
      {"port on the host", "url",
       "https://radar.example:443/updates/windows/KovraAuctionRadar_Setup_v0.24.0.exe", address},
      {"host in capitals", "url", "https://RADAR.example/updates/windows/KovraAuctionRadar_Setup_v0.24.0.exe",
       address},
      {"plain http", "url", "http://radar.example/updates/windows/KovraAuctionRadar_Setup_v0.24.0.exe",
       address},
      {"a query", "url", base + "?x=1", address},
      {"a fragment", "url", base + "#top", address},
      {"another file name", "url", "https://radar.example/updates/windows/Other.exe", address},
      {"url not text", "url", Json(1), address},
      {"63 hex digits", "sha256", std::string(63, 'a'), digest},
      {"65 hex digits", "sha256", std::string(65, 'a'), digest},
      {"size zero", "size", Json(0), size},
      {"size negative", "size", Json(-1), size},
      {"size true", "size", Json(true), size},
      {"size with a fraction", "size", Json::parse("1.0"), size},
      {"size with an exponent", "size", Json::parse("1e3"), size},
      {"size as text", "size", Json("1000"), size},
      {"one byte over the limit", "size", Json(209715201), size},
  };
  for (const auto& c : cases) {
    Json data = valid_manifest();
    data[c.key] = c.value;
    EXPECT_EQ(refusal(data), c.text) << c.name;
  }
  // A missing key gives the same text as a malformed value.
  Json no_digest = valid_manifest();
  no_digest.erase("sha256");
  EXPECT_EQ(refusal(no_digest), digest);
  EXPECT_EQ(refusal(Json::array()), "Неверный формат описания обновления.");

  // Unlike the host, the scheme may be in capitals. 209715200 is the largest size accepted, one
  // below the refused row above.
  Json accepted = valid_manifest();
  accepted["url"] = "HTTPS://radar.example/updates/windows/KovraAuctionRadar_Setup_v0.24.0.exe";
  accepted["size"] = 209715200;
  EXPECT_EQ(refusal(accepted), "accepted");
}

TEST(ValidateManifest, CutsNotesTo800Characters) {
  Json data = valid_manifest();
  std::string notes;
  for (int i = 0; i < 801; ++i) notes += "я";
  data["notes"] = notes;
  // The limit counts characters, not bytes. Each letter takes two bytes in UTF-8, so 801 letters
  // are 1602 bytes and the 800 kept are 1600; a cut at 800 bytes would leave 400 letters.
  EXPECT_EQ(validate_update_manifest(data, HOST).notes.size(), 800u * 2);
  data.erase("notes");
  EXPECT_EQ(validate_update_manifest(data, HOST).notes, "");
}

TEST(UpdateHost, IsTheAuthorityAsWrittenWithoutUserInformation) {
  EXPECT_EQ(update_host_of("https://radar.example"), "radar.example");
  // Only `user@` goes; the port and the capitals stay as written.
  EXPECT_EQ(update_host_of("https://user@Radar.Example:8443"), "Radar.Example:8443");
  EXPECT_EQ(update_host_of("https://127.0.0.1:9443"), "127.0.0.1:9443");
}

TEST(UpdateOffer, ComparesTriplesAndBuildsTheQuestion) {
  UpdateManifest m = validate_update_manifest(valid_manifest(), HOST);
  EXPECT_TRUE(is_newer_version(m, "0.23.3"));
  m.version = "0.23.3";
  EXPECT_FALSE(is_newer_version(m, "0.23.3"));
  // Groups compare as numbers: 10 is above 9, although "0.23.10" sorts before "0.23.9" as text.
  // Likewise 03 equals 3 below, so that version is not newer.
  m.version = "0.23.10";
  EXPECT_TRUE(is_newer_version(m, "0.23.9"));
  m.version = "0.23.03";
  EXPECT_FALSE(is_newer_version(m, "0.23.3"));

  m.version = "0.24.0";
  EXPECT_EQ(update_offer_text(m, "0.23.3"),
            "Доступна новая версия Kovra Auction Radar: 0.24.0\nСейчас установлена: 0.23.3\n\nНовое\n\n"
            "Скачать и установить сейчас?");
  // Without notes their blank line goes too, leaving one gap before the question instead of two.
  m.notes.clear();
  EXPECT_EQ(update_offer_text(m, "0.23.3"),
            "Доступна новая версия Kovra Auction Radar: 0.24.0\nСейчас установлена: 0.23.3\n\n"
            "Скачать и установить сейчас?");
}

}  // namespace
}  // namespace kr::update
