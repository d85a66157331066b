// The certificate-authority bundle of the installation: PEM text of the trusted root certificates, read
// once at start and checked before any request can use it. The one reader of such text: start-up and the
// HTTPS client check a bundle with the same rules, so a bundle that start-up takes is never refused later.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kr::net {

// Number of certificates in PEM text; throws core::Failure("SSLError", ...) when a certificate block does
// not parse or there is none. Text outside the blocks and blocks of other kinds (keys, "TRUSTED
// CERTIFICATE" blocks with their trust settings) are passed over, so a bundle of only such blocks is refused.
std::size_t count_pem_certificates(std::string_view pem);

// The bundle file's text, checked with count_pem_certificates. Throws core::Failure ("OSError" when it
// cannot be read, "SSLError" when it is not a valid bundle).
std::string read_ca_bundle(const std::filesystem::path& file);

}  // namespace kr::net
