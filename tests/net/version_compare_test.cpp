/*
 * Table tests for IsNewerVersion and IsAcceptableVersionText, plus a test that GameVersion passes
 * both. The rows expect IsNewerVersion to compare dotted numeric parts by value and to count
 * missing parts as zero. They also expect a pre-release to come before its release, build metadata
 * and a leading v to be ignored, and false whenever either side is not a version.
 * IsAcceptableVersionText must admit only short text made of version characters.
 */
#include "net/netvocalumen.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

struct NewerCase {
  const char* Remote;
  const char* Local;
  bool Newer;
};

class IsNewerVersionTable : public ::testing::TestWithParam<NewerCase> {};

TEST_P(IsNewerVersionTable, ComparesAsReleasesDo) {
  const auto& c = GetParam();
  // The message names both sides, so a failing row can be read at once.
  EXPECT_EQ(c.Newer, IsNewerVersion(c.Remote, c.Local)) << c.Remote << " vs " << c.Local;
}

// The 24-digit row shows parts are compared without overflowing a fixed-width integer. "1.2.0-1"
// is not newer than "1.2.0-alpha" because a numeric pre-release part sorts before a text one.
// "1.2.0rc1", which has no hyphen, is not newer than 1.2.0.
INSTANTIATE_TEST_SUITE_P(
    Versions, IsNewerVersionTable,
    ::testing::Values(
        // part by part, by value
        NewerCase{"1.2.0", "1.1.0", true}, NewerCase{"1.1.0", "1.1.0", false},
        NewerCase{"1.0.9", "1.1.0", false}, NewerCase{"1.10.0", "1.9.3", true},
        NewerCase{"1.9.3", "1.10.0", false}, NewerCase{"2.0", "1.99.99", true},
        NewerCase{"1.1.1", "1.1.0", true}, NewerCase{"01.002.0", "1.2.0", false},
        NewerCase{"1.1.0", "1.0.100", true},
        NewerCase{"100000000000000000000001.0", "100000000000000000000000.9", true},
        // missing parts count as 0
        NewerCase{"1.1", "1.1.0", false}, NewerCase{"1.1.0.0", "1.1", false},
        NewerCase{"1.1.0.1", "1.1", true}, NewerCase{"2", "1.9", true},
        // pre-releases come before their release
        NewerCase{"1.2.0-rc1", "1.2.0", false}, NewerCase{"1.2.0", "1.2.0-rc1", true},
        NewerCase{"1.2.0-rc1", "1.1.0", true}, NewerCase{"1.2.0-rc2", "1.2.0-rc1", true},
        NewerCase{"1.2.0-rc.10", "1.2.0-rc.9", true}, NewerCase{"1.2.0-beta", "1.2.0-alpha", true},
        NewerCase{"1.2.0-alpha.1", "1.2.0-alpha", true}, NewerCase{"1.2.0-1", "1.2.0-alpha", false},
        NewerCase{"1.2.0rc1", "1.2.0", false}, NewerCase{"1.2.0-rc1", "1.2.0-rc1", false},
        // build metadata is ignored, a leading v is allowed
        NewerCase{"1.2.0+build7", "1.2.0", false}, NewerCase{"1.2.0+build7", "1.1.0", true},
        NewerCase{"v1.2.0", "1.1.0", true}, NewerCase{"1.2.0", "v1.2.0", false},
        // not a version: never newer, either way round
        NewerCase{"", "1.1.0", false}, NewerCase{"1.1.0", "", false},
        NewerCase{"stable", "1.1.0", false}, NewerCase{"1.1.0", "stable", false},
        NewerCase{".2", "1.1.0", false}, NewerCase{"2..0", "1.1.0", false},
        NewerCase{"2.", "1.1.0", false}, NewerCase{"-2.0", "1.1.0", false}));

struct TextCase {
  std::string Text;
  bool Acceptable;
};

class VersionTextTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(VersionTextTable, AllowsShortTextOfVersionCharactersOnly) {
  const auto& c = GetParam();
  EXPECT_EQ(c.Acceptable, IsAcceptableVersionText(c.Text)) << '"' << c.Text << '"';
}

// Text is accepted up to 32 characters. A NUL inside the text (built with an explicit length of
// 5), a newline, markup, a slash, an underscore, a space and non-ASCII bytes all make it
// unacceptable.
INSTANTIATE_TEST_SUITE_P(
    Texts, VersionTextTable,
    ::testing::Values(TextCase{"1.3.0", true}, TextCase{"1.3.0-rc1+build.5", true},
                      TextCase{std::string(32, '9'), true}, TextCase{std::string(33, '9'), false},
                      TextCase{"", false}, TextCase{"1.3 0", false}, TextCase{"1.3.0\n", false},
                      TextCase{"1.3.0<b>", false}, TextCase{"1.3.0/../x", false},
                      TextCase{"1_3", false}, TextCase{std::string("1.3\0x", 5), false},
                      TextCase{"1.3.\xc3\xa9", false}));

// GameVersion must be above 0.0.1 and must not be newer than itself.
TEST(GameVersion, IsTheBuildsVersionAndAVersionItself) {
  EXPECT_TRUE(IsAcceptableVersionText(GameVersion()));
  EXPECT_TRUE(IsNewerVersion(GameVersion(), "0.0.1"));
  EXPECT_FALSE(IsNewerVersion(GameVersion(), GameVersion()));
}

} // namespace
} // namespace vx
