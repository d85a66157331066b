// A running SHA-256 digest (OpenSSL EVP) fed piece by piece, its result in lower-case hexadecimal:
// Sha256 d; d.update("abc"); d.hex() -> "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad".
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kr::update {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view piece);
  // The digest of everything fed so far; call once.
  std::string hex();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace kr::update
