/*
 * Tests command-line parsing through TCommandLineSettings: each switch sets its flag in any letter
 * case, unknown or malformed arguments leave every setting at zero, and element 0 is never read as
 * a switch. Helpers build argument lists with a program name in front, and further tests check the
 * first argument as written and the argument list used for a restart.
 */
#include "core/commandline.h"

#include <cstring>
#include <gtest/gtest.h>

namespace vx {
namespace {

// Puts a program name in front because element 0 is never parsed as a switch, as
// ProgramNameIsNeverASwitch checks.
TCommandLineSettings Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "vocalumen");
  return TCommandLine(args).Settings;
}

struct SwitchCase {
  const char* Argument;
  // Pointer to a bool member, so one parameterised test can check any flag with parsed.*Flag.
  bool TCommandLineSettings::*Flag;
};

class CommandLineSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(CommandLineSwitch, SetsItsFlagWhateverTheCase) {
  const auto& c = GetParam();
  EXPECT_TRUE(Parse({c.Argument}).*c.Flag) << c.Argument;
  std::string upper = c.Argument;
  // Each argument is tried as written and fully upper-cased; the unsigned char cast keeps toupper
  // defined for bytes above 127.
  for (char& ch : upper)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_TRUE(Parse({upper}).*c.Flag) << upper;
}

using S = TCommandLineSettings;
// Several spellings share a flag: -720, -720p and -1280x720 all set Resolution1280x720, and
// -filtering0 to -filtering4 match the named levels from very low to very high.
INSTANTIATE_TEST_SUITE_P(
    AllSwitches, CommandLineSwitch,
    ::testing::Values(
        SwitchCase{"-direct3d", &S::Direct3D}, SwitchCase{"-320x240", &S::Resolution320x240},
        SwitchCase{"-512x386", &S::Resolution512x386},
        SwitchCase{"-640x480", &S::Resolution640x480},
        SwitchCase{"-800x600", &S::Resolution800x600},
        SwitchCase{"-1024x768", &S::Resolution1024x768},
        SwitchCase{"-1024x600", &S::Resolution1024x600},
        SwitchCase{"-1024x300", &S::Resolution1024x300},
        SwitchCase{"-1280x720", &S::Resolution1280x720}, SwitchCase{"-720", &S::Resolution1280x720},
        SwitchCase{"-720p", &S::Resolution1280x720},
        SwitchCase{"-1280x1024", &S::Resolution1280x1024},
        SwitchCase{"-1440x900", &S::Resolution1440x900},
        SwitchCase{"-1920x1080", &S::Resolution1920x1080},
        SwitchCase{"-filteringverylow", &S::FilteringVeryLow},
        SwitchCase{"-filtering0", &S::FilteringVeryLow},
        SwitchCase{"-filteringlow", &S::FilteringLow}, SwitchCase{"-filtering1", &S::FilteringLow},
        SwitchCase{"-filteringmedium", &S::FilteringMedium},
        SwitchCase{"-filtering2", &S::FilteringMedium},
        SwitchCase{"-filteringhigh", &S::FilteringHigh},
        SwitchCase{"-filtering3", &S::FilteringHigh},
        SwitchCase{"-filteringveryhigh", &S::FilteringVeryHigh},
        SwitchCase{"-filtering4", &S::FilteringVeryHigh}, SwitchCase{"-nobgmusic", &S::NoBGMusic},
        SwitchCase{"-velkor8", &S::Velkor8}, SwitchCase{"-quorv", &S::Quorv},
        SwitchCase{"-themedebug", &S::ThemeDebug}, SwitchCase{"-noerrors", &S::NoErrors},
        SwitchCase{"-drawbgoff", &S::DrawBGOff}, SwitchCase{"-drawfgoff", &S::DrawFGOff},
        SwitchCase{"-draweffectsoff", &S::DrawEffectsOff},
        SwitchCase{"-forceclearbackground", &S::ForceClearBackground},
        SwitchCase{"-slowanimations", &S::SlowAnimations},
        SwitchCase{"-slowanimation", &S::SlowAnimations}));

TEST(CommandLine, UnknownPrefixedAndValuedArgumentsChangeNothing) {
  // Value-initialised settings have every field zero, and memcmp over the whole struct fails if
  // any field changed; the cases are near-miss resolutions, a double dash, no dash, an attached
  // value, an out-of-range level, an empty string and a trailing space.
  S none{};
  for (const char* arg : {"-800x60", "-800x6000", "--800x600", "800x600", "-nobgmusic=1",
                          "-filtering5", "-random", "", "-NOBGMUSIC "}) {
    S parsed = Parse({arg});
    EXPECT_EQ(0, std::memcmp(&parsed, &none, sizeof none)) << '"' << arg << '"';
  }
}

TEST(CommandLine, ProgramNameIsNeverASwitch) {
  // Without the Parse helper "-nobgmusic" sits in position 0, so it is the program name and sets
  // nothing.
  EXPECT_FALSE(TCommandLine({"-nobgmusic"}).Settings.NoBGMusic);
}

TEST(CommandLine, RepeatedArgumentChangesNothingAndSeveralSwitchesCombine) {
  // Two spellings of one switch differ only in case, and Random stays false because no argument
  // names it.
  S s = Parse({"-nobgmusic", "-NoBgMusic", "-720p"});
  EXPECT_TRUE(s.NoBGMusic);
  EXPECT_TRUE(s.Resolution1280x720);
  EXPECT_FALSE(s.Random);
}

TEST(CommandLine, FirstArgumentIsKeptAsWritten) {
  // FirstArg returns element 1 unchanged in case, and an empty string when only the program name
  // is given.
  TCommandLine line({"vocalumen", "-FSBlack", "-black"});
  EXPECT_EQ("-FSBlack", line.FirstArg());
  EXPECT_EQ("", TCommandLine({"vocalumen"}).FirstArg());
}

TEST(CommandLine, RestartKeepsEveryArgumentInOrderAndAppendsRestart) {
  // An argument with a space stays one element, and the result is the input with "-restart"
  // appended.
  std::vector<std::string> args{"/opt/game/vocalumen", "-nobgmusic", "-720p", "two words"};
  std::vector<std::string> expected = args;
  expected.push_back("-restart");
  EXPECT_EQ(expected, RestartArguments(args));
}

} // namespace
} // namespace vx
