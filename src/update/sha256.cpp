/*
 * Computes a SHA-256 digest piece by piece through OpenSSL's EVP interface: feed the data with
 * update, then call hex once, as it finalises the context.
 */
#include "update/sha256.hpp"

#include <openssl/evp.h>

#include <new>

namespace kr::update {

struct Sha256::Context {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  if (!context_->ctx || EVP_DigestInit_ex(context_->ctx, EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view piece) {
  EVP_DigestUpdate(context_->ctx, piece.data(), piece.size());
}

std::string Sha256::hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_->ctx, digest, &length);
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  // High four bits first: byte 0xa7 gives "a7", and 32 digest bytes give 64 characters.
  for (unsigned int i = 0; i < length; ++i) {
    out += DIGITS[digest[i] >> 4];
    out += DIGITS[digest[i] & 15];
  }
  return out;
}

}  // namespace kr::update
