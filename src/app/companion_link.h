#pragma once
// The game's side of the phone companion, owned by the application: while
// Phones is On it keeps the queue (queue.json in the player's folder), the
// companion service, the library snapshot phones search (built off the game
// thread) and the server, and publishes them to the screens
// (screens/phones/companion_panel.h). Each frame it follows the setting and
// pumps the service. A server that cannot start is logged and shown on the
// phones screen; the queue works without it.

#include "net/companion/companion_host.h"
#include "net/companion/companion_service.h"
#include "net/companion/library_snapshot.h"
#include "screens/phones/companion_panel.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class TPhoneMicrophones;

// Where and how the server runs.
struct TCompanionServerSettings {
  std::string Address = "0.0.0.0"; // every interface
  uint16_t Port = 0;
  // The player's folder (the server's own certificate lives there) and the
  // phone page's files.
  std::filesystem::path DataFolder, PageFolder;
  // The addresses phones reach the game by (the certificate names them).
  std::vector<std::string> Addresses;
};

// The companion server as the link uses it. Its outlet exists before it
// starts: the service is made with it and then handed to Start.
class TCompanionServerLink {
public:
  virtual ~TCompanionServerLink() = default;
  virtual companion::TCompanionOutlet* Outlet() = 0;
  // Empty when it runs, else why it does not.
  virtual std::string Start(const TCompanionServerSettings& settings,
                            companion::TCompanionHost& host) = 0;
  virtual void Stop() = 0;
};
using TCompanionServerFactory = std::function<std::unique_ptr<TCompanionServerLink>()>;

// The real server of the game (the one place that names it).
std::unique_ptr<TCompanionServerLink> MakeCompanionServer();

// What the link takes from the running game when Phones turns On.
struct TCompanionStart {
  std::filesystem::path QueueFile;
  TCompanionServerSettings Server;
  companion::TCompanionColors Colors;
  // The songs and folders the snapshot is made of (the songs must outlive
  // the link; their order may change meanwhile, the songs themselves not).
  std::vector<const TSong*> Songs;
  std::vector<std::string> SongFolders;
  std::filesystem::path CoverCache;         // covers.cache, where the phones' covers come from
  TPhoneMicrophones* Microphones = nullptr; // where singing phones are heard; outlives the link
};

// The first IPv4 address of an interface that is up and not the loopback;
// 127.0.0.1 when there is none.
std::string LanAddress();
// "#rrggbb" of a colour with channels from 0 to 1.
std::string HexColor(float r, float g, float b);

class TCompanionLink {
public:
  explicit TCompanionLink(TCompanionServerFactory factory = MakeCompanionServer);
  ~TCompanionLink();
  TCompanionLink(const TCompanionLink&) = delete;
  TCompanionLink& operator=(const TCompanionLink&) = delete;

  // Once a frame. `wanted` is the Phones setting; `start` is asked only when
  // the link starts. `playing` tells whether a song is on (the sing screen):
  // what plays now is cleared when it is over.
  void Step(bool wanted, const std::function<TCompanionStart()>& start, bool playing);
  // Stops the server and publishes nothing any more (the queue is saved).
  void Stop();

  bool Running() const { return FService != nullptr; }
  bool SnapshotReady() const { return FLoaded; }
  TCompanionPanel& Panel() { return FPanel; }

private:
  void Begin(TCompanionStart start);
  void TakeSnapshotWhenReady();
  void FollowNowPlaying(bool playing);

  TCompanionServerFactory FFactory;
  std::unique_ptr<TCompanionServerLink> FServer;
  std::unique_ptr<companion::TCompanionService> FService;
  std::unique_ptr<TSongQueue> FQueue;
  std::future<std::shared_ptr<const companion::TLibrarySnapshot>> FSnapshot;
  bool FLoaded = false;
  std::optional<TQueueEntry> FToldNow;
  bool FWasPlaying = false;
  TCompanionPanel FPanel;
};

} // namespace vx
