// The application's companion link with a stand-in server: it follows the
// Phones setting, reads the queue once the library snapshot is ready (songs
// that are gone dropped), publishes the panel, keeps a server that cannot
// start to a log line and a message, and saves the queue when it stops.
#include "app/companion_link.h"

#include "game/song_queue.h"
#include "songs/song.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace vx {
namespace {

namespace fs = std::filesystem;

struct TServerLog {
  int Starts = 0, Stops = 0;
  TCompanionServerSettings Settings;
};

// A server that never listens: Outlet gives null, and Start records the call and returns the error
// text it was built with, which the tests read as success when it is empty.
class TStandInServer : public TCompanionServerLink {
public:
  TStandInServer(TServerLog& log, std::string error) : FLog(log), FError(std::move(error)) {}
  companion::TCompanionOutlet* Outlet() override { return nullptr; }
  std::string Start(const TCompanionServerSettings& settings, companion::TCompanionHost&) override {
    ++FLog.Starts;
    FLog.Settings = settings;
    return FError;
  }
  void Stop() override { ++FLog.Stops; }

private:
  TServerLog& FLog;
  std::string FError;
};

struct TLinkFixture {
  test::TempDir Dir;
  TServerLog Server;
  std::string Error;
  TSong Kept, Other;
  // Link is declared after Dir, Server and Error, so those are built before it and destroyed after
  // it. The factory reads Error when it is called, so a test that sets Error before stepping gets
  // a server that fails with that text.
  TCompanionLink Link{[this] { return std::make_unique<TStandInServer>(Server, Error); }};

  TLinkFixture() {
    Kept.Header.Artist = "Anna";
    Kept.Header.Title = "Kept";
    Kept.Header2.Dir = (Dir / "Songs" / "Anna - Kept").string();
    Kept.Header2.FileName = "song.txt";
    // Other copies Kept and then changes only the title and folder, so both songs have the same
    // artist and file name.
    Other = Kept;
    Other.Header.Title = "Other";
    Other.Header2.Dir = (Dir / "Songs" / "Anna - Other").string();
  }
  TCompanionStart Start() {
    TCompanionStart start;
    start.QueueFile = Dir / "queue.json";
    start.Server.Port = 9443;
    start.Server.Addresses = {"10.1.2.3"};
    start.Songs = {&Kept, &Other};
    start.SongFolders = {(Dir / "Songs").string()};
    return start;
  }
  void WriteQueue() {
    TSongQueue queue(Dir / "queue.json");
    queue.Add("Anna - Kept/song.txt", "Zoe", TSongQueue::kHost);
    // No song lives in this folder, so Yuri's entry is the one expected to be dropped when the
    // link reads the queue.
    queue.Add("Gone - Away/song.txt", "Yuri", TSongQueue::kHost);
    queue.Add("Anna - Other/song.txt", "Xia", TSongQueue::kHost);
    ASSERT_TRUE(queue.Save());
  }
  // Steps until the snapshot was handed over (it is made on another thread).
  void StepUntilLoaded() {
    // At most 500 steps with 2 ms sleeps gives the snapshot at least a second before the assertion
    // fails.
    for (int i = 0; i < 500 && !Link.SnapshotReady(); ++i) {
      Link.Step(
          true, [this] { return Start(); }, false);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(Link.SnapshotReady());
  }
};

std::vector<std::string> Singers(const TSongQueue& queue) {
  std::vector<std::string> names;
  for (const TQueueEntry& entry : queue.Entries())
    names.push_back(entry.Singer);
  return names;
}

TEST(CompanionLink, OnItReadsTheQueueWithoutGoneSongsAndPublishesThePanel) {
  TLinkFixture f;
  f.WriteQueue();
  // Nothing is published before the first step.
  EXPECT_EQ(nullptr, CompanionPanel());
  f.StepUntilLoaded();
  ASSERT_EQ(&f.Link.Panel(), CompanionPanel());
  EXPECT_EQ(1, f.Server.Starts);
  // The server is asked to listen on every interface, while the panel shows the address given in
  // Start.
  EXPECT_EQ("0.0.0.0", f.Server.Settings.Address);
  EXPECT_EQ(9443, f.Server.Settings.Port);
  EXPECT_EQ("https://10.1.2.3:9443/", f.Link.Panel().Address());
  EXPECT_TRUE(f.Link.Panel().Error.empty());
  ASSERT_TRUE(f.Link.Panel().Queue);
  // Yuri is missing because the song of that entry is gone.
  EXPECT_EQ((std::vector<std::string>{"Zoe", "Xia"}), Singers(*f.Link.Panel().Queue));
  ASSERT_TRUE(f.Link.Panel().Service->Snapshot());
  EXPECT_EQ(2, f.Link.Panel().Service->Snapshot()->Count());
  // Reading it wrote nothing: the file keeps what it held until the queue changes.
  f.Link.Step(
      true, [&f] { return f.Start(); }, false);
  TSongQueue reread(f.Dir / "queue.json");
  reread.Load([](const std::string&) { return true; });
  EXPECT_EQ((std::vector<std::string>{"Zoe", "Yuri", "Xia"}), Singers(reread));
}

TEST(CompanionLink, AServerThatCannotStartLeavesAMessageAndTheQueueWorks) {
  TLinkFixture f;
  f.Error = "port 9443 is in use";
  f.WriteQueue();
  f.StepUntilLoaded();
  EXPECT_EQ("port 9443 is in use", f.Link.Panel().Error);
  ASSERT_TRUE(f.Link.Panel().Queue);
  EXPECT_EQ(2u, f.Link.Panel().Queue->Entries().size());
}

TEST(CompanionLink, OffItStopsTheServerSavesTheQueueAndPublishesNothing) {
  TLinkFixture f;
  // No queue file is written first, so the queue starts empty and the saved file later holds only
  // Wil.
  f.StepUntilLoaded();
  f.Link.Panel().Queue->Add("Anna - Other/song.txt", "Wil", TSongQueue::kHost);
  f.Link.Step(
      false, [&f] { return f.Start(); }, false);
  EXPECT_FALSE(f.Link.Running());
  EXPECT_EQ(1, f.Server.Stops);
  EXPECT_EQ(nullptr, CompanionPanel());
  TSongQueue reread(f.Dir / "queue.json");
  reread.Load([](const std::string&) { return true; });
  EXPECT_EQ((std::vector<std::string>{"Wil"}), Singers(reread));
  // On again: a new server.
  f.StepUntilLoaded();
  // Stepping on again after a stop builds and starts a second server.
  EXPECT_EQ(2, f.Server.Starts);
}

TEST(CompanionLink, WhatPlaysNowIsClearedWhenTheSongIsOver) {
  TLinkFixture f;
  f.WriteQueue();
  f.StepUntilLoaded();
  TCompanionPanel& panel = f.Link.Panel();
  // Zoe's entry moves from the queue to NowPlaying, which leaves Xia queued.
  panel.NowPlaying = panel.Queue->TakeFront();
  auto step = [&f](bool playing) {
    f.Link.Step(
        true, [&f] { return f.Start(); }, playing);
  };
  // A first step with nothing playing keeps Zoe as now playing. Only a change from playing to not
  // playing, as in the last step, clears it.
  step(false);
  EXPECT_NE(std::string::npos, panel.Service->QueueMessage(1).find("\"singer\":\"Zoe\""));
  step(true);
  step(true);
  EXPECT_TRUE(panel.NowPlaying);
  step(false);
  EXPECT_FALSE(panel.NowPlaying);
  EXPECT_NE(std::string::npos, panel.Service->QueueMessage(1).find("\"now\":null"));
}

TEST(CompanionLink, ColoursAreWrittenForThePage) {
  EXPECT_EQ("#000000", HexColor(0, 0, 0));
  // Each part runs from 0 to 1 and is scaled to 255: 0.5 gives 128, written as 80.
  EXPECT_EQ("#ff8000", HexColor(1, 0.5f, 0));
  EXPECT_EQ("#ffffff", HexColor(2, 1, 1)) << "clamped";
  EXPECT_FALSE(LanAddress().empty());
}

} // namespace
} // namespace vx
