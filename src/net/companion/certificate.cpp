#include "net/companion/certificate.h"

#include "core/files.h"
#include "core/log.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace vx::companion {
namespace {

constexpr const char* kCertificateName = "companion-cert.pem";
constexpr const char* kKeyName = "companion-key.pem";
// Phones refuse a certificate valid for longer than 825 days, counted from
// its start (a day back, see SelfSigned).
constexpr long kValidSeconds = 800L * 24 * 3600;
// Checked on certificates already on disk, so one made with a longer span is replaced.
constexpr int kMaxValidDays = 825;
// A certificate this close to its end is replaced before phones see it expire.
constexpr long kRenewBeforeSeconds = 30L * 24 * 3600;

// One deleter for all the OpenSSL types used here, so each unique_ptr alias frees with the
// matching _free call.
struct TOpenSslFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  void operator()(X509* cert) const { X509_free(cert); }
  void operator()(BIO* bio) const { BIO_free(bio); }
  void operator()(GENERAL_NAMES* names) const { GENERAL_NAMES_free(names); }
};
using PKey = std::unique_ptr<EVP_PKEY, TOpenSslFree>;
using PCert = std::unique_ptr<X509, TOpenSslFree>;
using PBio = std::unique_ptr<BIO, TOpenSslFree>;

std::vector<std::string> AllAddresses(const std::vector<std::string>& addresses) {
  std::vector<std::string> all{"127.0.0.1"};
  for (const auto& address : addresses)
    if (std::find(all.begin(), all.end(), address) == all.end())
      all.push_back(address);
  return all;
}

// "DNS:localhost,IP:127.0.0.1,IP:..." for the addresses that parse as IPs.
std::string AltNames(const std::vector<std::string>& addresses) {
  std::string names = "DNS:localhost";
  for (const auto& address : addresses) {
    // a2i_IPADDRESS only tests that the text parses as an IPv4 or IPv6 address; the parsed value
    // is freed at once, and the text itself goes into the list.
    ASN1_OCTET_STRING* ip = a2i_IPADDRESS(address.c_str());
    if (!ip) {
      Log().Error("Companion certificate: not an IP address, left out: " + address);
      continue;
    }
    ASN1_OCTET_STRING_free(ip);
    names += ",IP:" + address;
  }
  return names;
}

bool AddExtension(X509* cert, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The certificate is both subject and issuer because it signs itself; the subject key identifier
  // 'hash' reads the public key from the certificate given here.
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (!extension)
    return false;
  // X509_add_ext keeps its own copy, so the extension is freed whether adding worked or not.
  const bool added = X509_add_ext(cert, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

bool RandomSerial(X509* cert) {
  BIGNUM* number = BN_new();
  // 120 random bits give a positive serial within the 20-byte limit for certificate serials, so
  // two certificates made in the same folder are very unlikely to share one.
  bool ok = number && BN_rand(number, 120, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
            BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert)) != nullptr;
  BN_free(number);
  return ok;
}

PCert SelfSigned(EVP_PKEY* key, const std::vector<std::string>& addresses) {
  PCert cert(X509_new());
  // The version value 2 means an X.509 v3 certificate, which the extensions below need.
  if (!cert || X509_set_version(cert.get(), 2) != 1 || !RandomSerial(cert.get()))
    return nullptr;
  // A day back, so a phone whose clock is a little behind accepts it.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24L * 3600);
  // 800 days from now is 801 days after notBefore, still under the 825-day ceiling that
  // ValidTooLongForPhones checks.
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValidSeconds);
  // The public key is set before the extensions because the subject key identifier is hashed from
  // it.
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Vocalumen companion"), -1, -1,
                             0);
  // The issuer equals the subject, and X509_sign at the end signs with the certificate's own key.
  X509_set_issuer_name(cert.get(), name);
  if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE") ||
      !AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature") ||
      !AddExtension(cert.get(), NID_ext_key_usage, "serverAuth") ||
      !AddExtension(cert.get(), NID_subject_key_identifier, "hash") ||
      !AddExtension(cert.get(), NID_subject_alt_name, AltNames(addresses)) ||
      X509_sign(cert.get(), key, EVP_sha256()) == 0)
    return nullptr;
  return cert;
}

std::string BioText(BIO* bio) {
  char* data = nullptr;
  // BIO_get_mem_data points into the BIO's own memory, so the text is copied before the caller's
  // PBio frees it.
  long size = BIO_get_mem_data(bio, &data);
  return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

std::string CertificatePem(X509* cert) {
  PBio bio(BIO_new(BIO_s_mem()));
  return bio && PEM_write_bio_X509(bio.get(), cert) == 1 ? BioText(bio.get()) : std::string();
}

std::string KeyPem(EVP_PKEY* key) {
  PBio bio(BIO_new(BIO_s_mem()));
  return bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1
             ? BioText(bio.get())
             : std::string();
}

// A PEM file read with a size cap (the folder is the player's, but a file
// there can still be anything).
template <typename T, typename Read>
std::unique_ptr<T, TOpenSslFree> LoadPem(const std::filesystem::path& path, Read read) {
  // The read is capped at 64 KiB, so a huge file in the folder is not loaded into memory.
  auto bytes = ReadFileBytes(path, 64 * 1024, nullptr, TFollowLinks::No);
  if (!bytes)
    return nullptr;
  PBio bio(BIO_new_mem_buf(bytes->data(), static_cast<int>(bytes->size())));
  // A failed read gives a null pointer, which ProblemWith turns into a problem text.
  return std::unique_ptr<T, TOpenSslFree>(bio ? read(bio.get()) : nullptr);
}

bool CoversAddress(X509* cert, const std::string& address) {
  std::unique_ptr<GENERAL_NAMES, TOpenSslFree> names(
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)));
  ASN1_OCTET_STRING* wanted = a2i_IPADDRESS(address.c_str());
  // An address that does not parse was left out by AltNames, so it cannot be missing and does not
  // force a remake.
  if (!wanted)
    return true; // not an IP: it was never put in
  bool found = false;
  // A certificate without the extension leaves names null, the loop is skipped, and every IP
  // address counts as not named.
  for (int i = 0; names && i < sk_GENERAL_NAME_num(names.get()) && !found; ++i) {
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
    found = name->type == GEN_IPADD && ASN1_STRING_cmp(name->d.iPAddress, wanted) == 0;
  }
  ASN1_OCTET_STRING_free(wanted);
  return found;
}

// A key others than the player could read may have been read: it is made
// anew rather than only closed, and its certificate with it.
bool OthersMayReadKey(const std::filesystem::path& key) {
  struct stat info {};
  // lstat looks at the key file itself, not at a link's target. Any group or other permission bit
  // counts, so 0640 fails and 0600 passes. A key that cannot be stat'ed passes here and fails when
  // it is loaded.
  return ::lstat(key.c_str(), &info) == 0 && (info.st_mode & 077) != 0;
}

bool ValidTooLongForPhones(X509* cert) {
  int days = 0, seconds = 0;
  // A time pair that cannot be compared counts as too long, so the certificate is remade.
  if (ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(cert), X509_get0_notAfter(cert)) != 1)
    return true;
  // 826 days, or 825 days and one second, is over the ceiling; exactly 825 days passes.
  return days > kMaxValidDays || (days == kMaxValidDays && seconds > 0);
}

// Why the pair in `files` cannot be used, or empty when it can.
std::string ProblemWith(const TCertificateFiles& files, const std::vector<std::string>& addresses) {
  // Checked first, so a readable key is remade even when everything else about the pair is fine.
  if (OthersMayReadKey(files.Key))
    return "the key could be read by other users";
  PCert cert = LoadPem<X509>(files.Certificate, [](BIO* bio) {
    return PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  });
  if (!cert)
    return "the certificate does not load";
  PKey key = LoadPem<EVP_PKEY>(
      files.Key, [](BIO* bio) { return PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr); });
  if (!key)
    return "the key does not load";
  if (X509_check_private_key(cert.get(), key.get()) != 1)
    return "the key does not match the certificate";
  if (X509_cmp_time(X509_get0_notBefore(cert.get()), nullptr) > 0)
    return "the certificate is not valid yet";
  // notAfter is compared with now plus 30 days, so a certificate ending in 29 days is replaced
  // now.
  time_t renewAt = time(nullptr) + kRenewBeforeSeconds;
  if (X509_cmp_time(X509_get0_notAfter(cert.get()), &renewAt) < 0)
    return "the certificate expires";
  if (ValidTooLongForPhones(cert.get()))
    return "the certificate is valid for longer than phones accept";
  for (const auto& address : addresses)
    if (!CoversAddress(cert.get(), address))
      return "the certificate does not name " + address;
  return {};
}

bool Make(const TCertificateFiles& files, const std::vector<std::string>& addresses,
          std::string& error) {
  // A null key skips SelfSigned and is reported as the same failure as a certificate that cannot
  // be made.
  PKey key(EVP_EC_gen("P-256"));
  PCert cert = key ? SelfSigned(key.get(), addresses) : nullptr;
  if (!cert) {
    error = "cannot make a key and certificate";
    return false;
  }
  std::string keyPem = KeyPem(key.get());
  std::string certPem = CertificatePem(cert.get());
  if (keyPem.empty() || certPem.empty()) {
    error = "cannot write the key and certificate as PEM";
    return false;
  }
  // The key gets mode 0600 and the certificate 0644 with TFileModeRule::Always, which applies the
  // mode even when a file is being replaced.
  std::string why;
  // The key first: a certificate never sits next to a key it does not match
  // for longer than the two renames.
  if (!WriteFileAtomic(files.Key, keyPem, &why, 0600, TFileModeRule::Always) ||
      !WriteFileAtomic(files.Certificate, certPem, &why, 0644, TFileModeRule::Always)) {
    error = "cannot save the key and certificate: " + why;
    return false;
  }
  // The PEM text held the private key, so it is wiped before the string frees its memory.
  OPENSSL_cleanse(keyPem.data(), keyPem.size());
  return true;
}

} // namespace

std::optional<TCertificateFiles> EnsureCertificate(const std::filesystem::path& folder,
                                                   const std::vector<std::string>& addresses,
                                                   std::string* error) {
  // Both paths are fixed names inside the folder, and no other files are looked at.
  TCertificateFiles files{folder / kCertificateName, folder / kKeyName};
  const std::vector<std::string> all = AllAddresses(addresses);
  std::error_code ec;
  // The pair is checked if either file exists; a lone file leaves its partner unloadable, which
  // leads to a remake. An error from exists counts as the file not existing.
  const bool exists =
      std::filesystem::exists(files.Certificate, ec) || std::filesystem::exists(files.Key, ec);
  if (exists) {
    std::string problem = ProblemWith(files, all);
    if (problem.empty())
      return files;
    Log().Error("Companion certificate: " + problem + ", making a new one in " +
                PathToUtf8(folder));
  } else {
    Log().Info("Companion certificate: making one in " + PathToUtf8(folder));
  }
  // Its error is ignored; if the folder is missing, Make's write fails and reports why.
  std::filesystem::create_directories(folder, ec);
  std::string why;
  if (!Make(files, all, why)) {
    Log().Error("Companion certificate: " + why);
    if (error)
      *error = why;
    return std::nullopt;
  }
  return files;
}

} // namespace vx::companion
