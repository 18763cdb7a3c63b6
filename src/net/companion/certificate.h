#pragma once
// The companion server's own TLS identity: an EC P-256 key and a self-signed
// certificate kept in the player's data folder, made on first use and reused
// while they load, match, cover the addresses phones reach and stay valid.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vx::companion {

struct TCertificateFiles {
  std::filesystem::path Certificate; // companion-cert.pem
  std::filesystem::path Key;         // companion-key.pem, mode 0600
};

// The certificate and key in `folder`, made (or remade, with a log line, when
// broken, mismatched, expiring within 30 days, valid for longer than phones
// accept, missing one of `addresses`, or when others than the player may read
// the key) as needed. A new certificate is valid for 800 days.
// `addresses` are the LAN IP addresses phones use; 127.0.0.1 and localhost are
// always added. Nothing when the files cannot be made; `error` says why.
std::optional<TCertificateFiles> EnsureCertificate(const std::filesystem::path& folder,
                                                   const std::vector<std::string>& addresses,
                                                   std::string* error = nullptr);

} // namespace vx::companion
