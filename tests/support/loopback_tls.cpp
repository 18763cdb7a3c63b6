#include "support/loopback_tls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace vx::test {
namespace {

struct TKeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct TCertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using PKey = std::unique_ptr<EVP_PKEY, TKeyFree>;
using PCert = std::unique_ptr<X509, TCertFree>;

// Builds the extension from its text form with the certificate as both issuer and subject, as a
// self-signed one needs, and appends it at the end (-1). X509_add_ext keeps its own copy, so the
// local extension is freed whether adding worked or not.
bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension)
    return false;
  const bool added = X509_add_ext(cert, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

// Valid for an hour from a minute ago, for the address the server listens on.
PCert SelfSigned(EVP_PKEY* key) {
  PCert cert(X509_new());
  if (!cert)
    return nullptr;
  // Version 2 is the zero-based code for X.509 v3, which the extensions below require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  // CA:TRUE lets a client load this file as a trust anchor, and the IP entry of the subject
  // alternative name is what gets matched against the address the client dials.
  if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      !AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1") ||
      X509_sign(cert.get(), key, EVP_sha256()) == 0)
    return nullptr;
  return cert;
}

bool WritePem(X509* cert, const std::filesystem::path& file) {
  FILE* out = std::fopen(file.c_str(), "w");
  if (!out)
    return false;
  const bool written = PEM_write_X509(out, cert) == 1;
  return std::fclose(out) == 0 && written;
}

} // namespace

TTlsIdentity::TTlsIdentity(const std::filesystem::path& pemFolder)
    : FCertificateFile(pemFolder / "loopback-ca.pem") {
  PKey key(EVP_EC_gen("P-256"));
  PCert cert = key ? SelfSigned(key.get()) : nullptr;
  if (!cert || !WritePem(cert.get(), FCertificateFile))
    return;
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (!context)
    return;
  if (SSL_CTX_use_certificate(context, cert.get()) != 1 ||
      SSL_CTX_use_PrivateKey(context, key.get()) != 1) {
    SSL_CTX_free(context);
    return;
  }
  FContext = context;
}

TTlsIdentity::~TTlsIdentity() {
  if (FContext)
    SSL_CTX_free(FContext);
}

SSL* TTlsIdentity::Accept(int socket) const {
  if (!FContext)
    return nullptr;
  SSL* session = SSL_new(FContext);
  if (!session)
    return nullptr;
  if (SSL_set_fd(session, socket) != 1 || SSL_accept(session) != 1) {
    SSL_free(session);
    return nullptr;
  }
  return session;
}

} // namespace vx::test
