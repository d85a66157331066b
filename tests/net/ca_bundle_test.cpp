/*
 * Checks how PEM bundle text is counted, read from disk and refused, with certificates generated
 * while the tests run. Bad text must surface as a core::Failure of kind SSLError and a missing
 * file as OSError, so the kind tells the two apart. The same texts also go to the HttpsClient
 * constructor, whose verdict must match that of count_pem_certificates. The last test plants
 * special files in the bundle's place and compares each outcome as text.
 */
#include "net/ca_bundle.hpp"

#include <gtest/gtest.h>

#include "core/failure.hpp"
#include "core/user_file.hpp"
#include "net/https_client.hpp"
#include "net/pem_fixture.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"

namespace kr::net {
namespace {

using testing_pem::self_signed_pem;

TEST(CaBundle, CountsCertificatesAmongOtherText) {
  const std::string one = self_signed_pem("Test Root A");
  const std::string two = self_signed_pem("Test Root B");
  EXPECT_EQ(count_pem_certificates(one), 1u);
  // The bare words "Test Root B" between the blocks must not raise the count.
  EXPECT_EQ(count_pem_certificates("# roots\n" + one + "\nTest Root B\n" + two), 2u);
}

TEST(CaBundle, RefusesEmptyGarbageAndDamagedBlocks) {
  const std::string good = self_signed_pem("Test Root");
  std::string damaged = good;
  damaged[damaged.size() / 2] = '*';                   // a character outside base64 inside the block
  // The END line with its line feed is 26 characters, so cutting 30 also takes the line feed
  // before it and the last three base64 characters.
  std::string cut = good.substr(0, good.size() - 30);  // the END line is missing
  // In good + damaged, a valid first block must not excuse the broken one after it.
  for (const std::string& bad :
       {std::string(), std::string("not a certificate\n"), damaged, good + damaged, cut}) {
    try {
      count_pem_certificates(bad);
      ADD_FAILURE() << bad;
    } catch (const core::Failure& f) {
      EXPECT_EQ(f.kind(), "SSLError");
    }
  }
}

// Start-up and the client read a bundle with the same rules: what start-up refuses never reaches the client,
// and what it takes the client takes too.
TEST(CaBundle, StartUpAndTheClientAgreeOnEveryBundle) {
  const std::string plain = self_signed_pem("Test Root");
  const std::string trusted = self_signed_pem("Trusted Root", testing_pem::PemBlock::trusted_certificate);
  ASSERT_NE(trusted.find("BEGIN TRUSTED CERTIFICATE"), std::string::npos);
  for (const std::string& pem : {plain, trusted, trusted + trusted, plain + trusted}) {
    bool startup_takes = true, client_takes = true;
    try {
      count_pem_certificates(pem);
    } catch (const core::Failure&) {
      startup_takes = false;
    }
    try {
      HttpsClient client(pem);
    } catch (const core::Failure&) {
      client_takes = false;
    }
    EXPECT_EQ(startup_takes, client_takes) << pem;
  }
  // The loop asks only for agreement and would pass if both sides took the trusted form; this pins
  // the refusal itself.
  EXPECT_THROW(count_pem_certificates(trusted), core::Failure);
}

TEST(CaBundle, ReadsFileOnce) {
  testing_files::TempFolder dir;
  const std::string pem = self_signed_pem("Test Root");
  testing_files::write_file(dir.path() / "ca.pem", pem);
  EXPECT_EQ(read_ca_bundle(dir.path() / "ca.pem"), pem);
  try {
    read_ca_bundle(dir.path() / "missing.pem");
    FAIL();
  } catch (const core::Failure& f) {
    EXPECT_EQ(f.kind(), "OSError");
  }
}

// What may stand in place of the bundle: never a hang; start-up takes only a readable, valid bundle.
TEST(CaBundle, SpecialFilesAreRefusedWithoutWaiting) {
  const std::string pem = self_signed_pem("Test Root");
  testing_files::TempFolder dir;
  for (const testing_files::SpecialFile& c : testing_files::SPECIAL_FILES) {
    SCOPED_TRACE(testing_files::special_name(c.kind));
    const auto folder = dir.path() / testing_files::special_name(c.kind);
    std::filesystem::create_directories(folder);
    const auto file = folder / "ca-bundle.pem";
    if (!testing_files::plant(file, c.kind, pem, core::CA_BUNDLE_BOUND)) continue;  // a kind of POSIX only
    const std::string got = testing_files::run_unprivileged([&] {
      try {
        return read_ca_bundle(file) == pem ? std::string("taken") : std::string("other text");
      } catch (const core::Failure& f) {
        // Failures other than SSLError keep their message, so that the path named in it is
        // compared too.
        return f.kind() == "SSLError" ? f.kind() : f.kind() + ": " + f.message();
      }
    });
    std::string expected = testing_files::outcome(c, "OSError: ", "taken", "SSLError");
    // Puts the real path where the expected text has P after a quote. Each search starts again
    // from the beginning, so the inserted path must not itself start with P.
    for (std::size_t at; (at = expected.find("'P")) != std::string::npos;)
      expected.replace(at, 2, "'" + file.string());
    EXPECT_EQ(got, expected);
  }
}

}  // namespace
}  // namespace kr::net
