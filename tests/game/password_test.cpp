/*
 * Pins the password helpers: hashing is salted so one password gives different stored texts,
 * verification accepts only the exact password, and stored text that is not a hash never verifies,
 * even against itself.
 */
#include "game/password.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(PasswordTest, HashIsSaltedAndVerifies) {
  std::optional<std::string> first = HashPassword("secret");
  std::optional<std::string> second = HashPassword("secret");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->find("secret"), std::string::npos);
  EXPECT_NE(*first, *second) << "the same password must not give the same stored text";
  EXPECT_TRUE(IsPasswordHash(*first));
  EXPECT_TRUE(VerifyPassword(*first, "secret"));
  EXPECT_FALSE(VerifyPassword(*first, "Secret"));
}

TEST(PasswordTest, ClearTextIsNotAHashAndNeverMatches) {
  EXPECT_FALSE(IsPasswordHash("secret"));
  EXPECT_FALSE(IsPasswordHash(""));
  EXPECT_FALSE(VerifyPassword("secret", "secret"));
}

} // namespace
} // namespace vx
