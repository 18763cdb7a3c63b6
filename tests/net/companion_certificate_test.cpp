/*
 * Tests EnsureCertificate, which keeps a certificate and private key pair in a data folder. It
 * makes them once, returns the same files while they stay usable, and replaces them when they are
 * broken, mismatched, too readable, near their end, too long-lived or missing a requested address.
 * Helpers read the PEM files back with OpenSSL to check the subject, the addresses named, the
 * validity span and the key's permission bits, and SetEnd rewrites the end date. Log capture
 * checks that a replacement is reported without any key text.
 */
#include "net/companion/certificate.h"

#include "support/log_capture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>

namespace vx::companion {
namespace {

using test::ReadFile;
using test::TempDir;
using test::TLogCapture;
using test::WriteFile;

// Permission bits only, e.g. 0600 for a key that only its owner may read or write. A failed stat
// is a test failure, and the result is then 0.
unsigned ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 0777;
}

// The certificate's subject and whether it names `address`.
struct TCertificateFacts {
  std::string Subject;
  bool NamesAddress = false;
};

// Returns an empty subject and false when the file cannot be opened or holds no PEM certificate.
// The zeroed 256-byte buffer keeps the subject terminated even if the name is cut off, and
// X509_check_ip_asc returns 1 only on an address match.
TCertificateFacts Facts(const std::filesystem::path& certificate, const char* address) {
  TCertificateFacts facts;
  std::FILE* file = std::fopen(certificate.c_str(), "r");
  if (!file)
    return facts;
  X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  if (!cert)
    return facts;
  char subject[256] = {};
  X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, subject, sizeof subject);
  facts.Subject = subject;
  facts.NamesAddress = X509_check_ip_asc(cert, address, 0) == 1;
  X509_free(cert);
  return facts;
}

// The kept certificate re-signed with its own key to end `days` after now.
void SetEnd(const TCertificateFiles& files, long days) {
  std::FILE* file = std::fopen(files.Certificate.c_str(), "r");
  ASSERT_TRUE(file);
  X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  file = std::fopen(files.Key.c_str(), "r");
  ASSERT_TRUE(file);
  EVP_PKEY* key = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  ASSERT_TRUE(cert && key);
  // The offset is in seconds from now, e.g. 29 days is 2505600. Re-signing with the pair's own key
  // keeps the certificate matching its key, so only the date can cause a replacement.
  X509_gmtime_adj(X509_getm_notAfter(cert), days * 24 * 3600);
  ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
  file = std::fopen(files.Certificate.c_str(), "w");
  ASSERT_TRUE(file);
  PEM_write_X509(file, cert);
  std::fclose(file);
  X509_free(cert);
  EVP_PKEY_free(key);
}

// Whole days from now to the certificate's end, and from its start to its end.
std::pair<int, int> DaysLeftAndValid(const std::filesystem::path& certificate) {
  std::FILE* file = std::fopen(certificate.c_str(), "r");
  if (!file)
    return {-1, -1};
  X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  if (!cert)
    return {-1, -1};
  int left = -1, valid = -1, seconds = 0;
  // A null start means now. The leftover seconds are dropped, so both results are whole days, and
  // -1 marks an unreadable file.
  ASN1_TIME_diff(&left, &seconds, nullptr, X509_get0_notAfter(cert));
  ASN1_TIME_diff(&valid, &seconds, X509_get0_notBefore(cert), X509_get0_notAfter(cert));
  X509_free(cert);
  return {left, valid};
}

// Right after making, 799 or 800 whole days remain, since a moment may pass after creation. The
// whole span from start to end is at most 825 days.
TEST(CompanionCertificateTest, ValidForAsLongAsPhonesAccept) {
  TempDir dir;
  auto files = EnsureCertificate(dir / "data", {});
  ASSERT_TRUE(files);
  auto [left, valid] = DaysLeftAndValid(files->Certificate);
  EXPECT_GE(left, 799);
  EXPECT_LE(left, 800);
  EXPECT_LE(valid, 825);
}

// The key has mode 0600. The address passed in and the loopback address are named, while an
// unrelated address is not. A second call returns byte-identical files, so nothing is remade.
TEST(CompanionCertificateTest, MadeOnceWithAPrivateKeyThenReused) {
  TempDir dir;
  auto files = EnsureCertificate(dir / "data", {"192.168.1.20"});
  ASSERT_TRUE(files);
  EXPECT_EQ(files->Certificate, dir / "data" / "companion-cert.pem");
  EXPECT_EQ(files->Key, dir / "data" / "companion-key.pem");
  EXPECT_EQ(ModeOf(files->Key), 0600u);
  TCertificateFacts facts = Facts(files->Certificate, "192.168.1.20");
  EXPECT_EQ(facts.Subject, "Vocalumen companion");
  EXPECT_TRUE(facts.NamesAddress);
  EXPECT_TRUE(Facts(files->Certificate, "127.0.0.1").NamesAddress);
  EXPECT_FALSE(Facts(files->Certificate, "10.0.0.1").NamesAddress);

  const std::string certificate = ReadFile(files->Certificate);
  const std::string key = ReadFile(files->Key);
  auto again = EnsureCertificate(dir / "data", {"192.168.1.20"});
  ASSERT_TRUE(again);
  EXPECT_EQ(ReadFile(again->Certificate), certificate);
  EXPECT_EQ(ReadFile(again->Key), key);
}

// Each way the kept pair can be unusable; every one is replaced by a pair
// that names the addresses, with a log line that never shows the key.
TEST(CompanionCertificateTest, BrokenMismatchedOrOutdatedPairIsReplaced) {
  // Spoil damages the first pair and may use the second pair's folder. Addresses is what the
  // remaking call asks for.
  struct TCase {
    const char* Name;
    void (*Spoil)(const TCertificateFiles& files, const std::filesystem::path& other);
    std::vector<std::string> Addresses;
  };
  const TCase cases[] = {
      {"garbage certificate",
       [](const TCertificateFiles& files, const std::filesystem::path&) {
         WriteFile(files.Certificate, "-----BEGIN CERTIFICATE-----\nnot base64\n");
       },
       {}},
      {"garbage key",
       [](const TCertificateFiles& files, const std::filesystem::path&) {
         WriteFile(files.Key, "nonsense");
       },
       {}},
      {"missing key",
       [](const TCertificateFiles& files, const std::filesystem::path&) {
         std::filesystem::remove(files.Key);
       },
       {}},
      {"key of another pair",
       [](const TCertificateFiles& files, const std::filesystem::path& other) {
         std::filesystem::copy_file(other / "companion-key.pem", files.Key,
                                    std::filesystem::copy_options::overwrite_existing);
       },
       {}},
      {"an address it does not name",
       [](const TCertificateFiles&, const std::filesystem::path&) {},
       {"10.1.2.3"}},
      {"a key others may read",
       [](const TCertificateFiles& files, const std::filesystem::path&) {
         std::filesystem::permissions(
             files.Key, std::filesystem::perms::group_read | std::filesystem::perms::others_read,
             std::filesystem::perm_options::add);
       },
       {}},
      {"expiring within 30 days",
       [](const TCertificateFiles& files, const std::filesystem::path&) { SetEnd(files, 29); },
       {}},
      {"valid for ten years, which phones refuse",
       [](const TCertificateFiles& files, const std::filesystem::path&) { SetEnd(files, 3650); },
       {}},
  };
  // Each case gets its own folders, and a second pair supplies a key that does not match. The log
  // is captured only after spoiling, so only the remaking call's lines count. The text PRIVATE
  // KEY, found in PEM key headers, must never appear in the log.
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    TempDir dir;
    auto files = EnsureCertificate(dir / "data", {});
    auto other = EnsureCertificate(dir / "other", {});
    ASSERT_TRUE(files && other);
    const std::string oldCertificate = ReadFile(files->Certificate);
    testCase.Spoil(*files, dir / "other");

    TLogCapture log;
    auto remade = EnsureCertificate(dir / "data", testCase.Addresses);
    ASSERT_TRUE(remade);
    EXPECT_NE(ReadFile(remade->Certificate), oldCertificate);
    EXPECT_EQ(ModeOf(remade->Key), 0600u);
    EXPECT_TRUE(log.Has("Companion certificate:", {"making a new one"})) << log.All();
    EXPECT_EQ(log.All().find("PRIVATE KEY"), std::string::npos);
    for (const auto& address : testCase.Addresses)
      EXPECT_TRUE(Facts(remade->Certificate, address.c_str()).NamesAddress);
    // The new pair is good: asked again, it stays.
    const std::string newCertificate = ReadFile(remade->Certificate);
    ASSERT_TRUE(EnsureCertificate(dir / "data", testCase.Addresses));
    EXPECT_EQ(ReadFile(remade->Certificate), newCertificate);
  }
}

// A plain file where the folder belongs cannot be written, so EnsureCertificate returns nothing
// and fills in the error text.
TEST(CompanionCertificateTest, FolderThatCannotBeWrittenFailsWithAReason) {
  TempDir dir;
  WriteFile(dir / "file", "x"); // a file where the folder should be
  std::string error;
  EXPECT_FALSE(EnsureCertificate(dir / "file", {}, &error));
  EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace vx::companion
