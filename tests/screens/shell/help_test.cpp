/*
 * Tests the help overlay through a screen harness. The fixture has the registry's creators make
 * every screen, then puts a key-logging screen in the main slot so that any key the overlay lets
 * through can be seen. Each test opens a page with ShowPage and reads that page's items: the
 * statics and texts past the overlay's basic ones. Texts are found by their theme position on a
 * grid of four columns 70 apart and rows 40 apart. The tests cover page contents, layout, closing
 * by key, click or a page number with no page, the switch to controller pictures, and that Alt+F4
 * still quits.
 */
#include "screens/shell/screen_help.h"
#include "screens/shell/screen_registry.h"

#include "support/screen_harness.h"
#include "theme/skin.h"
#include "ui/display.h"
#include "ui/input.h"
#include "ui/pad_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace vx {
namespace {

// A current screen that keeps the keys it is given.
class TKeyLog : public TScreen {
public:
  TKeyLog() : TScreen("KeyLog") {}
  // Returns true for every key, down or up, but logs only presses. A release never adds a key.
  bool ParseKeyboard(uint32_t key, char32_t, bool pressedDown) override {
    if (pressedDown)
      Keys.push_back(key);
    return true;
  }
  // Key codes of the presses that reached this screen, in order. An empty list proves the overlay
  // kept every key.
  std::vector<uint32_t> Keys;
};

// The theme places the first key picture 40 x 40 at (90, 90) and the first
// caption at (90, 100); columns are 70 apart and rows 40.
constexpr float kIconX = 90, kIconY = 90, kTextX = 90, kTextY = 100;

class Help : public ::testing::Test {
protected:
  // LoadNextScreen is called until it returns false, so every screen exists, the help overlay
  // among them. The main slot is replaced only after that, so the logger takes the place of the
  // menu the creators built, and Show makes the logger current.
  Help() {
    InstallScreenCreators(Game.Registry());
    while (Game.Registry().LoadNextScreen()) {
    }
    Game.Registry().ScreenMain = std::make_unique<TKeyLog>();
    Game.Show(&Game.Registry().ScreenMain);
  }
  // The cast relies on the help slot holding a TScreenHelp.
  TScreenHelp& Overlay() { return static_cast<TScreenHelp&>(*Game.Registry().ScreenHelp); }
  TKeyLog& Under() { return static_cast<TKeyLog&>(*Game.Registry().ScreenMain); }
  // The pictures and texts of the page on show.
  std::vector<TMenuStatic*> Pictures() {
    std::vector<TMenuStatic*> out;
    // Items below BasicStatics belong to the overlay itself, such as the panel. Only the ones
    // after it were added for the page on show.
    for (size_t i = size_t(Overlay().BasicStatics()); i < Overlay().Static.size(); ++i)
      out.push_back(Overlay().Static[i].get());
    return out;
  }
  std::vector<TMenuText*> Texts() {
    std::vector<TMenuText*> out;
    for (size_t i = size_t(Overlay().BasicTexts()); i < Overlay().Text.size(); ++i)
      out.push_back(Overlay().Text[i].get());
    return out;
  }
  // The texts of the page that are not empty, in order.
  std::vector<std::string> Captions() {
    std::vector<std::string> out;
    for (TMenuText* t : Texts())
      if (!t->FTextFull.empty())
        out.push_back(t->FTextFull);
    return out;
  }
  // The X and both Y values must match exactly, so a text is found only if it sits at that point
  // whether selected or not. The first match is returned, or null when none matches.
  const TMenuText* TextAt(float x, float y) {
    for (TMenuText* t : Texts())
      if (t->FThemeText.X == x && t->FThemeText.DeselectY == y && t->FThemeText.SelectY == y)
        return t;
    return nullptr;
  }

  test::TScreenHarness Game;
};

// Each expected line is a description key and up to two key names, and the third icon is always
// empty. The five tables must match HelpScreens page by page, and their count must equal
// kPageCount.
TEST_F(Help, HasItsFivePagesInOrder) {
  using TLines = std::vector<std::vector<std::string>>; // Descr, Icon1, Icon2
  const TLines profile = {{"SING_HELP_PROFILE_CHANGE_ACCOUNT", "ButtonUD", ""},
                          {"SING_HELP_PROFILE_SELECT_ACCOUNT", "ButtonEnter", ""},
                          {"SING_HELP_PROFILE_SELECT_AND_REMEMBER", "Shift +", "ButtonEnter"}};
  const TLines mainMenu = {{"SING_HELP_NAVIGATE", "ButtonNavi", ""},
                           {"SING_HELP_RESTARTGAME", "Ctrl + R", ""},
                           {"SING_HELP_PHONES", "F7", ""},
                           {"SING_HELP_BACK", "ButtonEscape", ""},
                           {"SING_HELP_PAUSE", "ButtonPause", ""}};
  TLines songs = {{"SING_HELP_SONG_CHOOSE_SONG", "ButtonNavi", ""},
                  {"SING_HELP_SONG_SELECTION_SORTING", "Shift +", "ButtonUD"},
                  {"SING_HELP_SONG_SELECTION_FILTER", "ButtonAZ", ""},
                  {"SING_HELP_SONG_SELECTION_PROFILE", "ButtonF2", ""},
                  {"SING_HELP_SONG_SELECTION_FREEPLAY", "ButtonF3", ""},
                  {"SING_HELP_SONG_UP_NEXT", "F6", ""},
                  {"SING_HELP_SONG_RANDOM", "Ctrl + R  |  Tab", ""},
                  {"SING_HELP_SONG_NEXTMOD", "Ctrl + M", ""},
                  {"SING_HELP_SONG_ZOOMIN", "Num +", ""},
                  {"SING_HELP_SONG_ZOOMOUT", "Num -", ""},
                  {"SING_HELP_SONG_PAGE", "ButtonPage", ""}};
  TLines party = songs;
  // Drops items 4 and 5 of the song page (free play and up next), so the party page has 11 - 2 = 9
  // lines.
  party.erase(party.begin() + 4, party.begin() + 6); // no free play nor queue in a party
  const TLines partyRound = {{"SING_HELP_CHOOSE_SONG", "ButtonNavi", ""},
                             {"SING_HELP_SELECT", "ButtonEnter", ""},
                             {"SING_HELP_SONG_ZOOMIN", "Num +", ""},
                             {"SING_HELP_SONG_ZOOMOUT", "Num -", ""}};
  const std::vector<TLines> pages = {profile, mainMenu, songs, party, partyRound};

  const auto& built = Overlay().HelpScreens();
  ASSERT_EQ(built.size(), pages.size());
  ASSERT_EQ(int32_t(built.size()), TScreenHelp::kPageCount);
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p));
    ASSERT_EQ(built[p].size(), pages[p].size());
    for (size_t i = 0; i < pages[p].size(); ++i) {
      EXPECT_EQ(built[p][i].Descr, pages[p][i][0]);
      EXPECT_EQ(built[p][i].Icon1, pages[p][i][1]);
      EXPECT_EQ(built[p][i].Icon2, pages[p][i][2]);
      EXPECT_EQ(built[p][i].Icon3, "");
    }
  }
}

TEST_F(Help, IsBuiltClosedWithTheThemesPanelAndOkButtonButNoBackground) {
  // A closed overlay has page -1, no background texture or vignette, the OK button only, and no
  // page items. Its basic counts equal the sizes of its lists.
  EXPECT_FALSE(Overlay().Visible());
  EXPECT_EQ(Overlay().Page(), -1);
  EXPECT_TRUE(Overlay().FBackgroundTexture.Name.empty());
  EXPECT_EQ(Overlay().StaticVignette, -1);
  ASSERT_EQ(Overlay().Button.size(), 1u);
  EXPECT_EQ(Overlay().BasicStatics(), int32_t(Overlay().Static.size()));
  EXPECT_EQ(Overlay().BasicTexts(), int32_t(Overlay().Text.size()));
  Game.ClearDrawing();
  Game.Frame();
  // A hidden overlay draws nothing, so no quad with the panel's corners appears.
  EXPECT_FALSE(DrewQuadAt(Game.Target(), 60, 60, 740, 530)); // the panel
}

TEST_F(Help, APageShowsKeyPicturesCaptionsAndDescriptionsInColumnsAndRows) {
  // Page 1 is the main menu page: five lines of four items each make 20. The three lines with a
  // key picture give 3 pictures, and the other 17 items are texts. Some of those texts are empty.
  Overlay().ShowPage(1);
  EXPECT_TRUE(Overlay().Visible());
  EXPECT_EQ(Overlay().Page(), 1);
  // Four items a line: three pictures (ButtonNavi, ButtonEscape, ButtonPause)
  // and seventeen texts.
  ASSERT_EQ(Pictures().size(), 3u);
  EXPECT_EQ(Pictures()[0]->FThemeStatic.Tex, "ButtonNavi");
  EXPECT_EQ(Pictures()[0]->FDrawObject.X, kIconX);
  EXPECT_EQ(Pictures()[0]->FDrawObject.Y, kIconY);
  EXPECT_EQ(Pictures()[1]->FThemeStatic.Tex, "ButtonEscape");
  // ButtonEscape belongs to the fourth line (index 3), so its picture sits 3 × 40 below the first.
  EXPECT_EQ(Pictures()[1]->FDrawObject.Y, kIconY + 3 * 40);
  ASSERT_EQ(Texts().size(), 17u);
  // Column 3, at kTextX + 210, holds the descriptions. A key with no picture, such as Ctrl + R, is
  // shown as a caption in column 0.
  const TMenuText* navigate = TextAt(kTextX + 3 * 70, kTextY);
  ASSERT_TRUE(navigate);
  EXPECT_EQ(navigate->FTextFull, "Move around the menus");
  const TMenuText* ctrlR = TextAt(kTextX, kTextY + 40);
  ASSERT_TRUE(ctrlR);
  EXPECT_EQ(ctrlR->FTextFull, "Ctrl + R");
  const TMenuText* restart = TextAt(kTextX + 3 * 70, kTextY + 40);
  ASSERT_TRUE(restart);
  EXPECT_EQ(restart->FTextFull, "Restart the game");

  // The display draws it over the current screen: the panel and the picture.
  Game.ClearDrawing();
  Game.Frame();
  // Once visible, the overlay is drawn over the current screen: its panel and the 40 × 40 key
  // picture.
  EXPECT_TRUE(DrewQuadAt(Game.Target(), 60, 60, 740, 530));
  EXPECT_TRUE(DrewQuadAt(Game.Target(), kIconX, kIconY, kIconX + 40, kIconY + 40));
}

TEST_F(Help, AKeyTheSkinHasNoPictureForShowsItsName) {
  auto& textures = Skin->SkinTexture;
  // Removes the skin's ButtonNavi texture from the global skin before the page is built.
  textures.erase(std::remove_if(textures.begin(), textures.end(),
                                [](const TSkinTexture& t) { return t.Name == "ButtonNavi"; }),
                 textures.end());
  Overlay().ShowPage(1);
  // Only the other lines' pictures (Escape and the pause key) remain.
  ASSERT_EQ(Pictures().size(), 2u);
  EXPECT_EQ(Pictures()[0]->FThemeStatic.Tex, "ButtonEscape");
  const TMenuText* navi = TextAt(kTextX, kTextY);
  ASSERT_TRUE(navi);
  // Without a texture the key's name stands as a caption in the picture's column 0, row 0.
  EXPECT_EQ(navi->FTextFull, "ButtonNavi");
}

TEST_F(Help, AnotherPageReplacesTheItemsOfTheLastOne) {
  Overlay().ShowPage(2);
  // The song page has 11 lines × 4 = 44 items.
  EXPECT_EQ(Pictures().size() + Texts().size(), 11u * 4);
  // Eleven lines close up to end where ten end, above the OK button.
  EXPECT_TRUE(TextAt(kTextX + 3 * 70, kTextY + 9 * 40));
  EXPECT_FALSE(TextAt(kTextX + 3 * 70, kTextY + 10 * 40));
  Overlay().ShowPage(3);
  // The party page has 9 lines × 4 = 36 items.
  EXPECT_EQ(Pictures().size() + Texts().size(), 9u * 4);
  // ButtonNavi, ButtonUD, ButtonAZ, ButtonF2, ButtonPage: no F3 without free play.
  ASSERT_EQ(Pictures().size(), 5u);
  std::vector<std::string> pictures;
  for (TMenuStatic* s : Pictures())
    pictures.push_back(s->FThemeStatic.Tex);
  EXPECT_EQ(pictures, (std::vector<std::string>{"ButtonNavi", "ButtonUD", "ButtonAZ", "ButtonF2",
                                                "ButtonPage"}));
  const std::vector<std::string> captions = Captions();
  // The captions are Shift +, Ctrl + R  |  Tab, Ctrl + M, Num + and Num -. The other four picture
  // keys draw pictures rather than texts.
  EXPECT_EQ(captions.size(), 9u + 5); // descriptions, "Shift +" and four key captions
  EXPECT_EQ(std::count(captions.begin(), captions.end(), "Ctrl + R  |  Tab"), 1);
  EXPECT_EQ(std::count(captions.begin(), captions.end(), "Num -"), 1);
  // The last line with a caption sits on row 7, the paging line on row 8.
  EXPECT_TRUE(TextAt(kTextX, kTextY + 7 * 40));
  EXPECT_FALSE(TextAt(kTextX, kTextY + 8 * 40));
  EXPECT_TRUE(TextAt(kTextX + 3 * 70, kTextY + 8 * 40));
  EXPECT_FALSE(TextAt(kTextX + 3 * 70, kTextY + 9 * 40));
}

TEST_F(Help, APageNumberWithoutAPageLeavesItClosedAndEmpty) {
  // 5 equals kPageCount, so it is just past the last page. Page 1 is opened first each time, so a
  // bad number has to close an overlay that is already open and clear its items.
  for (int32_t page : {-1, 5, 43, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(page);
    Overlay().ShowPage(1);
    ASSERT_TRUE(Overlay().Visible());
    Overlay().ShowPage(page);
    EXPECT_FALSE(Overlay().Visible());
    EXPECT_EQ(Overlay().Page(), -1);
    EXPECT_TRUE(Pictures().empty());
    EXPECT_TRUE(Texts().empty());
    Game.Frame();
    Game.Press(keys::Down);
    // Once closed, a key reaches the logger beneath again.
    EXPECT_EQ(Under().Keys.back(), keys::Down);
  }
}

TEST_F(Help, SwallowsEveryKeyWhileVisibleAndReturnOrEscapeCloseIt) {
  // Every key other than these, and typed text too, is kept by the overlay. The closing key itself
  // is not passed on either, and Escape does not ask the game to quit.
  for (uint32_t closing : {keys::Escape, keys::Return, keys::KPEnter}) {
    SCOPED_TRACE(closing);
    Under().Keys.clear();
    Overlay().ShowPage(2);
    for (uint32_t key : {keys::Down, keys::Up, keys::Left, keys::Right, keys::Tab, keys::F1,
                         keys::Backspace, uint32_t('a')})
      Game.Press(key);
    Game.Type("x");
    EXPECT_TRUE(Under().Keys.empty());
    EXPECT_TRUE(Overlay().Visible());
    Game.Press(closing);
    EXPECT_FALSE(Overlay().Visible());
    EXPECT_TRUE(Under().Keys.empty());
    Game.Press(keys::Down);
    EXPECT_EQ(Under().Keys, std::vector<uint32_t>{keys::Down});
    EXPECT_FALSE(Game.QuitRequested());
  }
}

TEST_F(Help, AClickOnOkOrARightClickClosesIt) {
  // OK is 160 x 44 at (560, 480).
  struct TCase {
    int32_t Action, X, Y;
  };
  // OK spans 560–720 by 480–524, so (640, 500) hits it. The right click at (100, 100) misses OK
  // but still closes the overlay. The pointer is moved first so that the button is under it when
  // pressed.
  for (const TCase& c : {TCase{maLeftDown, 640, 500}, TCase{maRightDown, 100, 100}}) {
    Overlay().ShowPage(1);
    Game.Mouse(maMove, c.X, c.Y);
    EXPECT_TRUE(Overlay().Visible());
    Game.Mouse(c.Action, c.X, c.Y);
    EXPECT_FALSE(Overlay().Visible());
  }
  EXPECT_TRUE(Under().Keys.empty());
}

// The texture bound for the quad drawn with these corners; 0 when none was.
uint32_t TextureOfQuadAt(const test::TRecordingTarget& target, float left, float top, float right,
                         float bottom) {
  // Events and Quads run in step: each "quad" event takes the next entry of Quads. The last "bind
  // N" event before it names the texture. For example, "bind 7" then "quad" gives 7. Corners 0 and
  // 2 are top-left and bottom-right, matched to within half a pixel.
  uint32_t bound = 0;
  size_t quad = 0;
  for (const std::string& event : target.Events) {
    if (event.rfind("bind ", 0) == 0)
      bound = uint32_t(std::stoul(event.substr(5)));
    if (event != "quad")
      continue;
    const auto& q = target.Quads[quad++];
    if (std::abs(q[0].X - left) < 0.5f && std::abs(q[0].Y - top) < 0.5f &&
        std::abs(q[2].X - right) < 0.5f && std::abs(q[2].Y - bottom) < 0.5f)
      return bound;
  }
  return 0;
}

TEST_F(Help, AfterAControllerPressThePageShowsTheControllersButtons) {
  // Starts from keyboard input so the first look shows keyboard pictures.
  SetLastInputFromPad(false);
  Overlay().ShowPage(2);
  auto shown = [this] {
    std::vector<std::string> names;
    for (TMenuStatic* s : Pictures())
      names.push_back(s->ShownPicture());
    return names;
  };
  auto iconTexture = [this] {
    Game.ClearDrawing();
    Game.Frame();
    return TextureOfQuadAt(Game.Target(), kIconX, kIconY, kIconX + 40, kIconY + 40);
  };
  const std::vector<std::string> keyboard = {"ButtonNavi", "ButtonUD", "ButtonAZ",
                                             "ButtonF2",   "ButtonF3", "ButtonPage"};
  EXPECT_EQ(shown(), keyboard);
  const uint32_t keyTexture = iconTexture();
  ASSERT_NE(0u, keyTexture);

  TInputEvent down = PadKeyEvent(keys::Down);
  // A controller event dispatched straight to the event system marks the last input as coming from
  // the pad. Only the navigation and paging pictures have pad versions.
  Events->Dispatch(down);
  // Typing to filter stays on the keyboard, and so do its function keys and
  // the sorting's Shift + arrows.
  EXPECT_EQ(shown(), (std::vector<std::string>{"PadNavi", "ButtonUD", "ButtonAZ", "ButtonF2",
                                               "ButtonF3", "PadShoulders"}));
  const uint32_t padTexture = iconTexture();
  EXPECT_NE(0u, padTexture);
  EXPECT_NE(keyTexture, padTexture) << "the D-pad's picture is drawn in the arrow keys' place";

  // The next key press brings the keyboard's pictures back.
  Game.Press(keys::Down);
  EXPECT_EQ(shown(), keyboard);
  EXPECT_EQ(keyTexture, iconTexture());
  EXPECT_TRUE(Overlay().Visible()) << "the overlay kept both presses";
  EXPECT_TRUE(Under().Keys.empty());
}

// Alt+F4 dispatched to the event system with the overlay open still sets the quit request.
TEST_F(Help, LeftAltF4StillEndsTheGame) {
  Overlay().ShowPage(1);
  TInputEvent event;
  event.Key = keys::F4;
  event.Modifiers = kmLAlt;
  Events->Dispatch(event);
  EXPECT_TRUE(Game.QuitRequested());
}

} // namespace
} // namespace vx
