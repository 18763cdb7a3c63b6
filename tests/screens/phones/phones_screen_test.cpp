// The phones screen driven by keys: choosing a phone and revoking it (only
// after the pop-up's "Yes"), moving, removing and playing queue entries, the
// QR code following a used token, and the screen with Phones Off.
#include "screens/phones/companion_panel.h"
#include "screens/phones/phones_model.h"
#include "screens/phones/phones_view.h"
#include "screens/phones/screen_phones.h"
#include "screens/shell/screen_popup.h"
#include "screens/shell/screen_registry.h"

#include "net/companion/companion_service.h"
#include "support/recording_target.h"
#include "support/screen_harness.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx {
namespace {

// A running companion without a server: a queue of host entries and phones
// paired through the service as a phone's page would.
struct TCompanion {
  // The service's clock reads this member, so a test could move time by changing it.
  double Now = 1000;
  // The lambda captures this, so the service reads Now for as long as the struct lives. Now is
  // declared first, so it is set before the service is built.
  companion::TCompanionService Service{
      {"#000000", "#ffffff", "#eeeeee"}, nullptr, [this] { return Now; }};
  TSongQueue Queue;
  TCompanionPanel Panel;
  // The panel is given the service, the queue and the address used for pairing links, then
  // installed for the screens and model to find.
  TCompanion() {
    Panel.Service = &Service;
    Panel.Queue = &Queue;
    Panel.Host = "192.168.1.20";
    Panel.Port = 8443;
    SetCompanionPanel(&Panel);
  }
  // Clearing the installed panel keeps a later test from reaching this struct after it is gone.
  ~TCompanion() { SetCompanionPanel(nullptr); }
  // Pairs with the token currently offered, as a phone that scanned the code would, and returns
  // the new phone's id; test AUsedTokenGivesANewAddressAndCode shows this uses up the token.
  companion::TPhoneId Pair(const std::string& name) {
    companion::TPairRequest request;
    request.Token = Service.Pairing().CurrentToken();
    request.Name = name;
    return Service.Pair(request).Phone;
  }
  // Each singer is queued by the host with the file "Songs/<singer>.txt".
  void Queued(std::vector<std::string> singers) {
    for (const std::string& singer : singers)
      Queue.Add("Songs/" + singer + ".txt", singer, TSongQueue::kHost);
  }
  // The queue's order as singer names, for comparing whole orders in one check.
  std::vector<std::string> Singers() const {
    std::vector<std::string> names;
    for (const TQueueEntry& entry : Queue.Entries())
      names.push_back(entry.Singer);
    return names;
  }
};

using TAction = TPhonesModel::TAction;

TEST(PhonesModel, UpAndDownChooseInsideTheFocusedList) {
  TCompanion c;
  c.Pair("Anna");
  c.Pair("Bo");
  c.Queued({"Cy", "Di", "Ed"});
  TPhonesModel model;
  model.Refresh(&c.Panel);
  ASSERT_EQ(2u, model.Phones().size());
  EXPECT_EQ(TPhonesModel::TFocus::Phones, model.Focus());
  // Two Downs with two phones: the first reaches index 1, the second is held at the end.
  model.Key(keys::Down, false, &c.Panel);
  model.Key(keys::Down, false, &c.Panel); // stays on the last
  EXPECT_EQ(1, model.ChosenPhone());
  // Right moves focus to the queue without changing the phone choice.
  model.Key(keys::Right, false, &c.Panel);
  EXPECT_EQ(TPhonesModel::TFocus::Queue, model.Focus());
  model.Key(keys::Down, false, &c.Panel);
  model.Key(keys::Down, false, &c.Panel);
  EXPECT_EQ(2, model.ChosenEntry());
  model.Key(keys::Up, false, &c.Panel);
  EXPECT_EQ(1, model.ChosenEntry());
  EXPECT_EQ(1, model.ChosenPhone()) << "the other list keeps its choice";
}

TEST(PhonesModel, QueueKeysMoveRemoveAndPlayTheChosenEntry) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<uint32_t, bool>> Keys; // after the focus went to the queue
    std::vector<std::string> Queue;
    int32_t Chosen;
    TAction Last;
  };
  // Worked case: with Cy, Di, Ed and the choice on Cy, Shift+Down swaps it with Di, giving Di, Cy,
  // Ed, and the choice moves to 1 with it.
  const TCase cases[] = {
      {"shift down moves the entry, the choice follows",
       {{keys::Down, true}},
       {"Di", "Cy", "Ed"},
       1,
       TAction::None},
      {"shift up at the top moves nothing",
       {{keys::Up, true}},
       {"Cy", "Di", "Ed"},
       0,
       TAction::None},
      {"shift down twice ends last",
       {{keys::Down, true}, {keys::Down, true}, {keys::Down, true}},
       {"Di", "Ed", "Cy"},
       2,
       TAction::None},
      {"delete removes it",
       {{keys::Down, false}, {keys::Delete, false}},
       {"Cy", "Ed"},
       1,
       TAction::None},
      {"delete of the last keeps a choice inside",
       {{keys::Down, false}, {keys::Down, false}, {keys::Delete, false}},
       {"Cy", "Di"},
       1,
       TAction::None},
      {"return puts it in front to be played",
       {{keys::Down, false}, {keys::Down, false}, {keys::Return, false}},
       {"Ed", "Cy", "Di"},
       0,
       TAction::PlayChosen},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    TCompanion c;
    c.Queued({"Cy", "Di", "Ed"});
    TPhonesModel model;
    // Tab moves focus from the phones to the queue. No Refresh is called, yet the queue keys still
    // act on the panel's queue.
    model.Key(keys::Tab, false, &c.Panel);
    TAction last = TAction::None;
    for (const auto& [key, shift] : t.Keys)
      last = model.Key(key, shift, &c.Panel);
    EXPECT_EQ(t.Queue, c.Singers());
    EXPECT_EQ(t.Chosen, model.ChosenEntry());
    EXPECT_EQ(t.Last, last);
    // The start request is set only when the last key asked to play the chosen entry.
    EXPECT_EQ(t.Last == TAction::PlayChosen, c.Panel.StartFrontWhenShown);
  }
}

TEST(PhonesModel, DeleteOnAPhoneOnlyAsksAndRevokingEndsItsSession) {
  TCompanion c;
  c.Pair("Anna");
  const companion::TPhoneId bo = c.Pair("Bo");
  TPhonesModel model;
  // Down chooses Bo, the second phone.
  model.Key(keys::Down, false, &c.Panel);
  // Delete only reports that confirmation is needed; revoking waits for RevokeChosen.
  EXPECT_EQ(TAction::AskRevoke, model.Key(keys::Delete, false, &c.Panel));
  EXPECT_EQ(2u, c.Service.Pairing().Phones().size()) << "nothing happens before the answer";
  ASSERT_EQ(bo, model.ChosenPhoneId());
  model.RevokeChosen(&c.Panel);
  ASSERT_EQ(1u, model.Phones().size());
  EXPECT_EQ("Anna", model.Phones()[0].Name);
  // With Bo gone, the choice falls back to the one phone left.
  EXPECT_EQ(0, model.ChosenPhone());
  EXPECT_FALSE(c.Service.Pairing().Name(bo));
}

TEST(PhonesModel, DeleteWithoutPhonesOrEntriesDoesNothing) {
  TCompanion c;
  TPhonesModel model;
  // With no phones, Delete in the phone list does nothing.
  EXPECT_EQ(TAction::None, model.Key(keys::Delete, false, &c.Panel));
  model.Key(keys::Tab, false, &c.Panel);
  EXPECT_EQ(TAction::None, model.Key(keys::Delete, false, &c.Panel));
  EXPECT_EQ(TAction::None, model.Key(keys::Return, false, &c.Panel));
  // Return on an empty queue must not ask the song selection to start anything.
  EXPECT_FALSE(c.Panel.StartFrontWhenShown);
}

TEST(PhonesModel, AUsedTokenGivesANewAddressAndCode) {
  TCompanion c;
  TPhonesModel model;
  model.Refresh(&c.Panel);
  const std::string first = model.PairingAddress();
  // The pairing link is the host and port from the panel, followed by the token after "#t=".
  EXPECT_EQ(0u, first.rfind("https://192.168.1.20:8443/#t=", 0)) << first;
  EXPECT_GT(model.Qr().Size, 20);
  model.Refresh(&c.Panel);
  // A second Refresh with the same token reuses the code, so only one build is counted.
  EXPECT_EQ(1, model.QrBuilds()) << "the code is made once per token";
  // Pairing uses up the token, so the next Refresh shows a new link and builds a second code.
  c.Pair("Anna");
  model.Refresh(&c.Panel);
  EXPECT_NE(first, model.PairingAddress());
  EXPECT_EQ(2, model.QrBuilds());
}

TEST(PhonesModel, OffItOnlyLeaves) {
  TPhonesModel model;
  // Without a panel the model is off: list keys do nothing, and Return or Escape only leave the
  // screen.
  EXPECT_EQ(TAction::None, model.Key(keys::Down, false, nullptr));
  EXPECT_EQ(TAction::None, model.Key(keys::Delete, false, nullptr));
  EXPECT_EQ(TAction::Back, model.Key(keys::Return, false, nullptr));
  EXPECT_EQ(TAction::Back, model.Key(keys::Escape, false, nullptr));
  EXPECT_FALSE(model.Enabled());
}

TEST(PhonesView, TheCodeIsLargeWithAQuietZoneAndItsFinderPatterns) {
  const companion::TQrMatrix qr = companion::QrMatrix("https://192.168.1.20:8443/#t=abc");
  ASSERT_GT(qr.Size, 0);
  const TQrPlacement where = PhonesLayout(800, 600).Qr;
  EXPECT_GE(where.Side, 300);
  const auto rects = QrRects(qr, where);
  ASSERT_FALSE(rects.empty());
  // The first rectangle is the light square under the whole code, as wide as the placement.
  EXPECT_EQ(where.Side, rects[0][2]);
  // The side holds the code plus 4 modules of quiet zone on each side. For example, Size 25 and
  // Side 330 give modules of 10, so dark modules stay between X+40 and X+290.
  const float module = where.Side / float(qr.Size + 8);
  // Every dark module lies inside the quiet zone's border.
  for (size_t i = 1; i < rects.size(); ++i) {
    EXPECT_GE(rects[i][0], where.X + 4 * module - 0.01f);
    EXPECT_LE(rects[i][0] + rects[i][2], where.X + where.Side - 4 * module + 0.01f);
  }
  // The top-left finder's first row is one run of seven modules.
  EXPECT_FLOAT_EQ(7 * module, rects[1][2]);
}

// --- the screen, with the game's pop-up -------------------------------------------

class PhonesScreen : public ::testing::Test {
protected:
  PhonesScreen() {
    InstallScreenCreators(Game.Registry());
    // Each LoadNextScreen call loads one screen, so the empty loop runs until all are loaded
    // before the phones screen is shown.
    while (Game.Registry().LoadNextScreen()) {
    }
    Game.Show(&Game.Registry().ScreenPhones);
  }
  TScreenPhones& Screen() { return static_cast<TScreenPhones&>(*Game.Registry().ScreenPhones); }
  TScreenPopup& Box() { return static_cast<TScreenPopup&>(*Game.Registry().ScreenPopup); }
  // Each press is followed by 0.4 of game time, so the screen and pop-up handle the key before the
  // next check.
  void Press(uint32_t key, uint32_t modifiers = 0) {
    Game.Press(key, 0, modifiers);
    Game.Tick(0.4);
  }

  // C is declared before Game, so the panel is installed before the harness builds the screens,
  // and it is removed only after they are destroyed.
  TCompanion C;
  test::TScreenHarness Game;
};

TEST_F(PhonesScreen, RevokingAPhoneAsksFirstAndNoKeepsIt) {
  C.Pair("Anna");
  Game.Tick(0.1);
  Press(keys::Delete);
  ASSERT_TRUE(Box().Visible());
  EXPECT_EQ(pmConfirm, Box().Mode());
  // The confirm box starts on No, so a stray Return keeps the phone.
  EXPECT_EQ(1, Box().CurrentButton()) << "No is chosen at first";
  Press(keys::Return);
  EXPECT_FALSE(Box().Visible());
  EXPECT_EQ(1u, C.Service.Pairing().Phones().size());

  Press(keys::Delete);
  Press(keys::Left); // Yes
  Press(keys::Return);
  EXPECT_TRUE(C.Service.Pairing().Phones().empty());
}

TEST_F(PhonesScreen, ShiftMovesAndReturnPlaysFromTheSongSelection) {
  C.Queued({"Cy", "Di"});
  Game.Tick(0.1);
  // Right puts focus on the queue, then Shift+Down moves Cy below Di.
  Press(keys::Right);
  Press(keys::Down, kmLShift);
  EXPECT_EQ((std::vector<std::string>{"Di", "Cy"}), C.Singers());
  // The choice followed Cy to index 1, so Return puts Cy back in front and sets the request.
  // Game.Press is used without a tick, so the fade to the song selection is only started.
  Game.Press(keys::Return);
  EXPECT_EQ((std::vector<std::string>{"Cy", "Di"}), C.Singers());
  EXPECT_TRUE(C.Panel.StartFrontWhenShown);
  Game.FinishFade();
  EXPECT_EQ(Game.Registry().ScreenSong.get(), Game.Current());
  // Showing the song selection consumes the request and clears the flag.
  EXPECT_FALSE(C.Panel.StartFrontWhenShown) << "the song selection took the request";
}

TEST_F(PhonesScreen, WithThePhonesOffTheLegendOffersNoSongToPlay) {
  TScreen& screen = Screen();
  ASSERT_GE(screen.CollectionLegend, 0);
  auto legendShown = [&] {
    return screen.Collection[size_t(screen.CollectionLegend)]->FThemeCollection.Visible;
  };
  Game.Tick(0.1);
  EXPECT_TRUE(legendShown());
  // Ticks are needed after each change because the legend's visibility is checked against the
  // installed panel during a frame.
  SetCompanionPanel(nullptr);
  Game.Tick(0.1);
  EXPECT_FALSE(legendShown());
  SetCompanionPanel(&C.Panel);
  Game.Tick(0.1);
  EXPECT_TRUE(legendShown());
}

struct LayoutCase {
  float W, H;
};
class PhonesLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PhonesLayoutTable, TheCodeAndTheListsStayOnTheCanvasAndInTheMiddle) {
  const auto [w, h] = GetParam();
  const TPhonesLayout layout = PhonesLayout(w, h);
  // The code keeps a left margin, is at least 320 wide, and the lists start 20 or more to its
  // right.
  EXPECT_GE(layout.Qr.X, 40);
  EXPECT_GE(layout.Qr.Side, 320);
  EXPECT_GE(layout.ListX, layout.Qr.X + layout.Qr.Side + 20) << "the lists do not cover the code";
  EXPECT_GE(layout.ListW, 380);
  const float right = layout.ListX + layout.ListW;
  EXPECT_LE(right, w - 10);
  // A wide canvas has as much room left of the code as right of the lists.
  if (w > 900) {
    EXPECT_NEAR(layout.Qr.X, w - right, 1.0f);
  }
}
INSTANTIATE_TEST_SUITE_P(Canvases, PhonesLayoutTable,
                         ::testing::Values(LayoutCase{800, 600}, LayoutCase{960, 600},
                                           LayoutCase{1067, 600}, LayoutCase{1400, 600}));

TEST_F(PhonesScreen, DrawsTheCodeOnTheCanvas) {
  Game.ClearDrawing();
  Game.Frame();
  // The white square of the quiet zone, then black modules on it.
  const TQrPlacement where =
      PhonesLayout(float(Game.Theme().CanvasW()), float(Game.Theme().CanvasH())).Qr;
  EXPECT_TRUE(
      DrewQuadAt(Game.Target(), where.X, where.Y, where.X + where.Side, where.Y + where.Side));
}

} // namespace
} // namespace vx
