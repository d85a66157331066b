/*
 * Checks how certificates are counted in PEM text and how a bundle file is read, with certificates
 * made on the spot. Failures are told apart by the kind of core::Failure: "SSLError" for bad text,
 * "OSError" for a missing file.
 */
#include "app/ca_bundle.hpp"

#include <gtest/gtest.h>

#include "core/failure.hpp"
#include "pem_fixture.hpp"
#include "temp_folder.hpp"

namespace kr::app {
namespace {

using testing_pem::self_signed_pem;

TEST(CaBundle, CountsCertificatesAmongOtherText) {
  const std::string one = self_signed_pem("Test Root A");
  const std::string two = self_signed_pem("Test Root B");
  EXPECT_EQ(count_pem_certificates(one), 1u);
  EXPECT_EQ(count_pem_certificates("# roots\n" + one + "\nTest Root B\n" + two), 2u);
}

TEST(CaBundle, RefusesEmptyGarbageAndDamagedBlocks) {
  const std::string good = self_signed_pem("Test Root");
  std::string damaged = good;
  damaged[damaged.size() / 2] = '*';                   // a character outside base64 inside the block
  std::string cut = good.substr(0, good.size() - 30);  // the END line is missing
  // The pair good + damaged shows that one whole certificate does not excuse a broken one after
  // it.
  for (const std::string& bad :
       {std::string(), std::string("not a certificate\n"), damaged, good + damaged, cut}) {
    try {
      count_pem_certificates(bad);
      // Reached only when nothing was thrown; ADD_FAILURE, unlike FAIL, lets the loop go on to the
      // other inputs.
      ADD_FAILURE() << bad;
    } catch (const core::Failure& f) {
      EXPECT_EQ(f.kind(), "SSLError");
    }
  }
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

}  // namespace
}  // namespace kr::app
