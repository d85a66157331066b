/*
 * Reads a PEM bundle from disk and checks it by decoding its certificates one after another with
 * OpenSSL, keeping only the count. The file reader runs the counter for its exceptions, adds the
 * path to their message and returns the text unchanged. Read errors arise outside that try block
 * and pass through as they are.
 */
#include "net/ca_bundle.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <climits>
#include <memory>

#include "core/failure.hpp"
#include "core/user_file.hpp"
#include "core/utf16.hpp"

namespace kr::net {
namespace {

std::string ssl_error_text(unsigned long err) {
  char buf[256];
  ERR_error_string_n(err, buf, sizeof buf);
  return buf;
}

}  // namespace

std::size_t count_pem_certificates(std::string_view pem) {
  // BIO_new_mem_buf takes an int length, so a larger size would not survive the cast below.
  if (pem.size() > static_cast<std::size_t>(INT_MAX))
    throw core::Failure("SSLError", "certificate bundle too large");
  ERR_clear_error();
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                &BIO_free);
  if (!bio) throw core::Failure("SSLError", "out of memory");
  std::size_t count = 0;
  for (;;) {
    std::unique_ptr<X509, decltype(&X509_free)> cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr),
                                                     &X509_free);
    if (cert) {
      ++count;
      continue;
    }
    // OpenSSL reports the end of the text as an error too, "no start line"; the count check after
    // the loop separates a finished bundle from one without certificates.
    const unsigned long err = ERR_peek_last_error();
    ERR_clear_error();
    if (ERR_GET_LIB(err) == ERR_LIB_PEM && ERR_GET_REASON(err) == PEM_R_NO_START_LINE) break;  // end of text
    // count holds the good ones so far: a failure after two reads "invalid certificate 3".
    throw core::Failure("SSLError", "invalid certificate " + std::to_string(count + 1) +
                                        " in bundle: " + ssl_error_text(err));
  }
  if (count == 0) throw core::Failure("SSLError", "no certificate in bundle");
  return count;
}

std::string read_ca_bundle(const std::filesystem::path& file) {
  std::string pem = core::read_file_bytes(file, core::CA_BUNDLE_BOUND);
  try {
    count_pem_certificates(pem);
  } catch (const core::Failure& f) {
    throw core::Failure(f.kind(), f.message() + ": '" + core::path_utf8(file) + "'");
  }
  return pem;
}

}  // namespace kr::net
