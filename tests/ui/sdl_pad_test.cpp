// SDL's side of the game controllers, on SDL's own queue with a virtual
// controller (no window, so no focus to wait for): the mapping file of the
// player, a controller opened when it is plugged in and closed when it goes,
// and its buttons and stick as the keyboard's keys.
#include "ui/sdl_pad.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vx {
namespace {

class SdlPads : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(StartGameControllers("", GameLog)) << SDL_GetError(); }
  void TearDown() override { SDL_Quit(); }

  // Everything in SDL's queue through `pads`; the key events it made.
  std::vector<TInputEvent> Poll(TSdlPads& pads) {
    std::vector<TInputEvent> out;
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1)
      pads.Feed(event, out);
    return out;
  }
  std::string LogText() { return test::ReadFile(Dir / "game.log"); }

  test::TempDir Dir;
  TLog GameLog{(Dir / "game.log").string()};
};

TEST_F(SdlPads, AControllerPluggedInIsOpenedDrivesTheKeysAndIsClosedWhenUnplugged) {
  TSdlPads pads(GameLog);
  Poll(pads); // whatever SDL found at its start
  auto pad = MakeSdlScriptPad();
  ASSERT_EQ("", pad->Attach());
  EXPECT_TRUE(Poll(pads).empty());
  EXPECT_NE(std::string::npos,
            LogText().find("TSdlPads: game controller \"Virtual Controller\" connected ("))
      << LogText();

  ASSERT_EQ("", pad->Button(TPadButton::A, true));
  ASSERT_EQ("", pad->Button(TPadButton::A, false));
  ASSERT_EQ("", pad->Button(TPadButton::B, true));
  ASSERT_EQ("", pad->Axis(TPadAxis::LeftY, 32767));
  ASSERT_EQ("", pad->Axis(TPadAxis::LeftY, 0));
  ASSERT_EQ("", pad->Button(TPadButton::LeftShoulder, true));
  std::vector<TInputEvent> keys = Poll(pads);
  std::vector<uint32_t> pressed;
  for (const TInputEvent& e : keys) {
    EXPECT_TRUE(e.FromPad);
    pressed.push_back(e.Key);
  }
  EXPECT_EQ((std::vector<uint32_t>{keys::Return, keys::Escape, keys::Down, keys::PageUp}), pressed);
  EXPECT_EQ(keys::PageUp, pads.Translator().RepeatingKey());

  ASSERT_EQ("", pad->Detach());
  Poll(pads);
  EXPECT_NE(std::string::npos, LogText().find(" disconnected")) << LogText();
  EXPECT_EQ(0u, pads.Translator().RepeatingKey()) << "the held shoulder went with it";
  EXPECT_NE("", pad->Button(TPadButton::A, true)) << "nothing is plugged in";
  EXPECT_NE("", pad->Detach());
}

TEST_F(SdlPads, ThePlayersMappingFileIsReadWhenThereAndRefusedWhenItIsNoListOfControllers) {
  const auto write = [this](const std::string& name, const std::string& text) {
    const std::string file = (Dir / name).string();
    std::ofstream(file, std::ios::binary) << text;
    return file;
  };
  struct TCase {
    std::string File;
    const char* Logged;
  };
  const TCase cases[] = {
      {(Dir / "missing.txt").string(),
       "| INFO  | StartGameControllers: SDL's controller mappings (no "},
      {write("one.txt", "# a sofa pad\n"
                        "03000000aaaa0000bbbb000000000000,Sofa Test Pad,a:b0,b:b1,start:b7,"
                        "platform:Linux,\n"),
       "| INFO  | StartGameControllers: 1 controller mappings from "},
      {write("junk.txt", std::string("\x01\x02 not a mapping\n\xff\xfe\n", 19)),
       "| INFO  | StartGameControllers: 0 controller mappings from "},
      {write("huge.txt", std::string(5u << 20, '#')), "| ERROR | StartGameControllers: "},
  };
  for (const TCase& c : cases) {
    EXPECT_TRUE(StartGameControllers(c.File, GameLog)) << c.File;
    EXPECT_NE(std::string::npos, LogText().find(c.Logged)) << c.File << "\n" << LogText();
  }
}

} // namespace
} // namespace vx
