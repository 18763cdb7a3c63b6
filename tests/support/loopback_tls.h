#pragma once
// TLS for the loopback test server: a key and a self-signed certificate for
// 127.0.0.1 made afresh for each server (nothing secret is kept in the tree),
// written as PEM so that a client can be told to trust exactly it.

#include <filesystem>
#include <memory>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace vx::test {

class TTlsIdentity {
public:
  // `pemFolder` receives the certificate, "loopback-ca.pem".
  explicit TTlsIdentity(const std::filesystem::path& pemFolder);
  ~TTlsIdentity();
  TTlsIdentity(const TTlsIdentity&) = delete;
  TTlsIdentity& operator=(const TTlsIdentity&) = delete;

  bool Ok() const { return FContext != nullptr; }
  // The certificate a client trusts to reach this server and no other.
  const std::filesystem::path& CertificateFile() const { return FCertificateFile; }
  // A server side TLS session on an accepted socket, after its handshake;
  // null when the client did not complete one.
  SSL* Accept(int socket) const;

private:
  SSL_CTX* FContext = nullptr;
  std::filesystem::path FCertificateFile;
};

} // namespace vx::test
