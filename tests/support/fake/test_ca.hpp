// A certificate authority made at run time for tests and the demo service, and the server certificates it
// signs (P-256 keys, PEM text). Nothing is written to disk and no certificate check is ever switched off:
// the client simply trusts this CA's certificate.
#pragma once

#include <openssl/types.h>

#include <string>
#include <vector>

namespace kr::test {

struct TlsIdentity {
  std::string cert_pem;
  std::string key_pem;
};

class TestCa {
 public:
  // A new CA with a fresh key; every call gives a different, unrelated CA.
  static TestCa make(const std::string& common_name = "Kovra Test CA");

  // The CA certificate in PEM form: what a client is given as its trusted bundle.
  const std::string& cert_pem() const { return ca_.cert_pem; }

  // A server certificate signed by this CA whose subject alternative names are the given host names and IP
  // addresses, valid from an hour ago for 30 days. Its common name is `common_name`, or else the first name
  // or address. With neither names nor addresses it has no subject alternative name at all, as old
  // certificates that name their host only in the common name.
  TlsIdentity issue_server(const std::vector<std::string>& dns_names = {"localhost"},
                           const std::vector<std::string>& ip_addresses = {"127.0.0.1"},
                           const std::string& common_name = {}) const;

 private:
  TlsIdentity ca_;
};

// Makes a TLS server context present `identity`; false when its PEM text cannot be used.
bool use_identity(SSL_CTX& ctx, const TlsIdentity& identity);

}  // namespace kr::test
