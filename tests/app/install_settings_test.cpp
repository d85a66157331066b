/*
 * Checks how the text of install.ini becomes settings: defaults, given values, refused addresses
 * and faults in the file. The first tests pass text straight to parse_install_settings with a
 * fixed program folder; the last two write real files and go through load_install_settings, which
 * looks for install.ini in the folder it is given.
 */
#include "app/install_settings.hpp"

#include <gtest/gtest.h>

#include "core/failure.hpp"
#include "core/user_file.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"

namespace kr::app {
namespace {

const std::filesystem::path APP = "/opt/kovra";

TEST(InstallSettings, DefaultsWithoutFileSectionOrKeys) {
  // The second text also shows that a key in another section is ignored: its plain http address
  // would be refused under [install].
  for (const char* text : {"", "[other]\nservice_base_url = http://x\n", "[install]\n"}) {
    const auto s = parse_install_settings(text, APP);
    EXPECT_EQ(s.service_base_url, "https://127.0.0.1:8443") << text;
    EXPECT_EQ(s.support_contact_url, "");
    EXPECT_EQ(s.ca_bundle_file, APP / "ca-bundle.pem");
  }
}

TEST(InstallSettings, ValuesAndRelativeBundle) {
  const auto s = parse_install_settings(
      "[install]\nservice_base_url = https://radar.example.net/\nsupport_contact_url = https://t.me/x\n"
      "ca_bundle = certs/roots.pem\n",
      APP);
  // The closing slash is dropped, so the addresses built from the base below have a single slash
  // at the join.
  EXPECT_EQ(s.service_base_url, "https://radar.example.net");
  EXPECT_EQ(s.support_contact_url, "https://t.me/x");
  EXPECT_EQ(s.ca_bundle_file, APP / "certs/roots.pem");
  EXPECT_EQ(api_base(s.service_base_url), "https://radar.example.net/stalzone/proxy");
  EXPECT_EQ(update_manifest_url(s.service_base_url), "https://radar.example.net/updates/windows/latest");
  // An absolute bundle path is kept as given instead of being joined to the program folder.
  EXPECT_EQ(parse_install_settings("[install]\nca_bundle = /etc/roots.pem\n", APP).ca_bundle_file,
            "/etc/roots.pem");
}

TEST(InstallSettings, RefusesPlainHttpAndBadFiles) {
  for (const char* url :
       {"http://radar.example.net", "ftp://x", "radar.example.net", "https://", "HTTPS://x"}) {
    try {
      parse_install_settings(std::string("[install]\nservice_base_url = ") + url + "\n", APP);
      // Reached only when the address was accepted, which fails the test for that address.
      ADD_FAILURE() << url;
    } catch (const core::Failure& f) {
      EXPECT_EQ(f.kind(), "ValueError") << url;
    }
  }
  // A repeated key is refused, not settled in favour of the first or the last value.
  EXPECT_THROW(parse_install_settings("[install]\nca_bundle = a\nca_bundle = b\n", APP), core::Failure);
}

TEST(InstallSettings, LoadsFileBesideProgram) {
  testing_files::TempFolder dir;
  EXPECT_EQ(load_install_settings(dir.path()).service_base_url, "https://127.0.0.1:8443");
  // Written after the first load of the same folder, so the second load must read the file again
  // to see the new address.
  testing_files::write_file(dir.path() / "install.ini", "[install]\nservice_base_url = https://h:1\n");
  EXPECT_EQ(load_install_settings(dir.path()).service_base_url, "https://h:1");
}

// What may stand in place of install.ini: never a hang; anything that cannot be read ends start-up.
TEST(InstallSettings, SpecialFilesAreRefusedWithoutWaiting) {
  const std::string good = "[install]\nservice_base_url = https://h:1\n";
  testing_files::TempFolder dir;
  for (const testing_files::SpecialFile& c : testing_files::SPECIAL_FILES) {
    SCOPED_TRACE(testing_files::special_name(c.kind));
    const auto folder = dir.path() / testing_files::special_name(c.kind);
    std::filesystem::create_directories(folder);
    const auto file = folder / "install.ini";
    if (!testing_files::plant(file, c.kind, good, core::SETTINGS_FILE_BOUND))
      continue;  // a kind of POSIX only
    const std::string got = testing_files::run_unprivileged([&] {
      try {
        return load_install_settings(folder).service_base_url;
      } catch (const core::Failure& f) {
        // An OSError keeps its message so that the reason and the path are compared too; other
        // failures are compared by kind alone.
        return f.kind() == "OSError" ? f.kind() + ": " + f.message() : f.kind();
      }
    });
    std::string expected = testing_files::outcome(c, "OSError: ", "https://h:1", "ParsingError");
    // Puts the real path where the expected reason has P after an opening quote.
    for (std::size_t at; (at = expected.find("'P")) != std::string::npos;)
      expected.replace(at, 2, "'" + file.string());
    EXPECT_EQ(got, expected);
  }
}

}  // namespace
}  // namespace kr::app
