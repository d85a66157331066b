/*
 * Makes X.509 certificates in memory with OpenSSL: a self-signed root, and server certificates
 * signed by it. The root is kept between calls only as PEM text, so issuing a certificate parses
 * it back, builds and signs a new one, and hands out PEM again. A step that goes through check
 * ends in std::runtime_error, which use_identity turns into false. Within a call, keys,
 * certificates and BIOs belong to unique_ptr aliases, so a throw halfway still frees them.
 */
#include "support/fake/test_ca.hpp"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace kr::test {
namespace {

// Takes the free function as a template argument, so the deleter holds no state; unique_ptr does
// not call it for a null pointer.
template <auto Free>
struct Deleter {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO_free>>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test CA: ") + what);
}

Key new_key() {
  Key key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation");
  return key;
}

std::string bio_text(BIO* bio) {
  char* data = nullptr;
  // The pointer leads into the BIO's own buffer, so the text is copied out before the caller frees
  // the BIO.
  const long n = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(n));
}

std::string cert_to_pem(X509* cert) {
  Bio bio(BIO_new(BIO_s_mem()));
  check(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "write certificate");
  return bio_text(bio.get());
}

std::string key_to_pem(EVP_PKEY* key) {
  Bio bio(BIO_new(BIO_s_mem()));
  // The null cipher and password arguments leave the key unencrypted, so key_from_pem can read it
  // without asking for a password.
  check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "write key");
  return bio_text(bio.get());
}

Cert cert_from_pem(const std::string& pem) {
  // The BIO reads the string's memory in place, without a copy; `pem` outlives it here.
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  Cert cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  check(cert != nullptr, "read certificate");
  return cert;
}

Key key_from_pem(const std::string& pem) {
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  check(key != nullptr, "read key");
  return key;
}

// The context ties the extension to both certificates: "hash" is computed from the subject's
// public key, and "keyid:always" copies the issuer's subject key identifier. So `cert` needs its
// public key first, and the issuer must already carry that identifier.
void add_ext(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  check(ext != nullptr, "extension");
  // -1 appends at the end. The certificate stores a copy, so `ext` is still ours to free.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

Cert new_cert(const std::string& common_name, EVP_PKEY* key, long valid_seconds) {
  Cert cert(X509_new());
  check(cert != nullptr, "new certificate");
  // Version numbers count from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  unsigned char serial[16];
  check(RAND_bytes(serial, sizeof serial) == 1, "serial");
  // With the top bit clear the serial is below 2^127 and its DER form needs no extra leading zero
  // byte.
  serial[0] &= 0x7f;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), valid_seconds);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1, 0);
  return cert;
}

}  // namespace

TestCa TestCa::make(const std::string& common_name) {
  Key key = new_key();
  Cert cert = new_cert(common_name, key.get(), 365L * 24 * 3600);
  // Issuer equal to subject, together with signing by its own key, makes this a self-signed root.
  X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
  add_ext(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  add_ext(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  add_ext(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
  // Signing comes last because the signature covers the names, dates and extensions set above.
  // X509_sign returns the signature's length, hence > 0.
  check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "sign CA");
  TestCa ca;
  ca.ca_ = {cert_to_pem(cert.get()), key_to_pem(key.get())};
  return ca;
}

TlsIdentity TestCa::issue_server(const std::vector<std::string>& dns_names,
                                 const std::vector<std::string>& ip_addresses,
                                 const std::string& common_name) const {
  Cert ca_cert = cert_from_pem(ca_.cert_pem);
  Key ca_key = key_from_pem(ca_.key_pem);
  Key key = new_key();
  const std::string cn = !common_name.empty() ? common_name
                         : dns_names.empty()  ? (ip_addresses.empty() ? "server" : ip_addresses[0])
                                              : dns_names[0];
  Cert cert = new_cert(cn, key.get(), 30L * 24 * 3600);
  X509_set_issuer_name(cert.get(), X509_get_subject_name(ca_cert.get()));
  std::string san;
  for (const auto& d : dns_names) san += (san.empty() ? "DNS:" : ",DNS:") + d;
  for (const auto& ip : ip_addresses) san += (san.empty() ? "IP:" : ",IP:") + ip;
  add_ext(cert.get(), ca_cert.get(), NID_basic_constraints, "critical,CA:FALSE");
  add_ext(cert.get(), ca_cert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
  add_ext(cert.get(), ca_cert.get(), NID_ext_key_usage, "serverAuth");
  add_ext(cert.get(), ca_cert.get(), NID_subject_key_identifier, "hash");
  add_ext(cert.get(), ca_cert.get(), NID_authority_key_identifier, "keyid:always");
  if (!san.empty()) add_ext(cert.get(), ca_cert.get(), NID_subject_alt_name, san);
  check(X509_sign(cert.get(), ca_key.get(), EVP_sha256()) > 0, "sign server certificate");
  return {cert_to_pem(cert.get()), key_to_pem(key.get())};
}

// The certificate goes in first, so that OpenSSL can refuse a private key that does not belong to
// it. The context keeps its own references, and the local objects may be freed on return.
bool use_identity(SSL_CTX& ctx, const TlsIdentity& identity) {
  try {
    const Cert cert = cert_from_pem(identity.cert_pem);
    const Key key = key_from_pem(identity.key_pem);
    return SSL_CTX_use_certificate(&ctx, cert.get()) == 1 && SSL_CTX_use_PrivateKey(&ctx, key.get()) == 1;
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace kr::test
