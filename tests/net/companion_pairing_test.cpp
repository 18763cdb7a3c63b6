/*
 * Exercises phone pairing against a clock the test moves by hand. A phone pairs with either the QR
 * token or the six-digit code. Each one expires, is used up by one success and is then replaced. A
 * success returns a phone number and a session string, and Session maps that string back to the
 * phone until Revoke. Wrong codes are limited in two ways: a doubling gap per address, and a count
 * shared by all addresses that replaces the code and pauses code pairing while token pairing goes
 * on. The log tests hook Log()'s line observer, and SameSecret and the TRateLimit bucket get tests
 * of their own.
 */
#include "net/companion/pairing.h"
#include "net/companion/rate_limit.h"

#include "core/log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

namespace vx::companion {
namespace {

// A clock the test moves by hand.
struct TManualClock {
  // Tests only move this relative to its start; the rate limit test steps it back 100 s, to 900.
  double Now = 1000;
  TClock Clock() {
    // The lambda captures this, so the clock must outlive whatever it is handed to; in
    // PairingTest, Time is declared before Pairing and so is built first and destroyed last.
    return [this] { return Now; };
  }
};

TPairRequest ByToken(std::string token, std::string name = "Anna") {
  return {std::move(token), {}, std::move(name), "192.0.2.7"};
}
TPairRequest ByCode(std::string code, std::string name = "Anna") {
  return {{}, std::move(code), std::move(name), "192.0.2.7"};
}
// A six-digit code that is not `code`.
std::string OtherCode(const std::string& code) { return code == "000000" ? "000001" : "000000"; }

class PairingTest : public ::testing::Test {
protected:
  TManualClock Time;
  TPairing Pairing{Time.Clock()};
};

TEST_F(PairingTest, TokensAreBase64UrlOf128BitsAndSessionsOf256) {
  const std::string token = Pairing.CurrentToken();
  // 16 bytes are 128 bits; at 6 bits a character that is 21.3, rounded up to 22 with no '='
  // padding.
  EXPECT_EQ(token.size(), 22u); // 16 bytes without padding
  EXPECT_EQ(
      token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
      std::string::npos);
  TPairResult paired = Pairing.Pair(ByToken(token));
  ASSERT_TRUE(paired.Paired) << paired.Error;
  // 32 bytes are 256 bits, 42.7 characters, rounded up to 43.
  EXPECT_EQ(paired.Session.size(), 43u); // 32 bytes
  EXPECT_EQ(paired.Session.find_first_of("+/="), std::string::npos);
}

TEST_F(PairingTest, AGoodTokenPairsOnceAndIsReplaced) {
  const std::string token = Pairing.CurrentToken();
  // The padded name comes back trimmed to "Anna".
  TPairResult first = Pairing.Pair(ByToken(token, "  Anna "));
  ASSERT_TRUE(first.Paired) << first.Error;
  EXPECT_EQ(first.Name, "Anna");
  EXPECT_EQ(Pairing.Session(first.Session), first.Phone);
  EXPECT_NE(Pairing.CurrentToken(), token);

  TPairResult reused = Pairing.Pair(ByToken(token, "Bo"));
  EXPECT_FALSE(reused.Paired);
  EXPECT_EQ(reused.Error, "bad_token");
  EXPECT_TRUE(reused.Session.empty());
}

TEST_F(PairingTest, AWrongTokenFailsAndLeavesTheRightOneGood) {
  const std::string token = Pairing.CurrentToken();
  std::string wrong = token;
  wrong.back() = wrong.back() == 'A' ? 'B' : 'A';
  // One character changed, one missing, one extra and an unrelated string; none of these consumes
  // the real token.
  for (const std::string& bad : {wrong, token.substr(1), token + "A", std::string("x")})
    EXPECT_FALSE(Pairing.Pair(ByToken(bad)).Paired) << bad;
  EXPECT_TRUE(Pairing.Pair(ByToken(token)).Paired);
}

TEST_F(PairingTest, TokenAndCodeExpireAfterTenMinutes) {
  const std::string token = Pairing.CurrentToken();
  const std::string code = Pairing.CurrentCode();
  // Exactly kTokenLifetime later counts as expired, while the next test shows kTokenLifetime - 1
  // still works, which pins the boundary.
  Time.Now += TPairing::kTokenLifetime;
  EXPECT_FALSE(Pairing.Pair(ByToken(token)).Paired);
  EXPECT_FALSE(Pairing.Pair(ByCode(code)).Paired);
  // The screen shows fresh ones, and they work.
  EXPECT_NE(Pairing.CurrentToken(), token);
  EXPECT_TRUE(Pairing.Pair(ByToken(Pairing.CurrentToken())).Paired);
  Time.Now += TPairing::kCodeTryGap; // one address's code tries are a second apart
  EXPECT_TRUE(Pairing.Pair(ByCode(Pairing.CurrentCode())).Paired);
}

TEST_F(PairingTest, JustBeforeTenMinutesTheTokenStillWorks) {
  const std::string token = Pairing.CurrentToken();
  Time.Now += TPairing::kTokenLifetime - 1;
  EXPECT_TRUE(Pairing.Pair(ByToken(token)).Paired);
}

TEST_F(PairingTest, CodesAreSixDigitsAndChangeWhenUsed) {
  const std::string code = Pairing.CurrentCode();
  ASSERT_EQ(code.size(), 6u);
  EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
  TPairResult wrong = Pairing.Pair(ByCode(OtherCode(code)));
  EXPECT_FALSE(wrong.Paired);
  EXPECT_EQ(wrong.Error, "bad_code");
  Time.Now += 1;
  EXPECT_TRUE(Pairing.Pair(ByCode(code)).Paired);
  Time.Now += 1;
  EXPECT_FALSE(Pairing.Pair(ByCode(code)).Paired) << "a code is good for one phone";
}

TEST_F(PairingTest, FiveWrongCodesFromAnyPhonesChangeTheCode) {
  const std::string code = Pairing.CurrentCode();
  // One short of kMaxWrongCodes, each from its own address, so the per-address gap never holds a
  // try back.
  for (int i = 0; i < TPairing::kMaxWrongCodes - 1; ++i)
    Pairing.Pair({{}, OtherCode(code), "Eve", "198.51.100." + std::to_string(i)});
  EXPECT_EQ(Pairing.CurrentCode(), code) << "four wrong tries leave the code";
  Pairing.Pair(ByCode(OtherCode(code), "Eve"));
  EXPECT_NE(Pairing.CurrentCode(), code);
  EXPECT_FALSE(Pairing.Pair(ByCode(code)).Paired);
}

TEST_F(PairingTest, OneAddressWaitsASecondAndTwiceAsLongAfterEachWrongCode) {
  const std::string code = Pairing.CurrentCode();
  const double start = Time.Now;
  struct TStep {
    double At; // seconds after the start
    bool Right;
    const char* Error; // empty: paired
  };
  // Wrong codes at 0, 1 and 3 s ask for gaps of 1, 2 and 4 s.
  const TStep steps[] = {{0, false, "bad_code"}, {0.5, true, "try_later"},
                         {1, false, "bad_code"}, {2.5, true, "try_later"},
                         {3, false, "bad_code"}, {6.9, true, "try_later"},
                         {7, true, ""}};
  // A held-back try leaves the gap where it was: the wrong code at 1 s is judged even though a try
  // came at 0.5 s. Held-back tries use up nothing, and three wrong codes stay below
  // kMaxWrongCodes, so the first code still pairs at 7 s.
  for (const TStep& step : steps) {
    Time.Now = start + step.At;
    TPairResult result = Pairing.Pair(ByCode(step.Right ? code : OtherCode(code)));
    EXPECT_EQ(result.Error, step.Error) << "at " << step.At << " s";
    // An empty Error in a step stands for success.
    EXPECT_EQ(result.Paired, *step.Error == '\0');
  }
}

TEST_F(PairingTest, FiveWrongCodesPauseCodePairingForEverybodyButNotTokens) {
  const std::string old = Pairing.CurrentCode();
  // Every try comes from a distinct address, so all are judged bad_code, none held back; the last
  // one replaces the code and starts the pause for everybody.
  for (int i = 0; i < TPairing::kMaxWrongCodes; ++i)
    EXPECT_EQ(Pairing.Pair({{}, OtherCode(old), "Eve", "198.51.100." + std::to_string(i)}).Error,
              "bad_code");
  const std::string code = Pairing.CurrentCode();
  ASSERT_NE(code, old);
  // The pause counts from that last wrong try: one second short it still refuses the new, right
  // code from a fresh address, and at exactly kCodePause it pairs.
  Time.Now += TPairing::kCodePause - 1;
  TPairResult paused = Pairing.Pair({{}, code, "Anna", "192.0.2.99"});
  EXPECT_FALSE(paused.Paired);
  EXPECT_EQ(paused.Error, "try_later");
  EXPECT_TRUE(Pairing.Pair(ByToken(Pairing.CurrentToken())).Paired) << "the QR code still works";
  Time.Now += 1;
  EXPECT_TRUE(Pairing.Pair({{}, code, "Anna", "192.0.2.99"}).Paired);
}

TEST_F(PairingTest, WrongAndHeldBackCodesAreLoggedOncePerBurst) {
  std::mutex mutex;
  std::vector<std::string> lines;
  // The observer may be called on other threads, so it locks; only lines mentioning TPairing are
  // kept.
  Log().SetLineObserver([&](std::string_view line) {
    std::lock_guard lock(mutex);
    if (line.find("TPairing") != std::string_view::npos)
      lines.emplace_back(line);
  });
  const std::string code = Pairing.CurrentCode();
  // Three rounds over four addresses with the clock standing still: the first round gives four
  // wrong codes, below the limit, and rounds two and three fall inside each address's one-second
  // gap, so eight tries are held back.
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 4; ++i)
      Pairing.Pair({{}, OtherCode(code), "Eve", "198.51.100." + std::to_string(i)});
  const size_t duringBurst = lines.size();
  Time.Now += TPairing::kCodePause + 1;
  // Once the clock has moved on, this Pair call brings the burst's single summary line, naming the
  // last address, ahead of the line for the new pairing.
  Pairing.Pair(ByToken(Pairing.CurrentToken()));
  // The observer refers to this test's locals, so it is removed before they go out of scope.
  Log().SetLineObserver({});
  EXPECT_EQ(duringBurst, 0u) << "four wrong codes and eight held back";
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("4 wrong, 8 held back"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("198.51.100.3"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("paired phone"), std::string::npos) << lines[1];
}

TEST_F(PairingTest, CodesAreSpreadOverAllSixDigits) {
  // Leading zeros are kept: every code has six digits, and many differ.
  std::set<std::string> seen;
  // Each round pairs with the current code, which replaces it, then revokes the phone so
  // kMaxPhones is not reached; moving the clock by kCodeTryGap meets the per-address gap.
  for (int i = 0; i < 200; ++i) {
    const std::string code = Pairing.CurrentCode();
    ASSERT_EQ(code.size(), 6u) << code;
    seen.insert(code);
    Pairing.Revoke(Pairing.Pair(ByCode(code)).Phone);
    Time.Now += TPairing::kCodeTryGap;
  }
  EXPECT_GT(seen.size(), 190u);
}

TEST_F(PairingTest, ASeventhPhoneIsRefusedUntilOneIsRevoked) {
  std::vector<TPairResult> phones;
  // Each success uses up the token, so it is read afresh for every phone.
  for (size_t i = 0; i < TPairing::kMaxPhones; ++i) {
    phones.push_back(Pairing.Pair(ByToken(Pairing.CurrentToken(), "P" + std::to_string(i))));
    ASSERT_TRUE(phones.back().Paired);
  }
  const std::string token = Pairing.CurrentToken();
  TPairResult seventh = Pairing.Pair(ByToken(token, "Seven"));
  EXPECT_FALSE(seventh.Paired);
  EXPECT_EQ(seventh.Error, "phones_full");
  EXPECT_EQ(Pairing.CurrentToken(), token) << "a refused phone does not use up the token";

  // Revoking one phone frees a slot; its session stops resolving while the other phones' sessions
  // stay.
  ASSERT_TRUE(Pairing.Revoke(phones[2].Phone));
  EXPECT_FALSE(Pairing.Session(phones[2].Session));
  EXPECT_EQ(Pairing.Session(phones[3].Session), phones[3].Phone);
  TPairResult now = Pairing.Pair(ByToken(token, "Seven"));
  ASSERT_TRUE(now.Paired);
  EXPECT_NE(now.Phone, phones[2].Phone) << "phone numbers are not reused";
  // A second Revoke of the same phone returns false.
  EXPECT_FALSE(Pairing.Revoke(phones[2].Phone));
}

TEST_F(PairingTest, ABadNameIsRefusedWithoutUsingTheToken) {
  const std::string token = Pairing.CurrentToken();
  // An empty name, spaces only, a tab inside, and 25 characters; each is refused before the token
  // is used.
  for (const char* name : {"", "   ", "tab\there", "1234567890123456789012345"}) {
    TPairResult result = Pairing.Pair(ByToken(token, name));
    EXPECT_FALSE(result.Paired) << name;
    EXPECT_EQ(result.Error, "bad_name");
  }
  EXPECT_TRUE(Pairing.Pair(ByToken(token, "Anna")).Paired);
}

TEST_F(PairingTest, NoSessionForEmptyOrForeignTokens) {
  TPairResult paired = Pairing.Pair(ByToken(Pairing.CurrentToken()));
  ASSERT_TRUE(paired.Paired);
  EXPECT_FALSE(Pairing.Session(""));
  // A pairing token is not a session, nor is a session cut to 42 characters.
  EXPECT_FALSE(Pairing.Session(Pairing.CurrentToken()));
  EXPECT_FALSE(Pairing.Session(paired.Session.substr(0, 42)));
  // A default request, with no token and no code, does not pair.
  EXPECT_FALSE(Pairing.Pair({}).Paired);
}

TEST_F(PairingTest, TheLogNeverHoldsATokenOrCode) {
  std::mutex mutex;
  std::string logged;
  Log().SetLineObserver([&](std::string_view line) {
    std::lock_guard lock(mutex);
    logged += std::string(line) + "\n";
  });
  const std::string code = Pairing.CurrentCode();
  const std::string token = Pairing.CurrentToken();
  // Wrong tries, a pairing and a revocation each give the code a chance to log; the checks below
  // allow none of the code, the wrong code, the token or the session in what was written.
  for (int i = 0; i < TPairing::kMaxWrongCodes; ++i)
    Pairing.Pair(ByCode(OtherCode(code)));
  TPairResult paired = Pairing.Pair(ByToken(token));
  Pairing.Revoke(paired.Phone);
  Log().SetLineObserver({});
  EXPECT_NE(logged.find("paired phone"), std::string::npos) << logged;
  for (const std::string& secret : {code, OtherCode(code), token, paired.Session})
    EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
}

TEST(SameSecretTest, EqualOnlyForTheSameBytes) {
  EXPECT_TRUE(SameSecret("abc", "abc"));
  EXPECT_FALSE(SameSecret("abc", "abd"));
  EXPECT_FALSE(SameSecret("abc", "ab"));
  // Two empty strings are not the same secret, so an empty value cannot match.
  EXPECT_FALSE(SameSecret("", ""));
}

TEST(RateLimitTest, ABurstThenRefusalThenRefill) {
  TManualClock time;
  // From the numbers below: 40 takes pass at once, then 0.1 s brings two back, which is 20 a
  // second, capped at 40.
  TRateLimit limit(20, 40, time.Clock());
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(limit.Take()) << i;
  EXPECT_FALSE(limit.Take());
  time.Now += 0.1; // two tokens
  EXPECT_TRUE(limit.Take());
  EXPECT_TRUE(limit.Take());
  EXPECT_FALSE(limit.Take());
  // 3600 s would add 72000, but Available stays at 40.
  time.Now += 3600; // never more than the burst
  EXPECT_DOUBLE_EQ(limit.Available(), 40);
}

TEST(RateLimitTest, AClockSteppingBackTakesNothingAway) {
  TManualClock time;
  TRateLimit limit(1, 2, time.Clock());
  ASSERT_TRUE(limit.Take());
  // With the clock stepped back, the one token still left can be taken, then none.
  time.Now -= 100;
  EXPECT_TRUE(limit.Take());
  EXPECT_FALSE(limit.Take());
  // Refill counts from the latest time seen, 1000, not from 900: at 901 nothing is due, and at
  // 1001 one token has come back.
  time.Now += 1; // back where it was: nothing gained yet
  EXPECT_FALSE(limit.Take());
  time.Now += 100;
  EXPECT_TRUE(limit.Take());
}

} // namespace
} // namespace vx::companion
