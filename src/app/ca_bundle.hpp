// The certificate-authority bundle of the installation: PEM text of the trusted root certificates, read
// once at start and checked before any request can use it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kr::app {

// Number of certificates in PEM text; throws core::Failure("SSLError", ...) when a certificate block does
// not parse or there is none. Text outside the blocks and blocks of other kinds are passed over.
std::size_t count_pem_certificates(std::string_view pem);

// The bundle file's text, checked with count_pem_certificates. Throws core::Failure ("OSError" when it
// cannot be read, "SSLError" when it is not a valid bundle).
std::string read_ca_bundle(const std::filesystem::path& file);

}  // namespace kr::app
